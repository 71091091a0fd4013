/*
 * Joins the chip data and the family tables into one description and derives from it what can be
 * listed, decoded or changed for a chip. DescribeChip comes first: ChipMemories, ChipMemoriesJson
 * and CompletedWords work on what it filled, and CompletedWords dereferences the family pointer
 * without a check. The option functions filter the family's own table, and their results point
 * into that table instead of copying its rows.
 */
#include "ChipDescription.h"

#include "ChipDelivery.h"
#include "ChipItemRegistry.h"
#include "ItemProperty.h"

#include <QJsonArray>

bool DescribeChip(const QString& chip, ChipDescription* description, QString* error)
{
    if (!ChipDataReadable(error))
        return false;
    // Checked after the file itself, because a damaged file would make this test fail too and the
    // user would be told of an unknown chip.
    if (GetChipItem(chip)->IsValid() == 0) {
        *error = QStringLiteral("unknown chip %1").arg(chip);
        return false;
    }
    // Filled aside and copied at the end, so *description stays as it was on each failure.
    ChipDescription found;
    QString reason;
    if (!LoadChipFacts(chip, &found.facts, &reason)) {
        *error = QStringLiteral("the chip data of %1 is damaged: %2").arg(chip, reason);
        return false;
    }
    found.family = FindFamily(found.facts.family);
    if (found.family == nullptr) {
        *error = QStringLiteral("chip %1 is of family %2, which has no order description").arg(chip, found.facts.family);
        return false;
    }
    *description = found;
    return true;
}

QList<ChipMemoryLine> ChipMemories(const ChipDescription& chip)
{
    const ChipFacts& facts = chip.facts;
    QList<ChipMemoryLine> memories;
    for (int i = 0; i < kOrderImageCount; ++i) {
        const OrderImage image = OrderImage(i);
        ChipMemoryLine line;
        line.name = OrderImageLabel(image);
        line.present = ChipHasMemory(facts.name, image);
        // The data flash takes the last branch and reports the APROM size, since it lies inside
        // the APROM. The size does not depend on present: a memory the chip lacks can still carry
        // one.
        line.size = image == OrderImage::SpiFlash ? facts.spiFlashSize
            : image == OrderImage::Ldrom         ? facts.ldromSize
                                                 : facts.apromSize;
        memories.append(line);
    }
    return memories;
}

QJsonObject ChipMemoriesJson(const ChipDescription& chip)
{
    QJsonArray memories;
    for (const ChipMemoryLine& memory : ChipMemories(chip)) {
        QJsonObject entry{{QStringLiteral("name"), memory.name}, {QStringLiteral("present"), memory.present}};
        // A size the chip data does not give is absent, not a number.
        if (memory.size != 0)
            entry[QStringLiteral("size")] = double(memory.size);
        memories.append(entry);
    }
    return QJsonObject{{QStringLiteral("chip"), chip.facts.name},
                       {QStringLiteral("family"), chip.facts.family},
                       {QStringLiteral("memories"), memories}};
}

QList<quint32> CompletedWords(const ChipDescription& chip, const QList<quint32>& words)
{
    QList<quint32> completed = words.mid(0, chip.family->wordCount);
    while (completed.size() < chip.family->wordCount) {
        const int i = int(completed.size());
        // With a word count of 3 and one word given, indexes 1 and 2 come from the chip's default
        // words. An index past their end takes the family's start word, and past those a word with
        // all bits set. Surplus words were already cut off by mid above.
        completed.append(i < chip.facts.defaultWords.size() ? chip.facts.defaultWords.at(i)
                                                            : chip.family->startWords.value(i, 0xFFFFFFFFu));
    }
    return completed;
}

QList<const FamilyOption*> OfferedOptions(const FamilyDescription& family, const ChipFacts& chip)
{
    QList<const FamilyOption*> offered;
    // One bit shared between the chip's mask for the word and the option's mask is enough to offer
    // the option; a family without an optionMask function offers its whole table.
    for (const FamilyOption& option : family.options)
        if (family.optionMask == nullptr || (family.optionMask(chip, option.word) & option.mask) != 0)
            offered.append(&option);
    return offered;
}

QList<const FamilyOption*> ChoosableOptions(const FamilyDescription& family, const ChipFacts& chip)
{
    QList<const FamilyOption*> choosable = OfferedOptions(family, chip);
    choosable.removeIf([](const FamilyOption* option) { return option->fixed; });
    return choosable;
}

QList<quint32> BitsOutsideOptions(const FamilyDescription& family)
{
    // Each option clears its own bits: masks 0x1 and 0x6 in word 0 leave 0xFFFFFFF8. An option
    // whose word number is outside the family is skipped, as it would index past the list.
    QList<quint32> outside(family.wordCount, 0xFFFFFFFFu);
    for (const FamilyOption& option : family.options)
        if (option.word >= 0 && option.word < family.wordCount)
            outside[option.word] &= ~option.mask;
    return outside;
}

QString ChoiceText(const FamilyOption& option, const QString& value)
{
    const OptionChoice* choice = option.ChoiceOf(value);
    return choice ? choice->text : value;
}
