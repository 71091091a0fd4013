#pragma once
// A firmware image file as the build gives it (Intel HEX, S-record, ELF or
// raw bytes), known by its content, and the memory image it makes when laid
// out from a memory's base address.

#include "FirmwareFormat.h"
#include "FirmwareRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The most a HEX, S-record or ELF file may hold; larger files are refused
// before reading (a 16 MiB flash takes some 45 MiB of HEX text).
inline constexpr qint64 kFirmwareFileLimit = qint64(256) << 20;

// How much of a file's beginning DetectFirmwareFormat needs.
inline constexpr qint64 kFirmwareHeadBytes = 64;

// The format the first bytes of a file show: the ELF magic, a ":" record of
// hexadecimal digits, an "S0".."S9" record of them; anything else is raw.
// Leading blank lines and spaces are passed over.
FirmwareFormat DetectFirmwareFormat(const QByteArray& head);

// Where a memory lies and what of a file belongs to it.
struct FirmwarePlacement
{
    QString memory;           // "APROM", "LDROM", ...: named in the refusals
    quint64 base = 0;         // the address of the image's first byte
    bool baseStated = true;   // false: the file's lowest address is the base
    quint64 size = 0;         // the memory's size in bytes
    // Address ranges [first, second) another memory takes from the same
    // file: data starting in them is left to that memory.
    QList<std::pair<quint64, quint64>> others;
};

class FirmwareFile
{
public:
    // Reads bytes by the format their content shows; name is the file's name
    // for the messages. A raw file has no records: it is its own image.
    bool Read(const QByteArray& bytes, const QString& name, QString* error);

    FirmwareFormat Format() const { return m_format; }
    const FirmwareRecords& Records() const { return m_records; }

    // The memory image: from the base to the highest address the file uses,
    // unused bytes 0xFF. False with *error naming the file, the line or
    // segment and the address for data outside the memory or records that
    // put different bytes at one address; also when nothing of the file
    // belongs to the memory. *outside (when given) tells data outside the
    // memory from records that disagree.
    bool Place(const FirmwarePlacement& placement, QByteArray* image, QString* error, bool* outside = nullptr) const;

private:
    bool Lay(const FirmwarePlacement& placement, QByteArray* image, QString* error, bool* outside) const;

    QString m_name;
    FirmwareFormat m_format = FirmwareFormat::Raw;
    FirmwareRecords m_records;
};
