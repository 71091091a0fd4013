/*
 * Turns S-record text into chunks that share one byte buffer, each chunk keeping its address,
 * offset, length and source line. A line read must pass the checks of form, length and checksum
 * before its type decides whether it adds data, ends the read or is passed over. The result is
 * gathered locally and moved out at the termination record, so *records stays untouched on
 * failure.
 */
#include "SRecordReader.h"

#include "HexRecordText.h"

namespace {

// Address bytes of each record type S0..S9; 0: no such type.
constexpr int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};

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

quint64 AddressOf(const uchar* record, int bytes)
{
    quint64 address = 0;
    for (int i = 0; i < bytes; ++i)
        address = (address << 8) | record[1 + i];
    return address;
}

}  // namespace

bool ReadSRecord(const QByteArray& text, const QString& name, FirmwareRecords* records, QString* error)
{
    FirmwareRecords read;
    read.unit = "line";
    read.bytes.reserve(text.size() / 2);
    HexRecordText lines(text);
    const char* line = nullptr;
    qsizetype length = 0;
    quint64 lastAddress = 0;
    // One count byte and the at most 255 bytes it can announce.
    uchar record[1 + 255];
    while (lines.NextLine(&line, &length))
    {
        const LineFault fault{name, lines.LineNumber(), error};
        const qsizetype digits = length - 2;
        if (line[0] != 'S' || line[1] < '0' || line[1] > '9' || digits < 2
            || !HexRecordText::DecodePairs(line + 2, 1, record))
            return fault(QStringLiteral("not an S-record"), lastAddress);
        const int type = line[1] - '0';
        const int addressBytes = kAddressBytes[type];
        // The count covers the address, the data and the checksum.
        const qsizetype expected = 1 + record[0];
        // Capped at the count, so the decode fits the buffer; a line cut short is still decoded as
        // far as it goes, so that its fault can name its own address.
        const qsizetype given = qMin<qsizetype>(digits / 2, expected);
        if (!HexRecordText::DecodePairs(line + 2, given, record))
            return fault(QStringLiteral("not an S-record"), lastAddress);
        const quint64 address = given > addressBytes ? AddressOf(record, addressBytes) : lastAddress;
        if (addressBytes == 0)
            return fault(QStringLiteral("unknown record type S%1").arg(type), address);
        if (digits < 2 * expected)
            return fault(QStringLiteral("record cut short, the file is truncated"), address);
        if (digits > 2 * expected)
            return fault(QStringLiteral("record longer than its byte count"), address);
        if (record[0] < addressBytes + 1)
            return fault(QStringLiteral("record too short for its address"), address);
        // The checksum byte is the ones' complement of the sum of the others, so all bytes
        // together give 0xFF: 03 + 00 + 00 + FC.
        uchar sum = 0;
        for (qsizetype i = 0; i < expected; ++i)
            sum = uchar(sum + record[i]);
        if (sum != 0xFF)
            return fault(QStringLiteral("bad record checksum"), address);
        // An S1 record with count 0x13 holds 19 - 2 - 1 = 16 data bytes.
        const int dataBytes = record[0] - addressBytes - 1;
        if (type >= 1 && type <= 3)
        {
            lastAddress = address;
            if (dataBytes > 0)
            {
                // The chunk's offset is the buffer size before its bytes are appended, so this
                // step comes first.
                read.chunks.push_back({address, read.bytes.size(), qsizetype(dataBytes), lines.LineNumber()});
                read.bytes.append(reinterpret_cast<const char*>(record + 1 + addressBytes), dataBytes);
            }
        }
        else if (type >= 7)
        {
            if (read.chunks.empty())
            {
                *error = QStringLiteral("%1: holds no data").arg(name);
                return false;
            }
            *records = std::move(read);
            return true;
        }
    }
    *error = QStringLiteral("%1: the file is truncated: no termination record after line %2").arg(name).arg(lines.LineNumber());
    return false;
}
