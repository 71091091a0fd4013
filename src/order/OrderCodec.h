#pragma once
// Options to words and back, for one chip, by its family's table. Pure
// functions: nothing is read or written.

#include "FamilyDescription.h"

// The option values the chip's own default words select: exactly what an
// order applies for a key it does not give.
OptionValues DefaultValues(const FamilyDescription& family, const ChipFacts& chip);

// The words of the values: the family's start words, each option's field
// set from its value (a key absent takes DefaultValues), then the family's
// step. An unknown key or a value the option does not allow is a refusal in
// *issues and leaves its option at the default.
QList<quint32> Encode(const FamilyDescription& family, const ChipFacts& chip, const OptionValues& values,
                      OrderIssues* issues);

// The option values the words select. An option whose bits name no value is
// absent from the result. *outsideBits (may be null) gets, per word, the bits
// that differ from the start words and belong to no option.
OptionValues Decode(const FamilyDescription& family, const ChipFacts& chip, const QList<quint32>& words,
                    QList<quint32>* outsideBits = nullptr);
