#pragma once
// An order's files as a test sees them in a folder: the bytes of archive,
// form and read-me (null where a file is absent) and the staging folders a
// write left there.

#include "OrderPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

struct OrderBytes
{
    QByteArray archive;
    QByteArray form;
    QByteArray readme;

    bool operator==(const OrderBytes& other) const
    {
        return archive == other.archive && form == other.form && readme == other.readme
               && archive.isNull() == other.archive.isNull() && form.isNull() == other.form.isNull()
               && readme.isNull() == other.readme.isNull();
    }
    bool IsAbsent() const { return archive.isNull() && form.isNull() && readme.isNull(); }
};

// The file's bytes; null when there is none or it is no regular file.
inline QByteArray BytesOrNull(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

inline OrderBytes ReadOrder(const OrderPaths& paths)
{
    return {BytesOrNull(paths.archive), BytesOrNull(paths.form), BytesOrNull(paths.readme)};
}

inline QStringList StagingFoldersOf(const OrderPaths& paths)
{
    const QString prefix = QFileInfo(paths.stagingPrefix).fileName();
    QStringList found;
    for (const QString& entry : QDir(paths.folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (entry.startsWith(prefix))
            found << QDir(paths.folder).filePath(entry);
    return found;
}

// What is left of the new order in a complete staging folder, by the name
// the writer gives each file there.
inline OrderBytes ReadStaged(const QString& staging)
{
    const QDir folder(staging);
    return {BytesOrNull(folder.filePath(QStringLiteral("order.7z"))), BytesOrNull(folder.filePath(QStringLiteral("form"))),
            BytesOrNull(folder.filePath(QStringLiteral("readme")))};
}
