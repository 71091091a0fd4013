/*
 * Runs real shell children through C_ChildProcess and checks their output, exit state and limits.
 * A child is started once, with or without input; ReadUntil may then hand back a first part, and
 * ReadAll collects the rest and waits for the end, after which the exit code and the kind of exit
 * can be asked for. Tests that need the child to stand still at a known point let it read from a
 * FIFO and open the other end when they are ready. Scripts, pid files and the log come from the
 * fixture's folder.
 */
#include "ArchiveFixture.h"
#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

const QString kSh = QStringLiteral("/bin/sh");

// True when no process with this id exists any more (killed and reaped).
bool IsGone(qint64 pid)
{
    // Signal 0 delivers nothing and just tests for the process. A killed but unreaped child still
    // exists as a zombie, so ESRCH also proves that it was reaped.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

struct RunResult {
    bool bStarted = false;
    bool bEnded = false;
    QByteArray output;
    int nExitCode = -1;
    bool bNormal = false;
};

// The exit state is read after ReadAll, as it is not known before the child has ended. A failed
// start is not handled specially here; bStarted tells the caller.
RunResult RunShell(const QString& script, int timeoutMs = C_ChildProcess::kDefaultTimeoutMs)
{
    C_ChildProcess child;
    RunResult r;
    r.bStarted = child.Start(kSh, {QStringLiteral("-c"), script});
    r.bEnded = child.ReadAll(r.output, timeoutMs);
    r.nExitCode = child.ExitCode();
    r.bNormal = child.ExitedNormally();
    return r;
}

class ChildProcessTest : public ArchiveFixture
{
};

TEST_F(ChildProcessTest, CollectsMergedOutputByteForByteWithExitCode)
{
    struct Case {
        const char* script;
        // Expected texts with NUL bytes need an explicit length, or they would end at the first
        // one: a, NUL, b, NUL, NUL, c makes 6.
        QByteArray expected;
        int exitCode;
    } cases[] = {
        {"printf out; printf err >&2; printf more; exit 3", "outerrmore", 3},
        // NUL bytes stay where they are, in one write or across writes.
        {"printf 'a\\000b\\000\\000c'", QByteArray("a\0b\0\0c", 6), 0},
        {"printf '\\000'; sleep 0.1; printf 'x\\000y'", QByteArray("\0x\0y", 4), 0},
        // Standard input is the null device: cat sees end of input at once.
        {"cat; echo \"read:$(cat)\"", "read:\n", 0},
        {"true", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const RunResult r = RunShell(QString::fromLatin1(c.script), 20000);
        EXPECT_TRUE(r.bStarted);
        EXPECT_TRUE(r.bEnded);
        EXPECT_EQ(r.output, c.expected);
        EXPECT_EQ(r.nExitCode, c.exitCode);
        EXPECT_TRUE(r.bNormal);
    }
}

TEST_F(ChildProcessTest, GivenInputIsTheChildsWholeStandardInput)
{
    C_ChildProcess child;
    // The input is 9 bytes with a NUL inside. cat ends when its input is closed, so "[end]" shows
    // that nothing is left open; with its 6 bytes the output is 15 long.
    ASSERT_TRUE(child.StartWithInput(kSh, {QStringLiteral("-c"), QStringLiteral("cat; echo \"[end]\"")},
                                     QByteArray("secret\n\0x", 9)));
    QByteArray output;
    ASSERT_TRUE(child.ReadAll(output, 20000));
    EXPECT_EQ(output, QByteArray("secret\n\0x[end]\n", 15));
    EXPECT_EQ(child.ExitCode(), 0);
}

TEST_F(ChildProcessTest, LargeOutputDoesNotBlockTheChild)
{
    // 8 MiB is far more than a pipe holds, so a parent that read only after the child's exit would
    // wait forever. The 4 extra bytes are "end\n", written to standard error after the pipeline.
    const RunResult r = RunShell(QStringLiteral("head -c 8388608 /dev/zero | tr '\\000' x; echo end >&2"), 60000);
    ASSERT_TRUE(r.bEnded);
    ASSERT_EQ(r.output.size(), 8388608 + 4);
    EXPECT_EQ(r.output.count('x'), 8388608);
    EXPECT_TRUE(r.output.endsWith("end\n"));
}

TEST_F(ChildProcessTest, ArgumentsReachTheProgramUnparsed)
{
    // Texts that a shell would split, expand or drop. The empty one must arrive as an argument of
    // its own, seen as "<>" in the output.
    const QStringList arguments{QStringLiteral("a b"),  QStringLiteral("\"quoted\" 'too'"),
                                QStringLiteral("-dash"), QStringLiteral("$(echo no)"),
                                QStringLiteral("*"),     QStringLiteral("x;y|z"),
                                QStringLiteral(""),      QStringLiteral("@list")};
    // A program whose own path has a space and a leading dash in its name.
    const QString dir = WorkPath(QStringLiteral("dir with 'space'"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString program = dir + QStringLiteral("/-echo args");
    WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '<%s>' \"$a\"; done\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    C_ChildProcess child;
    ASSERT_TRUE(child.Start(program, arguments));
    QByteArray output;
    ASSERT_TRUE(child.ReadAll(output, 20000));
    EXPECT_EQ(output, QByteArray("<a b><\"quoted\" 'too'><-dash><$(echo no)><*><x;y|z><><@list>"));
    EXPECT_EQ(child.ExitCode(), 0);
}

TEST_F(ChildProcessTest, TimeOutKillsAndReapsTheChild)
{
    const QString pidFile = WorkPath(QStringLiteral("pid"));
    C_ChildProcess child;
    // exec keeps the shell's process id, so the id in the file is that of the sleeping process,
    // and no grandchild survives holding the output pipe open.
    ASSERT_TRUE(child.Start(kSh, {QStringLiteral("-c"),
                                  QStringLiteral("echo before; echo $$ > '%1'; exec sleep 30").arg(pidFile)}));
    // The text already in the buffer must survive, because ReadAll appends to what it is given.
    QByteArray output("kept:");
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(child.ReadAll(output, 500));
    // Generous for a slow machine, yet well below the 30 seconds the child would sleep.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(child.TimedOut());
    EXPECT_FALSE(child.ExitedNormally());
    EXPECT_EQ(output, QByteArray("kept:before\n"));
    const qint64 pid = ReadFile(pidFile).trimmed().toLongLong();
    // An unreadable file converts to 0, and kill would take 0 as the caller's own process group.
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(IsGone(pid));
    EXPECT_TRUE(LogText().contains(QStringLiteral("did not end within 500 ms")));
    EXPECT_FALSE(child.ReadAll(output, 500)) << "a timed-out child stays failed";
}

TEST_F(ChildProcessTest, SignalledChildIsNotANormalExit)
{
    // The shell kills itself: the child has ended and its output is complete, but it did not exit
    // normally.
    const RunResult r = RunShell(QStringLiteral("printf partial; kill -9 $$"), 20000);
    EXPECT_TRUE(r.bEnded);
    EXPECT_EQ(r.output, QByteArray("partial"));
    EXPECT_FALSE(r.bNormal);
}

TEST_F(ChildProcessTest, FailedStartIsReportedWithoutTheArguments)
{
    C_ChildProcess child;
    const QString missing = WorkPath(QStringLiteral("no-such-program"));
    EXPECT_FALSE(child.Start(missing, {QStringLiteral("e"), QStringLiteral("-pS3cretPass")}));
    QByteArray output;
    EXPECT_FALSE(child.ReadAll(output, 1000));
    EXPECT_TRUE(output.isEmpty());
    EXPECT_FALSE(child.ExitedNormally());

    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot start ") + missing)) << log.toStdString();
    // The log names the program but must not contain its arguments, which may hold a password.
    EXPECT_FALSE(log.contains(QStringLiteral("S3cretPass")));
}

// A limit lowered while the child runs holds its next write past it; a
// limit that is not lower leaves the child as it was started. The child
// waits on a pipe until the test has set the limit.
TEST_F(ChildProcessTest, LoweredFileSizeLimitStopsTheRunningChildsNextWrite)
{
    const struct
    {
        const char* pszName;
        // Both rows start with a limit of 200000 and write 100000 bytes. Lowered to 1000, the file
        // stops at 1000 bytes and the next write ends head by a signal; 200000 is not lower, so
        // the call returns false and the file is complete.
        quint64 nLowered;
        bool bLowered;
        qint64 nWritten;
        bool bNormal;
    } cases[] = {
        {"lowered below the file", 1000, true, 1000, false},
        {"not lower than the limit it started with", 200000, false, 100000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString gate = WorkPath(QStringLiteral("gate"));
        const QString out = WorkPath(QStringLiteral("out.bin"));
        // mkfifo fails on an existing name, so what the previous row left has to go first.
        QFile::remove(gate);
        QFile::remove(out);
        ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
        C_ChildProcess child;
        child.SetFileSizeLimit(200000);
        // "sh" becomes $0, which makes the gate $1 and the file $2. With exec, head replaces the
        // shell, so its death by a signal is seen directly and not as a shell's exit code.
        ASSERT_TRUE(child.Start(kSh, {QStringLiteral("-c"),
                                      QStringLiteral("read -r go < \"$1\"; exec head -c 100000 /dev/zero > \"$2\""),
                                      QStringLiteral("sh"), gate, out}));
        // This must come before the gate opens, or head could write its data under the old limit.
        EXPECT_EQ(child.LowerFileSizeLimit(c.nLowered), c.bLowered);
        QFile fifo(gate);
        // Opening a FIFO for writing waits until the child has opened it for reading.
        ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
        fifo.write("go\n");
        fifo.close();
        QByteArray output;
        ASSERT_TRUE(child.ReadAll(output, 20000));
        EXPECT_EQ(child.ExitedNormally(), c.bNormal) << output.toStdString();
        EXPECT_EQ(QFileInfo(out).size(), c.nWritten);
        EXPECT_FALSE(child.LowerFileSizeLimit(10)) << "no child runs any more";
    }
}

// ReadUntil hands back the output as soon as it holds the marker, with the
// child still running (it waits on a pipe the test opens only afterwards);
// ReadAll then collects the rest and the exit code.
TEST_F(ChildProcessTest, ReadUntilReturnsAtTheMarkerAndReadAllTheRest)
{
    const QString gate = WorkPath(QStringLiteral("gate"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(gate).constData(), 0600), 0);
    C_ChildProcess child;
    ASSERT_TRUE(child.Start(kSh, {QStringLiteral("-c"),
                                  QStringLiteral("printf 'a\\nDONE\\n'; read -r go < \"$1\"; printf tail; exit 4"),
                                  QStringLiteral("sh"), gate}));
    QByteArray output;
    // The newline in front makes the marker a whole line. Nothing follows it yet, because the
    // child writes "tail" only after the gate opens.
    EXPECT_TRUE(child.ReadUntil(output, "\nDONE\n", 20000));
    EXPECT_EQ(output, QByteArray("a\nDONE\n"));
    QFile fifo(gate);
    ASSERT_TRUE(fifo.open(QIODevice::WriteOnly));
    fifo.write("go\n");
    fifo.close();
    // The same buffer is passed on, so "tail" lands behind the part ReadUntil delivered.
    ASSERT_TRUE(child.ReadAll(output, 20000));
    EXPECT_EQ(output, QByteArray("a\nDONE\ntail"));
    EXPECT_EQ(child.ExitCode(), 4);
    EXPECT_FALSE(child.ReadUntil(output, "\nDONE\n", 1000)) << "nothing more to read once the child has ended";

    // A child that ends without the marker: false, with all it wrote.
    C_ChildProcess ending;
    // The output stops inside the marker, so a partial match must not count as found.
    ASSERT_TRUE(ending.Start(kSh, {QStringLiteral("-c"), QStringLiteral("printf 'a\\nDON'")}));
    QByteArray partial;
    EXPECT_FALSE(ending.ReadUntil(partial, "\nDONE\n", 20000));
    EXPECT_EQ(partial, QByteArray("a\nDON"));
}

TEST_F(ChildProcessTest, ServesOneChildOnly)
{
    C_ChildProcess child;
    QByteArray output;
    // Reading too early fails but does not use the object up: the start below still works.
    EXPECT_FALSE(child.ReadAll(output, 1000)) << "not started";
    ASSERT_TRUE(child.Start(kSh, {QStringLiteral("-c"), QStringLiteral("echo one")}));
    // The second start is refused and must not disturb the first child, whose output is still
    // collected below.
    EXPECT_FALSE(child.Start(kSh, {QStringLiteral("-c"), QStringLiteral("echo two")}));
    ASSERT_TRUE(child.ReadAll(output, 20000));
    EXPECT_EQ(output, QByteArray("one\n"));
}

} // namespace
