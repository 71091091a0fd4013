#pragma once

// Reading and writing whole test files.

#include <QByteArray>
#include <QFile>
#include <QString>

inline bool WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadTestFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// nSize bytes of image data, byte i being (i * 7 + nSeed) modulo 256, so that
// images of different seeds or sizes differ.
inline QByteArray PatternBytes(int nSize, int nSeed = 1)
{
    QByteArray bytes(nSize, '\0');
    for (int i = 0; i < nSize; ++i)
        bytes[i] = char((i * 7 + nSeed) & 0xFF);
    return bytes;
}
