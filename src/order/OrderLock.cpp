#include "OrderLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when fd is still the file at path: a holder removes the file before it
// releases the lock, so a lock taken on a removed file protects nothing.
bool IsFileAt(int fd, const QByteArray& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

} // namespace

OrderLock::~OrderLock()
{
    Release();
}

OrderLock::Outcome OrderLock::Take(const QString& path, int waitMs, QString* error)
{
    Release();
    const QByteArray name = QFile::encodeName(path);
    QDeadlineTimer deadline(qMax(0, waitMs));
    for (;;) {
        // Never through a link: the lock file is ours alone.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            *error = QStringLiteral("Cannot open the lock file %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return Outcome::Failed;
        }
        bool busy = false;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                *error = QStringLiteral("Cannot lock %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
                ::close(fd);
                return Outcome::Failed;
            }
            if (deadline.hasExpired()) {
                busy = true;
                break;
            }
            QThread::msleep(10);
        }
        if (busy) {
            ::close(fd);
            *error = QStringLiteral("%1 is being written by another run; try again when it has finished.")
                         .arg(path);
            return Outcome::Busy;
        }
        if (IsFileAt(fd, name)) {
            m_fd = fd;
            m_path = path;
            return Outcome::Taken;
        }
        ::close(fd);  // the holder removed it as we waited: take the new one
    }
}

void OrderLock::Release()
{
    if (m_fd < 0)
        return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

void OrderLock::Abandon()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}
