#pragma once

#include "ChildProcess.h"

#include <QString>
#include <QStringList>

// The names of files that are not empty strings, in their order.
QStringList NonEmptyNames(const QStringList& files);

// One archiver run that packs files, in the given order, into a new archive:
//   7zr a <ArchiverPackSettings()> -spd -- <new archive> <files...>
// Started and finished apart, so that the caller works while it packs: the
// order's form is made during the pack, not after it. Finish on the thread
// that started it. Destroying a run that was not finished kills the archiver.
class ArchiverPack
{
public:
    // Starts the archiver. newArchivePath must not exist (7zr adds to an
    // archive that exists). Empty entries are skipped; no names at all is a
    // failure (7zr would pack its working folder), as is a missing archiver:
    // false with *error. An archiver that cannot be started is said by Finish.
    bool Start(const QStringList& files, const QString& newArchivePath, QString* error);

    // Waits until the archiver prints its success text, which it does once
    // the archive is written and closed, or until it ends. True when the text
    // came: the archive's bytes may then be synced while the archiver ends.
    // Finish still decides whether the pack succeeded.
    bool AwaitWritten();

    // Waits for the archiver. True when it ended normally with code 0 and
    // printed its success text; otherwise false with *error, "Packing
    // <archive> failed (<how it ended>):\n<its output>". Nothing is logged.
    bool Finish(QString* error);

    // After a failed Finish: "(<how it ended>):\n<its output>".
    const QString& FailureReason() const { return m_reason; }

private:
    C_ChildProcess m_child;
    QByteArray m_output;
    QString m_archive;
    QString m_reason;
    bool m_started = false;
};
