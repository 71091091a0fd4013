#pragma once
// An exclusive lock on one order, held through a lock file beside its form
// (flock). The file exists only while the lock is held: it is removed before
// it is released, and a taker that finds it was removed meanwhile takes the
// new one. A process that dies releases the lock with it; its file stays and
// the next taker uses and removes it.

#include <QString>

class OrderLock
{
public:
    enum class Outcome
    {
        Taken,
        Busy,     // another holder kept it past the wait
        Failed,   // the lock file cannot be made or opened
    };

    OrderLock() = default;
    ~OrderLock();
    OrderLock(const OrderLock&) = delete;
    OrderLock& operator=(const OrderLock&) = delete;

    // Waits up to waitMs for the lock at path. *error says why for Busy and
    // Failed.
    Outcome Take(const QString& path, int waitMs, QString* error);
    // Removes the lock file and releases the lock.
    void Release();
    // Releases the lock as a killed holder would: the lock file stays.
    void Abandon();

private:
    int m_fd = -1;
    QString m_path;
};
