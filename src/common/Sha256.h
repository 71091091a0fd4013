#pragma once
// SHA-256 of an order's images and files, and of the chip data's text. nettle
// uses the processor's SHA instructions where it has them: a megabyte of
// firmware hashes in about a millisecond, where QCryptographicHash takes
// over ten, and an order hashes its images and its archive after the
// archiver has finished.

#include <QByteArray>
#include <QString>

// The digest of bytes in lowercase hex, as QCryptographicHash::toHex gives it.
QString Sha256Hex(const QByteArray& bytes);

// The digest of the file at path, read in pieces (an archive can be far larger
// than the images' memory); false when the file cannot be opened or read.
bool FileSha256Hex(const QString& path, QString* hex);
