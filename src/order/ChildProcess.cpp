#include "ChildProcess.h"

#include "ZyLog.h"

#include <QDeadlineTimer>

#ifdef Q_OS_LINUX
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {
const char* const kSource = "ChildProcess";

#ifdef Q_OS_LINUX
// Runs in the child between fork and exec: the child is killed when its
// parent dies, so a killed run never leaves an archiver behind. A parent that
// died before the request took effect is seen as a new parent id. (Strictly
// the signal follows the starting thread; every caller waits on that thread.)
void DieWithParent(pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(127);
}

// Also between fork and exec: a file the child writes cannot grow past the
// limit, whatever sizes its input claims.
void LimitFileSize(quint64 bytes)
{
    if (bytes == 0)
        return;
    // A child stopped by the limit leaves no core file behind either.
    const struct rlimit limit {rlim_t(bytes), rlim_t(bytes)};
    const struct rlimit noCore {0, 0};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0)
        ::_exit(127);
}
#endif
}

C_ChildProcess::C_ChildProcess() = default;

C_ChildProcess::~C_ChildProcess()
{
    KillAndReap();
}

bool C_ChildProcess::Start(const QString& program, const QStringList& arguments)
{
    return Launch(program, arguments, nullptr);
}

bool C_ChildProcess::StartWithInput(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    return Launch(program, arguments, &input);
}

bool C_ChildProcess::Launch(const QString& program, const QStringList& arguments, const QByteArray* input)
{
    if (m_pProcess)
        return false;
    m_pProcess = std::make_unique<QProcess>();
    m_pProcess->setProcessChannelMode(QProcess::MergedChannels);
    if (!input)
        m_pProcess->setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_LINUX
    const pid_t parent = ::getpid();
    const quint64 fileSizeLimit = m_nFileSizeLimit;
    m_pProcess->setChildProcessModifier([parent, fileSizeLimit] {
        DieWithParent(parent);
        LimitFileSize(fileSizeLimit);
    });
#endif
    m_pProcess->start(program, arguments, input ? QIODevice::ReadWrite : QIODevice::ReadOnly);
    if (input && m_pProcess->waitForStarted()) {
        // Queued now, written while ReadAll waits; the end of input follows it.
        m_pProcess->write(*input);
        m_pProcess->closeWriteChannel();
    }
    if (!m_pProcess->waitForStarted()) {
        // Only the program: the arguments may carry a password.
        ZYLOG_AT(ZYLOG_ERROR, kSource,
                 QStringLiteral("Cannot start %1: %2").arg(program, m_pProcess->errorString()));
        return false;
    }
    m_bStarted = true;
    return true;
}

bool C_ChildProcess::ReadAll(QByteArray& output, int timeoutMs)
{
    // A child is read once; after a time-out it stays failed.
    if (!m_bStarted || m_bFinished || m_bTimedOut)
        return false;
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    // Drain the pipe while the child runs so a large output never fills it.
    while (m_pProcess->state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            m_bTimedOut = true;
            KillAndReap();
            output += m_pProcess->readAll();
            ZYLOG_AT(ZYLOG_ERROR, kSource,
                     QStringLiteral("%1 did not end within %2 ms and was killed.")
                         .arg(m_pProcess->program()).arg(timeoutMs));
            return false;
        }
        const qint64 left = deadline.remainingTime();
        m_pProcess->waitForReadyRead(left < 0 ? -1 : int(qMin<qint64>(left, 60000)));
        output += m_pProcess->readAll();
    }
    output += m_pProcess->readAll();
    m_bFinished = true;
    return true;
}

bool C_ChildProcess::LowerFileSizeLimit(quint64 bytes)
{
    if (!m_bStarted || m_bFinished || bytes == 0 || (m_nFileSizeLimit != 0 && bytes >= m_nFileSizeLimit))
        return false;
#ifdef Q_OS_LINUX
    // Qt waits for the child through its pidfd, on this thread: while it
    // reports the child running, the child's id still names it.
    const struct rlimit limit {rlim_t(bytes), rlim_t(bytes)};
    if (m_pProcess->state() != QProcess::Running
        || ::prlimit(pid_t(m_pProcess->processId()), RLIMIT_FSIZE, &limit, nullptr) != 0)
        return false;
    m_nFileSizeLimit = bytes;
    return true;
#else
    return false;
#endif
}

bool C_ChildProcess::ReadUntil(QByteArray& output, const QByteArray& marker, int timeoutMs)
{
    if (!m_bStarted || m_bFinished || m_bTimedOut)
        return false;
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    while (!output.contains(marker) && m_pProcess->state() != QProcess::NotRunning && !deadline.hasExpired()) {
        const qint64 left = deadline.remainingTime();
        m_pProcess->waitForReadyRead(left < 0 ? -1 : int(qMin<qint64>(left, 60000)));
        output += m_pProcess->readAll();
    }
    return output.contains(marker);
}

int C_ChildProcess::ExitCode() const
{
    return m_bFinished ? m_pProcess->exitCode() : -1;
}

bool C_ChildProcess::ExitedNormally() const
{
    return m_bFinished && m_pProcess->exitStatus() == QProcess::NormalExit;
}

void C_ChildProcess::KillAndReap()
{
    if (!m_pProcess || m_pProcess->state() == QProcess::NotRunning)
        return;
    m_pProcess->kill();
    m_pProcess->waitForFinished(-1);
}
