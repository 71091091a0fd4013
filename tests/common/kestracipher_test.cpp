// The kestra-cipher tool, run as a program: round trips, exit codes,
// passwords from standard input, usage errors, and no password in any output.

#include "ChipPropertyDigest.h"
#include "CipherTestSupport.h"
#include "KestraBuildConfig.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <vector>

namespace {

// KESTRA_BIN_DIR must be a string literal, as it is joined with the name at compile time. The
// result holds a slash, so QProcess starts exactly this program and does not search PATH.
const QString kTool = QStringLiteral(KESTRA_BIN_DIR "/kestra-cipher");
// Run() looks for both passwords in the tool's output, so they must be texts that cannot turn up
// by chance in a message or a path. The container size expected in the first test counts the nine
// characters of kSecret.
const QByteArray kSecret = "s3cr3t-Pw";
const QByteArray kSecond = "sec0nd-Pw";

// Run() fills this by position. Output and error have the same type, so swapping the two fields
// would still compile and exchange them.
struct S_Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Each test gets a new fixture object and with it an empty folder, so names such as c.cfg can be
// used again in every test without meeting another test's files.
class KestraCipherTool : public ::testing::Test {
protected:
    // Runs the tool to its end inside the temporary folder and collects what it printed. The
    // checks in here are EXPECTs because a function that returns a value cannot use ASSERT;
    // callers assert on the exit code where later steps need the run to have worked. Only kSecret
    // and kSecond are looked for in the output, so a test that passes another password does not
    // get that check.
    S_Run Run(const QStringList& arguments, const QByteArray& input = QByteArray())
    {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(kTool, arguments);
        EXPECT_TRUE(process.waitForStarted()) << kTool.toStdString();
        process.write(input);
        // Ends the tool's standard input after the given bytes. With the default empty input the
        // tool meets the end at once instead of waiting for a password nobody types.
        process.closeWriteChannel();
        // A tool that hangs becomes a failed expectation after 30 seconds instead of blocking the
        // whole test program.
        EXPECT_TRUE(process.waitForFinished(30000));
        S_Run run{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
        // Whatever happened, no password is ever shown.
        EXPECT_FALSE(run.out.contains(kSecret) || run.err.contains(kSecret)) << run.err.constData();
        EXPECT_FALSE(run.out.contains(kSecond) || run.err.contains(kSecond)) << run.err.constData();
        return run;
    }

    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // Returns the full path, ready to be passed as an argument. The QFile closes as the function
    // returns, so the bytes are on disk before a tool run reads them.
    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(PathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return file.fileName();
    }

    // A file that cannot be opened reads as empty, the same as an empty file. Whether a file
    // exists has to be asked with QFile::exists.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Called again for each comparison instead of being kept, so it has to give the same bytes
    // every time.
    QByteArray Plain() const { return RandomBytes(20000, 21); }

    // Its destructor deletes the folder with all that the test and the tool left in it.
    QTemporaryDir m_dir;
};

TEST_F(KestraCipherTool, EncryptThenDecryptGivesTheSameBytes)
{
    const QString source = Write(QStringLiteral("chips.ini"), Plain());
    ASSERT_EQ(Run({"encrypt", source, PathOf("chips.cfg"), "--password", kSecret}).exitCode, 0);
    // The overhead checked next adds up as 4 + 26 + 10 + 19 + 8 = 67 bytes. The 9 in it is the
    // length of kSecret, and the 18 fits the nine characters of chips.ini at two bytes each, so
    // another password or source name changes the total. The enciphered data itself is as long as
    // the plain text.
    EXPECT_TRUE(Read(PathOf("chips.cfg")).startsWith("WENC"));
    // Magic 4, name record 8 + 18, count record 8 + 2, password record 8 + 2 + 9, size record 8.
    EXPECT_EQ(Read(PathOf("chips.cfg")).size(), Plain().size() + 67);

    // Uses the joined form --password=VALUE, where the encrypt above passed the value as an
    // argument of its own; both must give the same password.
    const S_Run run = Run({"decrypt", PathOf("chips.cfg"), PathOf("out.ini"), "--password=" + kSecret});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // A decrypt prints the path it wrote. trimmed() takes off the line end, and encodeName turns
    // the expected path into the bytes used for file names.
    EXPECT_EQ(run.out.trimmed(), QFile::encodeName(PathOf("out.ini")));
    EXPECT_EQ(Read(PathOf("out.ini")), Plain());

    // A folder as destination takes the stored source name.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("back"));
    ASSERT_EQ(Run({"decrypt", PathOf("chips.cfg"), PathOf("back"), "--password", kSecret}).exitCode, 0);
    EXPECT_EQ(Read(PathOf("back/chips.ini")), Plain());

    // Without a password, the default key.
    ASSERT_EQ(Run({"encrypt", source, PathOf("open.cfg")}).exitCode, 0);
    ASSERT_EQ(Run({"decrypt", PathOf("open.cfg"), PathOf("open.ini")}).exitCode, 0);
    EXPECT_EQ(Read(PathOf("open.ini")), Plain());
}

// The chip property file the build lays beside the programs opens with the
// chip property password and gives back the bundled text byte for byte.
TEST_F(KestraCipherTool, BundledChipDataDeciphersToItsSource)
{
    const QString cfg = QStringLiteral(KESTRA_BIN_DIR "/ChipProperty.cfg");
    const QByteArray source = Read(QStringLiteral(KESTRA_SOURCE_DIR "/data/ChipProperty.ini"));
    // Read() returns nothing for an absent file, so this stops the test with the real cause
    // instead of a content mismatch further down.
    ASSERT_FALSE(source.isEmpty());
    EXPECT_TRUE(Read(cfg).startsWith("WENC"));

    const S_Run run = Run({"decrypt", cfg, PathOf("plain.ini"), "--password", KESTRA_CHIP_PROPERTY_PASSWORD});
    ASSERT_EQ(run.exitCode, 0) << run.err.constData();
    // The build's encrypt added the digest of the source text in front of it.
    EXPECT_EQ(Read(PathOf("plain.ini")), WithChipDigest(source));
    // The comparison above rests on WithChipDigest alone. This puts the same bytes through
    // CheckChipDigest, so that adding and checking a digest have to agree.
    EXPECT_EQ(CheckChipDigest(Read(PathOf("plain.ini"))), ChipDigestState::Matches);

    const S_Run wrong = Run({"decrypt", cfg, PathOf("wrong.ini"), "--password", "QZK40373"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains("kestra-cipher: wrong password")) << wrong.err.constData();
    // A wrong password must not leave a destination behind, not even an empty or half-written one.
    EXPECT_FALSE(QFile::exists(PathOf("wrong.ini")));
}

// A chip property text gets its digest in front when enciphered; any other
// file is enciphered as it is.
TEST_F(KestraCipherTool, EncryptAddsTheDigestToChipPropertyTextOnly)
{
    // The text starts with a comment line, so it has to be recognised as chip property text
    // although its first line is no section header.
    const QByteArray chips = "; chips\n[AureloKestra]\nAvailableChips = {A1}\n[A1]\nAPROMSize = 4096\n";
    // The first row builds the digest block by hand: a section line, the SHA-256 of the text in
    // lower-case hex, then the text unchanged. That pins the format without relying on
    // WithChipDigest. The second row has the same bytes on both sides, as a text that already
    // carries its digest must not get a second one.
    const struct {
        const char* name;
        QByteArray source;
        QByteArray deciphered;
    } cases[] = {
        {"chip property text", chips,
         "[ChipPropertyDigest]\nSHA256 = " + QCryptographicHash::hash(chips, QCryptographicHash::Sha256).toHex()
             + "\n" + chips},
        {"chip property text that already has one", WithChipDigest(chips), WithChipDigest(chips)},
        {"other INI text", "[Kestra]\nTitle = x\n", "[Kestra]\nTitle = x\n"},
        {"binary", RandomBytes(3000, 7), RandomBytes(3000, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows use the same file name, so whether a digest is added can only depend on the
        // content.
        const QString source = Write(QStringLiteral("ChipProperty.ini"), c.source);
        ASSERT_EQ(Run({"encrypt", source, PathOf("c.cfg"), "--password", kSecret}).exitCode, 0);
        // Makes sure that the bytes read below come from this row's decrypt and not from the row
        // before. c.cfg is left in place, so encrypt must also accept a destination that exists.
        QFile::remove(PathOf("o.ini"));
        const S_Run run = Run({"decrypt", PathOf("c.cfg"), PathOf("o.ini"), "--password", kSecret});
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        EXPECT_EQ(Read(PathOf("o.ini")), c.deciphered);
    }
}

TEST_F(KestraCipherTool, PasswordsFromStandardInput)
{
    const QString source = Write(QStringLiteral("chips.ini"), Plain());
    ASSERT_EQ(Run({"encrypt", source, PathOf("c.cfg"), "--password", "-"}, kSecret + "\n").exitCode, 0);
    // The lines are read as existing password first, new password second, although the options
    // stand the other way round here. Taken in command-line order, kSecond would be tried as the
    // existing password and refused. The first line ends in CR LF, so the CR must be dropped too
    // or kSecret would not match.
    ASSERT_EQ(Run({"add-password", PathOf("c.cfg"), "--new-password", "-", "--password", "-"},
                  kSecret + "\r\n" + kSecond + "\n")
                  .exitCode,
              0);
    const S_Run query = Run({"query", PathOf("c.cfg")});
    EXPECT_EQ(query.exitCode, 0);
    EXPECT_TRUE(query.out.contains("2 stored password")) << query.out.constData();
    // The input has no line end this time; a last line without one still counts as a password.
    ASSERT_EQ(Run({"decrypt", PathOf("c.cfg"), PathOf("o.ini"), "--password", "-"}, kSecond).exitCode, 0);
    EXPECT_EQ(Read(PathOf("o.ini")), Plain());

    // Nothing at all on standard input is a usage error with exit code 2, not a wrong password,
    // which would give 1.
    const S_Run ended = Run({"decrypt", PathOf("c.cfg"), PathOf("p.ini"), "--password", "-"});
    EXPECT_EQ(ended.exitCode, 2);
    EXPECT_FALSE(QFile::exists(PathOf("p.ini")));
}

// Every refusal exits 1 and a failed write 3, as in every tool; the message,
// prefixed with the tool's name, says which refusal it was.
TEST_F(KestraCipherTool, FailuresExitWithTheToolsCodeAndAMessage)
{
    const QString source = Write(QStringLiteral("chips.ini"), Plain());
    ASSERT_EQ(Run({"encrypt", source, PathOf("c.cfg"), "--password", kSecret}).exitCode, 0);

    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;  // in standard error; empty: none expected
    };
    // The rows run in this order on one c.cfg and build on each other. The tenth stores kSecond,
    // so the eleventh finds it already there; the fourteenth removes it, so the last decrypt fails
    // as the first did. The thirteenth shows that kSecond, though stored at that point, does not
    // permit removing a password. Moving a row that adds or removes changes what the later ones
    // meet.
    const std::vector<Case> cases = {
        {{"decrypt", PathOf("c.cfg"), PathOf("out.ini"), "--password", kSecond}, 1, "wrong password for"},
        {{"decrypt", PathOf("c.cfg"), PathOf("out.ini")}, 1, "is protected by a password"},
        {{"decrypt", source, PathOf("out.ini"), "--password", kSecret}, 1, "not a container"},
        {{"query", PathOf("c.cfg")}, 0, ""},
        {{"query", source}, 1, ""},
        {{"query", PathOf("missing.cfg")}, 1, "cannot open"},
        {{"encrypt", PathOf("missing.ini"), PathOf("x.cfg")}, 1, "cannot open or read"},
        {{"encrypt", source, PathOf("no/such/x.cfg")}, 3, "cannot create or write"},
        {{"add-password", PathOf("c.cfg"), "--password", kSecond, "--new-password", "x"}, 1, "wrong password"},
        {{"add-password", PathOf("c.cfg"), "--password", kSecret, "--new-password", kSecond}, 0, ""},
        {{"add-password", PathOf("c.cfg"), "--password", kSecret, "--new-password", kSecond}, 1, "already stored"},
        {{"remove-password", PathOf("c.cfg"), "--password", kSecret, "--remove-password", kSecret}, 1,
         "not a secondary password"},
        {{"remove-password", PathOf("c.cfg"), "--password", kSecond, "--remove-password", kSecret}, 1,
         "wrong password"},
        {{"remove-password", PathOf("c.cfg"), "--password", kSecret, "--remove-password", kSecond}, 0, ""},
        {{"decrypt", PathOf("c.cfg"), PathOf("out.ini"), "--password", kSecond}, 1, "wrong password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const S_Run run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.constData();
        // An empty message is a check of its own: standard error must then be empty. That also
        // holds for the query of a plain file, which reports its result by exit code 1 alone.
        if (*c.message)
            EXPECT_TRUE(run.err.contains(QByteArray("kestra-cipher: ")) && run.err.contains(c.message))
                << run.err.constData();
        else
            EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
    }
    // Looked at once after all rows: out.ini is the destination of the four refused decrypts,
    // x.cfg that of the encrypt without a source.
    EXPECT_FALSE(QFile::exists(PathOf("out.ini")) || QFile::exists(PathOf("x.cfg")));
}

// The standard options of every tool, and a failed write to standard output.
TEST_F(KestraCipherTool, VersionQuietVerboseAndAFullStandardOutput)
{
    const S_Run version = Run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QByteArray("kestra-cipher " KESTRA_TOOL_VERSION "\n"));
    // There is no file x. Exit code 2 instead of the 1 for a file that cannot be opened shows that
    // the command line is judged before any file is touched. The same goes for -q together with
    // -v, which exclude each other.
    EXPECT_EQ(Run({"--version", "query", "x"}).exitCode, 2);
    EXPECT_EQ(Run({"-q", "-v", "query", "x"}).exitCode, 2);

    const QString source = Write(QStringLiteral("chips.ini"), Plain());
    // Enciphers without a password on purpose: the two remove-password runs below need a container
    // that has none to remove.
    const S_Run verbose = Run({"-v", "encrypt", source, PathOf("c.cfg")});
    EXPECT_EQ(verbose.exitCode, 0);
    EXPECT_TRUE(verbose.err.startsWith("kestra-cipher: enciphered ")) << verbose.err.constData();
    // Without -v a successful encrypt says nothing on standard error.
    EXPECT_TRUE(Run({"encrypt", source, PathOf("d.cfg")}).err.isEmpty());

    // Removing from a file without password changes nothing: a warning, which -q silences.
    const S_Run warned = Run({"remove-password", PathOf("c.cfg"), "--remove-password", kSecond});
    EXPECT_EQ(warned.exitCode, 0);
    EXPECT_TRUE(warned.err.startsWith("kestra-cipher: warning: ")) << warned.err.constData();
    const S_Run quiet = Run({"-q", "remove-password", PathOf("c.cfg"), "--remove-password", kSecond});
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.constData();

    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"query", PathOf("c.cfg")}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess process;
        // Run() collects standard output through a pipe, so this loop starts the tool itself. On
        // Linux each write to /dev/full fails as if the disk were full. Short output may stay in a
        // buffer until it is flushed, so the tool has to notice a failure that late as well.
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        process.start(kTool, arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 3);
        EXPECT_TRUE(process.readAllStandardError().contains("kestra-cipher: cannot write to standard output"));
    }
}

TEST_F(KestraCipherTool, UsageErrors)
{
    const QString source = Write(QStringLiteral("chips.ini"), "a");
    // Each row breaks one rule: no command, an unknown one, too few or too many files, an option
    // without its value, a misspelt option, a password of 33 characters, an option of another
    // command, or a required option left out. The add-password and remove-password rows name a
    // file that does not exist and must still exit 2, not 1.
    const QList<QStringList> misuse = {
        {},
        {"scramble", source},
        {"encrypt", source},
        {"encrypt", source, PathOf("a"), PathOf("b")},
        {"encrypt", source, PathOf("x.cfg"), "--password"},
        {"encrypt", source, PathOf("x.cfg"), "--pasword", "p"},
        {"encrypt", source, PathOf("x.cfg"), "--password", QString(33, 'p')},
        {"encrypt", source, PathOf("x.cfg"), "--new-password", "p"},
        {"add-password", PathOf("x.cfg"), "--password", "p"},
        {"remove-password", PathOf("x.cfg"), "--password", "p"},
        {"query", source, "--password", "p"},
    };
    for (const QStringList& arguments : misuse) {
        const S_Run run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("Usage:")) << arguments.join(' ').toStdString();
    }
    // Several rows had a readable source and x.cfg as destination, so a usage error must be found
    // before anything is written.
    EXPECT_FALSE(QFile::exists(PathOf("x.cfg")));

    // Help is help only alone; "--" ends the options, so "-h" can be a file.
    const S_Run helpInside = Run({"encrypt", "-h", PathOf("x.cfg")});
    EXPECT_EQ(helpInside.exitCode, 2);
    EXPECT_TRUE(helpInside.err.contains("--help takes no other arguments")) << helpInside.err.constData();
    EXPECT_FALSE(QFile::exists(PathOf("x.cfg")));
    Write(QStringLiteral("-h"), "dashed");
    // The names are relative because PathOf() gives a path that starts with a slash and could
    // never be taken for an option. They resolve in the temporary folder, where Run() starts the
    // tool.
    ASSERT_EQ(Run({"encrypt", "--", "-h", "x.cfg"}).exitCode, 0);
    // An empty password counts as none, so it opens a container enciphered without one. The "--"
    // may also come after the first file.
    ASSERT_EQ(Run({"decrypt", "--password=", "x.cfg", "--", "--out.ini"}).exitCode, 0);
    EXPECT_EQ(Read(PathOf("--out.ini")), QByteArray("dashed"));

    const S_Run help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains("add-password FILE"));
    EXPECT_TRUE(help.out.contains("standard input"));
}

// A name stored in the container never replaces the user's file unless
// --replace says so, and pipes are neither read nor written.
TEST_F(KestraCipherTool, DecryptKeepsExistingFilesAndRefusesPipes)
{
    const QString source = Write(QStringLiteral("chips.ini"), Plain());
    ASSERT_EQ(Run({"encrypt", source, PathOf("c.cfg")}).exitCode, 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("into"));
    // Has the name stored in c.cfg, so decrypting into the folder leads to exactly this file.
    const QString mine = Write(QStringLiteral("into/chips.ini"), "the user's own");
    const S_Run kept = Run({"decrypt", PathOf("c.cfg"), PathOf("into")});
    EXPECT_EQ(kept.exitCode, 1);
    EXPECT_TRUE(kept.err.contains("--replace")) << kept.err.constData();
    EXPECT_EQ(Read(mine), QByteArray("the user's own"));
    ASSERT_EQ(Run({"decrypt", PathOf("c.cfg"), PathOf("into"), "--replace"}).exitCode, 0);
    EXPECT_EQ(Read(mine), Plain());
    // --replace belongs to decrypt; with encrypt it is a usage error.
    EXPECT_EQ(Run({"encrypt", source, PathOf("d.cfg"), "--replace"}).exitCode, 2);

    // Without a writer a FIFO would block any reader for ever.
    const QString fifo = PathOf("fifo.cfg");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QStringList& arguments : {QStringList{"encrypt", fifo, PathOf("x.cfg")},
                                         QStringList{"decrypt", fifo, PathOf("x.ini")},
                                         QStringList{"query", fifo},
                                         QStringList{"add-password", fifo, "--new-password", "n"}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const S_Run run = Run(arguments);
        EXPECT_EQ(run.exitCode, 1);
        // The message has to name the pipe. A tool that opened it for reading would instead hang
        // until Run() gives up.
        EXPECT_TRUE(run.err.contains("fifo.cfg")) << run.err.constData();
    }
    const S_Run intoFifo = Run({"decrypt", PathOf("c.cfg"), fifo});
    EXPECT_EQ(intoFifo.exitCode, 1);
    EXPECT_TRUE(intoFifo.err.contains("not a regular file")) << intoFifo.err.constData();
    EXPECT_FALSE(QFile::exists(PathOf("x.cfg")) || QFile::exists(PathOf("x.ini"))
                 || QFile::exists(PathOf("fifo.cfg.ini")));
}

// A file name that is not UTF-8 cannot be decoded without naming another
// file; it is refused as a usage error.
TEST_F(KestraCipherTool, ArgumentsThatAreNotUtf8AreRefused)
{
    const QString source = Write(QStringLiteral("chips.ini"), Plain());
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    // QProcess encodes its arguments from QString, so a stray byte cannot be passed directly. The
    // shell's printf makes it: octal 377 is the byte FF, which never occurs in UTF-8. kTool
    // arrives as $0, and exec puts the tool in the shell's place, so exit code and messages are
    // the tool's own.
    process.start(QStringLiteral("/bin/sh"),
                  {"-c", "exec \"$0\" encrypt chips.ini \"$(printf 'ab\\377.cfg')\"", kTool});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("not valid UTF-8"));
    // The source must be the only file left, so no destination was created under a repaired or
    // shortened name either.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chips.ini")});
}

} // namespace
