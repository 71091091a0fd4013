#pragma once
// Shared set-up of the archive runner tests: the private module folder of
// ModuleFolderFixture, where a test can also place a fake "7zr" beside the
// "library".

#include "support/ModuleFolderFixture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class ArchiveFixture : public ModuleFolderFixture
{
protected:
    // A shell script placed as "7zr" beside the module.
    void PlaceFakeArchiver(const QByteArray& body)
    {
        const QString path = ModulePath(QStringLiteral("7zr"));
        WriteFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// Independent checks with the real archiver from the system.
namespace archive_check {

inline QByteArray Run7zr(const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral("/usr/bin/7zr"), arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// Entry names in archive order, from the technical listing.
inline QStringList ListNames(const QString& archive)
{
    const QByteArray listing = Run7zr({"l", "-slt", "--", archive});
    const int entries = listing.indexOf("\n----------\n");
    QStringList names;
    if (entries < 0)
        return names;
    for (const QByteArray& line : listing.mid(entries).split('\n'))
        if (line.startsWith("Path = "))
            names << QString::fromUtf8(line.mid(7));
    return names;
}

// Every entry's bytes, extracted into a fresh folder.
inline QMap<QString, QByteArray> ExtractAll(const QString& archive)
{
    QTemporaryDir out;
    int exitCode = -1;
    Run7zr({"x", "-y", "-o" + out.path(), "--", archive}, &exitCode);
    QMap<QString, QByteArray> contents;
    if (exitCode != 0)
        return contents;
    const QDir dir(out.path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            contents.insert(name, file.readAll());
    }
    return contents;
}

} // namespace archive_check
