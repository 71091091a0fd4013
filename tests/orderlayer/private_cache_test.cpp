// The user's private cache: what it keeps comes back only for the same
// source and only as it was written, and a folder others could reach, or a
// link in its place, is never used.

#include "PrivateCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class PrivateCacheTest : public ::testing::Test
{
protected:
    // Has to be declared before source and folder, whose initialisers already use it.
    QTemporaryDir dir;
    QString source = dir.filePath("FormTempl.info");
    QString folder = dir.filePath("cache/kestradesk");

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        WriteFile(source, "the archive as it is");
    }

    // Cuts an existing file to the new bytes but keeps its mode. ASSERT needs a void function and
    // leaves only this helper when it fails.
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Hidden files count too, so a temporary file left behind under a dot name would show in the
    // size checks.
    QStringList Entries() const { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }
};

mode_t ModeOf(const QString& path)
{
    struct stat info {};
    // lstat looks at the entry itself, not at a link's target. A failure gives 0, which equals
    // none of the modes expected here.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

} // namespace

TEST_F(PrivateCacheTest, KeepsWhatItIsGivenPrivately)
{
    const PrivateCache cache(folder);
    QByteArray text;
    EXPECT_FALSE(cache.Find(source, "VX43Templ.txt", &text));
    QString error;
    const QByteArray kept("{{ChipConfig.Name}}\r\n\0binary\xFF", 29);
    // The length is given because the text holds a zero byte at index 21, where a plain C string
    // would end.
    ASSERT_TRUE(cache.Keep(source, "VX43Templ.txt", kept, &error)) << error.toStdString();
    ASSERT_TRUE(cache.Keep(source, "VX48Templ.txt", "other", &error)) << error.toStdString();

    ASSERT_TRUE(cache.Find(source, "VX43Templ.txt", &text));
    EXPECT_EQ(text, kept);
    ASSERT_TRUE(cache.Find(source, "VX48Templ.txt", &text));
    EXPECT_EQ(text, "other");
    EXPECT_EQ(ModeOf(folder), 0700u);
    // Two names kept from one source are two entries, and nothing else stays in the folder.
    ASSERT_EQ(Entries().size(), 2);
    for (const QString& entry : Entries())
        EXPECT_EQ(ModeOf(QDir(folder).filePath(entry)), 0600u) << entry.toStdString();
}

TEST_F(PrivateCacheTest, ChangedSourceOrEntryIsNotServed)
{
    const PrivateCache cache(folder);
    QString error;
    ASSERT_TRUE(cache.Keep(source, "VX43Templ.txt", "first template", &error)) << error.toStdString();
    QByteArray text;

    // A changed source: the entry is for the bytes it was taken from.
    WriteFile(source, "the archive as it is, rebuilt");
    // The entry is still there but no longer matches; once the old bytes are back, it is found
    // again.
    EXPECT_FALSE(cache.Find(source, "VX43Templ.txt", &text));
    WriteFile(source, "the archive as it is");
    ASSERT_TRUE(cache.Find(source, "VX43Templ.txt", &text));

    // A changed entry, and a cut one, are ignored; keeping again rewrites it.
    ASSERT_EQ(Entries().size(), 1);
    const QString entry = QDir(folder).filePath(Entries().first());
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    QByteArray changed = whole;
    changed[changed.size() - 1] = 'X';
    // The damages are a different last byte, one byte missing, only the first 10 bytes, and an
    // empty file.
    for (const QByteArray& damaged : {changed, whole.left(whole.size() - 1), whole.left(10), QByteArray()}) {
        SCOPED_TRACE(damaged.toStdString());
        WriteFile(entry, damaged);
        // Sets the private mode again, so that a refusal can come only from the content.
        ASSERT_TRUE(QFile::setPermissions(entry, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        text = "untouched";
        EXPECT_FALSE(cache.Find(source, "VX43Templ.txt", &text));
        // A failed Find leaves the caller's buffer as it was.
        EXPECT_EQ(text, "untouched");
    }
    ASSERT_TRUE(cache.Keep(source, "VX43Templ.txt", "first template", &error)) << error.toStdString();
    ASSERT_TRUE(cache.Find(source, "VX43Templ.txt", &text));
    EXPECT_EQ(text, "first template");

    EXPECT_FALSE(cache.Find(dir.filePath("missing.info"), "VX43Templ.txt", &text));
}

TEST_F(PrivateCacheTest, RefusesAFolderOthersCanReachOrALink)
{
    const QString elsewhere = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The target is private, so the refusal can be due only to the link.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0700), 0);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).absolutePath()));
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    QString error;
    QByteArray text;
    EXPECT_FALSE(PrivateCache(folder).Keep(source, "VX43Templ.txt", "template", &error));
    EXPECT_FALSE(error.isEmpty());
    // Nothing may have been written through the link.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());

    const QString open = dir.filePath("open");
    // A single bit for group or others is enough to refuse; 0701 grants others no more than
    // passing through.
    for (const mode_t mode : {mode_t(0755), mode_t(0750), mode_t(0701)}) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(QDir().mkpath(open));
        const PrivateCache cache(open);
        // The round before left the folder open, and a new one gets its mode from the umask. Keep
        // has to succeed first, so that the failures below come from the mode alone. The same
        // cache object is used throughout, which shows that the folder is checked at each call.
        ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0700), 0);
        ASSERT_TRUE(cache.Keep(source, "VX43Templ.txt", "template", &error)) << error.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), mode), 0);
        EXPECT_FALSE(cache.Find(source, "VX43Templ.txt", &text));
        // Emptied so that the text found below must come from this refusal.
        error.clear();
        EXPECT_FALSE(cache.Keep(source, "VX43Templ.txt", "template", &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(PrivateCacheTest, ForUserIsUnderTheCacheHome)
{
    // qgetenv gives an empty value for an unset variable too, so this is what tells whether to
    // restore or to unset it.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath("cache")));
    QString error;
    EXPECT_TRUE(PrivateCache::ForUser().Keep(source, "VX43Templ.txt", "template", &error)) << error.toStdString();
    // Entries looks in cache/kestradesk, so finding the entry there also proves the folder name
    // ForUser adds.
    EXPECT_EQ(Entries().size(), 1);
    if (wasSet)
        qputenv("XDG_CACHE_HOME", saved);
    else
        qunsetenv("XDG_CACHE_HOME");
}
