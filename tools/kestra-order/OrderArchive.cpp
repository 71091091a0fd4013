/*
 * Reads an archive by running the external archiver three times: test, list, extract. Each run
 * goes through RunArchiver and must succeed before the next one starts; a failure ends the call
 * with strProblem set, for a failed run from the archiver's last lines. ParseListing turns the
 * listing into members, whose sizes are checked before extraction and whose names then lead to the
 * extracted files.
 */
#include "OrderArchive.h"

#include "ChildProcess.h"
#include "KestraLib.h"
#include "PathHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace {

struct ArchiverRun
{
    bool bOk = false;       // started, ended on its own with code 0
    QByteArray output;
};

// The archiver with arguments; its standard input is empty, so an archive
// that asks for a password fails instead of waiting.
ArchiverRun RunArchiver(const QString& strArchiver, const QStringList& arguments)
{
    ArchiverRun run;
    C_ChildProcess child;
    // The steps run in order and stop at the first failure, so the exit code counts only after the
    // output was read and the process ended normally.
    run.bOk = child.Start(strArchiver, arguments) && child.ReadAll(run.output) && child.ExitedNormally()
              && child.ExitCode() == 0;
    return run;
}

// The archiver's last few lines, which carry its reason.
QString LastWords(const QByteArray& output)
{
    QStringList lines = FromAnsi(output).split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = line.trimmed();
    lines.removeAll(QString());
    // With five lines left, mid(2) keeps the last three; with fewer than three the start is held
    // at 0.
    return lines.mid(std::max<qsizetype>(0, lines.size() - 3)).join(QStringLiteral(" / "));
}

// The entries of "7zr l -slt": the blocks after the "----------" line.
QList<ArchiveMember> ParseListing(const QByteArray& output)
{
    QList<ArchiveMember> members;
    bool bEntries = false;
    for (QString line : FromAnsi(output).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line == QLatin1String("----------")) {
            bEntries = true;
            continue;
        }
        // Lines before the divider describe the archive itself, including a Path line that would
        // otherwise pass for a member.
        if (!bEntries)
            continue;
        // Starts a new member; the Size, Attributes and Folder lines that follow belong to the
        // last one appended. The name is not trimmed, because it is used as it stands to find the
        // extracted file.
        if (line.startsWith(QLatin1String("Path = "))) {
            ArchiveMember member;
            member.strName = line.mid(7);
            member.bFolder = member.strName.contains(QLatin1Char('/')) || member.strName.contains(QLatin1Char('\\'));
            members.append(member);
        } else if (!members.isEmpty() && line.startsWith(QLatin1String("Size = "))) {
            // Matching from the start of the line keeps "Packed Size = " out.
            members.last().nListedSize = line.mid(7).trimmed().toULongLong();
        } else if (!members.isEmpty()
                   && (line.startsWith(QLatin1String("Attributes = D")) || line == QLatin1String("Folder = +"))) {
            members.last().bFolder = true;
        }
    }
    return members;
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
    const QString strPath = QFileInfo(strArchive).absoluteFilePath();

    // -spd turns off wildcard matching and -- ends the switches, so the path is taken literally.
    const ArchiverRun test = RunArchiver(strArchiver, {QStringLiteral("t"), QStringLiteral("-bd"),
                                                       QStringLiteral("-spd"), QStringLiteral("--"), strPath});
    contents.bTested = test.bOk && test.output.contains("Everything is Ok");
    if (!contents.bTested) {
        contents.strProblem = QStringLiteral("the archiver's test fails: %1").arg(LastWords(test.output));
        return contents;
    }

    const ArchiverRun list = RunArchiver(strArchiver, {QStringLiteral("l"), QStringLiteral("-slt"),
                                                       QStringLiteral("-spd"), QStringLiteral("--"), strPath});
    if (!list.bOk) {
        contents.strProblem = QStringLiteral("the archiver cannot list it: %1").arg(LastWords(list.output));
        return contents;
    }
    contents.members = ParseListing(list.output);
    // Nothing is extracted when a member could not be an image of the chip:
    // a small archive may unpack to gigabytes.
    for (const ArchiveMember& member : contents.members)
        if (member.nListedSize > nMemberLimit) {
            contents.strProblem = QStringLiteral("member %1 is %2 bytes, more than the chip's largest memory of %3 "
                                                 "bytes; nothing was extracted")
                                      .arg(member.strName)
                                      .arg(member.nListedSize)
                                      .arg(nMemberLimit);
            return contents;
        }

    // Has to live until the loop below has read the files, since its destructor deletes them.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        contents.strProblem = QStringLiteral("cannot make a temporary folder: %1").arg(folder.errorString());
        return contents;
    }
    const ArchiverRun extract =
        RunArchiver(strArchiver, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"),
                                  QStringLiteral("-spd"), QStringLiteral("-o") + folder.path(), QStringLiteral("--"),
                                  strPath});
    if (!extract.bOk) {
        contents.strProblem = QStringLiteral("the archiver cannot extract it: %1").arg(LastWords(extract.output));
        return contents;
    }
    for (ArchiveMember& member : contents.members) {
        // Folder entries and files inside folders stay in the list, with empty data.
        if (member.bFolder)
            continue;
        // Local to one pass, so each file is closed before the folder is removed.
        QFile file(QDir(folder.path()).filePath(member.strName));
        if (!file.open(QIODevice::ReadOnly)) {
            contents.strProblem = QStringLiteral("member %1 was not extracted").arg(member.strName);
            return contents;
        }
        member.data = file.readAll();
    }
    // Set last: bTested without bListed means that listing, the size check, extraction or reading
    // failed, and members may then be filled only in part.
    contents.bListed = true;
    return contents;
}
