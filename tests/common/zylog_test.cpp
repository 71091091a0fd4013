#include "ModuleInfo.h"
#include "ZyLog.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

// A logger whose console and debugger lines are kept for inspection.
class CapturingLogger : public C_ZyLogger {
public:
    using C_ZyLogger::C_ZyLogger;
    QStringList console;
    QStringList debugger;

protected:
    void WriteConsole(const QString& line) override { console << line; }
    void WriteDebugger(const QString& line) override { debugger << line; }
};

void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QString ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

class ZyLogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void WriteIni(const QByteArray& text) { WriteText(Path("ZyLog.ini"), text); }

    QTemporaryDir dir;
};

const QString kStamp = QStringLiteral(R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\] )");

TEST_F(ZyLogTest, LinesCarryTimeStampLevelNameAndSourcePosition)
{
    WriteIni("[KestraDesk]\nLevel=5\nType=1\n");
    C_ZyLogger logger(dir.path(), QStringLiteral("KestraDesk"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    logger.Log(QStringLiteral("ExitInstance."), ZYLOG_INFO);
    logger.LogAt(QStringLiteral("Fail to initial COM library."), ZYLOG_ERROR, "KestraDesk.cpp", 42);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const QStringList lines = ReadText(Path("KestraDesk.log")).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 3);  // two lines, each ended by "\n"
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + kStamp + QStringLiteral(R"(INFO: ExitInstance\.$)"))
                    .match(lines[0]).hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + kStamp +
                                   QStringLiteral(R"(ERROR: Fail to initial COM library\.\(KestraDesk\.cpp:42\)$)"))
                    .match(lines[1]).hasMatch())
        << lines[1].toStdString();

    const QDateTime stamp = QDateTime::fromString(lines[0].mid(1, 19), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    ASSERT_TRUE(stamp.isValid());
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, after);
}

struct ThresholdCase {
    const char* ini;
    QList<int> written;  // levels 0..7 that reach the output
};

TEST_F(ZyLogTest, ThresholdDropsLevelsAboveIt)
{
    const ThresholdCase cases[] = {
        {"[KestraDesk]\n", {0, 1, 2}},  // no keys: threshold 2, console
        {"[KestraDesk]\nLevel=5\n", {0, 1, 2, 3, 4, 5}},
        {"[KestraDesk]\nLevel=-1\n", {}},
        {"[KestraDesk]\nLevel=7\nType=2\n", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"[KestraDesk]\nLevel=abc\n", {0}},  // a value without digits reads as 0
    };
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(c.ini);
        CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
        for (int level = 0; level <= 7; ++level)
            logger.Log(QStringLiteral("m%1").arg(level), level);
        QList<int> got;
        for (const QString& line : logger.console)
            got << line.section(QLatin1Char('m'), -1).trimmed().toInt();
        EXPECT_EQ(got, c.written);
        EXPECT_TRUE(logger.debugger.isEmpty());
    }
}

TEST_F(ZyLogTest, UnnamedLevelsArePrintedByNumber)
{
    WriteIni("[KestraDesk]\nLevel=9\n");
    CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
    logger.Log(QStringLiteral("odd"), 7);
    logger.Log(QStringLiteral("neg"), -3);
    ASSERT_EQ(logger.console.size(), 2);
    EXPECT_TRUE(logger.console[0].endsWith(QStringLiteral("] Lv7: odd\n")));
    EXPECT_TRUE(logger.console[1].endsWith(QStringLiteral("] Lv-3: neg\n")));
    EXPECT_EQ(C_ZyLogger::LevelName(ZYLOG_FETAL), QStringLiteral("FETAL"));
    EXPECT_EQ(C_ZyLogger::LevelName(ZYLOG_TRACE), QStringLiteral("TRACE"));
}

struct SectionCase {
    const char* ini;
    int enabled;
};

TEST_F(ZyLogTest, OnlyTheModulesOwnSectionLineEnablesLogging)
{
    const SectionCase cases[] = {
        {"[AureloKestra]\nLevel=5\nType=2\n", 0},        // the other module only
        {"[ KestraDesk ]\nLevel=5\nType=2\n", 0},        // blanks inside the brackets
        {"  [kestradesk]\t\r\nLevel=5\r\nType=2\r\n", 1}, // blanks outside, other case, CR LF
        {"; [KestraDesk]\n", 0},                         // a comment does not count
        {"", 0},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(c.ini);
        CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
        EXPECT_EQ(logger.Configure(), c.enabled);
        logger.Log(QStringLiteral("x"), ZYLOG_FETAL);
        EXPECT_EQ(logger.console.size(), c.enabled);
    }
}

TEST_F(ZyLogTest, WithoutIniNothingIsEverLoggedEvenIfTheFileAppearsLater)
{
    CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
    logger.Log(QStringLiteral("first"), ZYLOG_FETAL);
    WriteIni("[KestraDesk]\nLevel=5\nType=2\n");
    logger.Log(QStringLiteral("second"), ZYLOG_FETAL);
    EXPECT_TRUE(logger.console.isEmpty());
    EXPECT_FALSE(logger.IsEnabled());
}

struct TypeCase {
    int type;
    bool file;
    bool console;
    bool debugger;
};

TEST_F(ZyLogTest, TypeBitsSelectTheOutputs)
{
    const TypeCase cases[] = {
        {1, true, false, false},
        {2, false, true, false},
        {4, false, false, true},
        {5, true, false, true},
        {7, true, true, true},
        {0, false, false, false},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.type);
        QFile::remove(Path("KestraDesk.log"));
        WriteIni(QStringLiteral("[KestraDesk]\nLevel=2\nType=%1\n").arg(c.type).toUtf8());
        CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
        logger.Log(QStringLiteral("hello"), ZYLOG_WARNING);
        EXPECT_EQ(QFileInfo::exists(Path("KestraDesk.log")), c.file);
        if (c.file) {
            EXPECT_TRUE(ReadText(Path("KestraDesk.log")).endsWith(QStringLiteral("WARNING: hello\n")));
        }
        EXPECT_EQ(logger.console.size(), c.console ? 1 : 0);
        EXPECT_EQ(logger.debugger.size(), c.debugger ? 1 : 0);
    }
}

TEST_F(ZyLogTest, LogFileIsReopenedPerLineAndAnUnopenableOneIsSkipped)
{
    WriteIni("[KestraDesk]\nType=3\n");
    CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
    logger.Log(QStringLiteral("one"), ZYLOG_ERROR);
    ASSERT_TRUE(QFile::remove(Path("KestraDesk.log")));
    logger.Log(QStringLiteral("two"), ZYLOG_ERROR);
    const QString text = ReadText(Path("KestraDesk.log"));
    EXPECT_FALSE(text.contains(QStringLiteral("one")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("ERROR: two\n")));

    // A folder in the log file's place: the file output fails, the console still gets the line.
    ASSERT_TRUE(QFile::remove(Path("KestraDesk.log")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("KestraDesk.log")));
    logger.Log(QStringLiteral("three"), ZYLOG_ERROR);
    ASSERT_EQ(logger.console.size(), 3);
    EXPECT_TRUE(logger.console[2].endsWith(QStringLiteral("ERROR: three\n")));
}

TEST_F(ZyLogTest, LinesFromManyThreadsStayWhole)
{
    WriteIni("[KestraDesk]\nType=1\n");
    C_ZyLogger logger(dir.path(), QStringLiteral("KestraDesk"));
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kLines; ++i)
                logger.LogAt(QStringLiteral("thread %1 line %2").arg(t).arg(i), ZYLOG_ERROR, "Worker.cpp", t);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QStringList lines = ReadText(Path("KestraDesk.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kThreads * kLines);
    const QRegularExpression shape(QStringLiteral("^") + kStamp +
                                   QStringLiteral(R"(ERROR: thread (\d) line \d+\(Worker\.cpp:(\d)\)$)"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = shape.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(1), m.captured(2));
    }
}

TEST(ZyLogShared, SharedLoggerReadsIniOfTheModuleFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The section of this test program is its own file name.
    const QString section = ModuleName();
    EXPECT_EQ(section, QStringLiteral("common_zylog_test"));
    WriteText(dir.filePath(QStringLiteral("ZyLog.ini")),
              QStringLiteral("[%1]\nLevel=3\nType=1\n").arg(section).toUtf8());

    SetModuleFolderForTesting(dir.path());
    EXPECT_EQ(&ZyLog(), ZyLogShared().get());
    ZYLOG_AT(ZYLOG_INFO, "Shared.cpp", QStringLiteral("value %1").arg(7));
    ZyLog().Log(QStringLiteral("dropped"), ZYLOG_DEBUG);
    const int line = __LINE__ - 2;
    SetModuleFolderForTesting(QString());

    const QString text = ReadText(dir.filePath(section + QStringLiteral(".log")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("INFO: value 7(Shared.cpp:%1)\n").arg(line))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("dropped")));
}

TEST(ModuleInfo, FolderAndNameAreThoseOfThisProgramFile)
{
    SetModuleFolderForTesting(QString());
    const QFileInfo self(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    EXPECT_EQ(ModuleFilePath(), self.absoluteFilePath());
    EXPECT_EQ(ModuleFolder(), self.absolutePath());
    EXPECT_FALSE(ModuleFolder().endsWith(QLatin1Char('/')));

    SetModuleFolderForTesting(QStringLiteral("/tmp/fixture/"));
    EXPECT_EQ(ModuleFolder(), QStringLiteral("/tmp/fixture"));
    SetModuleFolderForTesting(QString());
    EXPECT_EQ(ModuleFolder(), self.absolutePath());
}

}  // namespace
