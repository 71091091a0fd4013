#include "KestraLib.h"

#include "ChildProcess.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"
#include "ZyLog.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const char* const kSource = "KestraLib";

#ifdef Q_OS_WIN
const char* const kArchiverName = "7zr.exe";
#else
const char* const kArchiverName = "7zr";
#endif

QStringList NonEmpty(const QStringList& files)
{
    QStringList names;
    for (const QString& file : files)
        if (!file.isEmpty())
            names << file;
    return names;
}

QString ExitDescription(const C_ChildProcess& child, bool bEnded)
{
    if (!bEnded)
        return child.TimedOut() ? QStringLiteral("timed out") : QStringLiteral("did not run");
    if (!child.ExitedNormally())
        return QStringLiteral("crashed");
    return QStringLiteral("exit code %1").arg(child.ExitCode());
}
} // namespace

QString ArchiverBesideLibrary()
{
    return JoinPath(ModuleFolder(), {QString::fromLatin1(kArchiverName)});
}

QString MissingArchiverText()
{
    return QStringLiteral("Cannot find %1 to extract template file.").arg(ArchiverBesideLibrary());
}

QString FindArchiver()
{
    const QString besideLibrary = ArchiverBesideLibrary();
    const QFileInfo info(besideLibrary);
    if (info.isFile() && info.isExecutable())
        return besideLibrary;
    return QStandardPaths::findExecutable(QString::fromLatin1(kArchiverName));
}

bool PackWithArchiver(const QStringList& files, const QString& archivePath, const char* source)
{
    const QStringList names = NonEmpty(files);
    if (names.isEmpty()) {
        // With no names 7zr packs everything in its working folder.
        ZYLOG_AT(ZYLOG_ERROR, source, QStringLiteral("No files to pack into %1.").arg(archivePath));
        return false;
    }
    const QString archiver = FindArchiver();
    if (archiver.isEmpty()) {
        ZYLOG_AT(ZYLOG_ERROR, source, MissingArchiverText());
        return false;
    }

    QStringList arguments{QStringLiteral("a"), QStringLiteral("-spd"), QStringLiteral("--"), archivePath};
    arguments += names;
    C_ChildProcess child;
    QByteArray output;
    const bool bEnded = child.Start(archiver, arguments) && child.ReadAll(output);
    if (bEnded && child.ExitedNormally() && child.ExitCode() == 0 && output.contains("Everything is Ok"))
        return true;

    ZYLOG_AT(ZYLOG_ERROR, source,
             QStringLiteral("Packing %1 failed (%2):\n%3")
                 .arg(archivePath, ExitDescription(child, bEnded), FromAnsi(output)));
    return false;
}

bool PackFileList(const QStringList& files, const QString& archivePath)
{
    if (!PackWithArchiver(files, archivePath, kSource))
        return false;
    for (const QString& file : NonEmpty(files))
        QFile::remove(file);
    return true;
}
