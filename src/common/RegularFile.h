#pragma once
// Opening files the user names for reading: only a regular file is opened,
// and opening never waits (a FIFO without a writer, a terminal or a device
// is refused, not read), so no reader hangs or reads without end.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;

// The most a text input (an options file, a profile, a read-me, a form, the
// chip property file) may hold; larger files are refused before reading.
inline constexpr qint64 kTextFileLimit = qint64(4) << 20;

// Opens path read-only into file (which must not be open) when it names a
// regular file, through links; false with *error set otherwise. The file is
// opened by descriptor (so file->fileName() is empty), in blocking mode.
bool OpenRegularFile(const QString& path, QFile* file, QString* error);

// The whole of a regular file of at most maxBytes bytes; false with *error
// set (and *bytes untouched) when it is no regular file, cannot be read, or
// is (or grows while being read) larger than maxBytes.
bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* error);
