#include "KestraLib.h"

#include "ArchiveReplacement.h"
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

QStringList ArchiverPackSettings()
{
    // The 7z format and the names inside are fixed; the level is ours. Measured
    // with 7-Zip 26.02 on this project's machine (16 cores), wall time, peak
    // memory of 7zr, archive size, for the largest template order (VX48H512:
    // 512 KiB APROM, 16 KiB LDROM, 512 KiB data flash, 2 MiB SPI flash) and for
    // 16.5 MiB (512 KiB APROM and 16 MiB SPI flash), random and 0xFF-filled:
    //
    //   settings        3 MiB random       3 MiB 0xFF      16.5 MiB random     16.5 MiB 0xFF
    //   -mx0 (store)    0.00 s   4 MiB     0.00 s   4 MiB  0.02 s   4 MiB      0.02 s 4 MiB, 16.5 MiB out
    //   -mx1 -mmt1      0.29 s  11 MiB     0.01 s  11 MiB  1.47 s  11 MiB      0.06 s 11 MiB, 2775 B
    //   -mx1 -mmt2      0.19 s  13 MiB     0.01 s  11 MiB  0.76 s  14 MiB      0.03 s 11 MiB, 3916 B
    //   -mx1 -mmt4      0.14 s  20 MiB     0.01 s  17 MiB  0.39 s  24 MiB      0.02 s 18 MiB, 3916 B
    //   -mx3 -mmt4      0.96 s  29 MiB     0.02 s  29 MiB  8.27 s  69 MiB      0.06 s 53 MiB, 2849 B
    //   -mx5 (default)  0.15 s  46 MiB     0.04 s  46 MiB  0.77 s 223 MiB      0.10 s 223 MiB, 2775 B
    //
    // Random images do not compress at any level (about 0.01 % over their
    // size); 0xFF images shrink to a few KiB at every level but store. -mx1
    // with four threads is the fastest that compresses, within 24 MiB; the
    // thread count is fixed, not taken from the machine, because it decides
    // how LZMA2 splits its blocks and so the bytes of the archive. Only the
    // modification time is stored, no creation or access time, and files are
    // not sorted by type, so the same files give the same archive.
    return {QStringLiteral("-t7z"), QStringLiteral("-mx=1"), QStringLiteral("-mmt=4"), QStringLiteral("-mqs=off"),
            QStringLiteral("-mtm=on"), QStringLiteral("-mtc=off"), QStringLiteral("-mta=off"), QStringLiteral("-bd")};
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

    // 7zr adds to an archive that exists, so it writes a new one in a private
    // folder beside the target, which replaces the target only after 7zr
    // finished cleanly. A failed pack leaves what was there before, and no
    // other file: the folder goes with everything in it.
    QString reason;
    ArchiveReplacement replacement(archivePath);
    if (!replacement.Prepare(&reason)) {
        ZYLOG_AT(ZYLOG_ERROR, source, QStringLiteral("Packing %1 failed: %2").arg(archivePath, reason));
        return false;
    }
    QStringList arguments{QStringLiteral("a")};
    arguments += ArchiverPackSettings();
    arguments << QStringLiteral("-spd") << QStringLiteral("--") << replacement.NewArchivePath();
    arguments += names;
    C_ChildProcess child;
    QByteArray output;
    const bool bEnded = child.Start(archiver, arguments) && child.ReadAll(output);
    if (bEnded && child.ExitedNormally() && child.ExitCode() == 0 && output.contains("Everything is Ok")) {
        if (replacement.Commit(&reason))
            return true;
        ZYLOG_AT(ZYLOG_ERROR, source, QStringLiteral("Packing %1 failed: %2").arg(archivePath, reason));
        return false;
    }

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
