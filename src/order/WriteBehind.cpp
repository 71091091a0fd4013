/*
 * A background thread polls the file's size and has Linux begin writing out its dirty pages once
 * it exceeds the largest size seen; the destructor stops and joins the thread.
 */
#include "WriteBehind.h"

#include <QFile>

#include <chrono>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// A look at the file's size this often costs nothing beside the archiver
// and catches its large writes within a millisecond.
constexpr std::chrono::milliseconds kLook(1);
} // namespace

WriteBehind::WriteBehind(const QString& path)
    : m_path(QFile::encodeName(path))
{
#ifdef Q_OS_LINUX
    m_thread = std::thread([this] { Run(); });
#endif
}

WriteBehind::~WriteBehind()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void WriteBehind::Run()
{
#ifdef Q_OS_LINUX
    int fd = -1;
    off_t started = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    // A timeout returns false and runs one look; m_stop ends the wait early and the loop with it.
    while (!m_wake.wait_for(lock, kLook, [this] { return m_stop; })) {
        // O_NONBLOCK keeps a FIFO at this path from hanging the thread, and with it the
        // destructor's join.
        if (fd < 0)
            fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        struct stat info {};
        if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= started)
            continue;
        ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        // A size of 4096 seen at two looks starts one write-back.
        started = info.st_size;
    }
    if (fd >= 0)
        ::close(fd);
#endif
}
