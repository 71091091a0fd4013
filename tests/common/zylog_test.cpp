/*
 * Drives C_ZyLogger with small "ZyLog.ini" files in temporary folders and checks which lines reach
 * the log file, the console and the debugger. The section named after the module switches logging
 * on, Level sets the threshold and Type selects the outputs. The file goes to the module folder
 * or, where that is not writable, to a state folder, and there it is rotated at a size cap. Later
 * tests take the folder helpers, the level names and the shared logger. The module folder override
 * outlives a test, so the tests that set it clear it again.
 */
#include "LogFile.h"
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

#include <optional>
#include <thread>
#include <vector>

namespace {

// A logger whose console and debugger lines are kept for inspection.
class CapturingLogger : public C_ZyLogger {
public:
    using C_ZyLogger::C_ZyLogger;
    // Each entry is a finished line with its stamp and closing newline. The lists have no lock, so
    // the test with many threads uses the plain logger and its file instead.
    QStringList console;
    QStringList debugger;

protected:
    void WriteConsole(const QString& line) override { console << line; }
    void WriteDebugger(const QString& line) override { debugger << line; }
};

// Returns void because a fatal gtest assertion can only stand in a void function. The file is
// closed on return, so a logger made afterwards sees the whole text.
void WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// A file that cannot be opened reads as a null string, the same as no lines at all. Tests that
// must tell a missing log from an empty one ask QFileInfo::exists instead.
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
    // Has to run before the logger is first asked anything: a logger that once found no ini does
    // not pick up a later one.
    void WriteIni(const QByteArray& text) { WriteText(Path("ZyLog.ini"), text); }

    QTemporaryDir dir;
};

// Matches the bracketed date and time and the blank after it, 22 characters in all. It is not
// anchored, so the users put "^" in front.
const QString kStamp = QStringLiteral(R"(\[\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\] )");

TEST_F(ZyLogTest, LinesCarryTimeStampLevelNameAndSourcePosition)
{
    WriteIni("[KestraDesk]\nLevel=5\nType=1\n");
    C_ZyLogger logger(dir.path(), QStringLiteral("KestraDesk"));
    // One second of slack on either side keeps the comparison below from depending on when in a
    // second the lines are written.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    logger.Log(QStringLiteral("ExitInstance."), ZYLOG_INFO);
    logger.LogAt(QStringLiteral("Fail to initial COM library."), ZYLOG_ERROR, "KestraDesk.cpp", 42);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    // Two lines that each end in a newline split into three parts, the last one empty. A missing
    // final newline would give two parts.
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

    // Skips the opening bracket and takes the 19 characters of "yyyy/MM/dd HH:mm:ss".
    const QDateTime stamp = QDateTime::fromString(lines[0].mid(1, 19), QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    ASSERT_TRUE(stamp.isValid());
    // The stamp has whole seconds only, so the milliseconds are taken off the lower bound too:
    // 12:00:04.700 becomes 12:00:04.000.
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
        // A caller that asks first skips exactly the lines that would be dropped.
        QList<int> wanted;
        for (int level = 0; level <= 7; ++level)
            if (logger.Wants(level))
                wanted << level;
        EXPECT_EQ(wanted, c.written);
        for (int level = 0; level <= 7; ++level)
            logger.Log(QStringLiteral("m%1").arg(level), level);
        QList<int> got;
        // Takes what follows the last "m": a line ending in "INFO: m3" gives 3. The level names
        // are in capitals, so they cannot be mistaken for the separator.
        for (const QString& line : logger.console)
            got << line.section(QLatin1Char('m'), -1).trimmed().toInt();
        EXPECT_EQ(got, c.written);
        EXPECT_TRUE(logger.debugger.isEmpty());
    }
}

TEST_F(ZyLogTest, UnnamedLevelsArePrintedByNumber)
{
    // The threshold of 9 lets level 7 through. Level -3 passes as well, since a level is dropped
    // only when it lies above the threshold.
    WriteIni("[KestraDesk]\nLevel=9\n");
    CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
    logger.Log(QStringLiteral("odd"), 7);
    logger.Log(QStringLiteral("neg"), -3);
    ASSERT_EQ(logger.console.size(), 2);
    EXPECT_TRUE(logger.console[0].endsWith(QStringLiteral("] Lv7: odd\n")));
    EXPECT_TRUE(logger.console[1].endsWith(QStringLiteral("] Lv-3: neg\n")));
    // The log prints FETAL, and LevelFromText takes that spelling while it refuses "fatal", so the
    // name has to stay as it is.
    EXPECT_EQ(C_ZyLogger::LevelName(ZYLOG_FETAL), QStringLiteral("FETAL"));
    EXPECT_EQ(C_ZyLogger::LevelName(ZYLOG_TRACE), QStringLiteral("TRACE"));
}

// enabled is a number because it serves twice: as the result expected from Configure() and as the
// count of console lines.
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
        // The lowest named level passes each threshold in the table, so a missing line can only
        // mean that the section was not accepted.
        logger.Log(QStringLiteral("x"), ZYLOG_FETAL);
        EXPECT_EQ(logger.console.size(), c.enabled);
    }
}

TEST_F(ZyLogTest, WithoutIniNothingIsEverLoggedEvenIfTheFileAppearsLater)
{
    CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
    // This first question settles the matter for the logger's lifetime: the ini written below
    // would enable the console, yet both the answer and the output stay as they were.
    EXPECT_FALSE(logger.Wants(ZYLOG_FETAL));
    logger.Log(QStringLiteral("first"), ZYLOG_FETAL);
    WriteIni("[KestraDesk]\nLevel=5\nType=2\n");
    EXPECT_FALSE(logger.Wants(ZYLOG_FETAL));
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

// Bit 1 is the file, bit 2 the console and bit 4 the debugger, so 5 gives file and debugger. With
// 0 logging is configured but has nowhere to go.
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
        // A log left by the row before would make the check for the file's existence pass or fail
        // for the wrong reason.
        QFile::remove(Path("KestraDesk.log"));
        WriteIni(QStringLiteral("[KestraDesk]\nLevel=2\nType=%1\n").arg(c.type).toUtf8());
        CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
        // A warning is level 2, exactly the threshold, and is still written.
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
    // Type 3 is file and console. Without a Level key the threshold is 2, so errors pass.
    WriteIni("[KestraDesk]\nType=3\n");
    CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
    logger.Log(QStringLiteral("one"), ZYLOG_ERROR);
    // Were the file held open, "two" would go to the deleted file and the path would stay empty.
    // Finding it there shows that each line opens the file by name.
    ASSERT_TRUE(QFile::remove(Path("KestraDesk.log")));
    logger.Log(QStringLiteral("two"), ZYLOG_ERROR);
    const QString text = ReadText(Path("KestraDesk.log"));
    EXPECT_FALSE(text.contains(QStringLiteral("one")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("ERROR: two\n")));

    // A folder in the log file's place: the file output fails, the console still gets the line.
    ASSERT_TRUE(QFile::remove(Path("KestraDesk.log")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("KestraDesk.log")));
    logger.Log(QStringLiteral("three"), ZYLOG_ERROR);
    // All three lines reached the console; neither the deletion nor the folder in the way costs it
    // a line.
    ASSERT_EQ(logger.console.size(), 3);
    EXPECT_TRUE(logger.console[2].endsWith(QStringLiteral("ERROR: three\n")));
}

TEST_F(ZyLogTest, LinesFromManyThreadsStayWhole)
{
    WriteIni("[KestraDesk]\nType=1\n");
    C_ZyLogger logger(dir.path(), QStringLiteral("KestraDesk"));
    // Must stay at 10 or below, because the pattern further down matches the thread number as a
    // single digit.
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value since the loop goes on changing it. The logger is shared by
        // reference, which holds because the threads are joined before it goes out of scope.
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kLines; ++i)
                logger.LogAt(QStringLiteral("thread %1 line %2").arg(t).arg(i), ZYLOG_ERROR, "Worker.cpp", t);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QStringList lines = ReadText(Path("KestraDesk.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 8 threads with 200 lines each make 1600. A lost line or two lines run together would change
    // the count.
    ASSERT_EQ(lines.size(), kThreads * kLines);
    const QRegularExpression shape(QStringLiteral("^") + kStamp +
                                   QStringLiteral(R"(ERROR: thread (\d) line \d+\(Worker\.cpp:(\d)\)$)"));
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = shape.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        // The thread number is given both in the message and as the source line, so parts of two
        // threads' lines mixed into one would show as different digits.
        EXPECT_EQ(m.captured(1), m.captured(2));
    }
}

// A module folder this process may not write to. The tests run as root, for
// whom no mode bit forbids a write, so the folder check is replaced.
ZyLogFileRules UnwritableModuleFolder(const QString& stateFolder, qint64 sizeCap = 1024 * 1024)
{
    ZyLogFileRules rules;
    rules.stateFolder = stateFolder;
    // Says no to the state folder as well, yet the tests below do get a log there, so this check
    // is not what decides about that folder.
    rules.isWritable = [](const QString&) { return false; };
    rules.sizeCap = sizeCap;
    return rules;
}

TEST_F(ZyLogTest, UnwritableModuleFolderSendsTheLogToThePrivateStateFolder)
{
    WriteIni("[KestraDesk]\nLevel=3\nType=1\n");
    // Neither of the two levels exists yet, so the logger has to make both, and the permission
    // check below looks at each.
    const QString state = Path("state/kestradesk");
    C_ZyLogger logger(dir.path(), QStringLiteral("KestraDesk"), UnwritableModuleFolder(state));
    logger.Log(QStringLiteral("saved"), ZYLOG_INFO);
    // Debug is level 4, over the threshold of 3: moving the log elsewhere does not change what is
    // written.
    logger.Log(QStringLiteral("dropped"), ZYLOG_DEBUG);

    EXPECT_EQ(logger.LogFilePath(), state + QStringLiteral("/KestraDesk.log"));
    EXPECT_FALSE(QFileInfo::exists(Path("KestraDesk.log")));
    const QString text = ReadText(state + QStringLiteral("/KestraDesk.log"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("INFO: saved\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("dropped")));
    // Every folder made for it is the user's alone.
    for (const QString& made : {Path("state"), state}) {
        SCOPED_TRACE(made.toStdString());
        // Masks out the bits of group and others; what remains must be empty for the outer folder
        // too, not only for the innermost one.
        EXPECT_EQ(QFileInfo(made).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                  QFile::Permissions());
    }

    // "ZyLog.ini" still decides: no file bit, no file in either place.
    QDir(state).removeRecursively();
    WriteIni("[KestraDesk]\nLevel=3\nType=2\n");
    // A new logger is made for the changed ini. With the console alone selected, even the state
    // folder must not come into being.
    CapturingLogger consoleOnly(dir.path(), QStringLiteral("KestraDesk"), UnwritableModuleFolder(state));
    consoleOnly.Log(QStringLiteral("x"), ZYLOG_INFO);
    EXPECT_EQ(consoleOnly.console.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(state));
}

TEST_F(ZyLogTest, ALogThatCannotBeKeptAnywhereIsSaidOnceOnTheConsole)
{
    // Type 3 asks for file and console, so there is still an output on which the missing file can
    // be reported.
    WriteIni("[KestraDesk]\nLevel=2\nType=3\n");
    WriteText(Path("afile"), "x");
    // The state folder would lie under a file: it cannot be made.
    CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"),
                           UnwritableModuleFolder(Path("afile/kestradesk")));
    logger.Log(QStringLiteral("one"), ZYLOG_ERROR);
    logger.Log(QStringLiteral("two"), ZYLOG_ERROR);
    EXPECT_TRUE(logger.LogFilePath().isEmpty());
    // One notice and two messages. The notice comes first and is not repeated for the second line.
    ASSERT_EQ(logger.console.size(), 3) << logger.console.join(QString()).toStdString();
    EXPECT_TRUE(logger.console[0].startsWith(QStringLiteral("ZyLog: no log file: ") + dir.path() +
                                             QStringLiteral(" is not writable")))
        << logger.console[0].toStdString();
    // Names both the folder that was wanted and the path that stood in the way. Here that is the
    // plain file "afile", with the system's own error text.
    EXPECT_TRUE(logger.console[0].endsWith(QStringLiteral(", and %1 cannot be made (%2: File exists)\n")
                                               .arg(Path("afile/kestradesk"), Path("afile"))))
        << logger.console[0].toStdString();
    EXPECT_TRUE(logger.console[1].endsWith(QStringLiteral("ERROR: one\n")));
    EXPECT_TRUE(logger.console[2].endsWith(QStringLiteral("ERROR: two\n")));
}

TEST_F(ZyLogTest, LogIsRotatedOnceAtItsCapAndNoLineIsLostOrSplit)
{
    WriteIni("[KestraDesk]\nLevel=3\nType=1\n");
    constexpr qint64 kCap = 300;
    const QString state = Path("state");
    C_ZyLogger logger(dir.path(), QStringLiteral("KestraDesk"), UnwritableModuleFolder(state, kCap));
    const QString log = state + QStringLiteral("/KestraDesk.log");
    for (int i = 0; i < 40; ++i) {
        // Padding to two digits keeps the lines equally long and lets the checks read the number
        // from the last two characters.
        logger.Log(QStringLiteral("line %1").arg(i, 2, 10, QLatin1Char('0')), ZYLOG_INFO);
        ASSERT_LE(QFileInfo(log).size(), kCap) << i;
        // Before the first rotation there is no ".1" file; QFileInfo gives its size as 0 and the
        // check passes.
        ASSERT_LE(QFileInfo(log + QStringLiteral(".1")).size(), kCap) << i;
    }
    // Only one older file is kept, so the log takes at most about twice the cap on disk.
    EXPECT_FALSE(QFileInfo::exists(log + QStringLiteral(".2")));

    // The older file ends where the newer begins; the newest line is last.
    const QStringList older = ReadText(log + QStringLiteral(".1")).split(u'\n', Qt::SkipEmptyParts);
    const QStringList newer = ReadText(log).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(older.isEmpty());
    ASSERT_FALSE(newer.isEmpty());
    const QStringList both = older + newer;
    const int first = both.first().right(2).toInt();
    EXPECT_GT(first, 0);  // the oldest lines are gone
    for (int i = 0; i < both.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^") + kStamp + QStringLiteral("INFO: line \\d\\d$"))
                        .match(both[i]).hasMatch())
            << both[i].toStdString();
        // The numbers must run on without a gap across the joint of the two files; a line lost or
        // doubled during rotation would break the sequence.
        EXPECT_EQ(both[i].right(2).toInt(), first + i);
    }
    EXPECT_EQ(newer.last().right(2), QStringLiteral("39"));

    // A line longer than the cap is still written whole, into a fresh file.
    const QString longText(400, u'x');
    logger.Log(longText, ZYLOG_INFO);
    EXPECT_TRUE(ReadText(log).endsWith(longText + u'\n'));
    EXPECT_EQ(ReadText(log).count(u'\n'), 1);
    EXPECT_TRUE(ReadText(log + QStringLiteral(".1")).endsWith(QStringLiteral("INFO: line 39\n")));
}

TEST(LogFile, WritableFolderCheck)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteText(dir.filePath(QStringLiteral("afile")), "x");
    const std::vector<std::pair<QString, bool>> cases = {
        {dir.path(), true},
        {dir.filePath(QStringLiteral("afile")), false},           // a file, not a folder
        {dir.filePath(QStringLiteral("afile/sub")), false},       // under a file
        {dir.filePath(QStringLiteral("missing")), false},
        {QString(), false},
    };
    for (const auto& [folder, writable] : cases) {
        SCOPED_TRACE(folder.toStdString());
        // An empty folder name must give false as well, not be taken for the current folder.
        EXPECT_EQ(IsWritableFolder(folder), writable);
    }
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    // No value means that the variable is unset for the scope, which differs from setting it to an
    // empty text; the state folder test below needs both.
    ScopedEnv(const char* name, const std::optional<QByteArray>& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    // An m_old without a value records that the variable was not set before, so it is removed
    // again instead of being left behind empty.
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the uses here pass string
    // literals.
    const char* m_name;
    std::optional<QByteArray> m_old;
};

TEST(LogFile, StateFolderFollowsXdgStateHomeElseTheHomeFolder)
{
    // Stays in force for the whole test, while XDG_STATE_HOME is set and put back once per row. An
    // empty or relative value there counts like an unset one, and a trailing slash does not end up
    // doubled.
    const ScopedEnv home("HOME", QByteArray("/home/tester"));
    const std::vector<std::pair<std::optional<QByteArray>, QString>> cases = {
        {QByteArray("/var/state"), QStringLiteral("/var/state/kestradesk")},
        {QByteArray("/var/state/"), QStringLiteral("/var/state/kestradesk")},
        {std::nullopt, QStringLiteral("/home/tester/.local/state/kestradesk")},
        {QByteArray(""), QStringLiteral("/home/tester/.local/state/kestradesk")},
        {QByteArray("relative/state"), QStringLiteral("/home/tester/.local/state/kestradesk")},
    };
    for (const auto& [xdg, expected] : cases) {
        SCOPED_TRACE(xdg ? xdg->toStdString() : std::string("(unset)"));
        const ScopedEnv state("XDG_STATE_HOME", xdg);
        EXPECT_EQ(KestraStateFolder(), expected);
    }
}

// A console level of 0 or more replaces the ini's threshold for the file too. With Level=1 and
// DEBUG the file gets 0 to 4; with Level=5 and FETAL it gets only 0. Without a section of the
// module's own, only the console is added and no file is written.
TEST_F(ZyLogTest, ConsoleLevelOverridesTheThresholdAndAddsTheConsole)
{
    struct Case {
        const char* ini;  // nullptr: no "ZyLog.ini"
        int consoleLevel;
        QList<int> console;
        QList<int> file;
    };
    const std::vector<Case> cases = {
        {nullptr, ZYLOG_INFO, {0, 1, 2, 3}, {}},
        {nullptr, -1, {}, {}},
        {"[KestraDesk]\nLevel=1\nType=1\n", ZYLOG_DEBUG, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"[KestraDesk]\nLevel=5\nType=1\n", ZYLOG_FETAL, {0}, {0}},
        {"[AureloKestra]\nLevel=5\nType=1\n", ZYLOG_WARNING, {0, 1, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "(no ZyLog.ini)");
        // Both files may be left from the row before: an old ini would switch logging on where the
        // row wants none, and an old log would add lines.
        QFile::remove(Path("ZyLog.ini"));
        QFile::remove(Path("KestraDesk.log"));
        if (c.ini)
            WriteIni(c.ini);
        CapturingLogger logger(dir.path(), QStringLiteral("KestraDesk"));
        logger.SetConsoleLevel(c.consoleLevel);
        QList<int> wanted;
        for (int level = 0; level <= 5; ++level)
            if (logger.Wants(level))
                wanted << level;
        // Compared with the console list because in each row the file gets either the same levels
        // or none.
        EXPECT_EQ(wanted, c.console);
        for (int level = 0; level <= 5; ++level)
            logger.Log(QStringLiteral("m%1").arg(level), level);
        QList<int> console;
        for (const QString& line : logger.console)
            console << line.section(u'm', -1).trimmed().toInt();
        QList<int> file;
        // A missing log reads as an empty text and so gives an empty list, as the rows without
        // file output expect.
        for (const QString& line : ReadText(Path("KestraDesk.log")).split(u'\n', Qt::SkipEmptyParts))
            file << line.section(u'm', -1).toInt();
        EXPECT_EQ(console, c.console);
        EXPECT_EQ(file, c.file);
    }
}

TEST(ZyLogLevels, LevelFromTextTakesNamesInAnyCaseAndNumbers)
{
    const std::vector<std::pair<QString, std::optional<int>>> cases = {
        {QStringLiteral("FETAL"), 0}, {QStringLiteral("error"), 1}, {QStringLiteral("Warning"), 2},
        {QStringLiteral("info"), 3},  {QStringLiteral("DEBUG"), 4}, {QStringLiteral("trace"), 5},
        {QStringLiteral("7"), 7},     {QStringLiteral("-1"), -1},   {QStringLiteral("fatal"), std::nullopt},
        {QString(), std::nullopt},    {QStringLiteral("3x"), std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        // No row yields 99, so finding it afterwards shows that a refused text leaves the caller's
        // level alone. Text such as "3x" is refused here, whereas the ini's Level=abc reads as 0.
        int level = 99;
        EXPECT_EQ(C_ZyLogger::LevelFromText(text, &level), expected.has_value());
        EXPECT_EQ(level, expected.value_or(99));
    }
}

TEST(ZyLogShared, SharedLoggerReadsIniOfTheModuleFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The section of this test program is its own file name.
    const QString section = ModuleName();
    // Ties the test to the name of the built program: renaming the test target means changing this
    // text.
    EXPECT_EQ(section, QStringLiteral("common_zylog_test"));
    WriteText(dir.filePath(QStringLiteral("ZyLog.ini")),
              QStringLiteral("[%1]\nLevel=3\nType=1\n").arg(section).toUtf8());

    // Set before the first use of ZyLog() in this test, so that the shared logger meets the ini in
    // this folder.
    SetModuleFolderForTesting(dir.path());
    EXPECT_EQ(&ZyLog(), ZyLogShared().get());
    // The macro adds the number of this source line to the message. The expected number is worked
    // out just below as __LINE__ - 2, so no line may be put in or taken out between here and
    // there.
    ZYLOG_AT(ZYLOG_INFO, "Shared.cpp", QStringLiteral("value %1").arg(7));
    ZyLog().Log(QStringLiteral("dropped"), ZYLOG_DEBUG);
    const int line = __LINE__ - 2;
    // Put back before the checks; the log is read through the path of dir, which does not need the
    // override.
    SetModuleFolderForTesting(QString());

    const QString text = ReadText(dir.filePath(section + QStringLiteral(".log")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("INFO: value 7(Shared.cpp:%1)\n").arg(line))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("dropped")));
}

TEST(ModuleInfo, FolderAndNameAreThoseOfThisProgramFile)
{
    SetModuleFolderForTesting(QString());
    // On Linux this link leads to the running program's file, a source for the path that is
    // independent of ModuleInfo.
    const QFileInfo self(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    EXPECT_EQ(ModuleFilePath(), self.absoluteFilePath());
    EXPECT_EQ(ModuleFolder(), self.absolutePath());
    EXPECT_FALSE(ModuleFolder().endsWith(QLatin1Char('/')));

    // The folder need not exist for the override. Its trailing slash is taken off, so callers can
    // append "/" and a file name in either case.
    SetModuleFolderForTesting(QStringLiteral("/tmp/fixture/"));
    EXPECT_EQ(ModuleFolder(), QStringLiteral("/tmp/fixture"));
    SetModuleFolderForTesting(QString());
    EXPECT_EQ(ModuleFolder(), self.absolutePath());
}

}  // namespace
