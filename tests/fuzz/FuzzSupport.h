#pragma once
// Shared by the fuzz targets: one private folder per process, whole-file
// reads and writes, and a check that stops the run with a message.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

// A property the code must keep; libFuzzer saves the input that breaks it.
#define FUZZ_CHECK(condition)                                                                    \
    do {                                                                                         \
        if (!(condition)) {                                                                      \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                        \
        }                                                                                        \
    } while (false)

// The process's folder, emptied before every input.
inline QDir FreshFolder()
{
    static QTemporaryDir folder;
    FUZZ_CHECK(folder.isValid());
    QDir dir(folder.path());
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!dir.remove(name))
            QDir(dir.filePath(name)).removeRecursively();
    }
    return dir;
}

inline QString WriteFile(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    return path;
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry with its contents, to compare a folder before and after.
inline QStringList Snapshot(const QDir& dir)
{
    QStringList entries;
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                             QDir::Name))
        entries << name + QLatin1Char('=') + QString::fromLatin1(ReadFile(dir.filePath(name)).toHex());
    return entries;
}
