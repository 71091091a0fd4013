#include "FilePack.h"

#include "KestraLib.h"
#include "PathHelpers.h"
#include "RomImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
const char* const kSource = "FilePack";
}

C_FilePack::C_FilePack() = default;

C_FilePack::~C_FilePack()
{
    for (const QString& file : m_listStagedFiles)
        QFile::remove(file);
    // The folder itself goes with m_pTempFolder (auto-remove).
}

QString C_FilePack::GetTempFolder() const
{
    return m_pTempFolder ? m_pTempFolder->path() : QString();
}

bool C_FilePack::EnsureTempFolder()
{
    if (m_pTempFolder)
        return true;
    // QTemporaryDir creates the folder readable by this user only.
    auto folder = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("KestraPack-XXXXXX")));
    if (!folder->isValid()) {
        m_strErrorText = QStringLiteral("Cannot create a temporary folder for the images: %1")
                             .arg(folder->errorString());
        return false;
    }
    m_pTempFolder = std::move(folder);
    return true;
}

bool C_FilePack::AddImage(const RomImage& image, const QString& label)
{
    if (!EnsureTempFolder())
        return false;

    QString folder, nameWithExt;
    if (!SplitPath(image.strPath, &folder, &nameWithExt) || nameWithExt.isEmpty()) {
        m_strErrorText = QStringLiteral("Invalid image file path: %1").arg(image.strPath);
        return false;
    }
    QString stagedPath = JoinPath(m_pTempFolder->path(), {nameWithExt});
    const QString suffix = QStringLiteral("(%1)").arg(label);
    while (m_listStagedFiles.contains(stagedPath, Qt::CaseSensitive))
        stagedPath = AddFileNameSuffix(stagedPath, suffix);

    RomImage copy = image;
    if (!Save(copy, stagedPath)) {
        m_strErrorText = copy.strError;
        return false;
    }
    m_listStagedFiles << stagedPath;
    return true;
}

bool C_FilePack::Pack(const QString& archivePath)
{
    return PackWithArchiver(m_listStagedFiles, archivePath, kSource);
}
