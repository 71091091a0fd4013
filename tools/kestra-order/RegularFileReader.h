#pragma once
// Reads a text input of the tool (an options file, a form, a read-me) only
// when it is a regular file of bounded size: a FIFO, a device or a link to
// one is refused without blocking, and a file larger than the limit is
// refused before a byte of it is read.

#include <QByteArray>
#include <QString>

// The largest options file, form or read-me the tool reads.
inline constexpr qint64 kTextInputLimit = 4 * 1024 * 1024;

// False with *error, the reason alone ("it is not a regular file", "it is
// larger than ... bytes", the system's text), when the file cannot be read
// whole; the caller names the file.
bool ReadRegularFile(const QString& path, qint64 limit, QByteArray* bytes, QString* error);
