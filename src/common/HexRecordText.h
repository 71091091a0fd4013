#pragma once
// The line-by-line reading Intel HEX and S-record files share: the lines
// with their numbers, and hexadecimal byte pairs decoded through a table.

#include <QByteArray>
#include <QtGlobal>

class HexRecordText
{
public:
    explicit HexRecordText(const QByteArray& text);

    // The next line that is not blank, without its line end and trailing
    // blanks; false at the end of the text.
    bool NextLine(const char** begin, qsizetype* size);
    quint32 LineNumber() const { return m_line; }
    bool AtEnd() const { return m_pos >= m_text.size(); }

    // Decodes count byte pairs of digits into out; false on a character
    // that is no hexadecimal digit.
    static bool DecodePairs(const char* digits, qsizetype count, uchar* out);

private:
    const QByteArray& m_text;
    qsizetype m_pos = 0;
    quint32 m_line = 0;
};
