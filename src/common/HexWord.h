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

// True when text is exactly such a word; *value (when given) is then its value.
bool ReadHexWord(QStringView text, HexPrefix prefix, quint32* value = nullptr);
