/*
 * Stores blobs in one folder, one file for each pair of source file and name. Find and Keep both
 * pass UsableFolder first, which makes or refuses the folder, and then EntryPath, which hashes the
 * source's present bytes into the entry's file name. A changed source thus leads to another file
 * name, and the old entry stays behind, since nothing here deletes entries. Keep writes a magic
 * line, the content's hex digest, a line end and the content; Find takes the same layout apart, so
 * the two must change together.
 */
#include "PrivateCache.h"

#include "Sha256.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kEntryMagic[] = "KestraCache 1\n";
constexpr int kDigestLength = 64;

// Owned by this user, of the given type, and closed to group and others.
bool Private(const struct stat& info, mode_t type)
{
    return (info.st_mode & S_IFMT) == type && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

bool ReadPrivateFile(const QString& path, QByteArray* bytes)
{
    // O_NOFOLLOW refuses an entry that is a link. The checks then run on the open descriptor, so
    // they hold for the very file that is read, even if the path is replaced meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && Private(info, S_IFREG);
    if (ok) {
        bytes->resize(qsizetype(info.st_size));
        qsizetype done = 0;
        while (ok && done < bytes->size()) {
            const ssize_t got = ::read(fd, bytes->data() + done, size_t(bytes->size() - done));
            // Zero bytes before the stated size means the file has shrunk, which fails just like a
            // read error.
            ok = got > 0;
            done += ok ? got : 0;
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

PrivateCache::PrivateCache(const QString& folder)
    : m_folder(folder)
{
}

PrivateCache PrivateCache::ForUser()
{
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::home().filePath(QStringLiteral(".cache"));
    return PrivateCache(QDir(base).filePath(QStringLiteral("kestradesk")));
}

bool PrivateCache::UsableFolder(QString* error) const
{
    const QByteArray folder = QFile::encodeName(m_folder);
    struct stat info {};
    // lstat sees a link itself, not its target, so the type check below refuses it. EEXIST is
    // tolerated because another process may make the folder in between; the second lstat then
    // fetches what is checked.
    if (::lstat(folder.constData(), &info) != 0) {
        const QString parent = QFileInfo(m_folder).absolutePath();
        if (!QDir().mkpath(parent) || (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            || ::lstat(folder.constData(), &info) != 0) {
            *error = QStringLiteral("cannot make the cache folder %1").arg(m_folder);
            return false;
        }
    }
    // A link, another user's folder or one others can enter is not ours to fill.
    if (!Private(info, S_IFDIR)) {
        *error = QStringLiteral("the cache folder %1 is not a private folder of this user").arg(m_folder);
        return false;
    }
    return true;
}

bool PrivateCache::EntryPath(const QString& source, const QString& name, QString* path) const
{
    QString sourceDigest;
    if (!FileSha256Hex(source, &sourceDigest))
        return false;
    *path = QDir(m_folder).filePath(Sha256Hex((sourceDigest + QLatin1Char('\n') + name).toUtf8()));
    return true;
}

bool PrivateCache::Find(const QString& source, const QString& name, QByteArray* content) const
{
    QString ignored;
    QString path;
    QByteArray entry;
    if (!UsableFolder(&ignored) || !EntryPath(source, name, &path) || !ReadPrivateFile(path, &entry))
        return false;
    // 14 bytes of magic, 64 hex digits and a line end: the content starts at offset 79.
    const qsizetype header = qsizetype(sizeof kEntryMagic - 1) + kDigestLength + 1;
    if (entry.size() < header || !entry.startsWith(kEntryMagic) || entry.at(header - 1) != '\n')
        return false;
    const QByteArray body = entry.mid(header);
    if (entry.mid(sizeof kEntryMagic - 1, kDigestLength) != Sha256Hex(body).toLatin1())
        return false;
    *content = body;
    return true;
}

bool PrivateCache::Keep(const QString& source, const QString& name, const QByteArray& content, QString* error) const
{
    QString path;
    if (!UsableFolder(error))
        return false;
    if (!EntryPath(source, name, &path)) {
        *error = QStringLiteral("cannot read %1").arg(source);
        return false;
    }
    // The entry appears under its name only at commit, so a reader never meets half of it. The
    // mode is set before the first byte is written, and Find would refuse an entry open to group
    // or others.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || ::fchmod(file.handle(), 0600) != 0
        || file.write(kEntryMagic) < 0 || file.write(Sha256Hex(content).toLatin1() + '\n') < 0
        || file.write(content) != content.size() || !file.commit()) {
        *error = QStringLiteral("cannot write the cache entry %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}
