#include "FilePack.h"

#include "KestraLib.h"
#include "ArchiveMemberName.h"
#include "PathHelpers.h"
#include "RomImage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

namespace {
const char* const kSource = "FilePack";

// True when the file at path holds exactly bytes.
bool HoldsExactly(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != bytes.size())
        return false;
    constexpr qint64 kChunk = 1 << 20;
    QByteArray chunk(int(std::min<qint64>(kChunk, std::max<qint64>(bytes.size(), 1))), Qt::Uninitialized);
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 wanted = std::min<qint64>(chunk.size(), bytes.size() - done);
        if (file.read(chunk.data(), wanted) != wanted
            || std::memcmp(chunk.constData(), bytes.constData() + done, size_t(wanted)) != 0)
            return false;
        done += wanted;
    }
    return true;
}

#ifdef Q_OS_UNIX
// A copy-on-write clone of source at staged (Linux file systems that share
// extents), else a hard link; false when the file system allows neither.
bool ShareFile(const QString& source, const QString& staged)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(staged);
#ifdef Q_OS_LINUX
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in >= 0) {
        const int out = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        bool cloned = false;
        if (out >= 0) {
            cloned = ::ioctl(out, FICLONE, in) == 0;
            ::close(out);
            if (!cloned)
                ::unlink(to.constData());
        }
        ::close(in);
        if (cloned)
            return true;
    }
#endif
    return ::link(from.constData(), to.constData()) == 0;
}

// The staged copy carries the source's modification time, which 7zr stores,
// so the same images give the same archive.
void KeepModificationTime(const QString& source, const QString& staged)
{
    struct stat info {};
    if (::stat(QFile::encodeName(source).constData(), &info) != 0)
        return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    ::utimensat(AT_FDCWD, QFile::encodeName(staged).constData(), times, 0);
}
#else
bool ShareFile(const QString&, const QString&)
{
    return false;
}

void KeepModificationTime(const QString& source, const QString& staged)
{
    const QDateTime modified = QFileInfo(source).lastModified();
    QFile file(staged);
    if (modified.isValid() && file.open(QIODevice::ReadWrite))
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}
#endif

} // namespace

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
    // With a TMPDIR that does not exist the temporary path is empty, which
    // would put the images under the root folder.
    const QString base = QDir::tempPath();
    if (base.isEmpty() || !QFileInfo(base).isDir()) {
        const QString named = qEnvironmentVariable("TMPDIR");
        m_strErrorText = QStringLiteral("The temporary folder \"%1\" does not exist; the images cannot be staged.")
                             .arg(named.isEmpty() ? base : named);
        return false;
    }
    auto folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("KestraPack-XXXXXX")));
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
    QStringList taken;
    for (const QString& staged : m_listStagedFiles)
        taken << QFileInfo(staged).fileName();
    const QString stagedPath = JoinPath(m_pTempFolder->path(), {UniqueArchiveName(nameWithExt, label, taken)});

    if (!Stage(image, stagedPath))
        return false;
    m_listStagedFiles << stagedPath;
    return true;
}

bool C_FilePack::AddImageAs(const RomImage& image, const QString& name)
{
    if (!EnsureTempFolder())
        return false;
    const QString stagedPath = JoinPath(m_pTempFolder->path(), {name});
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || m_listStagedFiles.contains(stagedPath)) {
        m_strErrorText = QStringLiteral("Invalid or repeated staged file name: %1").arg(name);
        return false;
    }
    if (!Stage(image, stagedPath))
        return false;
    m_listStagedFiles << stagedPath;
    return true;
}

// The image file itself is staged (cloned or linked, no bytes copied) when it
// still holds exactly the loaded data, which the form's checksums describe;
// otherwise the data is written out.
bool C_FilePack::Stage(const RomImage& image, const QString& stagedPath)
{
    const QFileInfo source(image.strPath);
    const bool sameSize = source.isFile() && source.size() == image.data.size();
    if (sameSize && ShareFile(image.strPath, stagedPath)) {
        if (HoldsExactly(stagedPath, image.data)) {
            KeepModificationTime(image.strPath, stagedPath);
            return true;
        }
        QFile::remove(stagedPath);
    }
    RomImage copy = image;
    if (!Save(copy, stagedPath)) {
        m_strErrorText = copy.strError;
        QFile::remove(stagedPath);
        return false;
    }
    if (source.isFile())
        KeepModificationTime(image.strPath, stagedPath);
    return true;
}

bool C_FilePack::Pack(const QString& archivePath)
{
    return PackWithArchiver(m_listStagedFiles, archivePath, kSource);
}

bool C_FilePack::PackBeside(ArchiveReplacement& replacement)
{
    return ::PackBeside(m_listStagedFiles, replacement, kSource);
}
