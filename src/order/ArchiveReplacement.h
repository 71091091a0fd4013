#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

// A new archive written beside its target and put in the target's place only
// when complete. The new archive lives in a private folder (0700) in the
// target's own folder, so the final rename stays on one file system and
// replaces the target in one step. Destroying the object without Commit
// removes the folder with everything in it: the target is then exactly as it
// was, and nothing else is left.
//
// A target that is a symbolic link is replaced through the link (the link
// stays); a target that exists but is not a regular file is refused. A
// replaced target keeps its permissions.
class ArchiveReplacement
{
public:
    explicit ArchiveReplacement(const QString& targetPath);
    ~ArchiveReplacement();
    ArchiveReplacement(const ArchiveReplacement&) = delete;
    ArchiveReplacement& operator=(const ArchiveReplacement&) = delete;

    // Creates the private folder. False with the reason when the target
    // cannot be replaced or the folder cannot be made.
    bool Prepare(QString* reason);

    // Where the archiver writes the new archive; it must not exist before.
    QString NewArchivePath() const;
    // The file the new archive replaces (a link's target once prepared).
    const QString& Target() const { return m_strTarget; }

    // Moves the new archive over the target. False with the reason when the
    // archiver left no archive or the move failed; the target is then as it was.
    bool Commit(QString* reason);

private:
    QString m_strTarget;
    std::unique_ptr<QTemporaryDir> m_pFolder;
};
