/*
 * Pins down the helpers that build and take apart paths as plain text, and those that convert
 * text. The path tests use names that need not exist, so the results follow from the characters
 * alone: a slash separates, a backslash is part of a name. Most tests are tables of input and
 * expected result, and SCOPED_TRACE names the row that failed.
 */
#include "PathHelpers.h"

#include <gtest/gtest.h>

namespace {

struct ResolveCase {
    const char* base;
    const char* relative;
    const char* expected;
};

TEST(ResolvePath, LeadingPrefixesAreResolvedAgainstTheBase)
{
    // Separators at the end of the base are dropped first, then each leading "../" takes one
    // element off it: "/a/b//" with "../../c" loses b and a and gives "/c". A leading slash does
    // not make the second path absolute, so "/data/" lands below "/mnt" and keeps its final slash.
    const ResolveCase cases[] = {
        {"/work/", "../out/x.bin", "/out/x.bin"},
        {"/work", "./a/b", "/work/a/b"},
        {"/mnt", "/data/", "/mnt/data/"},
        {"work", "../x", "work/x"},  // a base without separator keeps its only element
        {"/a/b//", "../../c", "/c"},
        {"/w", "/./../x", "/x"},
        {"/w", "a/../b", "/w/a/../b"},   // only leading prefixes are resolved
        {"/w", "..\\x", "/w/..\\x"},     // a backslash is part of a name here
        {"", "rel", "/rel"},
        {"/w", "", "/w/"},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " + " + c.relative);
        EXPECT_EQ(ResolvePath(QString::fromUtf8(c.base), QString::fromUtf8(c.relative)), QString::fromUtf8(c.expected));
    }
}

TEST(JoinPath, PartsAreJoinedWithExactlyOneSeparator)
{
    EXPECT_EQ(JoinPath(QStringLiteral("/a"), {QStringLiteral("b"), QStringLiteral("c.ini")}), QStringLiteral("/a/b/c.ini"));
    EXPECT_EQ(JoinPath(QStringLiteral("/a/"), {QStringLiteral("/b")}), QStringLiteral("/a/b"));
    EXPECT_EQ(JoinPath(QStringLiteral("/"), {QStringLiteral("x")}), QStringLiteral("/x"));
    // An empty base adds no separator, so the result stays relative. ResolvePath differs here: it
    // turns an empty base and "rel" into "/rel".
    EXPECT_EQ(JoinPath(QStringLiteral(""), {QStringLiteral("x")}), QStringLiteral("x"));
    // An empty part is skipped and leaves no doubled separator.
    EXPECT_EQ(JoinPath(QStringLiteral("/a"), {QString(), QStringLiteral("b")}), QStringLiteral("/a/b"));
    EXPECT_EQ(JoinPath(QStringLiteral("/a"), {}), QStringLiteral("/a"));
    EXPECT_EQ(JoinPath(QStringLiteral("/a\\"), {QStringLiteral("b")}), QStringLiteral("/a\\/b"));
    // No 260-character limit.
    const QString longFolder = QStringLiteral("/") + QString(300, QLatin1Char('d'));
    // 303 is the slash, 300 letters, the separator and the one-letter name.
    EXPECT_EQ(JoinPath(longFolder, {QStringLiteral("f")}).size(), 303);
}

struct SplitCase {
    const char* full;
    const char* folder;
    const char* name;
    const char* ext;
};

TEST(SplitPath, SplitsIntoFolderNameAndExtension)
{
    // The extension starts at the last dot behind the last slash, so "/a.tar.gz" gives "a.tar" and
    // ".gz", while the dot in "/d.x/" belongs to the folder. The folder keeps its slash, so the
    // three parts put together give the full path again.
    const SplitCase cases[] = {
        {"/data/roms/app.bin", "/data/roms/", "app", ".bin"},
        {"app", "", "app", ""},
        {"rel/app.bin", "rel/", "app", ".bin"},
        {"/d.x/app", "/d.x/", "app", ""},
        {"/a.tar.gz", "/", "a.tar", ".gz"},
        {"/data/", "/data/", "", ""},
        {"dir\\file.bin", "", "dir\\file", ".bin"},
        {"", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.full);
        QString folder, name, ext, nameWithExt;
        ASSERT_TRUE(SplitPath(QString::fromUtf8(c.full), &folder, &name, &ext));
        EXPECT_EQ(folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_EQ(ext, QString::fromUtf8(c.ext));
        // Without a place for the extension, the name keeps it.
        ASSERT_TRUE(SplitPath(QString::fromUtf8(c.full), &folder, &nameWithExt));
        EXPECT_EQ(nameWithExt, name + ext);
    }
}

TEST(SplitPath, FailsOnlyBeyondTheFileSystemLimits)
{
    QString folder, name;
    // The limit is 255 bytes for the name alone; the folder in front does not count towards it.
    EXPECT_TRUE(SplitPath(QStringLiteral("/x/") + QString(255, QLatin1Char('n')), &folder, &name));
    EXPECT_FALSE(SplitPath(QStringLiteral("/x/") + QString(256, QLatin1Char('n')), &folder, &name));
    // 128 characters of two bytes each are 256 bytes on disk.
    EXPECT_FALSE(SplitPath(QStringLiteral("/x/") + QString(128, QChar(0x00E9)), &folder, &name));
    // The name is a single letter here, so it is the length of the folder part that fails.
    EXPECT_FALSE(SplitPath(QString(5000, QLatin1Char('/')) + QStringLiteral("f"), &folder, &name));
    // Each output may be null when the caller does not need that part.
    EXPECT_TRUE(SplitPath(QStringLiteral("/a/b.c"), nullptr, nullptr, nullptr));
}

TEST(AddFileNameSuffix, SuffixGoesBeforeTheExtension)
{
    const QString suffix = QStringLiteral("(LDROM)");
    EXPECT_EQ(AddFileNameSuffix(QStringLiteral("/t/app.bin"), suffix), QStringLiteral("/t/app(LDROM).bin"));
    EXPECT_EQ(AddFileNameSuffix(QStringLiteral("/t/app"), suffix), QStringLiteral("/t/app(LDROM)"));
    EXPECT_EQ(AddFileNameSuffix(QStringLiteral("/t.d/app"), suffix), QStringLiteral("/t.d/app(LDROM)"));
    EXPECT_EQ(AddFileNameSuffix(QStringLiteral("app.x.bin"), suffix), QStringLiteral("app.x(LDROM).bin"));
    EXPECT_EQ(AddFileNameSuffix(QStringLiteral("/app.bin"), suffix), QStringLiteral("/app(LDROM).bin"));
    // The suffix is added without looking for one already there, so a second call doubles it.
    EXPECT_EQ(AddFileNameSuffix(AddFileNameSuffix(QStringLiteral("/t/a.bin"), suffix), suffix),
              QStringLiteral("/t/a(LDROM)(LDROM).bin"));
}

TEST(TextConversion, Utf8EncodesEachCodeUnitOnItsOwn)
{
    // Ordinary UTF-8, as from QString::toUtf8, would join the surrogate pair into the four bytes
    // F0 9F 98 80. Here D83D becomes ED A0 BD and DE00 becomes ED B8 80, so the two conversions
    // cannot replace each other outside the basic plane.
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QString(), QByteArray()},
        {QStringLiteral("A"), QByteArray("A")},
        {QString(QChar(0x00E9)), QByteArray("\xC3\xA9")},
        {QString(QChar(0x20AC)), QByteArray("\xE2\x82\xAC")},
        {QString(QChar(0x07FF)), QByteArray("\xDF\xBF")},
        // U+1F600 as the pair D83D DE00: two three-byte sequences.
        {QString::fromUtf16(u"\U0001F600"), QByteArray("\xED\xA0\xBD\xED\xB8\x80")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ToUtf8CodeUnits(c.text).toHex(' '), c.bytes.toHex(' '));
    }
}

TEST(TextConversion, NarrowTextIsTheLocaleEncoding)
{
    // Holds in a UTF-8 locale, where C3 A9 is one character; a single-byte locale would make two
    // of it.
    EXPECT_EQ(FromAnsi(QByteArray("Caf\xC3\xA9")), QStringLiteral("Caf") + QChar(0x00E9));
    EXPECT_EQ(FromAnsi(QByteArray()), QString());
}

TEST(TextConversion, OnOneLineBlanksWhatBreaksALine)
{
    // Each character is replaced by one blank, so the length stays the same: CR LF gives two
    // blanks, and a tab at the end stays as a blank instead of being trimmed.
    const struct {
        QString text;
        QString line;
    } cases[] = {
        {QStringLiteral("Acme Ltd"), QStringLiteral("Acme Ltd")},
        {QStringLiteral("Acme\nLtd"), QStringLiteral("Acme Ltd")},
        {QStringLiteral("Acme\r\nLtd\t"), QStringLiteral("Acme  Ltd ")},
        {QStringLiteral("a") + QChar(0x7F) + QChar(0x2028) + QChar(0x2029) + QStringLiteral("b"),
         QStringLiteral("a   b")},
        {QStringLiteral("Caf") + QChar(0x00E9), QStringLiteral("Caf") + QChar(0x00E9)},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(OnOneLine(c.text), c.line);
    }
}

}  // namespace
