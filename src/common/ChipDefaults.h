#pragma once

#include "FormInfo.h"

#include <QString>

#include <functional>
#include <map>

class I_ItemProperty;

// One saved request per chip name, ordered by case-sensitive name. Looking up
// a missing name with operator[] inserts a freshly reset record.
using ChipDefaultTable = std::map<QString, FormInfo>;

// Finds the item of a chip by name; the chip item registry in production.
using ChipItemLookup = std::function<I_ItemProperty*(const QString& chipName)>;

// A reset record carrying the chip's "DefaultCfg" and "DefaultMap" lists,
// each value read as hexadecimal. At most the first 16 values of each list
// are taken; words past the count stay erased. A null chip gives a reset record.
FormInfo MakeChipDefaults(I_ItemProperty* pChip);

// Stores MakeChipDefaults of every chip named in the root item's
// "AvailableChips" list under its name. A null root adds nothing.
void FillChipDefaults(ChipDefaultTable& table, I_ItemProperty* pRoot);
void FillChipDefaults(ChipDefaultTable& table, I_ItemProperty* pRoot, const ChipItemLookup& lookup);

// Reads text as a hexadecimal number the way the configuration words are
// written by hand: leading blanks, an optional sign (minus wraps) and an
// optional "0x", then hex digits up to the first other character. No digit
// gives 0; a value past 32 bits gives 0xFFFFFFFF.
quint32 ParseHexWord(const QString& strText);
