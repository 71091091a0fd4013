#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Runs one console program (the archiver) as a child and collects what it
// writes. The program gets its arguments as a list, never through a shell or
// a parsed command line, so no path can change what is run. Standard output
// and standard error share one stream. Standard input is the null device, so
// a child that would prompt (7zr asking for a password) sees end of input
// instead of blocking; a caller that has a secret for the child (the template
// password) hands it over as standard input instead, never on the argument
// list, where every user of the machine could read it.
//
// One object serves one child: Start once, ReadAll once, then ask ExitCode.
// Destroying the object while the child still runs kills and reaps it; on
// Linux the child is also killed when this process dies, however it dies.
class C_ChildProcess
{
public:
    static constexpr int kDefaultTimeoutMs = 10 * 60 * 1000;

    C_ChildProcess();
    ~C_ChildProcess();
    C_ChildProcess(const C_ChildProcess&) = delete;
    C_ChildProcess& operator=(const C_ChildProcess&) = delete;

    // Starts program with arguments. False when it could not be started
    // (missing, not executable) or when this object already started a child.
    // The arguments are never logged: they may hold a password.
    bool Start(const QString& program, const QStringList& arguments);
    // As Start, with input written to the child's standard input, which is
    // then closed. input is never logged.
    bool StartWithInput(const QString& program, const QStringList& arguments, const QByteArray& input);
    // Before Start: no file the child writes may grow past bytes (Linux; the
    // child ends by a signal when one would). 0, the default, sets no limit.
    void SetFileSizeLimit(quint64 bytes) { m_nFileSizeLimit = bytes; }
    // While the child runs: its file-size limit lowered to bytes (Linux), for
    // a caller that learns the tighter bound only after the start. A file
    // already past it stays as it is; the child's next write past it ends the
    // child. False when no child runs or the limit cannot be lowered.
    bool LowerFileSizeLimit(quint64 bytes);

    // Appends every byte the child writes to output, byte for byte, until the
    // child ends. True when it ended on its own within timeoutMs; false when
    // it was never started or timed out (the child is then killed; output
    // keeps what was read before).
    bool ReadAll(QByteArray& output, int timeoutMs = kDefaultTimeoutMs);
    // Appends what the child writes to output until output holds marker, the
    // child ends, or timeoutMs pass; true when the marker was seen. The child
    // may still run then: ReadAll collects the rest and its end.
    bool ReadUntil(QByteArray& output, const QByteArray& marker, int timeoutMs);

    // Valid after ReadAll returned true.
    int ExitCode() const;
    // True when the child ended by returning from main (not by a signal, not
    // killed for the time-out).
    bool ExitedNormally() const;
    // True when ReadAll gave up because of its time-out.
    bool TimedOut() const { return m_bTimedOut; }

private:
    bool Launch(const QString& program, const QStringList& arguments, const QByteArray* input);
    void KillAndReap();

    std::unique_ptr<QProcess> m_pProcess;
    bool m_bStarted = false;
    bool m_bFinished = false;
    bool m_bTimedOut = false;
    quint64 m_nFileSizeLimit = 0;
};
