#include "RegularFile.h"

#include "PathHelpers.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// What a file that is no regular file is, for the message.
QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("something else");
}

bool RefuseIrregular(const QString& path, mode_t mode, QString* error)
{
    if (S_ISREG(mode))
        return true;
    return Fail(error, QStringLiteral("Cannot open %1: it is %2, not a regular file").arg(path, KindOf(mode)));
}

}  // namespace

bool OpenRegularFile(const QString& path, QFile* file, QString* error)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("No file name given"));
    const QByteArray native = QFile::encodeName(path);
    // Looked at first so a device is never opened at all (opening some has
    // effects); the open below checks again, as the name may change between.
    struct stat before {};
    if (::stat(native.constData(), &before) != 0)
        return Fail(error, QStringLiteral("Cannot open %1: %2").arg(path, SystemErrorText(errno)));
    if (!RefuseIrregular(path, before.st_mode, error))
        return false;
    // Non-blocking, so a FIFO put in its place cannot make the open wait.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Fail(error, QStringLiteral("Cannot open %1: %2").arg(path, SystemErrorText(errno)));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !RefuseIrregular(path, opened.st_mode, error)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int code = errno;
        ::close(fd);
        return Fail(error, QStringLiteral("Cannot open %1: %2").arg(path, SystemErrorText(code)));
    }
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Fail(error, QStringLiteral("Cannot open %1: %2").arg(path, file->errorString()));
    }
    return true;
}

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, QString* error)
{
    QFile file;
    if (!OpenRegularFile(path, &file, error))
        return false;
    const auto tooLarge = [&] {
        return Fail(error, QStringLiteral("%1 is too large: more than %2 bytes").arg(path).arg(maxBytes));
    };
    const qint64 size = file.size();
    if (size > maxBytes)
        return tooLarge();
    // Read for the size the file has, not for the limit: a buffer as large as
    // the limit would be reserved for every small file. One byte past the
    // size tells a file that grew since it was opened; the rest of it is
    // read up to one byte past the limit.
    QByteArray read = file.read(size + 1);
    if (read.size() > size && file.error() == QFileDevice::NoError)
        read += file.read(maxBytes + 1 - read.size());
    if (file.error() != QFileDevice::NoError)
        return Fail(error, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    if (read.size() > maxBytes)
        return tooLarge();
    *bytes = read;
    return true;
}
