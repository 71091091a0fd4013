/*
 * Decodes the text line by line into one local buffer and collects the payload as chunks that
 * point into a shared byte array. Each line is checked for form, length and checksum before its
 * type is acted on. The upper address carries over from line to line, so record order matters. The
 * caller's records are assigned only at the end-of-file record, so a failure leaves them
 * untouched.
 */
#include "IntelHexReader.h"

#include "HexRecordText.h"

namespace {

enum RecordType : uchar
{
    Data = 0x00,
    EndOfFile = 0x01,
    ExtendedSegment = 0x02,
    StartSegment = 0x03,
    ExtendedLinear = 0x04,
    StartLinear = 0x05,
};

// Count, address (2), type and checksum around the data.
constexpr qsizetype kFrameBytes = 5;

// Fills *error and returns false, so a check can report and leave in one statement.
struct LineFault
{
    const QString& name;
    quint32 line;
    QString* error;

    bool operator()(const QString& what, quint64 address) const
    {
        *error = QStringLiteral("%1: line %2: %3 (address %4)").arg(name).arg(line).arg(what, FirmwareAddressText(address));
        return false;
    }
};

// The address a 02 or 04 record sets for the data records after it.
bool ReadUpperAddress(const uchar* record, quint64* upper)
{
    if (record[0] != 2)
        return false;
    // Data bytes 12 34 give 0x12340 for type 02 and 0x12340000 for type 04; the new value replaces
    // the old one.
    const quint64 value = (quint64(record[4]) << 8) | record[5];
    *upper = record[3] == ExtendedSegment ? value << 4 : value << 16;
    return true;
}

}  // namespace

bool ReadIntelHex(const QByteArray& text, const QString& name, FirmwareRecords* records, QString* error)
{
    FirmwareRecords read;
    read.unit = "line";
    read.bytes.reserve(text.size() / 2);
    HexRecordText lines(text);
    const char* line = nullptr;
    qsizetype length = 0;
    quint64 upper = 0;
    // Sized for the largest count byte, 255.
    uchar record[kFrameBytes + 255];
    while (lines.NextLine(&line, &length))
    {
        const LineFault fault{name, lines.LineNumber(), error};
        const qsizetype digits = length - 1;
        // The count byte is decoded alone first, because it decides how many bytes the line must
        // hold.
        if (line[0] != ':' || digits < 2 || !HexRecordText::DecodePairs(line + 1, 1, record))
            return fault(QStringLiteral("not an Intel HEX record"), upper);
        const qsizetype expected = kFrameBytes + record[0];
        // Capped at the expected length, so an overlong line cannot overrun the buffer.
        const qsizetype given = qMin<qsizetype>(digits / 2, expected);
        if (!HexRecordText::DecodePairs(line + 1, given, record))
            return fault(QStringLiteral("not an Intel HEX record"), upper);
        // A line cut before its address bytes reports only the upper address.
        const quint64 address = upper + (given >= 3 ? (quint64(record[1]) << 8) | record[2] : 0);
        if (digits < 2 * expected)
            return fault(QStringLiteral("record cut short, the file is truncated"), address);
        if (digits > 2 * expected)
            return fault(QStringLiteral("record longer than its byte count"), address);
        // The sum includes the checksum byte and wraps at 256: 00 00 00 01 FF adds up to 0x100, so
        // 0.
        uchar sum = 0;
        for (qsizetype i = 0; i < expected; ++i)
            sum = uchar(sum + record[i]);
        if (sum != 0)
            return fault(QStringLiteral("bad record checksum"), address);
        switch (record[3])
        {
        case Data:
            if (record[0] > 0)
            {
                // The chunk's offset is the size before the append, so this must come first.
                read.chunks.push_back({address, read.bytes.size(), qsizetype(record[0]), lines.LineNumber()});
                read.bytes.append(reinterpret_cast<const char*>(record + 4), record[0]);
            }
            break;
        case EndOfFile:
            if (read.chunks.empty())
            {
                *error = QStringLiteral("%1: holds no data").arg(name);
                return false;
            }
            *records = std::move(read);
            return true;
        case ExtendedSegment:
        case ExtendedLinear:
            if (!ReadUpperAddress(record, &upper))
                return fault(QStringLiteral("address record of %1 bytes").arg(record[0]), address);
            break;
        case StartSegment:
        case StartLinear:
            break;
        default:
            return fault(QStringLiteral("unknown record type %1").arg(record[3], 2, 16, QLatin1Char('0')), address);
        }
    }
    *error = QStringLiteral("%1: the file is truncated: no end-of-file record after line %2").arg(name).arg(lines.LineNumber());
    return false;
}
