/*
 * Steps through a text one non-blank line at a time and turns digit pairs into bytes through a
 * lookup table built once at start-up.
 */
#include "HexRecordText.h"

#include <array>
#include <cstring>

namespace {

// 0..15 for a hexadecimal digit, 0xFF for anything else.
std::array<uchar, 256> MakeNibbles()
{
    std::array<uchar, 256> table{};
    table.fill(0xFF);
    for (int c = '0'; c <= '9'; ++c)
        table[size_t(c)] = uchar(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
    {
        table[size_t(c)] = uchar(c - 'A' + 10);
        table[size_t(c - 'A' + 'a')] = uchar(c - 'A' + 10);
    }
    return table;
}

const std::array<uchar, 256> kNibbles = MakeNibbles();

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// Only a reference to the text is kept, so the caller's byte array must outlive this object.
HexRecordText::HexRecordText(const QByteArray& text)
    : m_text(text)
{
}

bool HexRecordText::NextLine(const char** begin, qsizetype* size)
{
    const char* data = m_text.constData();
    const qsizetype total = m_text.size();
    while (m_pos < total)
    {
        const void* newline = std::memchr(data + m_pos, '\n', size_t(total - m_pos));
        const qsizetype end = newline ? static_cast<const char*>(newline) - data : total;
        qsizetype first = m_pos;
        qsizetype last = end;
        m_pos = newline ? end + 1 : total;
        // Blank lines are counted too, so the number matches the line in the file.
        ++m_line;
        while (first < last && IsBlank(data[first]))
            ++first;
        while (last > first && IsBlank(data[last - 1]))
            --last;
        if (last > first)
        {
            *begin = data + first;
            *size = last - first;
            return true;
        }
    }
    return false;
}

// Needs 2 * count readable characters and room for count bytes. Errors are gathered and tested
// once after the loop, so out is filled even on failure: "3G" gives 0x03 and 0xFF, stores 0x3F and
// returns false.
bool HexRecordText::DecodePairs(const char* digits, qsizetype count, uchar* out)
{
    uchar bad = 0;
    for (qsizetype i = 0; i < count; ++i)
    {
        const uchar high = kNibbles[uchar(digits[2 * i])];
        const uchar low = kNibbles[uchar(digits[2 * i + 1])];
        bad |= uchar(high | low);
        out[i] = uchar((high << 4) | (low & 0x0F));
    }
    // Any non-digit sets the high bits of its nibble.
    return (bad & 0xF0) == 0;
}
