#pragma once
// An order's image archive as the archiver reads it: extracted once into a
// private temporary folder that is gone when the extraction is. The
// extraction is the archiver's own test (it checks every member's CRC), and
// the members it names, in the archive's order, are the listing.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct ArchiveMember
{
    QString strName;        // as the archive names it, folders included
    bool bFolder = false;   // a folder entry, or a file inside a folder
    quint64 nListedSize = 0; // the size extracted
    quint32 dwByteSum = 0;  // of the extracted bytes, all 32 bits
    quint32 dwCrc32 = 0;    // of the extracted bytes
    QByteArray data;        // the extracted bytes of a file at the top level, when kept
    // As the archive stores them, so a copy packs to the same member again.
    qint64 nModifiedSeconds = 0;
    qint64 nModifiedNanoseconds = 0;
    uint nMode = 0644;
};

struct ArchiveContents
{
    bool bTested = false;   // the extraction ended with code 0 and "Everything is Ok"
    bool bListed = false;   // the extraction named its entries and gave their bytes
    QString strProblem;     // why not, with the archiver's own last words
    QList<ArchiveMember> members;  // in the archive's order
};

// Whether the archiver should unpack strArchive on one thread: its LZMA2
// stream holds little compressed data (the rest are stored chunks: images
// that do not compress). 7zr's multi-threaded decoder then costs more than
// it saves. Measured with 7-Zip 26.02, one thread against 7zr's own choice:
// 0.55 of the time on 1.3 MiB and on 16.5 MiB of random images, 0.8 on
// 1.25 MiB of 0xFF; but 1.8 times as long on 16.5 MiB of 0xFF, 1.07 on
// 1.3 MiB of code-like bytes and 4.5 on 16.5 MiB of them. False when the
// stream cannot be read as LZMA2 chunks: the archiver then chooses.
bool UnpackOnOneThread(const QString& strArchive);

// Whether the members' bytes are kept once their sums are taken: a re-order
// packs them again; a check needs only their sizes and sums.
enum class MemberBytes
{
    Kept,
    Dropped,
};

// The extraction, started ahead of the work that waits for it, so the
// archiver runs while its caller reads the form and the chip. One object
// serves one archive: started by the constructor, held to a tighter limit
// once the caller knows it, its contents taken once. Destroyed before that,
// it kills the archiver and removes what it wrote. No member may be larger
// than the limit: the extraction stops at the first that is, and nothing of
// it is kept.
class ArchiveExtraction
{
public:
    ArchiveExtraction(const QString& strArchive, quint64 nMemberLimit);
    ~ArchiveExtraction();
    ArchiveExtraction(const ArchiveExtraction&) = delete;
    ArchiveExtraction& operator=(const ArchiveExtraction&) = delete;

    // A limit below the one started with: the running archiver is held to it
    // from now on, and a member already past it is refused by Contents.
    void HoldMembersTo(quint64 nMemberLimit);

    // Waits for the archiver and reads what it extracted; once (a second
    // call has nothing to give).
    ArchiveContents Contents(MemberBytes bytes);

private:
    struct Run;
    std::unique_ptr<Run> m_pRun;
};
