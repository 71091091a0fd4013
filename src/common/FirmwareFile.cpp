#include "FirmwareFile.h"

#include "ElfSegmentReader.h"
#include "IntelHexReader.h"
#include "SRecordReader.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// At least the first record's count, address and type are digits: a raw
// image that merely starts with ':' or 'S' stays raw.
bool DigitsFollow(const QByteArray& head, qsizetype from, qsizetype count)
{
    if (head.size() < from + count)
        return false;
    for (qsizetype i = from; i < from + count; ++i)
        if (!IsHexDigit(head[i]))
            return false;
    return true;
}

// The end is exclusive: with a range from 0x1000 to 0x2000, address 0x2000 is not in it.
bool InRanges(quint64 address, const QList<std::pair<quint64, quint64>>& ranges)
{
    for (const auto& [first, end] : ranges)
        if (address >= first && address < end)
            return true;
    return false;
}

}  // namespace

QString FirmwareFormatName(FirmwareFormat format)
{
    switch (format)
    {
    case FirmwareFormat::IntelHex:
        return QStringLiteral("Intel HEX");
    case FirmwareFormat::SRecord:
        return QStringLiteral("Motorola S-record");
    case FirmwareFormat::Elf:
        return QStringLiteral("ELF");
    case FirmwareFormat::Raw:
        break;
    }
    return QStringLiteral("raw");
}

FirmwareFormat DetectFirmwareFormat(const QByteArray& head)
{
    // The literal is split because E is itself a hexadecimal digit and would be taken into the
    // \x7F escape.
    if (head.startsWith("\x7F" "ELF"))
        return FirmwareFormat::Elf;
    qsizetype i = 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    if (i < head.size() && head[i] == ':' && DigitsFollow(head, i + 1, 8))
        return FirmwareFormat::IntelHex;
    if (i + 1 < head.size() && head[i] == 'S' && head[i + 1] >= '0' && head[i + 1] <= '9' && DigitsFollow(head, i + 2, 6))
        return FirmwareFormat::SRecord;
    return FirmwareFormat::Raw;
}

bool FirmwareFile::Read(const QByteArray& bytes, const QString& name, QString* error)
{
    m_name = name;
    m_format = DetectFirmwareFormat(bytes.left(kFirmwareHeadBytes));
    m_records = FirmwareRecords();
    switch (m_format)
    {
    case FirmwareFormat::IntelHex:
        return ReadIntelHex(bytes, name, &m_records, error);
    case FirmwareFormat::SRecord:
        return ReadSRecord(bytes, name, &m_records, error);
    case FirmwareFormat::Elf:
        return ReadElfSegments(bytes, name, &m_records, error);
    case FirmwareFormat::Raw:
        break;
    }
    return true;
}

bool FirmwareFile::Place(const FirmwarePlacement& placement, QByteArray* image, QString* error, bool* outside) const
{
    // Lay sets its flag without a null check, so it gets a local one and the caller's pointer
    // stays optional.
    bool beyond = false;
    bool placed = Lay(placement, image, error, &beyond);
    if (outside)
        *outside = beyond;
    return placed;
}

bool FirmwareFile::Lay(const FirmwarePlacement& placement, QByteArray* image, QString* error, bool* outside) const
{
    const std::vector<FirmwareChunk>& all = m_records.chunks;
    std::vector<quint32> mine;
    mine.reserve(all.size());
    // Only a chunk's start address decides: one that starts before another memory's range and runs
    // into it stays here whole.
    for (quint32 i = 0; i < all.size(); ++i)
        if (!InRanges(all[i].address, placement.others))
            mine.push_back(i);
    if (mine.empty())
    {
        *error = QStringLiteral("%1: no data of the file lies in the %2").arg(m_name, placement.memory);
        *outside = true;
        return false;
    }
    // By address, a file's order kept among equals so the first record of
    // two is the one a message names.
    auto byAddress = [&all](quint32 a, quint32 b) { return all[a].address < all[b].address; };
    if (!std::is_sorted(mine.begin(), mine.end(), byAddress))
        std::stable_sort(mine.begin(), mine.end(), byAddress);

    // The list is sorted and not empty here, so front() holds the lowest address when no base is
    // stated.
    const quint64 base = placement.baseStated ? placement.base : all[mine.front()].address;
    auto where = [this](const FirmwareChunk& chunk) {
        return QStringLiteral("%1: %2 %3").arg(m_name, QLatin1String(m_records.unit)).arg(chunk.where);
    };
    // Offsets from the base, which stay within the memory's size once
    // checked: an address near the top of 64 bits never wraps round.
    quint64 end = 0;
    for (quint32 i : mine)
    {
        const FirmwareChunk& chunk = all[i];
        // Each subtraction is guarded by the test before it. With base 0x1000 and size 0x100, a
        // chunk of 0x20 bytes at 0x10F0 has offset 0xF0 and only 0x10 bytes of room, so it is
        // refused; the message then names 0x1100, the first address outside, not the chunk's
        // start.
        if (chunk.address < base || chunk.address - base > placement.size
            || quint64(chunk.size) > placement.size - (chunk.address - base))
        {
            if (chunk.address < base)
                *error = QStringLiteral("%1: data at address %2 lies below the %3, which starts at %4")
                             .arg(where(chunk), FirmwareAddressText(chunk.address), placement.memory,
                                  FirmwareAddressText(base));
            else
                *error = QStringLiteral("%1: data at address %2 lies beyond the %3 (%4 bytes from %5)")
                             .arg(where(chunk),
                                  FirmwareAddressText(chunk.address - base >= placement.size ? chunk.address
                                                                                             : base + placement.size),
                                  placement.memory)
                             .arg(placement.size)
                             .arg(FirmwareAddressText(base));
            *outside = true;
            return false;
        }
        end = qMax(end, chunk.address - base + quint64(chunk.size));
    }

    QByteArray made(qsizetype(end), char(0xFF));
    char* out = made.data();
    const char* in = m_records.bytes.constData();
    // The bytes up to coveredEnd are all written, by the chunk "cover" (the
    // chunks start in address order), so an overlap is compared with them.
    qsizetype coveredEnd = 0;
    const FirmwareChunk* cover = nullptr;
    for (quint32 i : mine)
    {
        const FirmwareChunk& chunk = all[i];
        const qsizetype at = qsizetype(chunk.address - base);
        const qsizetype atEnd = at + chunk.size;
        // The covering chunk starts no later than this one, so everything from at to coveredEnd is
        // its data, not filler. Covered bytes 0 to 16 and a chunk from 8 to 24 share 8 bytes;
        // equal bytes are accepted.
        if (at < coveredEnd)
        {
            const qsizetype shared = qMin(coveredEnd, atEnd) - at;
            const char* before = out + at;
            const char* now = in + chunk.offset;
            if (std::memcmp(before, now, size_t(shared)) != 0)
            {
                // memcmp found a difference, so the loop stops within the shared bytes.
                qsizetype k = 0;
                while (before[k] == now[k])
                    ++k;
                *error = QStringLiteral("%1 puts other bytes at address %2 than %3 %4 does")
                             .arg(where(chunk), FirmwareAddressText(chunk.address + quint64(k)),
                                  QLatin1String(m_records.unit))
                             .arg(cover->where);
                // The outside flag stays false here, which tells a conflict from data out of
                // bounds.
                return false;
            }
        }
        std::memcpy(out + at, in + chunk.offset, size_t(chunk.size));
        // A chunk lying wholly inside the covered bytes must not pull coveredEnd back.
        if (atEnd > coveredEnd)
        {
            coveredEnd = atEnd;
            cover = &chunk;
        }
    }
    *image = std::move(made);
    return true;
}
