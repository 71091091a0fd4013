#pragma once
// A 32-bit word as the chip data, an options file or a request writes it:
// one to eight hexadecimal digits, "0x" or "0X" before them where allowed,
// nothing else (no blanks, no sign).

#include <QStringView>
#include <QtGlobal>

enum class HexPrefix
{
    Refused,
    Allowed,
};

// 0 to 15 for a hexadecimal digit (either case), -1 for any other character.
int HexDigitValue(QChar c);

// True when text is exactly such a word; *value (when given) is then its value.
bool ReadHexWord(QStringView text, HexPrefix prefix, quint32* value = nullptr);
