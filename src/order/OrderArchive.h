#pragma once
// An order's image archive as the archiver reads it: extracted once into a
// private temporary folder that is gone when the call returns. The
// extraction is the archiver's own test (it checks every member's CRC), and
// the members it names, in the archive's order, are the listing.

#include <QByteArray>
#include <QList>
#include <QString>

struct ArchiveMember
{
    QString strName;        // as the archive names it, folders included
    bool bFolder = false;   // a folder entry, or a file inside a folder
    quint64 nListedSize = 0; // the size extracted
    QByteArray data;        // the extracted bytes of a file at the top level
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

// No member may be larger than nMemberLimit bytes: the extraction stops at
// the first that is, and nothing of it is kept.
ArchiveContents ReadOrderArchive(const QString& strArchive, quint64 nMemberLimit);
