#pragma once

// Writes beyond a small file size limit fail as they do on a full disk, so a
// test can force a failed write in its own temporary folder.

#include <csignal>
#include <sys/resource.h>

class C_FileSizeLimit {
public:
    explicit C_FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~C_FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    C_FileSizeLimit(const C_FileSizeLimit&) = delete;
    C_FileSizeLimit& operator=(const C_FileSizeLimit&) = delete;

    bool Active() const { return m_active; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};
