/*
 * Checks and converts hexadecimal text in one pass, each character going through HexDigitValue.
 */
#include "HexWord.h"

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool ReadHexWord(QStringView text, HexPrefix prefix, quint32* value)
{
    // A bare "0x" is not stripped, so it fails at the "x".
    if (prefix == HexPrefix::Allowed && text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text = text.mid(2);
    // Eight digits fill 32 bits, so the shift below loses none.
    if (text.isEmpty() || text.size() > 8)
        return false;
    quint32 word = 0;
    for (QChar c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            return false;
        word = word << 4 | quint32(digit);
    }
    // A refused text leaves *value untouched.
    if (value)
        *value = word;
    return true;
}
