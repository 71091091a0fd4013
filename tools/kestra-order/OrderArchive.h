#pragma once
// An order's image archive as the archiver reads it: its own integrity test
// ("7zr t"), its listing ("7zr l") and its members' bytes, extracted into a
// private temporary folder that is gone when the call returns.

#include <QByteArray>
#include <QList>
#include <QString>

struct ArchiveMember
{
    QString strName;        // as the archive names it, folders included
    bool bFolder = false;   // a folder entry, or a file inside a folder
    quint64 nListedSize = 0; // the size the listing gives
    QByteArray data;        // the extracted bytes of a file at the top level
};

struct ArchiveContents
{
    bool bTested = false;   // "7zr t" ended with code 0 and "Everything is Ok"
    bool bListed = false;   // "7zr l" gave the entries and the extraction their bytes
    QString strProblem;     // why not, with the archiver's own last words
    QList<ArchiveMember> members;  // in the archive's order
};

// A member listed larger than nMemberLimit bytes is a problem found before
// anything is extracted.
ArchiveContents ReadOrderArchive(const QString& strArchive, quint64 nMemberLimit);
