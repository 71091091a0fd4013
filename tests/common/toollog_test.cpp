// --log-level on the small tools: the diagnostic log of one run on standard
// error, up to the level asked for, beside what "ZyLog.ini" sets up.

#include <gtest/gtest.h>

#include "TestFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

struct S_ToolRun {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Each tool is copied into a private folder, so that a "ZyLog.ini" of the
// test's own lies beside it.
class ToolLogLevel : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString Path(const QString& name) const { return m_dir.filePath(name); }

    QString Tool(const QString& name)
    {
        const QString program = Path(name);
        if (!QFile::exists(program)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(KESTRA_BIN_DIR "/") + name, program));
        }
        return program;
    }

    S_ToolRun Run(const QString& tool, const QStringList& arguments)
    {
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(Tool(tool), arguments);
        S_ToolRun run;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // kestra-custver reading a file that is not a customer name file: a
    // refusal on standard error, and a WARNING in the log.
    S_ToolRun ReadBadNameFile(const QStringList& options)
    {
        EXPECT_TRUE(WriteTestFile(Path("bad.ver"), "not a name file"));
        return Run(QStringLiteral("kestra-custver"), options + QStringList{"read", Path("bad.ver")});
    }

    QString WarningLine() const
    {
        return QStringLiteral(R"(\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\] WARNING: Invalid file format of )") +
               QRegularExpression::escape(Path("bad.ver")) +
               QStringLiteral(R"(\. Please re-install AureloKestra to resolve this problem\.\(CustomerName:\d+\)\n)");
    }

    QTemporaryDir m_dir;
};

TEST_F(ToolLogLevel, EveryToolOffersItAndRefusesAnUnknownLevel)
{
    for (const QString tool : {"kestra-chips", "kestra-cipher", "kestra-custver"}) {
        SCOPED_TRACE(tool.toStdString());
        const S_ToolRun help = Run(tool, {"--help"});
        EXPECT_EQ(help.code, 0);
        EXPECT_TRUE(help.out.contains("--log-level LEVEL")) << help.out.constData();
        for (const char* value : {"loud", "fatal", "", "3x"}) {
            SCOPED_TRACE(value);
            const S_ToolRun run = Run(tool, {QStringLiteral("--log-level=") + value});
            EXPECT_EQ(run.code, 2);
            EXPECT_TRUE(run.err.startsWith(tool.toUtf8() + ": --log-level takes FETAL, ERROR, WARNING, INFO, DEBUG, "
                                                           "TRACE or a number, not \"" + value + "\"\n"))
                << run.err.constData();
        }
    }
}

TEST_F(ToolLogLevel, LevelDecidesWhichLogLinesReachStandardError)
{
    struct Case {
        QStringList options;
        bool logged;
    };
    const std::vector<Case> cases = {
        {{}, false},
        {{"--log-level=warning"}, true},
        {{"--log-level", "2"}, true},
        {{"--log-level=TRACE", "-q"}, true},  // -q quiets the tool's warnings, not an asked-for log
        {{"--log-level=error"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const S_ToolRun run = ReadBadNameFile(c.options);
        EXPECT_EQ(run.code, 1);
        const QString err = QString::fromLocal8Bit(run.err);
        // The refusal itself is said either way, after the log line.
        EXPECT_TRUE(err.endsWith(QStringLiteral("kestra-custver: \"%1\" is not a customer name file (it does not "
                                                "start with \"VER \").\n").arg(Path("bad.ver"))))
            << err.toStdString();
        EXPECT_EQ(QRegularExpression(QStringLiteral("^") + WarningLine()).match(err).hasMatch(), c.logged)
            << err.toStdString();
    }
}

TEST_F(ToolLogLevel, ZyLogIniKeepsItsFileWhileTheOptionSetsTheLevel)
{
    ASSERT_TRUE(WriteTestFile(Path("ZyLog.ini"), "[kestra-custver]\nLevel=1\nType=1\n"));
    const QString log = Path("kestra-custver.log");

    // The file's own level drops the warning.
    EXPECT_EQ(ReadBadNameFile({}).code, 1);
    EXPECT_FALSE(QFile::exists(log));

    const S_ToolRun run = ReadBadNameFile({"--log-level=info"});
    EXPECT_EQ(run.code, 1);
    const QRegularExpression whole(QStringLiteral("^") + WarningLine() + QStringLiteral("$"));
    EXPECT_TRUE(whole.match(QString::fromUtf8(ReadTestFile(log))).hasMatch()) << ReadTestFile(log).constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + WarningLine()).match(QString::fromLocal8Bit(run.err)).hasMatch())
        << run.err.constData();
}

} // namespace
