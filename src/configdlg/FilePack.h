#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class ArchiveReplacement;
class QTemporaryDir;
struct RomImage;

// The staging list of one OK flow: images are staged in a private temporary
// folder under their own file names and then packed into one 7z archive. An
// image whose file still holds exactly the loaded data is staged as a
// copy-on-write clone or a hard link of that file, where the file system
// allows it; any other is written out. Staged files keep the source file's
// modification time. The pack owns its staged files: the destructor removes
// them and the folder, whatever the outcome (a hard link's source stays).
class C_FilePack
{
public:
    C_FilePack();
    ~C_FilePack();
    C_FilePack(const C_FilePack&) = delete;
    C_FilePack& operator=(const C_FilePack&) = delete;

    // Stages image's data under image's file name as UniqueArchiveName
    // makes it (characters Windows refuses become "_"; a name already staged,
    // ignoring case, gets "(label)" before its extension until it is unique:
    // app.bin, app(LDROM).bin, app(LDROM)(LDROM).bin). On false GetErrorText
    // says why.
    bool AddImage(const RomImage& image, const QString& label);
    // Stages image's data under exactly name (a file name without folder), for
    // an archive whose member names are fixed. False, with GetErrorText set,
    // when the name is taken or the image cannot be staged.
    bool AddImageAs(const RomImage& image, const QString& name);

    // Packs every staged file into a new archive that replaces archivePath
    // only after the archiver finished cleanly (PackWithArchiver); a failed
    // pack leaves what was at archivePath before. Failures are logged, not
    // shown.
    bool Pack(const QString& archivePath);
    // The same, with the new archive left in replacement's private folder
    // until the caller commits it (PackBeside).
    bool PackBeside(ArchiveReplacement& replacement);

    // Message of the last failed AddImage; empty when there is none.
    const QString& GetErrorText() const { return m_strErrorText; }

    // Full paths of the staged copies, in the order they were added.
    const QStringList& GetStagedFiles() const { return m_listStagedFiles; }

    // The private staging folder; empty until the first AddImage.
    QString GetTempFolder() const;

private:
    bool EnsureTempFolder();
    bool Stage(const RomImage& image, const QString& stagedPath);

    QString m_strErrorText;
    std::unique_ptr<QTemporaryDir> m_pTempFolder;
    QStringList m_listStagedFiles;
};
