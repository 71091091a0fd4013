/*
 * Checks the customer name kept in a 28-byte file, first through the library calls and then
 * through the command-line tool. The library cases point the module folder at a temporary folder,
 * build file bytes with MakeCustomerNameFile, store them as spcust.ver and ask GetCustomerName or
 * ReadCustomerNameFile for the name. GetCustomerName keeps a non-empty name once found, so a case
 * that wants another name read must reset that cache first. The tool cases run the built program
 * as a child process and judge it by its exit code, its two output streams and the files it leaves
 * behind.
 */
#include "CustomerName.h"
#include "FileSizeLimit.h"
#include "ModuleInfo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

class CustomerNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no case goes on without a
        // usable folder.
        ASSERT_TRUE(dir.isValid());
        SetModuleFolderForTesting(dir.path());
    }
    // Runs before the dir member is destroyed, so the module folder stops naming the temporary
    // folder while that folder still exists.
    void TearDown() override { SetModuleFolderForTesting(QString()); }

    QString VerPath() const { return dir.filePath(QStringLiteral("spcust.ver")); }
    // Truncating matters for the cases that write several files in turn: a shorter one must not
    // keep the tail of a longer one. The QFile closes on return, so the bytes are on disk before
    // the caller reads them back.
    void WriteVer(const QByteArray& bytes) const
    {
        QFile file(VerPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The size is fixed whatever the name's length: 4 bytes of "VER " and a 24-byte name field
    // make 28. A wrong size is reported with the writer's error text, but the test goes on.
    static QByteArray Made(const QString& name)
    {
        QString error;
        const QByteArray bytes = MakeCustomerNameFile(name, &error);
        EXPECT_EQ(bytes.size(), 28) << error.toStdString();
        return bytes;
    }
    // A missing log gives an empty string, so the caller's check on the text fails instead of the
    // helper.
    QString LogText() const
    {
        QFile file(dir.filePath(ModuleName() + QStringLiteral(".log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir;
};

TEST_F(CustomerNameTest, NoFileMeansNoName)
{
    EXPECT_TRUE(GetCustomerName().isNull());
}

TEST_F(CustomerNameTest, WrittenNamesReadBack)
{
    // The second name has a character outside ASCII that takes two bytes in UTF-8, so its 11
    // characters fill 12 bytes.
    const QString names[] = {
        QStringLiteral("Acme Corp"),
        QStringLiteral("M") + QChar(0xFC) + QStringLiteral("ller GmbH"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"),  // all 24 bytes, no end mark
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = Made(name);
        EXPECT_TRUE(bytes.startsWith("VER "));
        // A name shorter than the field must not stand in the file as plain text. The 24-character
        // name is left out of this check.
        if (name.size() < 24) {
            EXPECT_FALSE(bytes.contains(name.toUtf8()));
        }
        WriteVer(bytes);
        // Without the reset, the second pass would still get the name cached by the first.
        ResetCustomerNameCacheForTesting();
        EXPECT_EQ(GetCustomerName(), name);
    }
}

TEST_F(CustomerNameTest, FileIsReadUntilANonEmptyNameIsFound)
{
    // Four blanks trim to nothing, which counts as no name and is not cached. That is why the next
    // file written is read at all.
    WriteVer(Made(QStringLiteral("    ")));
    EXPECT_TRUE(GetCustomerName().isNull());
    WriteVer(Made(QStringLiteral("  Bob  ")));
    EXPECT_EQ(GetCustomerName(), QStringLiteral("Bob"));
    // Kept for the rest of the process, even when the file goes away.
    ASSERT_TRUE(QFile::remove(VerPath()));
    EXPECT_EQ(GetCustomerName(), QStringLiteral("Bob"));
}

TEST_F(CustomerNameTest, ShortFilesUseOnlyTheBytesTheyHave)
{
    const QByteArray full = Made(QStringLiteral("Acme Corp"));
    // Each length counts file bytes, so the name gets what is left after the 4 magic bytes: 6
    // leaves 2 and gives "Ac", 9 leaves 5 and gives "Acme " before trimming. Exactly 4 bytes is a
    // good file with an empty name, while 3 cannot hold the magic.
    const struct {
        int length;
        CustomerNameFileStatus status;
        QString name;
    } cases[] = {
        {0, CustomerNameFileStatus::BadFormat, QString()},
        {3, CustomerNameFileStatus::BadFormat, QString()},
        {4, CustomerNameFileStatus::Ok, QString()},
        {6, CustomerNameFileStatus::Ok, QStringLiteral("Ac")},
        {9, CustomerNameFileStatus::Ok, QStringLiteral("Acme")},  // "Acme " trimmed
        {13, CustomerNameFileStatus::Ok, QStringLiteral("Acme Corp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        WriteVer(full.left(c.length));
        // Starts at a value that no case expects, so a reader that leaves the status unset fails
        // the check.
        CustomerNameFileStatus status = CustomerNameFileStatus::Missing;
        EXPECT_EQ(ReadCustomerNameFile(VerPath(), &status), c.name);
        EXPECT_EQ(status, c.status);
    }
    // Bytes after the 28th are not part of the name.
    QByteArray longName = Made(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"));
    // Dropping the second file's 4 magic bytes leaves its 24 name bytes, so the file is 52 bytes
    // long and "YZ" would show up if reading went past the field.
    WriteVer(longName + Made(QStringLiteral("YZ")).mid(4));
    EXPECT_EQ(ReadCustomerNameFile(VerPath()), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWX"));
}

TEST_F(CustomerNameTest, BadMagicIsLoggedAsWarning)
{
    QFile ini(dir.filePath(QStringLiteral("ZyLog.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[%1]\nLevel=2\nType=1\n").arg(ModuleName()).toUtf8());
    // Closing flushes the settings, which must be on disk before the next call makes the logger
    // read them.
    ini.close();
    SetModuleFolderForTesting(dir.path());  // the shared logger reads the new ZyLog.ini

    QByteArray bytes = Made(QStringLiteral("Acme"));
    // Changes the last magic byte, so "VER " becomes "VERX" and the rest of the file stays valid.
    bytes[3] = 'X';
    WriteVer(bytes);
    EXPECT_TRUE(GetCustomerName().isNull());
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("] WARNING: Invalid file format of %1. Please re-install AureloKestra to "
                                            "resolve this problem.(CustomerName:")
                                 .arg(VerPath())))
        << log.toStdString();
    // One line break means one refused read logs exactly one line.
    EXPECT_EQ(log.count(QLatin1Char('\n')), 1);
}

TEST(CustomerNameWriter, RejectsNamesThatDoNotFit)
{
    QString error;
    EXPECT_TRUE(MakeCustomerNameFile(QString(25, QLatin1Char('n')), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("24"))) << error.toStdString();
    // 12 two-byte characters fill 24 bytes; 13 do not.
    EXPECT_EQ(MakeCustomerNameFile(QString(12, QChar(0xE9))).size(), 28);
    EXPECT_TRUE(MakeCustomerNameFile(QString(13, QChar(0xE9))).isEmpty());
    // The three characters would fit in 24 bytes; the zero character in the middle is what gets
    // the name refused.
    EXPECT_TRUE(MakeCustomerNameFile(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), &error).isEmpty());
}

// The tool in the bin folder.
class CustomerToolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Both streams are overwritten on each call, so out and err describe the latest run only. A
    // crash returns -1, which differs from each exit code the tests expect.
    int Run(const QStringList& args)
    {
        QProcess process;
        process.start(QStringLiteral(KESTRA_BIN_DIR "/kestra-custver"), args);
        EXPECT_TRUE(process.waitForFinished(30000));
        out = QString::fromLocal8Bit(process.readAllStandardOutput());
        err = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QTemporaryDir dir;
    QString out;
    QString err;
};

TEST_F(CustomerToolTest, WritesFilesTheProgramsRead)
{
    const QString path = dir.filePath(QStringLiteral("spcust.ver"));
    ASSERT_EQ(Run({QStringLiteral("write"), QStringLiteral("Acme Corp"), path}), 0) << err.toStdString();
    EXPECT_EQ(QFileInfo(path).size(), 28);
    EXPECT_EQ(ReadCustomerNameFile(path), QStringLiteral("Acme Corp"));
    ASSERT_EQ(Run({QStringLiteral("read"), path}), 0);
    EXPECT_EQ(out, QStringLiteral("Acme Corp\n"));

    SetModuleFolderForTesting(dir.path());
    EXPECT_EQ(GetCustomerName(), QStringLiteral("Acme Corp"));
    // This fixture has no TearDown to undo the module folder, so the test does it. Only non-fatal
    // checks stand between the two calls, so this line is reached once the folder was set.
    SetModuleFolderForTesting(QString());
}

// Refusals exit 1, failed writes 3, usage errors 2, as in every tool.
TEST_F(CustomerToolTest, EveryFailureIsReportedWithTheToolsExitCode)
{
    const QString tooLong = dir.filePath(QStringLiteral("long.ver"));
    EXPECT_EQ(Run({QStringLiteral("write"), QString(25, QLatin1Char('x')), tooLong}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("24"))) << err.toStdString();
    // The name must be refused before the target is created, or an empty file would be left here.
    EXPECT_FALSE(QFileInfo::exists(tooLong));

    EXPECT_EQ(Run({QStringLiteral("write"), QStringLiteral("A"), dir.filePath(QStringLiteral("no/such/x.ver"))}), 3);
    EXPECT_TRUE(err.startsWith(QStringLiteral("kestra-custver: Cannot write"))) << err.toStdString();

    const QString bad = dir.filePath(QStringLiteral("bad.ver"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("VERX0123456789");
    file.close();
    EXPECT_EQ(Run({QStringLiteral("read"), bad}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("not a customer name file"))) << err.toStdString();

    EXPECT_EQ(Run({QStringLiteral("read"), dir.filePath(QStringLiteral("missing.ver"))}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("Cannot open"))) << err.toStdString();

    // The usage code every tool shares.
    EXPECT_EQ(Run({QStringLiteral("frobnicate")}), 2);
    EXPECT_TRUE(err.contains(QStringLiteral("Usage"))) << err.toStdString();
    // After a command, -h is a usage error; help is asked for by --help in place of a command,
    // which exits 0 and prints to standard output.
    EXPECT_EQ(Run({QStringLiteral("read"), QStringLiteral("-h")}), 2);
    EXPECT_EQ(Run({QStringLiteral("--help")}), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("kestra-custver write NAME FILE")));
    EXPECT_EQ(Run({QStringLiteral("--version")}), 0);
    EXPECT_EQ(out, QStringLiteral("kestra-custver " KESTRA_TOOL_VERSION "\n"));
}

// -v says what was written, -q silences the warning of an empty name.
TEST_F(CustomerToolTest, QuietAndVerbose)
{
    const QString path = dir.filePath(QStringLiteral("spcust.ver"));
    ASSERT_EQ(Run({QStringLiteral("-v"), QStringLiteral("write"), QStringLiteral("Acme"), path}), 0);
    EXPECT_TRUE(err.startsWith(QStringLiteral("kestra-custver: wrote the customer name"))) << err.toStdString();
    ASSERT_EQ(Run({QStringLiteral("write"), QString(), path}), 0) << err.toStdString();
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    ASSERT_EQ(Run({QStringLiteral("read"), path}), 0);
    EXPECT_TRUE(err.startsWith(QStringLiteral("kestra-custver: warning: "))) << err.toStdString();
    ASSERT_EQ(Run({QStringLiteral("-q"), QStringLiteral("read"), path}), 0);
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    // Silencing the warning leaves the result alone: the empty name is still printed, as a bare
    // line break.
    EXPECT_EQ(out, QStringLiteral("\n"));
}

// A failed write keeps the old file, and a pipe is never opened.
TEST_F(CustomerToolTest, WritingKeepsTheOldFileOnFailureAndRefusesPipes)
{
    const QString path = dir.filePath(QStringLiteral("spcust.ver"));
    ASSERT_EQ(Run({QStringLiteral("write"), QStringLiteral("Acme Corp"), path}), 0) << err.toStdString();
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();
    {
        // 10 is less than the 28 bytes of a name file, so the write cannot complete. The limit has
        // to reach the child process, which does the writing, and the object dies with the block
        // before the file is read back.
        C_FileSizeLimit limit(10);
        ASSERT_TRUE(limit.Active());
        EXPECT_EQ(Run({QStringLiteral("write"), QStringLiteral("Other Ltd"), path}), 3);
    }
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), before);
    // Hidden files are listed too, so a temporary file left under a dotted name would be noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("spcust.ver")});

    const QString fifo = dir.filePath(QStringLiteral("fifo.ver"));
    // Nothing holds the other end of this pipe, so a plain open would block and Run would fail at
    // its 30-second wait.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(Run({QStringLiteral("write"), QStringLiteral("A"), fifo}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("not a regular file"))) << err.toStdString();
    EXPECT_EQ(Run({QStringLiteral("read"), fifo}), 1);
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

// A name that is not UTF-8 would be decoded into another file's name.
TEST_F(CustomerToolTest, ArgumentsThatAreNotUtf8AreRefused)
{
    // The shell builds the argument because a QString cannot carry a lone 0xFF byte, which printf
    // makes from octal 377. The tool's path arrives as $0, and exec puts the tool in the shell's
    // place, so the exit code read below is the tool's own.
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                              QStringLiteral("exec \"$0\" write Acme \"$(printf 'ab\\377.ver')\""),
                                              QStringLiteral(KESTRA_BIN_DIR "/kestra-custver")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    // The working folder is the temporary one, so a file written under a wrongly decoded relative
    // name would turn up in this list.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

}  // namespace
