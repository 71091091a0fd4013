#pragma once

#include "VarString.h"

#include <QString>
#include <QtGlobal>

// "%08X" of (word & mask): eight upper-case hexadecimal digits. Returned by
// value, so every caller owns its text.
QString ToHexText(quint32 dwWord, quint32 dwMask);

// The hexadecimal value of the text, kept to the mask bits, replacing those
// bits of the word: (value & mask) | (word & ~mask). The text is read as
// ParseHexWord does (up to the first non-hex character).
quint32 FromHexText(const QString& strText, quint32 dwWord, quint32 dwMask);

// The converter pair of a hexadecimal edit over the field of dwMask.
VarToWordConverter HexToWordConverter(quint32 dwMask);
VarToTextConverter HexToTextConverter(quint32 dwMask);
