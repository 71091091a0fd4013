/*
 * Tests PackFileList, which packs a list of files into a 7z archive and deletes them once that
 * worked, and FindArchiver, which picks the program for it. Some tests run a real 7zr and read the
 * archive back, while others put a shell script in its place to control output, exit code and
 * written file. Results are judged by the return value, the files left on disk and the log text.
 * The rule behind most cases is that listed files may vanish only after a proven success.
 */
#include "ArchiveFixture.h"
#include "KestraLib.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <vector>

namespace {

// Sets PATH for one test and puts the old value back.
class PathGuard
{
public:
    // The old value is read in the initializer list, before the body overwrites PATH; the
    // environment belongs to the whole process, so later tests would otherwise inherit the change.
    explicit PathGuard(const QByteArray& value) : m_old(qgetenv("PATH")) { qputenv("PATH", value); }
    ~PathGuard() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

class PackFileListTest : public ArchiveFixture
{
protected:
    // Writes the named files into the work folder and returns their paths.
    QStringList MakeFiles(const QStringList& names)
    {
        // Paths come back in the order of the names, so tests can address them by index and
        // compare whole lists.
        QStringList paths;
        for (const QString& name : names) {
            const QString path = WorkPath(name);
            // A name may hold a folder part, which has to exist before the file can be opened for
            // writing.
            QDir().mkpath(QFileInfo(path).absolutePath());
            // The name makes each content different, so mixed-up files are noticed. The zero byte
            // and 0xFF show that content is handled as binary; the explicit length 2 is needed
            // because the zero byte would otherwise end the literal.
            WriteFile(path, "content of " + name.toUtf8() + QByteArray("\0\xff", 2));
            paths << path;
        }
        return paths;
    }

    // Keeps the order of the input, so a result equal to the input means that no file is gone, and
    // an empty one that all are.
    static QStringList Existing(const QStringList& paths)
    {
        QStringList found;
        for (const QString& path : paths)
            if (QFile::exists(path))
                found << path;
        return found;
    }
};

TEST_F(PackFileListTest, PacksTheListAndDeletesItAfterSuccess)
{
    // The second file combines a blank and quotes in its folder with a leading dash in its name,
    // which would break a command line put together as one string.
    const QStringList files = MakeFiles({QStringLiteral("A1.frm"), QStringLiteral("my \"dir\"/-S1.txt")});
    const QString archive = WorkPath(QStringLiteral("A1.7z"));
    // The keys are bare file names: the folder of a listed file is not stored in the archive.
    QMap<QString, QByteArray> expected{{QStringLiteral("A1.frm"), ReadFile(files[0])},
                                       {QStringLiteral("-S1.txt"), ReadFile(files[1])}};

    // The empty name in the middle must be skipped without ending the list or failing the call.
    ASSERT_TRUE(PackFileList({files[0], QString(), files[1]}, archive)) << LogText().toStdString();
    EXPECT_EQ(archive_check::ExtractAll(archive), expected);
    EXPECT_TRUE(Existing(files).isEmpty());
}

TEST_F(PackFileListTest, FailureKeepsEveryListedFile)
{
    // 7zr packs what it finds but warns about the missing file and exits 1.
    const QStringList files = MakeFiles({QStringLiteral("B1.bin")});
    const QString missing = WorkPath(QStringLiteral("missing.bin"));
    EXPECT_FALSE(PackFileList({files[0], missing}, WorkPath(QStringLiteral("B1.7z"))));
    // The file that was packed stays as well, since a partial archive is no reason to delete a
    // source.
    EXPECT_EQ(Existing(files), files);
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("missing.bin"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(KestraLib:")));
}

TEST_F(PackFileListTest, NamesAreTakenLiterally)
{
    // Names beside the packed ones that a wildcard would match, and relative
    // names that 7zr would read as a switch or a list file.
    const QStringList files = MakeFiles({QStringLiteral("a*b.bin"), QStringLiteral("q?.bin"),
                                         QStringLiteral("-dash.bin"), QStringLiteral("@list.bin")});
    // These are the decoys: as a pattern, a*b.bin would also take aXb.bin and ab.bin, and q?.bin
    // would take qZ.bin.
    MakeFiles({QStringLiteral("aXb.bin"), QStringLiteral("qZ.bin"), QStringLiteral("ab.bin")});
    // Turns @list.bin into a working list file that names a decoy, so reading it as a list would
    // pack aXb.bin. This has to happen before the expected contents are collected below.
    WriteFile(WorkPath(QStringLiteral("@list.bin")), "aXb.bin\n");
    QMap<QString, QByteArray> expected;
    for (const QString& file : files)
        expected.insert(QFileInfo(file).fileName(), ReadFile(file));

    // The current folder belongs to the whole process. It is restored right after the call and
    // before the next ASSERT, which would leave the test early on failure.
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_workDir.path()));
    const bool bPacked = PackFileList({QStringLiteral("a*b.bin"), QStringLiteral("q?.bin"),
                                       QStringLiteral("-dash.bin"), QStringLiteral("@list.bin")},
                                      QStringLiteral("-out.7z"));
    QDir::setCurrent(oldCurrent);

    ASSERT_TRUE(bPacked) << LogText().toStdString();
    const QString archive = WorkPath(QStringLiteral("-out.7z"));
    // Names are compared as a sorted list besides the map from ExtractAll, because a map cannot
    // show an entry that was stored twice.
    QStringList names = archive_check::ListNames(archive);
    names.sort();
    QStringList expectedNames = expected.keys();
    expectedNames.sort();
    EXPECT_EQ(names, expectedNames);
    EXPECT_EQ(archive_check::ExtractAll(archive), expected);
    EXPECT_TRUE(Existing(files).isEmpty());
    // A decoy must survive too: deletion follows the literal names, just as packing does.
    EXPECT_TRUE(QFile::exists(WorkPath(QStringLiteral("aXb.bin"))));
}

TEST_F(PackFileListTest, AWrapperThatOnlyExecsAProgramIsSkipped)
{
    // A program of our own to be wrapped: an ELF file, as the real archiver is.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("real-7zr"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));
    const QString script = folder.filePath(QStringLiteral("7zr"));
    // With direct set, FindArchiver has to return the wrapped program; otherwise it returns the
    // script found on PATH.
    struct Case
    {
        const char* label;
        QByteArray text;
        bool direct;
    };
    const QByteArray target = QFile::encodeName(program);
    // Skipping the wrapper is only right when calling the program directly does the same thing. So
    // a script that sets a variable, drops its arguments, names a relative or missing program, or
    // leads to another script is kept. In the last case the literal is split after \x7f because
    // the E of ELF would otherwise be read as a further hex digit.
    const std::vector<Case> cases = {
        {"exec only", "#! /bin/sh\nexec " + target + " \"$@\"\n", true},
        {"with comments", "#!/bin/sh\n# wrapper\n\nexec  " + target + "  \"$@\"\n", true},
        {"sets something first", "#!/bin/sh\nexport LANG=C\nexec " + target + " \"$@\"\n", false},
        {"drops the arguments", "#!/bin/sh\nexec " + target + "\n", false},
        {"relative program", "#!/bin/sh\nexec real-7zr \"$@\"\n", false},
        {"program is a script", "#!/bin/sh\nexec " + QFile::encodeName(script) + " \"$@\"\n", false},
        {"missing program", "#!/bin/sh\nexec " + target + "-gone \"$@\"\n", false},
        {"no script", "\x7f" "ELF", false},
    };
    PathGuard path(QFile::encodeName(folder.path()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(script);
        WriteFile(script, c.text);
        // The script needs the execute permission to count as a program in a search of PATH.
        ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        EXPECT_EQ(FindArchiver(), c.direct ? program : script);
    }
}

TEST_F(PackFileListTest, ListWithoutNamesFailsInsteadOfPackingTheWorkingFolder)
{
    const QString archive = WorkPath(QStringLiteral("none.7z"));
    EXPECT_FALSE(PackFileList({}, archive));
    // A list of empty names counts as empty. Once those are skipped nothing is left, and 7zr
    // without file names would take the whole current folder.
    EXPECT_FALSE(PackFileList({QString(), QString()}, archive));
    EXPECT_FALSE(QFile::exists(archive));
    EXPECT_TRUE(LogText().contains(QStringLiteral("No files to pack into ") + archive));
}

TEST_F(PackFileListTest, ArchiverIsLookedForBesideTheLibraryThenOnPath)
{
    {
        // Debian's /usr/bin/7zr only execs the program, which is called directly.
        PathGuard path("/usr/bin:/bin");
        EXPECT_TRUE(FindArchiver() == QStringLiteral("/usr/bin/7zr")
                    || FindArchiver() == QStringLiteral("/usr/lib/p7zip/7zr"))
            << FindArchiver().toStdString();
        // PATH still leads to the real archiver at this point, so finding the fake one proves that
        // the module folder is searched first.
        PlaceFakeArchiver("exit 0\n");
        EXPECT_EQ(FindArchiver(), m_moduleDir.filePath(QStringLiteral("7zr")));
    }
    // Without this removal the fake would still be found and the not-found part below could not be
    // reached.
    QFile::remove(m_moduleDir.filePath(QStringLiteral("7zr")));

    // The first guard ended with its block, so this one saves the real PATH and not the shortened
    // one.
    PathGuard path("");
    const QStringList files = MakeFiles({QStringLiteral("C1.bin")});
    EXPECT_TRUE(FindArchiver().isEmpty());
    EXPECT_FALSE(PackFileList(files, WorkPath(QStringLiteral("C1.7z"))));
    EXPECT_EQ(Existing(files), files);
    const QString expected =
        QStringLiteral("Cannot find %1 to extract template file.").arg(m_moduleDir.filePath(QStringLiteral("7zr")));
    EXPECT_TRUE(LogText().contains(expected + QStringLiteral("(KestraLib:"))) << LogText().toStdString();
}

// Shell lines for a fake archiver: write an archive where the real one would,
// at the first name after "--".
const QByteArray kWriteArchive =
    "a=''; p=''; for x in \"$@\"; do if [ \"$p\" = '--' ] && [ -z \"$a\" ]; then a=\"$x\"; fi; p=\"$x\"; done\n"
    "printf 7z > \"$a\"\n";

TEST_F(PackFileListTest, SuccessNeedsTheSuccessTextAndACleanExit)
{
    // Success takes three things together: the exact text "Everything is Ok" in the output, exit
    // code 0 and an archive on disk. Each failing script lacks at least one of them; "kill -9 $$"
    // makes the shell kill itself, which counts as a crash even though the text was printed.
    struct Case {
        QByteArray script;
        bool bSuccess;
        const char* logged;  // part of the log line on failure
    } cases[] = {
        {kWriteArchive + "echo 'Everything is Ok'\n", true, nullptr},
        {"echo 'Everything is Ok'\n", false, "reported success but wrote no archive"},
        {kWriteArchive + "echo 'Scanning'; echo 'Everything is Ok'; echo 'trailing text'\n", true, nullptr},
        {"echo 'ERROR: disk full, Datei gesperrt \xc3\xa4\xc3\xb6\xc3\xbc'; exit 2\n", false,
         "ERROR: disk full, Datei gesperrt \xc3\xa4\xc3\xb6\xc3\xbc"},
        {"exit 0\n", false, "(exit code 0):"},
        {"echo 'everything is ok'\n", false, "everything is ok"},
        {"echo 'Everything is Ok'; exit 1\n", false, "(exit code 1):"},
        {"echo 'Everything is Ok'; kill -9 $$\n", false, "(crashed):"},
    };
    // The cases share one work folder, so D1.7z from the first case still exists in the second.
    // That old archive must not pass for the output of a run that wrote nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.toStdString());
        PlaceFakeArchiver(c.script);
        // The file is made anew for each case because a successful one deletes it.
        const QStringList files = MakeFiles({QStringLiteral("D1.bin")});
        EXPECT_EQ(PackFileList(files, WorkPath(QStringLiteral("D1.7z"))), c.bSuccess);
        EXPECT_EQ(Existing(files).isEmpty(), c.bSuccess);
        if (c.logged) {
            EXPECT_TRUE(LogText().contains(QString::fromUtf8(c.logged))) << LogText().toStdString();
        }
    }
}

TEST_F(PackFileListTest, ArchiverGetsSwitchesThenArchiveThenNames)
{
    const QString argsFile = WorkPath(QStringLiteral("args"));
    // The fake archiver writes each argument on a line of its own, which keeps the boundaries
    // between arguments visible, and then behaves like a successful run.
    PlaceFakeArchiver("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argsFile.toUtf8() + "'\n"
                      + kWriteArchive + "echo 'Everything is Ok'\n");
    const QStringList files = MakeFiles({QStringLiteral("-x.bin"), QStringLiteral("@y.bin")});
    const QString archive = WorkPath(QStringLiteral("-z.7z"));

    ASSERT_TRUE(PackFileList({files[0], QString(), files[1]}, archive)) << LogText().toStdString();
    QStringList given = QString::fromUtf8(ReadFile(argsFile)).split(QLatin1Char('\n'));
    // The last argument ends with a newline too, so the split leaves one empty piece at the end
    // that is no argument.
    ASSERT_EQ(given.takeLast(), QString());
    // The new archive is written in a private folder beside the target.
    ASSERT_GE(given.size(), 3);
    // Two file names follow the archive, since the empty one is dropped, so the archive is the
    // third argument from the end.
    const QString written = given[given.size() - 3];
    EXPECT_EQ(QFileInfo(QFileInfo(written).path()).path(), m_workDir.path());
    // The name of the private folder is not known in advance, so a fixed text replaces the path
    // and the whole list can be compared at once.
    given[given.size() - 3] = QStringLiteral("<new archive>");
    QStringList expected{QStringLiteral("a")};
    expected += ArchiverPackSettings();
    // The switch -spd turns off wildcard matching in names, and "--" ends the switches, so a later
    // name with a leading dash stays a name.
    expected << QStringLiteral("-spd") << QStringLiteral("--") << QStringLiteral("<new archive>") << files[0] << files[1];
    EXPECT_EQ(given, expected);
    // The bytes printed by the fake archiver now stand under the target name, so the finished
    // archive was moved there.
    EXPECT_EQ(ReadFile(archive), QByteArray("7z"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(written).path())) << "the private folder goes after the move";
}

} // namespace
