#include "OrderArchive.h"

#include "ChildProcess.h"
#include "KestraLib.h"
#include "PathHelpers.h"
#include "PrivateTemporaryFolder.h"
#include "RomImage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The chunk headers of the LZMA2 stream that a 7z archive of one solid block
// holds right after its 32-byte signature header, walked to its end mark.
// Only the archiver's thread count depends on it: a walk that does not end
// where it should says nothing.
struct Lzma2Chunks
{
    qint64 nCompressedUnpacked = 0; // bytes the compressed chunks unpack to
    qint64 nCompressedPacked = 0;   // bytes of compressed chunks
};

bool WalkLzma2Chunks(int fd, qint64 nFileSize, Lzma2Chunks* pChunks)
{
    constexpr qint64 kStreamStart = 32;
    // An order's archive has a few dozen chunks (up to 2 MiB each); an
    // archive made of tiny ones is not walked to its end one read at a time.
    constexpr int kMostChunks = 4096;
    qint64 nPos = kStreamStart;
    for (int nChunks = 0; nPos < nFileSize && nChunks < kMostChunks; ++nChunks) {
        uchar header[6] = {};
        const ssize_t nGot = ::pread(fd, header, sizeof header, off_t(nPos));
        if (nGot < 1)
            return false;
        const uchar control = header[0];
        if (control == 0x00)
            return true;
        if (control == 0x01 || control == 0x02) {
            if (nGot < 3)
                return false;
            nPos += 3 + ((qint64(header[1]) << 8) | header[2]) + 1;
        } else if (control >= 0x80) {
            const int nHeader = control >= 0xC0 ? 6 : 5;
            if (nGot < nHeader)
                return false;
            const qint64 nPacked = ((qint64(header[3]) << 8) | header[4]) + 1;
            pChunks->nCompressedUnpacked += ((qint64(control & 0x1F) << 16) | (qint64(header[1]) << 8) | header[2]) + 1;
            pChunks->nCompressedPacked += nPacked;
            nPos += nHeader + nPacked;
        } else {
            return false;
        }
    }
    return false;
}

// The first member past the limit: the one the archiver was writing when
// the size limit stopped it, or one it finished before a tighter limit was
// set. The listing gives the archive's order; a file it does not name is
// found in the folder.
QString OversizedMember(const QString& strFolder, const QList<ArchiveMember>& listed, quint64 nMemberLimit)
{
    for (const ArchiveMember& member : listed) {
        const QFileInfo info(QDir(strFolder).filePath(member.strName));
        if (info.isFile() && quint64(info.size()) > nMemberLimit)
            return member.strName;
    }
    QDirIterator it(strFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (quint64(it.fileInfo().size()) > nMemberLimit)
            return QDir(strFolder).relativeFilePath(it.filePath());
    }
    return QString();
}

// Each extracted file is read once for its size and sums. Dropped bytes are
// read in pieces into one buffer: fresh pages for a whole member cost more
// than reading it.
bool ReadMembers(const QString& strFolder, MemberBytes bytes, ArchiveContents* pContents)
{
    constexpr qsizetype kPieceSize = 64 * 1024;
    QByteArray piece;
    for (ArchiveMember& member : pContents->members) {
        if (member.bFolder)
            continue;
        QFile file(QDir(strFolder).filePath(member.strName));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            pContents->strProblem = QStringLiteral("member %1 was not extracted").arg(member.strName);
            return false;
        }
        if (bytes == MemberBytes::Kept) {
            member.data = file.readAll();
            member.nListedSize = quint64(member.data.size());
            member.dwByteSum = ByteSumBytes(member.data);
            member.dwCrc32 = Crc32Bytes(member.data);
        } else {
            piece.resize(kPieceSize);
            qint64 nRead = 0;
            while ((nRead = file.read(piece.data(), kPieceSize)) > 0) {
                const QByteArray part = QByteArray::fromRawData(piece.constData(), qsizetype(nRead));
                member.nListedSize += quint64(nRead);
                member.dwByteSum += ByteSumBytes(part);
                member.dwCrc32 = Crc32Continued(member.dwCrc32, part);
            }
        }
        struct stat status {};
        if (::fstat(file.handle(), &status) == 0) {
            member.nModifiedSeconds = status.st_mtim.tv_sec;
            member.nModifiedNanoseconds = status.st_mtim.tv_nsec;
            member.nMode = status.st_mode & 07777;
        }
    }
    return true;
}

bool SameNames(const QList<ArchiveMember>& one, const QList<ArchiveMember>& other)
{
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [](const ArchiveMember& a, const ArchiveMember& b) { return a.strName == b.strName; });
}

} // namespace

bool UnpackOnOneThread(const QString& strArchive)
{
    // Threads pay off on this much to decode or to write out.
    constexpr qint64 kPackedForThreads = 256 << 10;
    constexpr qint64 kUnpackedForThreads = 4 << 20;
    const int fd = ::open(QFile::encodeName(strArchive).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    Lzma2Chunks chunks;
    const bool bWalked = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)
                         && WalkLzma2Chunks(fd, qint64(status.st_size), &chunks);
    ::close(fd);
    return bWalked && chunks.nCompressedPacked < kPackedForThreads && chunks.nCompressedUnpacked < kUnpackedForThreads;
}

struct ArchiveExtraction::Run
{
    QString strProblem;  // why the archiver was not started
    quint64 nMemberLimit = 0;
    // Declared before the child: the child is killed before its folder goes.
    PrivateTemporaryFolder folder;
    C_ChildProcess child;
    bool bTaken = false;
};

ArchiveExtraction::ArchiveExtraction(const QString& strArchive, quint64 nMemberLimit)
    : m_pRun(std::make_unique<Run>())
{
    Run& run = *m_pRun;
    run.nMemberLimit = nMemberLimit;
    if (!QFileInfo(strArchive).isFile()) {
        run.strProblem = QStringLiteral("the archive %1 is not there").arg(strArchive);
        return;
    }
    const QString strArchiver = FindArchiver();
    if (strArchiver.isEmpty()) {
        run.strProblem = MissingArchiverText();
        return;
    }
    if (!run.folder.isValid()) {
        run.strProblem = QStringLiteral("cannot make a temporary folder: %1").arg(run.folder.errorString());
        return;
    }
    // A small archive may unpack to gigabytes: no member is written past the
    // limit (one byte more tells it apart).
    run.child.SetFileSizeLimit(nMemberLimit + 1);
    QStringList arguments = {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"), QStringLiteral("-bb1"),
                             QStringLiteral("-spd")};
    if (UnpackOnOneThread(strArchive))
        arguments << QStringLiteral("-mmt1");
    arguments << QStringLiteral("-o") + run.folder.path() << QStringLiteral("--") << QFileInfo(strArchive).absoluteFilePath();
    run.child.Start(strArchiver, arguments);
}

ArchiveExtraction::~ArchiveExtraction() = default;

void ArchiveExtraction::HoldMembersTo(quint64 nMemberLimit)
{
    Run& run = *m_pRun;
    if (nMemberLimit >= run.nMemberLimit)
        return;
    run.nMemberLimit = nMemberLimit;
    // An archiver that has ended, or a limit that cannot be lowered, leaves
    // the check of the sizes to Contents.
    run.child.LowerFileSizeLimit(nMemberLimit + 1);
}

ArchiveContents ArchiveExtraction::Contents(MemberBytes bytes)
{
    Run& run = *m_pRun;
    ArchiveContents contents;
    if (run.bTaken)
        return contents;
    run.bTaken = true;
    if (!run.strProblem.isEmpty()) {
        contents.strProblem = run.strProblem;
        return contents;
    }
    QByteArray output;
    // The archiver's last words once every member is written and closed; its
    // own exit takes a while longer, in which the members are read. What was
    // read early counts only when the archiver ended well and said them once
    // (it prints a line break in a name as "_", so no name can say them; an
    // archiver that did would leave them twice, and the members are then read
    // again).
    static const QByteArray kLastWords(kArchiverSuccessLine);
    QDeadlineTimer deadline(C_ChildProcess::kDefaultTimeoutMs);
    ArchiveContents early;
    if (run.child.ReadUntil(output, kLastWords, int(deadline.remainingTime()))) {
        early.members = ParseExtracted(output);
        early.bListed = ReadMembers(run.folder.path(), bytes, &early);
    }
    const bool bDone = run.child.ReadAll(output, int(std::max<qint64>(0, deadline.remainingTime())))
                       && run.child.ExitedNormally() && run.child.ExitCode() == 0;
    const QList<ArchiveMember> listed = ParseExtracted(output);
    const QString strOversized = OversizedMember(run.folder.path(), listed, run.nMemberLimit);
    if (!strOversized.isEmpty()) {
        contents.strProblem = QStringLiteral("member %1 holds more than the chip's largest memory of %2 bytes; "
                                             "nothing of it was kept")
                                  .arg(strOversized)
                                  .arg(run.nMemberLimit);
        return contents;
    }
    contents.bTested = bDone && output.contains(kArchiverSuccessText);
    if (!contents.bTested) {
        contents.strProblem = QStringLiteral("the archiver's test fails: %1").arg(LastWords(output));
        return contents;
    }
    if (early.bListed && output.count(kLastWords) == 1 && SameNames(early.members, listed)) {
        contents.members = early.members;
        contents.bListed = true;
        return contents;
    }
    contents.members = listed;
    contents.bListed = ReadMembers(run.folder.path(), bytes, &contents);
    return contents;
}
