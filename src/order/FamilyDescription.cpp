/*
 * Finds family descriptions by key and provides the helpers that build their option rows. A row
 * ties an option to a mask within one configuration word, and each of its choices carries its bits
 * already shifted into that mask, so a user of a choice need not know the field's position. The
 * list of families is built once on first use and then shared by all lookups. The last functions
 * turn chosen values into form texts and fill the data flash layout that families have in common.
 */
#include "FamilyDescription.h"

#include "ChipFamilies.h"
#include "FamilyTables.h"

namespace {

// Gives the shift that moves a field value into its mask: 0x30 gives 4. The limit of 31 ends the
// loop for a zero mask and keeps the shift below the word's 32 bits.
int LowestBit(quint32 mask)
{
    int shift = 0;
    while (shift < 31 && (mask & (1u << shift)) == 0)
        ++shift;
    return shift;
}

FamilyOption MakeOption(const char* key, const QString& caption, OptionKind kind, int controlId, int word,
                        quint32 mask)
{
    FamilyOption option;
    option.key = QString::fromLatin1(key);
    option.caption = caption;
    option.kind = kind;
    option.controlId = controlId;
    option.word = word;
    option.mask = mask;
    return option;
}

// Null for a family key without a table.
const FamilyDescription* DescriptionOf(const QString& familyKey)
{
    // Compares with exact case, unlike FindFamily, as the keys come from ChipFamilyNames. The
    // addresses end up in a static list, so these functions must return objects that live as long
    // as the program uses it.
    for (const FamilyDescription* family : {&FamilyVX36(), &FamilyVX31(), &FamilyVX48(), &FamilyVX43(), &FamilyTQ60()})
        if (family->key == familyKey)
            return family;
    return nullptr;
}

} // namespace

QString OrderImageLabel(OrderImage image)
{
    switch (image)
    {
    case OrderImage::Aprom:
        return QStringLiteral("APROM");
    case OrderImage::Ldrom:
        return QStringLiteral("LDROM");
    case OrderImage::DataFlash:
        return QStringLiteral("Data Flash");
    case OrderImage::SpiFlash:
        return QStringLiteral("SPI Flash");
    }
    return QString();
}

const OptionChoice* FamilyOption::ChoiceOf(const QString& value) const
{
    // The first match wins, and the pointer leads into this option's own list, so it is valid only
    // while the option and its choices stay unchanged.
    for (const OptionChoice& choice : choices)
        if (choice.value.compare(value, Qt::CaseInsensitive) == 0)
            return &choice;
    return nullptr;
}

const FamilyOption* FamilyDescription::Option(const QString& optionKey) const
{
    for (const FamilyOption& option : options)
        if (option.key.compare(optionKey, Qt::CaseInsensitive) == 0)
            return &option;
    return nullptr;
}

const QList<const FamilyDescription*>& FamilyDescriptions()
{
    // Built from the one family list, so the order cannot drift from it.
    static const QList<const FamilyDescription*> families = [] {
        // A name without a table is left out, so a new family must be both in ChipFamilyNames and
        // in DescriptionOf to be found.
        QList<const FamilyDescription*> list;
        for (const QString& key : ChipFamilyNames())
            if (const FamilyDescription* family = DescriptionOf(key))
                list.append(family);
        return list;
    }();
    return families;
}

const FamilyDescription* FindFamily(const QString& familyKey)
{
    for (const FamilyDescription* family : FamilyDescriptions())
        if (family->key.compare(familyKey, Qt::CaseInsensitive) == 0)
            return family;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Row helpers of the family tables

FamilyOption CheckOption(const char* key, const QString& caption, int controlId, int word, quint32 mask,
                         bool inverted, CheckTexts texts)
{
    FamilyOption option = MakeOption(key, caption, OptionKind::Check, controlId, word, mask);
    const bool locked = texts == CheckTexts::Locked;
    // Choice "1" is the enabled or locked state, whatever the bit's polarity. With mask 0x2 it
    // stores 0x2, but 0 when inverted, where "0" stores 0x2 instead.
    option.choices = {
        {QStringLiteral("0"), locked ? QStringLiteral("Unlocked") : QStringLiteral("Disabled"), inverted ? mask : 0u},
        {QStringLiteral("1"), locked ? QStringLiteral("Locked") : QStringLiteral("Enabled"), inverted ? 0u : mask},
    };
    return option;
}

FamilyOption ListOption(const char* key, const QString& caption, int controlId, int word, quint32 mask,
                        const QStringList& texts)
{
    FamilyOption option = MakeOption(key, caption, OptionKind::List, controlId, word, mask);
    const int shift = LowestBit(mask);
    // The text serves as the value too, and its position is the number stored: with mask 0x30 the
    // third text gives 2 << 4 = 0x20. A fifth would give 0x40, which the mask cuts to 0, the same
    // bits as the first, so the order and number of texts matter.
    for (int i = 0; i < texts.size(); ++i)
        option.choices.append({texts[i], texts[i], (quint32(i) << shift) & mask});
    return option;
}

FamilyOption RadioOption(const char* key, const QString& caption, int controlId, int word, quint32 mask,
                         const QStringList& texts, const QList<quint32>& fieldValues)
{
    FamilyOption option = MakeOption(key, caption, OptionKind::Radio, controlId, word, mask);
    const int shift = LowestBit(mask);
    for (int i = 0; i < texts.size(); ++i)
    {
        // Here the value is the button's index, and fieldValues can give it other bits: {3, 1}
        // with mask 0x30 stores 0x30 for "0" and 0x10 for "1". A list that is not empty needs an
        // entry for each text.
        const quint32 value = fieldValues.isEmpty() ? quint32(i) : fieldValues[i];
        option.choices.append({QString::number(i), texts[i], (value << shift) & mask});
    }
    return option;
}

FamilyOption HexOption(const char* key, const QString& caption, int controlId, int word, quint32 mask,
                       const char* requiresKey)
{
    // No choices are added, so ChoiceOf finds nothing for such an option and callers must handle
    // the value as plain text.
    FamilyOption option = MakeOption(key, caption, OptionKind::Hex, controlId, word, mask);
    option.requires = QString::fromLatin1(requiresKey);
    return option;
}

QString ChoiceText(const FamilyDescription& family, const OptionValues& values, const QString& key)
{
    const FamilyOption* option = family.Option(key);
    // Looked up by the table's spelling of the key, since Option accepts any case. An unknown key
    // or a value without a matching choice gives "-", unlike the ChoiceText that takes an option,
    // which returns the value itself.
    const OptionChoice* choice = option != nullptr ? option->ChoiceOf(values.value(option->key)) : nullptr;
    return choice != nullptr ? choice->text : QStringLiteral("-");
}

void AddChoiceText(const FamilyDescription& family, const OptionValues& values, const char* formKey,
                   const char* key, FormValueList* formValues)
{
    // The row is appended even when the text is "-", so the form key is present in either case.
    formValues->append({QString::fromLatin1(formKey), ChoiceText(family, values, QString::fromLatin1(key))});
}

DataFlashLayout TemplateDataFlash(int alignment, quint32 baseMask, quint32 config1Start, quint32 config1Off)
{
    // Families using this layout differ only in the four arguments; the two option keys are the
    // same for all of them, and fields not set here keep their defaults.
    DataFlashLayout layout;
    layout.present = true;
    layout.alignment = alignment;
    layout.baseMask = baseMask;
    layout.config1Start = config1Start;
    layout.config1Off = config1Off;
    layout.enableKey = QStringLiteral("DataFlash");
    layout.baseKey = QStringLiteral("DataFlashBaseAddr");
    return layout;
}
