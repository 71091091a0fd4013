#pragma once
// A chip as its order sees it, found once for the commands that explain it:
// the chip as the delivery offers it, its facts and its family description.

#include "ChipFacts.h"
#include "FamilyDescription.h"
#include "OrderCodec.h"

#include <QJsonObject>
#include <QList>
#include <QString>

struct ChipDescription
{
    ChipFacts facts;
    const FamilyDescription* family = nullptr;
};

// False with *error ("unknown chip ...") when the chip is not in the chip
// data or its family has no description.
bool DescribeChip(const QString& chip, ChipDescription* description, QString* error);

// The memories: name, whether the chip has it, size in bytes (0: unknown).
struct ChipMemoryLine
{
    QString name;
    bool present = false;
    quint32 size = 0;
};
QList<ChipMemoryLine> ChipMemories(const ChipDescription& chip);
QJsonObject ChipMemoriesJson(const ChipDescription& chip);

// words completed to the family's word count by the chip's default words.
QList<quint32> CompletedWords(const ChipDescription& chip, const QList<quint32>& words);

// The options the chip has (VX36's parts have a part of the family's
// options), in table order: what decode names.
QList<const FamilyOption*> OfferedOptions(const FamilyDescription& family, const ChipFacts& chip);
// Of those, the ones an options file may change: not the fixed ones.
QList<const FamilyOption*> ChoosableOptions(const FamilyDescription& family, const ChipFacts& chip);

// The text the dialog shows for a value of the option; the value itself
// when the option names none (a hexadecimal address).
QString ChoiceText(const FamilyOption& option, const QString& value);

// Per word, the bits no option of the family sets.
QList<quint32> BitsOutsideOptions(const FamilyDescription& family);
