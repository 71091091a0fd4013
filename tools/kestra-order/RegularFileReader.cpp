#include "RegularFileReader.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Closes the descriptor on every way out.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool ReadRegularFile(const QString& path, qint64 limit, QByteArray* bytes, QString* error)
{
    // Non-blocking, so that opening a FIFO returns at once; the type is
    // checked on what was opened, not on the name.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0) {
        *error = SystemReason();
        return false;
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        *error = SystemReason();
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = QStringLiteral("it is not a regular file");
        return false;
    }
    if (info.st_size > limit) {
        *error = QStringLiteral("it is larger than %1 bytes").arg(limit);
        return false;
    }
    QByteArray data;
    data.reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = SystemReason();
            return false;
        }
        if (got == 0)
            break;
        // A file that grows while it is read is held to the same limit.
        if (data.size() + got > limit) {
            *error = QStringLiteral("it is larger than %1 bytes").arg(limit);
            return false;
        }
        data.append(buffer, qsizetype(got));
    }
    *bytes = data;
    return true;
}
