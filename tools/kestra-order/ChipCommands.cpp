/*
 * Answers questions about chips as JSON or as plain text. RunOptions and RunDecode get a
 * ChipDescription from DescribeChip, work out the option values and the words, and hand them to
 * the builder for the chosen form; nothing is printed on standard output until the answer is
 * complete. RunChips walks the delivery's chip list instead and keeps going when one chip cannot
 * be described. A wrong chip name or word ends in Fail as a usage error, while unreadable chip
 * data is a refusal.
 */
#include "ChipCommands.h"

#include "ChipDelivery.h"
#include "ChipDescription.h"
#include "ItemProperty.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "OptionJson.h"
#include "OrderCodec.h"
#include "PathHelpers.h"
#include "ToolOutput.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

// Always answers with a usage error, so a failure of another kind, such as the chip data check in
// RunChips, must call PrintError and return its own code.
OrderExit Fail(const QString& error)
{
    PrintError(error);
    return OrderUsageError;
}

// Absence is tested first, because a size of 0 on a present memory means unknown, not empty. Data
// flash is recognised by its label and worded as a share of the APROM: 4096 reads "inside the
// APROM, up to 4096 bytes". The name must therefore keep matching OrderImageLabel.
QString MemoryText(const ChipMemoryLine& memory)
{
    if (!memory.present)
        return QStringLiteral("none");
    const QString size = memory.size == 0 ? QStringLiteral("unknown size") : QStringLiteral("%1 bytes").arg(memory.size);
    return memory.name == OrderImageLabel(OrderImage::DataFlash) ? QStringLiteral("inside the APROM, up to %1").arg(size)
                                                                 : size;
}

// The position in the list is the word's number, so callers must pass the words from Config0 on
// without gaps.
QString WordList(const QList<quint32>& words)
{
    QStringList parts;
    for (int i = 0; i < words.size(); ++i)
        parts.append(QStringLiteral("Config%1 %2").arg(i).arg(Hex8(words.at(i))));
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

QString BitsText(const FamilyOption& option)
{
    return QStringLiteral("Config%1 bits %2").arg(option.word).arg(Hex8(MovedBits(option)));
}

// A choice whose text equals its value is shown once. Choices 0 "unchecked" and 1 "checked" give
// "0 = unchecked | 1 = checked".
QString ValuesText(const FamilyOption& option)
{
    if (option.kind == OptionKind::Hex)
        return QStringLiteral("hexadecimal address");
    QStringList values;
    for (const OptionChoice& choice : option.choices)
        values.append(choice.text == choice.value ? choice.value : QStringLiteral("%1 = %2").arg(choice.value, choice.text));
    return values.join(QStringLiteral(" | "));
}

QJsonObject OptionsJson(const ChipDescription& chip, const OptionValues& defaults)
{
    // Starts from the same object that RunChips lists for a chip, so both commands describe the
    // chip with the same keys; the option data is added to it.
    QJsonObject json = ChipMemoriesJson(chip);
    json[QStringLiteral("command")] = QStringLiteral("options");
    json[QStringLiteral("defaultWords")] = WordsJson(chip.facts.defaultWords);
    json[QStringLiteral("mapWords")] = WordsJson(chip.facts.mapWords);
    QJsonArray options;
    // Only choosable options are listed here and in OptionsText, whereas the decode command goes
    // through OfferedOptions. Keep the two forms of this command on the same list.
    for (const FamilyOption* offered : ChoosableOptions(*chip.family, chip.facts)) {
        const FamilyOption& option = *offered;
        QJsonObject entry = OptionJson(option);
        QJsonArray values;
        for (const OptionChoice& choice : option.choices)
            values.append(QJsonObject{{QStringLiteral("value"), choice.value}, {QStringLiteral("text"), choice.text}});
        entry[QStringLiteral("values")] = values;
        entry[QStringLiteral("default")] = defaults.value(option.key);
        // The key is left out when the option depends on nothing, so a reader tests for its
        // presence.
        if (!option.requires.isEmpty())
            entry[QStringLiteral("requires")] = option.requires;
        options.append(entry);
    }
    json[QStringLiteral("options")] = options;
    return json;
}

QString OptionsText(const ChipDescription& chip, const OptionValues& defaults)
{
    QString text = QStringLiteral("%1: family %2\nMemories:\n").arg(chip.facts.name, chip.facts.family);
    // Padding to 11 columns lines up the sizes; a longer name is not cut, it only shifts its own
    // line.
    for (const ChipMemoryLine& memory : ChipMemories(chip))
        text += QStringLiteral("  %1 %2\n").arg(memory.name.leftJustified(11), MemoryText(memory));
    text += QStringLiteral("Default words: %1\n").arg(WordList(chip.facts.defaultWords));
    text += QStringLiteral("Options (keys of section \"GenformWizard\" of an options file; a key left out "
                           "takes its default):\n");
    for (const FamilyOption* offered : ChoosableOptions(*chip.family, chip.facts)) {
        const FamilyOption& option = *offered;
        text += QStringLiteral("  %1  \"%2\" (control %3), %4\n")
                    .arg(option.key, option.caption)
                    .arg(option.controlId)
                    .arg(BitsText(option));
        text += QStringLiteral("      values: %1\n").arg(ValuesText(option));
        if (!option.requires.isEmpty())
            text += QStringLiteral("      counts only with %1=1\n").arg(option.requires);
        text += QStringLiteral("      default: %1\n").arg(defaults.value(option.key));
    }
    return text;
}

// Appends to *words without clearing it, so the caller passes an empty list. After a failure it
// still holds the words before the bad one.
bool ParseWords(const QStringList& texts, QList<quint32>* words, QString* error)
{
    // Words are hexadecimal with or without the prefix: "10" is sixteen. Nine digits are refused
    // even if the first is 0.
    static const QRegularExpression word(QStringLiteral("^(0[xX])?[0-9A-Fa-f]{1,8}$"));
    for (const QString& text : texts) {
        if (!word.match(text).hasMatch()) {
            *error = QStringLiteral("%1 is no 32-bit hexadecimal word").arg(text);
            return false;
        }
        // Base 16 accepts the 0x prefix, and at most eight digits fit in 32 bits, so the cast
        // loses nothing.
        words->append(quint32(text.toULongLong(nullptr, 16)));
    }
    return true;
}

// The outside masks decide how many entries there are; value(i) gives 0 where another list is
// shorter. A word FFFFFF7F under the mask 000000F0 yields the value 00000070.
QJsonArray OutsideJson(const QList<quint32>& words, const QList<quint32>& outside, const QList<quint32>& changed)
{
    QJsonArray array;
    for (int i = 0; i < outside.size(); ++i)
        array.append(QJsonObject{{QStringLiteral("word"), QStringLiteral("Config%1").arg(i)},
                                 {QStringLiteral("mask"), Hex8(outside.at(i))},
                                 {QStringLiteral("value"), Hex8(words.value(i) & outside.at(i))},
                                 {QStringLiteral("notAtFixedValue"), Hex8(changed.value(i))}});
    return array;
}

QString DecodeText(const ChipDescription& chip, const QList<quint32>& words, const OptionValues& decoded,
                   const QList<quint32>& outside, const QList<quint32>& changed)
{
    QString text = QStringLiteral("%1 (%2): %3\n").arg(chip.facts.name, chip.facts.family, WordList(words));
    for (const FamilyOption* offered : OfferedOptions(*chip.family, chip.facts)) {
        const FamilyOption& option = *offered;
        // An empty value means that the bits match no choice of the option; the text says so
        // instead of showing a blank.
        const QString value = decoded.value(option.key);
        text += QStringLiteral("  %1 = %2   \"%3\", %4\n")
                    .arg(option.key,
                         value.isEmpty() ? QStringLiteral("(no value of the list)") : ChoiceText(option, value),
                         option.caption, BitsText(option));
    }
    for (int i = 0; i < outside.size(); ++i) {
        text += QStringLiteral("  Config%1 bits outside every option: %2, set there: %3\n")
                    .arg(i)
                    .arg(Hex8(outside.at(i)), Hex8(words.value(i) & outside.at(i)));
        // Printed only when some reserved bit differs, while the JSON form carries the field for
        // every word. A non-zero value(i) also proves that i is inside the list, so at(i) cannot
        // overrun.
        if (changed.value(i) != 0)
            text += QStringLiteral("  Config%1 reserved bits not at their fixed value: %2\n").arg(i).arg(Hex8(changed.at(i)));
    }
    return text;
}

} // namespace

OrderExit RunOptions(const QString& chipName, bool json)
{
    ChipDescription chip;
    QString error;
    // Must succeed before anything below runs, since chip.family is dereferenced from here on.
    if (!DescribeChip(chipName, &chip, &error))
        return Fail(error);
    const OptionValues defaults = DefaultValues(*chip.family, chip.facts);
    if (json)
        PrintJson(OptionsJson(chip, defaults));
    else
        PrintOut(OptionsText(chip, defaults));
    return OrderWritten;
}

OrderExit RunDecode(const QString& chipName, const QStringList& wordTexts, bool json)
{
    QList<quint32> given;
    QString error;
    // The words are checked before the chip is looked up, so when both are wrong the message is
    // about the word.
    if (!ParseWords(wordTexts, &given, &error))
        return Fail(error);
    ChipDescription chip;
    if (!DescribeChip(chipName, &chip, &error))
        return Fail(error);
    // Too many words are refused, but fewer are accepted: CompletedWords makes the full set from
    // those given.
    if (given.size() > chip.family->wordCount)
        return Fail(QStringLiteral("%1 takes %2 configuration word(s)").arg(chipName).arg(chip.family->wordCount));
    // From here on use words, not given, so that the decoded options and the printed words agree.
    const QList<quint32> words = CompletedWords(chip, given);
    QList<quint32> changed;
    // Decode also fills changed, which both output forms need for the reserved bits, so it has to
    // run before either is built.
    const OptionValues decoded = Decode(*chip.family, chip.facts, words, &changed);
    const QList<quint32> outside = BitsOutsideOptions(*chip.family);
    if (json) {
        QJsonObject answer{{QStringLiteral("command"), QStringLiteral("decode")},
                           {QStringLiteral("chip"), chip.facts.name},
                           {QStringLiteral("family"), chip.facts.family},
                           {QStringLiteral("words"), WordsJson(words)},
                           {QStringLiteral("options"), DecodedOptionsJson(OfferedOptions(*chip.family, chip.facts), decoded)},
                           {QStringLiteral("outsideBits"), OutsideJson(words, outside, changed)}};
        PrintJson(answer);
    } else {
        PrintOut(DecodeText(chip, words, decoded, outside, changed));
    }
    return OrderWritten;
}

OrderExit RunChips(bool json)
{
    QString problem;
    // Checked up front, so that unreadable chip data ends in a refusal and not in an empty list
    // that looks like a valid answer.
    if (!ChipDataReadable(&problem)) {
        PrintError(problem);
        return OrderRefused;
    }
    C_ItemProperty root(KestraAppConfig(ModuleFolder()), JoinPath(ModuleFolder(), {QStringLiteral("ChipProperty.cfg")}));
    int count = 0;
    const QString* listed = root.GetStringList(QStringLiteral("AvailableChips"), &count);
    QJsonArray chips;
    QString text;
    // A null list skips the loop; the answer is then an empty list and still a success.
    for (int i = 0; listed && i < count; ++i) {
        // A name that OfferedChipName answers with an empty text is passed over silently, in both
        // the JSON and the text.
        if (OfferedChipName(listed[i]).isEmpty())
            continue;
        ChipDescription chip;
        QString error;
        // A chip that cannot be described gets an entry with its error, and the loop goes on. The
        // exit code does not show it, so a caller has to look for "error" in the entries.
        if (!DescribeChip(listed[i], &chip, &error)) {
            chips.append(QJsonObject{{QStringLiteral("chip"), listed[i]}, {QStringLiteral("error"), error}});
            text += QStringLiteral("%1  %2\n").arg(listed[i], error);
            continue;
        }
        chips.append(ChipMemoriesJson(chip));
        QStringList memories;
        // The text names only the memories that are present, and a size of 0 is again shown as
        // unknown.
        for (const ChipMemoryLine& memory : ChipMemories(chip))
            if (memory.present)
                memories.append(QStringLiteral("%1 %2").arg(memory.name, memory.size == 0 ? QStringLiteral("unknown")
                                                                                          : QString::number(memory.size)));
        text += QStringLiteral("%1  %2  %3\n").arg(chip.facts.name.leftJustified(12), chip.facts.family.leftJustified(6),
                                                  memories.join(QStringLiteral(", ")));
    }
    // Both forms were collected in the loop, so a change to what is listed has to be made to chips
    // and to text.
    if (json)
        PrintJson(QJsonObject{{QStringLiteral("command"), QStringLiteral("chips")}, {QStringLiteral("chips"), chips}});
    else
        PrintOut(text);
    return OrderWritten;
}
