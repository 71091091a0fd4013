#pragma once
// Firmware images held whole in memory, with their checksum and CRC-32.

#include "FirmwareFormat.h"

#include <QByteArray>
#include <QString>

struct RomImage {
    QString strError;      // reason of the last failed load or save
    QString strSavedPath;  // path of the last successful save
    QString strPath;       // path of the last file whose load was attempted
    quint32 nSize = 0;     // bytes loaded; 0 when no file was given
    qint32 nSizeLimit = 0; // limit of the last load
    QByteArray data;       // exactly nSize bytes after a successful load
    // What the file held: raw bytes, or a HEX, S-record or ELF file whose
    // memory image data is.
    FirmwareFormat sourceFormat = FirmwareFormat::Raw;
};

// 1 on success, 0 with strError set. An empty path succeeds with no data.
// A limit of 0x80000000 or more admits every file whose size fits 32 bits;
// larger files are always too large. A failed load keeps the previous size
// and data.
int LoadLimited(RomImage& image, const QString& path, quint32 limit);
// As LoadLimited with the file's own size as the limit.
int LoadWhole(RomImage& image, const QString& path);
// 1 on success; 0 with strError set, and then no file is reported written.
int Save(RomImage& image, const QString& path);

quint32 ByteSum(const RomImage& image);
quint32 ByteSumBytes(const QByteArray& bytes);
quint32 Crc32(const RomImage& image);
quint32 Crc32Bytes(const QByteArray& bytes);
// The CRC-32 of bytes read in pieces: dwBefore is that of the pieces before.
quint32 Crc32Continued(quint32 dwBefore, const QByteArray& piece);

// 1234567 -> "1,234,567".
QString GroupDigits(quint64 n);

// "size: 1,234 Bytes, checksum:02fd, crc32:cbf43926"; false (and an empty
// summary) when the file's status cannot be read.
bool FileSummary(const QString& path, QString* summary);
