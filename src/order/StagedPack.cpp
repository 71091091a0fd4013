/*
 * Copies an order's images into a folder under staging and starts the archiver on those copies,
 * taking either bytes in memory or files on disk. Both ways run through StartWith, which makes the
 * folder, stages the items one after another and then starts the pack. The Source recorded for an
 * item gives its copy the mode and time, keeps names from doubling and lets Holds check later
 * whether the source has changed. A staging failure is returned at once, while a failed archiver
 * start is kept for Finish to report.
 */
#include "StagedPack.h"

#include "PathHelpers.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kStagedImages = "images";

// The name is joined to the images folder as it stands, so a slash, "." or ".." could lead to a
// path other than a file directly in that folder.
bool ValidMemberName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

// All of size bytes written to fd; false with errno set otherwise.
bool WriteAll(int fd, const char* bytes, size_t size)
{
    size_t done = 0;
    // A write may take only part: of 10 bytes with 4 taken, the next turn offers the last 6 from
    // offset 4.
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes nothing reports no errno, so one is set for the caller's message.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

} // namespace

QString StagedImagesFolder(const QString& staging)
{
    return QDir(staging).filePath(QString::fromLatin1(kStagedImages));
}

bool MakeStagingFolder(const OrderPaths& paths, QString* staging, QString* error)
{
    // mkdtemp needs the trailing X and overwrites them in place, hence a buffer of our own that is
    // decoded again afterwards.
    QByteArray name = NativePath(paths.stagingPrefix + QString(kStagingRandomLength, QLatin1Char('X')));
    if (::mkdtemp(name.data()) == nullptr) {
        *error = QStringLiteral("Cannot create a folder beside %1: %2").arg(paths.form, SystemErrorText(errno));
        return false;
    }
    *staging = QFile::decodeName(name);
    return true;
}

bool WriteNewFile(const QString& path, const QByteArray& bytes, mode_t mode, bool exact, QString* error)
{
    // O_EXCL makes an existing file an error instead of overwriting it, and a link at the path is
    // not followed.
    const int fd = ::open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        *error = QStringLiteral("Cannot create %1: %2").arg(path, SystemErrorText(errno));
        return false;
    }
    if (!WriteAll(fd, bytes.constData(), size_t(bytes.size()))) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, SystemErrorText(errno));
        ::close(fd);
        return false;
    }
    // The umask has already cut the mode given to open: 0666 under umask 022 makes 0644. fchmod is
    // not subject to it and restores the exact bits. The result of close counts too, as a write
    // error may show only there.
    if ((exact && ::fchmod(fd, mode) != 0) || ::close(fd) != 0) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, SystemErrorText(errno));
        return false;
    }
    return true;
}

void StagedPack::Source::Take(const struct stat& info)
{
    known = true;
    device = info.st_dev;
    inode = info.st_ino;
    size = info.st_size;
    // Drops the file type bits and keeps the permission and special bits: 0100644 becomes 0644.
    mode = info.st_mode & 07777;
    modified = info.st_mtim;
}

// A source that could not be looked at equals nothing, not even another unknown one, so Holds
// refuses a pack with such an image.
bool StagedPack::Source::SameFile(const Source& other) const
{
    return known && other.known && device == other.device && inode == other.inode && size == other.size
           && mode == other.mode && modified.tv_sec == other.modified.tv_sec
           && modified.tv_nsec == other.modified.tv_nsec;
}

namespace {

// The rest of in copied into out by reading and writing.
bool CopyByReading(int in, int out)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (!WriteAll(out, buffer, size_t(n)))
            return false;
    }
}

// size bytes of in copied into out inside the system, without passing
// through this process; a file system that cannot gets read and write. A
// source that shrank meanwhile gives a shorter copy, which then differs from
// what the order read.
bool CopyBytes(int in, int out, off_t size)
{
    // Both offsets are passed as null, so the files' own positions move along: with 60 of 100
    // bytes done, the next call asks for 40 from there. An empty source skips the loop and gives
    // an empty copy.
    off_t done = 0;
    while (done < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n == 0)
            return true;
        if (errno == EINTR)
            continue;
        // Falling back is right only before the first byte, while both files still stand at their
        // start; a later error fails the copy.
        if (done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
            return CopyByReading(in, out);
        return false;
    }
    return true;
}

// Whether the file at path holds exactly bytes.
bool FileHolds(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat info {};
    // The size is compared first, so a file of another length is turned down without being read.
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == bytes.size();
    char buffer[64 * 1024];
    qint64 offset = 0;
    while (same) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Only the end of the file at exactly the expected offset counts as equal; a read
            // error or an early end does not.
            same = n == 0 && offset == bytes.size();
            break;
        }
        // The length test comes before memcmp, so a file that grew after fstat cannot make the
        // comparison run past the end of bytes.
        same = offset + n <= bytes.size() && std::memcmp(buffer, bytes.constData() + offset, size_t(n)) == 0;
        offset += n;
    }
    ::close(fd);
    return same;
}

} // namespace

StagedPack::Source StagedPack::SourceAt(const QString& name, const QString& path)
{
    Source source;
    source.name = name;
    struct stat info {};
    // With no path, or a file that stat cannot reach, known stays false and the caller does
    // without the source's mode and time.
    if (!path.isEmpty() && ::stat(NativePath(path).constData(), &info) == 0)
        source.Take(info);
    return source;
}

StagedPack::Source StagedPack::SourceOf(const QString& name, int fd)
{
    Source source;
    source.name = name;
    struct stat info {};
    if (::fstat(fd, &info) == 0)
        source.Take(info);
    return source;
}

// An images folder that already exists is an error, so a staging folder serves for one start only.
bool StagedPack::MakeImagesFolder(QString* error)
{
    const QString folder = ImagesFolder();
    if (::mkdir(NativePath(folder).constData(), 0700) == 0)
        return true;
    *error = QStringLiteral("Cannot create %1: %2").arg(folder, SystemErrorText(errno));
    return false;
}

// Only checks the name; the caller appends the Source afterwards, which is what makes a second
// image of that name fail here.
bool StagedPack::AddName(const QString& name, QString* error)
{
    if (!ValidMemberName(name)) {
        *error = QStringLiteral("Invalid image name in the archive: %1").arg(name);
        return false;
    }
    const bool taken = std::any_of(m_sources.begin(), m_sources.end(),
                                   [&name](const Source& source) { return source.name == name; });
    if (taken) {
        *error = QStringLiteral("Two images have the name %1 in the archive.").arg(name);
        return false;
    }
    return true;
}

// The staged copy keeps the source file's mode and modification time, which
// 7zr stores: the same images give the same archive as they always did.
bool StagedPack::StageBytes(const ArchiveImage& image, QString* error)
{
    if (!AddName(image.name, error))
        return false;
    const Source source = SourceAt(image.name, image.sourcePath);
    m_sources.append(source);
    const QString staged = StagedPath(source.name);
    // An image without a known source gets 0666 less the umask, and keeps the time of its writing.
    if (!WriteNewFile(staged, image.bytes, source.known ? source.mode : 0666, source.known, error))
        return false;
    if (source.known) {
        // The time is set after the bytes, because writing would renew it. UTIME_OMIT leaves the
        // access time alone.
        const struct timespec times[2] = {{0, UTIME_OMIT}, source.modified};
        ::utimensat(AT_FDCWD, NativePath(staged).constData(), times, 0);
    }
    return true;
}

bool StagedPack::StageCopy(const ImageFileCopy& file, QString* error)
{
    if (!AddName(file.name, error))
        return false;
    QFile in;
    if (!OpenRegularFile(file.path, &in, error))
        return false;
    // Taken from the open file and not from its path, so the recorded mode, size and time belong
    // to the very file whose bytes are copied, even if the path is replaced meanwhile.
    const Source source = SourceOf(file.name, in.handle());
    m_sources.append(source);
    const QString staged = StagedPath(source.name);
    const int out = ::open(NativePath(staged).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        *error = QStringLiteral("Cannot create %1: %2").arg(staged, SystemErrorText(errno));
        return false;
    }
    // The copy is made as 0600 and gets the source's mode once its bytes are in; the modification
    // time comes last, since writing would change it.
    const struct timespec times[2] = {{0, UTIME_OMIT}, source.modified};
    const bool copied = source.known && CopyBytes(in.handle(), out, source.size) && ::fchmod(out, source.mode) == 0
                        && ::futimens(out, times) == 0;
    // Kept before close, which may overwrite errno; the message then names the step that failed
    // first.
    const int cause = errno;
    if (::close(out) != 0 || !copied) {
        *error = QStringLiteral("Cannot write %1: %2").arg(staged, SystemErrorText(copied ? errno : cause));
        return false;
    }
    return true;
}

template <typename Item>
bool StagedPack::StartWith(const QString& staging, const QList<Item>& items,
                           bool (StagedPack::*stage)(const Item&, QString*), QString* error)
{
    m_staging = staging;
    if (!MakeImagesFolder(error))
        return false;
    for (const Item& item : items)
        if (!(this->*stage)(item, error))
            return false;
    QStringList staged;
    for (const Source& source : m_sources)
        staged << StagedPath(source.name);
    // Start still returns true when the archiver does not start: m_startError holds the reason and
    // m_started stays false, which Holds, AwaitWritten and Finish look at.
    m_started = m_pack.Start(staged, ArchivePath(), &m_startError);
    if (m_started)
        m_toDisk.emplace(ArchivePath());
    return true;
}

bool StagedPack::Start(const QString& staging, const QList<ArchiveImage>& images, QString* error)
{
    return StartWith(staging, images, &StagedPack::StageBytes, error);
}

bool StagedPack::StartCopies(const QString& staging, const QList<ImageFileCopy>& files, QString* error)
{
    return StartWith(staging, files, &StagedPack::StageCopy, error);
}

QString StagedPack::StagedPath(const QString& name) const
{
    return QDir(ImagesFolder()).filePath(name);
}

bool StagedPack::StagedHolds(const QString& name, const QByteArray& bytes) const
{
    return FileHolds(StagedPath(name), bytes);
}

bool StagedPack::Holds(const QList<ArchiveImage>& images) const
{
    // The counts must agree as well, or a pack with an additional image would pass, since the loop
    // looks up only the names in images.
    if (!m_started || images.size() != m_sources.size())
        return false;
    for (const ArchiveImage& image : images) {
        const auto staged = std::find_if(m_sources.begin(), m_sources.end(),
                                         [&image](const Source& source) { return source.name == image.name; });
        // Both checks are needed: SameFile covers the source's identity, mode and time,
        // StagedHolds the bytes that were staged.
        if (staged == m_sources.end() || !staged->SameFile(SourceAt(image.name, image.sourcePath))
            || !StagedHolds(image.name, image.bytes))
            return false;
    }
    return true;
}
bool StagedPack::AwaitWritten()
{
    return m_started && m_pack.AwaitWritten();
}

bool StagedPack::Finish(QString* error)
{
    if (m_started && m_pack.Finish(error))
        return true;
    // After a failed start the pack has nothing to report, so the reason kept by StartWith is
    // handed over; otherwise the pack's own error stands.
    if (!m_started)
        *error = m_startError;
    return false;
}

QString StagedPack::ArchivePath() const
{
    return QDir(m_staging).filePath(QString::fromLatin1(kStagedArchiveName));
}

QString StagedPack::ImagesFolder() const
{
    return StagedImagesFolder(m_staging);
}
