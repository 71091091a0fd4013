#pragma once
// An order's content kept in a folder, so that a helper program can write
// the very order a test made: "form", "readme" and "images.txt", one line
// per image, "<archive name>\t<source file>"; the bytes are the source's.

#include "OrderContent.h"

#include <QDir>
#include <QFile>
#include <QString>

inline bool SaveContentDir(const QString& folder, const OrderContent& content)
{
    QDir().mkpath(folder);
    QByteArray list;
    for (const ArchiveImage& image : content.images)
        list += image.name.toUtf8() + '\t' + image.sourcePath.toUtf8() + '\n';
    const auto save = [&folder](const char* name, const QByteArray& bytes) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    return save("form", content.form) && save("readme", content.readme) && save("images.txt", list);
}

inline bool LoadContentDir(const QString& folder, OrderContent* content)
{
    const auto load = [&folder](const QString& name, QByteArray* bytes) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        *bytes = file.readAll();
        return true;
    };
    QByteArray list;
    if (!load(QStringLiteral("form"), &content->form) || !load(QStringLiteral("readme"), &content->readme)
        || !load(QStringLiteral("images.txt"), &list))
        return false;
    for (const QByteArray& line : list.split('\n')) {
        const int tab = line.indexOf('\t');
        if (tab < 0)
            continue;
        ArchiveImage image{QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)), {}};
        QFile source(image.sourcePath);
        if (!source.open(QIODevice::ReadOnly))
            return false;
        image.bytes = source.readAll();
        content->images << image;
    }
    return true;
}
