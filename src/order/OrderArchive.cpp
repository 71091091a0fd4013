/*
 * Runs the external archiver once to unpack an order's archive into a temporary folder, then turns
 * its printed output and the unpacked files into an ArchiveContents. ReadOrderArchive drives the
 * steps: size check, exit code and success text, names parsed from the output, and last the bytes
 * read from disk. The first step that fails sets strProblem and ends the call. The folder goes
 * away with its QTemporaryDir on return, so whatever the caller needs must be in memory by then.
 */
#include "OrderArchive.h"

#include "ChildProcess.h"
#include "KestraLib.h"
#include "PathHelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// The archiver's last few lines, which carry its reason.
QString LastWords(const QByteArray& output)
{
    QStringList lines = FromAnsi(output).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    // At most the last three non-empty lines: of five, mid(2) keeps the third to fifth; of two,
    // the start stays at 0 and both are kept.
    return lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(QStringLiteral(" / "));
}

// The entries an extraction names with -bb1: "- <path>" after the "--"
// block, a folder with a "/" after its name.
QList<ArchiveMember> ParseExtracted(const QByteArray& output)
{
    QList<ArchiveMember> members;
    bool bEntries = false;
    for (QString line : FromAnsi(output).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        // Lines before the "--" are the archiver's own preamble. One of them that began with "- "
        // would otherwise be taken for a member.
        if (line == QLatin1String("--")) {
            bEntries = true;
            continue;
        }
        if (!bEntries || !line.startsWith(QLatin1String("- ")))
            continue;
        ArchiveMember member;
        member.strName = line.mid(2);
        // Tested before the slash is chopped: "sub/" would otherwise become "sub" and be read as a
        // file. "sub/a.bin" is marked as well, so ReadMembers skips it and its data stays empty.
        member.bFolder = member.strName.contains(QLatin1Char('/')) || member.strName.contains(QLatin1Char('\\'));
        while (member.strName.endsWith(QLatin1Char('/')))
            member.strName.chop(1);
        members.append(member);
    }
    return members;
}

// The member the archiver was writing when the size limit stopped it.
QString OversizedMember(const QString& strFolder, quint64 nMemberLimit)
{
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // A member cut off at the cap is one byte over the limit. With a limit of 65536 it leaves
        // 65537 bytes on disk, while a member of exactly 65536 passes.
        if (quint64(it.fileInfo().size()) > nMemberLimit)
            return QDir(strFolder).relativeFilePath(it.filePath());
    }
    return QString();
}

// Fills in the bytes and file status of the members ParseExtracted named. Returns false at the
// first that cannot be opened; members before it keep their data.
bool ReadMembers(const QString& strFolder, ArchiveContents* pContents)
{
    for (ArchiveMember& member : pContents->members) {
        if (member.bFolder)
            continue;
        QFile file(QDir(strFolder).filePath(member.strName));
        if (!file.open(QIODevice::ReadOnly)) {
            pContents->strProblem = QStringLiteral("member %1 was not extracted").arg(member.strName);
            return false;
        }
        member.data = file.readAll();
        member.nListedSize = quint64(member.data.size());
        // If fstat fails, the member keeps the defaults of ArchiveMember: time 0 and mode 0644.
        // The mask 07777 drops the file type bits and keeps the permissions.
        struct stat status {};
        if (::fstat(file.handle(), &status) == 0) {
            member.nModifiedSeconds = status.st_mtim.tv_sec;
            member.nModifiedNanoseconds = status.st_mtim.tv_nsec;
            member.nMode = status.st_mode & 07777;
        }
    }
    return true;
}

} // namespace

ArchiveContents ReadOrderArchive(const QString& strArchive, quint64 nMemberLimit)
{
    ArchiveContents contents;
    if (!QFileInfo(strArchive).isFile()) {
        contents.strProblem = QStringLiteral("the archive %1 is not there").arg(strArchive);
        return contents;
    }
    const QString strArchiver = FindArchiver();
    if (strArchiver.isEmpty()) {
        contents.strProblem = MissingArchiverText();
        return contents;
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        contents.strProblem = QStringLiteral("cannot make a temporary folder: %1").arg(folder.errorString());
        return contents;
    }
    // A small archive may unpack to gigabytes: no member is written past the
    // chip's largest memory (one byte more tells it apart).
    C_ChildProcess child;
    child.SetFileSizeLimit(nMemberLimit + 1);
    QByteArray output;
    // The && chain stops at the first failure, so the exit state is asked for only after the
    // output was read to its end. -y answers the archiver's prompts, as nobody is there to do so.
    const bool bDone = child.Start(strArchiver, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"),
                                                 QStringLiteral("-bb1"), QStringLiteral("-spd"),
                                                 QStringLiteral("-o") + folder.path(), QStringLiteral("--"),
                                                 QFileInfo(strArchive).absoluteFilePath()})
                       && child.ReadAll(output) && child.ExitedNormally() && child.ExitCode() == 0;
    // Checked before bDone, because a run stopped by the size cap also fails. The user then reads
    // which member is too large instead of the archiver's general error.
    const QString strOversized = OversizedMember(folder.path(), nMemberLimit);
    if (!strOversized.isEmpty()) {
        contents.strProblem = QStringLiteral("member %1 holds more than the chip's largest memory of %2 bytes; "
                                             "nothing of it was kept")
                                  .arg(strOversized)
                                  .arg(nMemberLimit);
        return contents;
    }
    // Both signs are required: a clean exit with code 0 and the success text in the output.
    contents.bTested = bDone && output.contains("Everything is Ok");
    if (!contents.bTested) {
        contents.strProblem = QStringLiteral("the archiver's test fails: %1").arg(LastWords(output));
        return contents;
    }
    contents.members = ParseExtracted(output);
    // Must run while folder is still in scope. If it fails, bTested stays true, bListed is false
    // and strProblem names the member.
    contents.bListed = ReadMembers(folder.path(), &contents);
    return contents;
}
