/*
 * Swaps a newly written archive in for an old one. Prepare settles the real target and makes a
 * folder beside it, the archiver writes to NewArchivePath, and Commit moves that file over the
 * target. Without a successful Prepare the path is empty and Commit fails.
 */
#include "ArchiveReplacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

ArchiveReplacement::ArchiveReplacement(const QString& targetPath)
    : m_strTarget(QFileInfo(targetPath).absoluteFilePath())
{
}

ArchiveReplacement::~ArchiveReplacement() = default;

bool ArchiveReplacement::Prepare(QString* reason)
{
    QFileInfo target(m_strTarget);
    if (target.isSymLink()) {
        // A rename onto the link would replace the link itself, so the target becomes the file it
        // points to, and the folder goes beside that file.
        m_strTarget = QFileInfo(target.symLinkTarget()).absoluteFilePath();
        target = QFileInfo(m_strTarget);
    }
    if (target.exists() && !target.isFile()) {
        *reason = QStringLiteral("%1 exists and is not a regular file.").arg(m_strTarget);
        return false;
    }
    // A short name: the target's own name may already be near the file
    // system's limit.
    auto folder = std::make_unique<QTemporaryDir>(QDir(target.absolutePath()).filePath(QStringLiteral(".kp-XXXXXX")));
    if (!folder->isValid()) {
        *reason = QStringLiteral("Cannot create a temporary folder beside %1: %2").arg(m_strTarget, folder->errorString());
        return false;
    }
    m_pFolder = std::move(folder);
    return true;
}

QString ArchiveReplacement::NewArchivePath() const
{
    return m_pFolder ? m_pFolder->filePath(QStringLiteral("new.7z")) : QString();
}

bool ArchiveReplacement::Commit(QString* reason)
{
    const QString created = NewArchivePath();
    if (created.isEmpty() || !QFileInfo(created).isFile()) {
        *reason = QStringLiteral("The archiver reported success but wrote no archive.");
        return false;
    }
    // Set before the rename, so the new archive never stands at the target with other permissions
    // than the old one had.
    if (QFileInfo::exists(m_strTarget))
        QFile::setPermissions(created, QFile::permissions(m_strTarget));
    std::error_code error;
    // Unlike QFile::rename, this replaces an existing file.
    std::filesystem::rename(QFile::encodeName(created).toStdString(), QFile::encodeName(m_strTarget).toStdString(),
                            error);
    if (error) {
        *reason = QStringLiteral("Cannot move the new archive to %1: %2")
                      .arg(m_strTarget, QString::fromLocal8Bit(error.message().c_str()));
        return false;
    }
    return true;
}
