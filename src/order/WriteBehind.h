#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// Starts the write-back of a file that another process is writing (the
// archiver writing the order's archive) as soon as it grows: the archiver
// writes its archive in a few large pieces just before it ends, and the
// disk takes a few milliseconds for them, which then pass while the
// archiver finishes instead of in the sync after it. Nothing here waits for
// the disk or replaces that sync. The file is opened once it exists, never
// through a link; where the system has no way to start a write-back,
// nothing is done.
class WriteBehind
{
public:
    explicit WriteBehind(const QString& path);
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

private:
    void Run();

    QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
