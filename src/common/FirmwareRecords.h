#pragma once
// What a firmware file reader hands over: every run of bytes with the
// address it belongs at and where in the file it came from. The runs keep
// the file's order; the bytes of all of them lie in one buffer.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

struct FirmwareChunk
{
    quint64 address = 0;  // where the first byte belongs
    qsizetype offset = 0; // of the first byte in FirmwareRecords::bytes
    qsizetype size = 0;
    quint32 where = 0;    // the line (HEX, S-record) or segment (ELF) number, from 1
};

struct FirmwareRecords
{
    QByteArray bytes;
    std::vector<FirmwareChunk> chunks;
    const char* unit = "line";  // what FirmwareChunk::where counts: "line" or "segment"
};

// "0x00001230": the form every firmware message gives an address in.
inline QString FirmwareAddressText(quint64 address)
{
    return QStringLiteral("0x") + QString::number(address, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}
