#include "KestraLib.h"

#include "ArchiveReplacement.h"
#include "ArchiverPack.h"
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

// The program a wrapper script runs, when the script is nothing but a
// "#!" line, comments and one `exec /absolute/program "$@"` (Debian's
// /usr/bin/7zr): calling that program directly spares a shell per run and
// changes nothing else. Empty for anything else, which is then run as it is.
QString ProgramBehindWrapper(const QString& path)
{
    QFile script(path);
    if (!script.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray head = script.read(4096);
    if (!head.startsWith("#!") || !script.atEnd())
        return QString();
    QString program;
    const QList<QByteArray> lines = head.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> words = line.simplified().split(' ');
        if (!program.isEmpty() || words.size() != 3 || words.at(0) != "exec" || words.at(2) != "\"$@\""
            || !words.at(1).startsWith('/'))
            return QString();
        program = QFile::decodeName(words.at(1));
    }
    const QFileInfo info(program);
    if (program.isEmpty() || !info.isFile() || !info.isExecutable())
        return QString();
    QFile binary(program);
    return binary.open(QIODevice::ReadOnly) && binary.read(4) == "\x7f" "ELF" ? program : QString();
}

// path, or the program it only wraps. Read on each lookup (a few hundred
// bytes): the file at a path may change while the process runs.
QString DirectProgram(const QString& path)
{
    const QString behind = ProgramBehindWrapper(path);
    return behind.isEmpty() ? path : behind;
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
        return DirectProgram(besideLibrary);
    const QString onPath = QStandardPaths::findExecutable(QString::fromLatin1(kArchiverName));
    return onPath.isEmpty() ? onPath : DirectProgram(onPath);
}

QStringList ArchiverPackSettings()
{
    // The 7z format and the names inside are fixed; the level is ours. Measured
    // with 7-Zip 26.02 (bench/pack_bench, ArchiverLevels; 16 cores): wall time
    // and 7zr's peak memory, for the largest template order (VX48H512: 512 KiB
    // APROM, 16 KiB LDROM, 512 KiB data flash, 2 MiB SPI flash; 3 MiB) and for
    // 16.5 MiB (512 KiB APROM, 16 MiB SPI flash), random and 0xFF-filled:
    //
    //   settings     3 MiB random   3 MiB 0xFF          16.5 MiB random  16.5 MiB 0xFF
    //   -mx0         9 ms    4 MiB  8 ms    4 MiB 3 MiB  21 ms    4 MiB   21 ms    4 MiB 16.5 MiB
    //   -mx1 -mmt1   315 ms 11 MiB  23 ms  11 MiB  743 B 1597 ms 11 MiB   63 ms   11 MiB 2764 B
    //   -mx1 -mmt2   197 ms 14 MiB  16 ms  11 MiB  945 B  751 ms 14 MiB   36 ms   11 MiB 3905 B
    //   -mx1 -mmt4   116 ms 20 MiB  20 ms  16 MiB  945 B  399 ms 24 MiB   38 ms   18 MiB 3905 B
    //   -mx3 -mmt4   821 ms 29 MiB  24 ms  28 MiB  743 B 9026 ms 69 MiB   84 ms   53 MiB 2838 B
    //   -mx5 (dflt)  188 ms 46 MiB  41 ms  46 MiB  743 B 1037 ms 224 MiB  222 ms 224 MiB 2764 B
    //
    // Random images do not compress at any level (the archive is 0.013 % over
    // their size); 0xFF images shrink to a few KiB at every level but store.
    // -mx1 with four threads is the fastest that compresses, within 24 MiB;
    // an order's packing then peaks at 50 MiB for both processes together
    // (16.5 MiB random). The thread count is fixed, not taken from the
    // machine, because it decides how LZMA2 splits its blocks and so the
    // bytes of the archive. Only the modification time is stored, no creation
    // or access time, and files are not sorted by type, so the same files
    // give the same archive (7zr orders the entries by name).
    return {QStringLiteral("-t7z"), QStringLiteral("-mx=1"), QStringLiteral("-mmt=4"), QStringLiteral("-mqs=off"),
            QStringLiteral("-mtm=on"), QStringLiteral("-mtc=off"), QStringLiteral("-mta=off"), QStringLiteral("-bd")};
}

bool PackWithArchiver(const QStringList& files, const QString& archivePath, const char* source)
{
    ArchiveReplacement replacement(archivePath);
    if (!PackBeside(files, replacement, source))
        return false;
    QString reason;
    if (replacement.Commit(&reason))
        return true;
    ZYLOG_AT(ZYLOG_ERROR, source, QStringLiteral("Packing %1 failed: %2").arg(archivePath, reason));
    return false;
}

bool PackBeside(const QStringList& files, ArchiveReplacement& replacement, const char* source)
{
    const QString archivePath = replacement.Target();
    const QStringList names = NonEmptyNames(files);
    if (names.isEmpty()) {
        // With no names 7zr packs everything in its working folder.
        ZYLOG_AT(ZYLOG_ERROR, source, QStringLiteral("No files to pack into %1.").arg(archivePath));
        return false;
    }
    if (FindArchiver().isEmpty()) {
        ZYLOG_AT(ZYLOG_ERROR, source, MissingArchiverText());
        return false;
    }

    // 7zr adds to an archive that exists, so it writes a new one in a private
    // folder beside the target, which replaces the target only after 7zr
    // finished cleanly. A failed pack leaves what was there before, and no
    // other file: the folder goes with everything in it.
    QString reason;
    if (!replacement.Prepare(&reason)) {
        ZYLOG_AT(ZYLOG_ERROR, source, QStringLiteral("Packing %1 failed: %2").arg(archivePath, reason));
        return false;
    }
    ArchiverPack pack;
    if (pack.Start(names, replacement.NewArchivePath(), &reason) && pack.Finish(&reason))
        return true;
    ZYLOG_AT(ZYLOG_ERROR, source, QStringLiteral("Packing %1 failed %2").arg(archivePath, pack.FailureReason()));
    return false;
}

bool PackNewArchive(const QStringList& files, const QString& newArchivePath, QString* error)
{
    ArchiverPack pack;
    return pack.Start(files, newArchivePath, error) && pack.Finish(error);
}

bool PackFileList(const QStringList& files, const QString& archivePath)
{
    if (!PackWithArchiver(files, archivePath, kSource))
        return false;
    for (const QString& file : NonEmptyNames(files))
        QFile::remove(file);
    return true;
}
