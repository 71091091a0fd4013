#include "IniProfile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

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
        file = dir.filePath(QStringLiteral("p.ini"));
        Write(kProfile);
    }
    void Write(const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    QByteArray Read() const
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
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
    EXPECT_EQ(Get("Kestra", "Quoted"), QStringLiteral("  padded  "));
    EXPECT_EQ(Get("Kestra", "Single"), QStringLiteral("x"));
    EXPECT_EQ(Get("Kestra", "Half"), QStringLiteral("\"open"));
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
    EXPECT_EQ(ProfileGetString(QStringLiteral("Kestra"), QStringLiteral("Nope"), QStringLiteral("abcdef"), file, 4),
              QStringLiteral("abc"));
}

TEST_F(IniProfileTest, BufferLengthCutsTheValue)
{
    EXPECT_EQ(Get("Kestra", "AppConfig", 6), QStringLiteral("Hello"));
    EXPECT_EQ(Get("Kestra", "AppConfig", 1), QString());
    EXPECT_EQ(Get("Kestra", "AppConfig", 0), QString());
    EXPECT_EQ(Get("Kestra", "AppConfig", 12), QStringLiteral("Hello World"));
}

TEST_F(IniProfileTest, IntegersTakeTheLeadingDecimalDigits)
{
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
    ASSERT_TRUE(ProfileWriteString(QStringLiteral("KESTRA"), QStringLiteral("dup"), QStringLiteral("third"), file));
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
    EXPECT_EQ(Get("Other", "Level"), QStringLiteral("4"));

    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ProfileWriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), fifo));
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo::exists(fifo));
}

}  // namespace
