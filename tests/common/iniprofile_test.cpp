/*
 * Checks reading and writing of ini-style profile files, where sections and keys are matched
 * without regard to case. Each test starts from a copy of kProfile in a temporary folder of its
 * own, or overwrites it with its own bytes. Get goes through ProfileGetString and shows what a
 * value means, while Read returns the file's raw bytes, so the write tests can check both the new
 * value and that the rest of the file is untouched. Writes that must fail are followed by a look
 * at what is left on disk.
 */
#include "FileSizeLimit.h"
#include "IniProfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Several tests count on these exact lines: the blanks around a value, the quote that is never
// closed, the key given twice and the key without a value. The literal is split before "e" because
// the letter would otherwise be read as part of the hex escape.
const QByteArray kProfile =
    "; settings\n"
    "[Kestra]\n"
    "AppConfig =  Hello World  \n"
    "Quoted=\"  padded  \"\n"
    "Single='x'\n"
    "Half=\"open\n"
    "Int1=  42abc\n"
    "Int2=-17\n"
    "Int3=abc\n"
    "Int4=+5\n"
    "Empty=\n"
    "Dup=first\n"
    "Dup=second\n"
    "Name=Gr\xC3\xBC\xC3\x9F" "e\n"
    "[Other]\n"
    "Level=3\n";

class IniProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the path is set here; the Write call below creates the file.
        file = dir.filePath(QStringLiteral("p.ini"));
        Write(kProfile);
    }
    // Replaces the whole file. It is closed on return, so the profile functions that open it by
    // path see the complete bytes.
    void Write(const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    // A file that cannot be opened gives the same empty array as an empty file.
    QByteArray Read() const
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // No value in kProfile is "DEF", so getting it back shows that the default was used.
    QString Get(const char* section, const char* key, int buffer = 256) const
    {
        return ProfileGetString(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("DEF"), file, buffer);
    }

    QTemporaryDir dir;
    QString file;
};

TEST_F(IniProfileTest, StringsFollowTheProfileMeanings)
{
    EXPECT_EQ(Get("Kestra", "AppConfig"), QStringLiteral("Hello World"));
    EXPECT_EQ(Get("KESTRA", "appconfig"), QStringLiteral("Hello World"));
    // Quotes shield the blanks inside them from trimming, and only the outer pair is removed.
    EXPECT_EQ(Get("Kestra", "Quoted"), QStringLiteral("  padded  "));
    EXPECT_EQ(Get("Kestra", "Single"), QStringLiteral("x"));
    // Without a closing quote there is no pair to remove, so the opening one stays part of the
    // value.
    EXPECT_EQ(Get("Kestra", "Half"), QStringLiteral("\"open"));
    // The key exists, so its empty value is returned and not the default.
    EXPECT_EQ(Get("Kestra", "Empty"), QString());
    EXPECT_EQ(Get("Kestra", "Dup"), QStringLiteral("first"));
    EXPECT_EQ(Get("Kestra", "Name"), QStringLiteral("Gr") + QChar(0xFC) + QChar(0xDF) + QStringLiteral("e"));
    EXPECT_EQ(Get("Other", "Level"), QStringLiteral("3"));
}

TEST_F(IniProfileTest, MissingFileSectionOrKeyGivesTheDefault)
{
    EXPECT_EQ(Get("Kestra", "Nope"), QStringLiteral("DEF"));
    EXPECT_EQ(Get("Nope", "AppConfig"), QStringLiteral("DEF"));
    EXPECT_EQ(ProfileGetString(QStringLiteral("Kestra"), QStringLiteral("AppConfig"), QStringLiteral("DEF"),
                               dir.filePath(QStringLiteral("missing.ini"))),
              QStringLiteral("DEF"));
    // The default loses its trailing blanks and is cut like a value.
    EXPECT_EQ(ProfileGetString(QStringLiteral("Kestra"), QStringLiteral("Nope"), QStringLiteral("abc  "), file),
              QStringLiteral("abc"));
    // A length of 4 leaves room for 3 characters, as one place is kept for the end mark.
    EXPECT_EQ(ProfileGetString(QStringLiteral("Kestra"), QStringLiteral("Nope"), QStringLiteral("abcdef"), file, 4),
              QStringLiteral("abc"));
}

TEST_F(IniProfileTest, BufferLengthCutsTheValue)
{
    // 6 cuts after the 5 characters of "Hello", and 12 is the smallest length that holds all 11 of
    // "Hello World". With 1 or 0 there is no room for a character.
    EXPECT_EQ(Get("Kestra", "AppConfig", 6), QStringLiteral("Hello"));
    EXPECT_EQ(Get("Kestra", "AppConfig", 1), QString());
    EXPECT_EQ(Get("Kestra", "AppConfig", 0), QString());
    EXPECT_EQ(Get("Kestra", "AppConfig", 12), QStringLiteral("Hello World"));
}

TEST_F(IniProfileTest, IntegersTakeTheLeadingDecimalDigits)
{
    // Text without digits counts as 0, because the key has a value. An empty value gives the
    // default 99 like a missing key, which differs from the string read above.
    const struct {
        const char* key;
        int expected;
    } cases[] = {
        {"Int1", 42}, {"Int2", -17}, {"Int3", 0}, {"Int4", 5}, {"Empty", 99}, {"Nope", 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ProfileGetInt(QStringLiteral("kestra"), QString::fromUtf8(c.key), 99, file), c.expected);
    }
    EXPECT_EQ(ProfileGetInt(QStringLiteral("Other"), QStringLiteral("LEVEL"), 99, file), 3);
}

TEST_F(IniProfileTest, CrLfFilesAndByteOrderMarkReadTheSame)
{
    QByteArray crlf = kProfile;
    crlf.replace("\n", "\r\n");
    // The mark stands before the opening comment line, and each line now ends in CR LF. A CR left
    // on a value would make the comparisons below fail.
    Write("\xEF\xBB\xBF" + crlf);
    EXPECT_EQ(Get("Kestra", "AppConfig"), QStringLiteral("Hello World"));
    EXPECT_EQ(Get("Kestra", "Int2"), QStringLiteral("-17"));
    EXPECT_EQ(Get("Other", "Level"), QStringLiteral("3"));
}

TEST_F(IniProfileTest, SectionsAreFoundIgnoringCase)
{
    EXPECT_TRUE(ProfileHasSection(QStringLiteral("other"), file));
    EXPECT_FALSE(ProfileHasSection(QStringLiteral("GenformWizard"), file));
    EXPECT_FALSE(ProfileHasSection(QStringLiteral("Kestra"), dir.filePath(QStringLiteral("missing.ini"))));
}

TEST_F(IniProfileTest, WritingReplacesTheKeyAndKeepsTheRest)
{
    // Both names differ in case from the file, and the key stands there twice. The first line
    // takes the new value and the second goes, so "second" must be gone from the bytes.
    ASSERT_TRUE(ProfileWriteString(QStringLiteral("KESTRA"), QStringLiteral("dup"), QStringLiteral("third"), file));
    // This section is not in the file yet, so the write has to add it as well as the key.
    ASSERT_TRUE(ProfileWriteString(QStringLiteral("GenformWizard"), QStringLiteral("Config0"),
                                   QStringLiteral("FFFFFF7F"), file));
    EXPECT_EQ(Get("Kestra", "Dup"), QStringLiteral("third"));
    EXPECT_EQ(Read().count("third"), 1);
    EXPECT_FALSE(Read().contains("second"));
    EXPECT_EQ(Get("GenformWizard", "Config0"), QStringLiteral("FFFFFF7F"));
    EXPECT_EQ(Get("Kestra", "AppConfig"), QStringLiteral("Hello World"));
    EXPECT_EQ(Get("Kestra", "Name"), QStringLiteral("Gr") + QChar(0xFC) + QChar(0xDF) + QStringLiteral("e"));
    EXPECT_EQ(Get("Other", "Level"), QStringLiteral("3"));
    EXPECT_TRUE(Read().contains("; settings"));
}

TEST_F(IniProfileTest, WritingCreatesTheFileAndFailsWithoutItsFolder)
{
    const QString fresh = dir.filePath(QStringLiteral("new.ini"));
    ASSERT_TRUE(ProfileWriteString(QStringLiteral("GenformWizard"), QStringLiteral("Key"), QStringLiteral("v 1"), fresh));
    EXPECT_EQ(ProfileGetString(QStringLiteral("GenformWizard"), QStringLiteral("Key"), QString(), fresh),
              QStringLiteral("v 1"));
    // Missing folders are not created on the way; the write fails instead.
    EXPECT_FALSE(ProfileWriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
                                    dir.filePath(QStringLiteral("no/such/folder/x.ini"))));
    // A folder where the file should be: nothing is written and the folder survives.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.ini")));
    EXPECT_FALSE(ProfileWriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
                                    dir.filePath(QStringLiteral("taken.ini"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken.ini"))).isDir());
}

TEST_F(IniProfileTest, WritingGoesThroughALinkAndNeverReplacesASpecialFile)
{
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(ProfileWriteString(QStringLiteral("Other"), QStringLiteral("Level"), QStringLiteral("4"), link));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // Reads through the real path, so the new value must have reached the link's target.
    EXPECT_EQ(Get("Other", "Level"), QStringLiteral("4"));

    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    // Nothing reads from this pipe, so the write has to be refused without a blocking open, or the
    // test would hang here.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ProfileWriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), fifo));
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo::exists(fifo));
}

// The user's profile keeps every byte but the lines of the key written:
// comments, spacing, blank lines, CR LF and a byte-order mark.
TEST_F(IniProfileTest, WritingChangesOnlyTheLinesOfTheKey)
{
    // Mixes what a rewrite could easily lose: indentation, blanks after a value, a semicolon
    // inside a value, an empty line and a comment that belongs to the next section.
    const QByteArray user = "; my settings\r\n"
                            "[S]\r\n"
                            "  A = 1   \r\n"
                            "B=2 ; not a comment\r\n"
                            "\r\n"
                            "# about T\r\n"
                            "[T]\r\n"
                            "x=y\r\n";
    // A replaced line keeps its text up to the value but loses the blanks after it: "  A = 1   "
    // becomes "  A = 9". A new key goes after the section's last entry, so C=3 lands before the
    // empty line and not after it; in a section without entries it follows the header. Added lines
    // end the way the file's lines do, with a plain line feed for an empty file. Duplicates go
    // only within the section written, so the A=5 under [T] stays.
    const struct {
        const char* what;
        QByteArray before;
        const char* section;
        const char* key;
        const char* value;
        QByteArray after;
    } cases[] = {
        {"replaced in place", user, "s", "a", "9",
         "; my settings\r\n[S]\r\n  A = 9\r\nB=2 ; not a comment\r\n\r\n# about T\r\n[T]\r\nx=y\r\n"},
        {"added after the section's last entry", user, "S", "C", "3",
         "; my settings\r\n[S]\r\n  A = 1   \r\nB=2 ; not a comment\r\nC=3\r\n\r\n# about T\r\n[T]\r\nx=y\r\n"},
        {"added to the last section", user, "T", "z", "w", user + "z=w\r\n"},
        {"new section at the end", user, "U", "k", "v", user + "[U]\r\nk=v\r\n"},
        {"last line without a line break", "[S]\nA=1", "S", "A", "2", "[S]\nA=2"},
        {"new key after a last line without a line break", "[S]\nA=1", "S", "B", "2", "[S]\nA=1\nB=2\n"},
        {"later duplicates of the key go", "[S]\nA=1\nX=0\na=2\n[T]\nA=5\n", "S", "A", "3",
         "[S]\nA=3\nX=0\n[T]\nA=5\n"},
        {"byte-order mark kept", "\xEF\xBB\xBF[S]\r\nA=1\r\n", "S", "A", "\xC3\xA9", "\xEF\xBB\xBF[S]\r\nA=\xC3\xA9\r\n"},
        {"commented key is not the key", "[S]\n;A=1\n", "S", "A", "2", "[S]\nA=2\n;A=1\n"},
        {"keys before any section are not in it", "A=1\n[S]\n", "S", "A", "2", "A=1\n[S]\nA=2\n"},
        {"empty file", "", "S", "A", "1", "[S]\nA=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.before);
        ASSERT_TRUE(ProfileWriteString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                                       QString::fromUtf8(c.value), file));
        EXPECT_EQ(Read(), c.after);
        // Reading the value back also shows that the two bytes C3 A9 decode to the one character
        // that was written.
        EXPECT_EQ(Get(c.section, c.key), QString::fromUtf8(c.value));
    }

    // A line break in a name or value would make lines of its own: refused.
    Write(user);
    EXPECT_FALSE(ProfileWriteString(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1\r\n[X]"), file));
    EXPECT_FALSE(ProfileWriteString(QStringLiteral("S\n"), QStringLiteral("A"), QStringLiteral("1"), file));
    // Stored as it is, this key would read back as key A with the value "B=1".
    EXPECT_FALSE(ProfileWriteString(QStringLiteral("S"), QStringLiteral("A=B"), QStringLiteral("1"), file));
    EXPECT_EQ(Read(), user);

    // A write that cannot complete leaves the file as it was.
    {
        // 16 is less than the file holds already, and the new value alone has 100 characters, so
        // no complete copy can be written.
        C_FileSizeLimit limit(16);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(ProfileWriteString(QStringLiteral("S"), QStringLiteral("A"), QString(100, u'v'), file));
    }
    EXPECT_EQ(Read(), user);
    // Counting hidden files too, only the profile itself may remain; a leftover temporary file
    // would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.ini")});
}

}  // namespace
