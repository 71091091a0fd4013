/*
 * Translates between an order's option values and a chip's configuration words, driven by the
 * tables in FamilyDescription. Encode checks the given values, lays each option's field over the
 * family's start words, runs the family's own step and then applies the data flash rule. Decode
 * goes the other way, and DefaultValues is Decode applied to the chip's default words, which is
 * where Encode gets what an order leaves out. Problems are collected as refusals, so Encode
 * returns words even when it refused something.
 */
#include "OrderCodec.h"

#include "ChipDefaults.h"
#include "ChipFacts.h"
#include "HexWord.h"

namespace {

// Whether the chip lets its customer choose the option at all.
bool Offered(const FamilyDescription& family, const ChipFacts& chip, const FamilyOption& option)
{
    // A family without an optionMask function offers all its options; otherwise one shared bit
    // between the two masks is enough.
    return family.optionMask == nullptr || (family.optionMask(chip, option.word) & option.mask) != 0;
}

bool IsHexValue(const QString& value)
{
    return ReadHexWord(value, HexPrefix::Refused);
}

// The family's word count of words, missing ones taken from the start words.
QList<quint32> Padded(const FamilyDescription& family, const QList<quint32>& words)
{
    // The result has exactly wordCount entries, so callers may index it by option.word. Surplus
    // words are dropped, and a word missing from the start words too becomes 0xFFFFFFFF.
    QList<quint32> padded;
    for (int i = 0; i < family.wordCount; ++i)
        padded.append(i < words.size() ? words[i] : family.startWords.value(i, 0xFFFFFFFFu));
    return padded;
}

// The option's value in the form an options file gives it: its choice's
// value, or for the base the eight digits the dialog shows.
QString CanonicalValue(const FamilyOption& option, const QString& value)
{
    // Bits outside the mask are dropped without a refusal: under a mask of 0x000FFFFF, "FFF1F000"
    // becomes "0001F000". An empty result means the value is not allowed.
    if (option.kind == OptionKind::Hex)
        return IsHexValue(value) ? QString::asprintf("%08X", ParseHexWord(value) & option.mask) : QString();
    const OptionChoice* choice = option.ChoiceOf(value);
    return choice != nullptr ? choice->value : QString();
}

// The field comes back already in its bit position. An unknown choice gives 0, which a real choice
// may also have, so Encode handles an empty value itself before calling this.
quint32 FieldOf(const FamilyOption& option, const QString& value)
{
    if (option.kind == OptionKind::Hex)
        return ParseHexWord(value) & option.mask;
    const OptionChoice* choice = option.ChoiceOf(value);
    return choice != nullptr ? choice->field : 0u;
}

QString AllowedValues(const FamilyOption& option)
{
    if (option.kind == OptionKind::Hex)
        return QStringLiteral("up to 8 hexadecimal digits");
    QStringList values;
    for (const OptionChoice& choice : option.choices)
        values << choice.value;
    return QStringLiteral("one of: ") + values.join(QStringLiteral(", "));
}

void Refuse(OrderIssues* issues, OrderIssueCode code, const QString& text, const QString& field)
{
    if (issues != nullptr)
        issues->append({OrderIssue::Refusal, code, text, field});
}

// The given values checked against the chip's options, by their own keys;
// every refusal is in *issues and its value left out.
OptionValues CheckedValues(const FamilyDescription& family, const ChipFacts& chip, const OptionValues& values,
                           OrderIssues* issues)
{
    OptionValues checked;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
    {
        const FamilyOption* option = family.Option(it.key());
        if (option == nullptr || !Offered(family, chip, *option))
        {
            Refuse(issues, OrderIssueCode::OptionValue,
                   QStringLiteral("Unknown option \"%1\" for %2.").arg(it.key(), chip.name), it.key());
            continue;
        }
        // Compared by the option's own key, not the given one, so two given keys that lead to the
        // same option count as twice. The first in the map's order stays.
        if (checked.contains(option->key))
        {
            Refuse(issues, OrderIssueCode::OptionValue, QStringLiteral("Option \"%1\" is given twice.").arg(option->key),
                   option->key);
            continue;
        }
        const QString value = CanonicalValue(*option, it.value());
        if (value.isEmpty())
        {
            Refuse(issues, OrderIssueCode::OptionValue,
                   QStringLiteral("\"%1\" is no value of option %2 (%3); it takes %4.")
                       .arg(it.value(), option->key, option->caption, AllowedValues(*option)),
                   option->key);
            continue;
        }
        checked.insert(option->key, value);
    }
    return checked;
}

// A base the chip's APROM cannot hold is refused in the words of the
// dialog's data flash rule (a data flash of no size still starts there).
void CheckDataFlash(const FamilyDescription& family, const ChipFacts& chip, const OptionValues& values,
                    QList<quint32>* words, OrderIssues* issues)
{
    const DataFlashLayout& layout = family.dataFlash;
    if (!layout.present || words->size() < 2)
        return;
    // An absent enable value counts as off. The off word replaces the whole of Config1, including
    // bits set there by options or the family's step, so this has to run after both.
    if (values.value(layout.enableKey) != QLatin1String("1"))
    {
        (*words)[1] = layout.config1Off;
        return;
    }
    const quint32 base = (*words)[1] & layout.baseMask;
    // A base equal to the APROM size passes: with 0x20000 bytes, 0x20000 is accepted and 0x20001
    // refused. The words keep the refused base.
    if (base > chip.apromSize)
        Refuse(issues, OrderIssueCode::DataFlashRule,
               QString::asprintf("The size of data flash file is too large to merged to APROM using base "
                                 "address: 0x%X.",
                                 unsigned(base)),
               layout.baseKey);
}

} // namespace

OptionValues DefaultValues(const FamilyDescription& family, const ChipFacts& chip)
{
    return Decode(family, chip, chip.defaultWords);
}

QList<quint32> Encode(const FamilyDescription& family, const ChipFacts& chip, const OptionValues& values,
                      OrderIssues* issues)
{
    const OptionValues defaults = DefaultValues(family, chip);
    const QList<quint32> defaultWords = Padded(family, chip.defaultWords);
    // Starts with the accepted values and is filled up with defaults in the loop below, so the
    // family's step and the data flash check see the values in force, not just the given ones.
    OptionValues effective = CheckedValues(family, chip, values, issues);
    // Bits that belong to no offered option keep the family's start value, not the chip's default
    // word.
    QList<quint32> words = Padded(family, family.startWords);
    for (const FamilyOption& option : family.options)
    {
        if (!Offered(family, chip, option))
            continue;
        quint32& word = words[option.word];
        const QString value = effective.value(option.key, defaults.value(option.key));
        // Default words whose field names no value keep that field.
        const quint32 field = value.isEmpty() ? defaultWords[option.word] & option.mask : FieldOf(option, value);
        // The old field is cleared first, because OR alone cannot turn a 1 into 0: 0xFFFFFFFF with
        // mask 0x6 and field 0x2 gives 0xFFFFFFFB. A choice's field must lie within its mask, or
        // it would change a neighbour's bits.
        word = (word & ~option.mask) | field;
        if (!value.isEmpty())
            effective.insert(option.key, value);
    }
    if (family.encodeStep != nullptr)
    {
        // A list of its own lets the step report without a null check when the caller passed no
        // issues.
        OrderIssues stepIssues;
        family.encodeStep(chip, effective, &words, &stepIssues);
        if (issues != nullptr)
            *issues += stepIssues;
    }
    CheckDataFlash(family, chip, effective, &words, issues);
    return words;
}

OptionValues Decode(const FamilyDescription& family, const ChipFacts& chip, const QList<quint32>& words,
                    QList<quint32>* outsideBits)
{
    const QList<quint32> padded = Padded(family, words);
    OptionValues values;
    QList<quint32> covered(family.wordCount, 0u);
    for (const FamilyOption& option : family.options)
    {
        if (!Offered(family, chip, option))
            continue;
        // Marked before the value is looked up, so a field that names no choice still belongs to
        // its option and is not reported as outside bits.
        covered[option.word] |= option.mask;
        const quint32 field = padded[option.word] & option.mask;
        if (option.kind == OptionKind::Hex)
        {
            values.insert(option.key, QString::asprintf("%08X", field));
            continue;
        }
        for (const OptionChoice& choice : option.choices)
            if (choice.field == field)
            {
                values.insert(option.key, choice.value);
                break;
            }
    }
    // Runs before the data flash test below, so a value the step sets or changes counts there.
    if (family.decodeStep != nullptr)
        family.decodeStep(padded, &values);
    if (outsideBits == nullptr)
        return values;

    // With data flash off the whole Config1 is fixed: its off value.
    QList<quint32> reference = Padded(family, family.startWords);
    const DataFlashLayout& layout = family.dataFlash;
    if (layout.present && family.wordCount > 1 && values.value(layout.enableKey) != QLatin1String("1"))
    {
        reference[1] = layout.config1Off;
        covered[1] = 0;
    }
    outsideBits->clear();
    // For example, 0xFFFFFF7B against a start word of 0xFFFFFFFF differs in 0x84; if an option
    // covers 0x80, 0x04 is reported.
    for (int i = 0; i < family.wordCount; ++i)
        outsideBits->append((padded[i] ^ reference[i]) & ~covered[i]);
    return values;
}
