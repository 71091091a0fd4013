// The shared reader of user-given files: what it refuses, with which message,
// and the size limit checked before reading.

#include "RegularFile.h"
#include "TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(RegularFile, RefusesWhatIsNoRegularFileNamingWhatItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath("fifo");
    // A plain open of a FIFO for reading waits for a writer, and none comes here, so a reader that
    // opened first and checked later would hang. mkfifo takes the name as bytes in the file
    // system's encoding.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zeroLink = dir.filePath("zero-link");
    // The kind is judged through the link, but the message names the path as given. Reading
    // /dev/zero would never reach an end.
    ASSERT_TRUE(QFile::link("/dev/zero", zeroLink));
    const QString missing = dir.filePath("missing");
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {fifo, QStringLiteral("Cannot open %1: it is a pipe, not a regular file").arg(fifo)},
        {zeroLink, QStringLiteral("Cannot open %1: it is a device, not a regular file").arg(zeroLink)},
        {dir.path(), QStringLiteral("Cannot open %1: it is a folder, not a regular file").arg(dir.path())},
        {missing, QStringLiteral("Cannot open %1: No such file or directory").arg(missing)},
        {QString(), QStringLiteral("No file name given")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Filled beforehand, so that a refusal which cleared or partly filled the caller's buffer
        // would be noticed.
        QByteArray bytes("untouched");
        QString error;
        EXPECT_FALSE(ReadRegularFile(c.path, kTextFileLimit, &bytes, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(bytes, "untouched");
        QFile file;
        // Without this, the message left by ReadRegularFile would satisfy the check on
        // OpenRegularFile.
        error.clear();
        EXPECT_FALSE(OpenRegularFile(c.path, &file, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(file.isOpen());
    }
}

TEST(RegularFile, ReadsUpToTheLimitAndNoFurther)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("text");
    ASSERT_TRUE(WriteTestFile(path, "0123456789"));
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(path, link));
    // The file has 10 bytes: a limit of 10 still admits it, directly or through a link, and 9 does
    // not. A limit of 0 is a real limit, not a way of asking for none.
    const struct {
        QString path;
        qint64 limit;
        bool read;
    } cases[] = {{path, 10, true}, {link, 10, true}, {path, 9, false}, {path, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " within " + std::to_string(c.limit));
        QByteArray bytes;
        QString error;
        EXPECT_EQ(ReadRegularFile(c.path, c.limit, &bytes, &error), c.read);
        EXPECT_EQ(bytes, c.read ? QByteArray("0123456789") : QByteArray());
        // The message gives the limit, not the file's size: "more than 9 bytes" for this file of
        // 10.
        EXPECT_EQ(error, c.read ? QString()
                                : QStringLiteral("%1 is too large: more than %2 bytes").arg(c.path).arg(c.limit));
    }

    // The opened file has its size and reads in blocking mode.
    QFile file;
    // A caller that does not want the message may pass a null pointer for it.
    ASSERT_TRUE(OpenRegularFile(link, &file, nullptr));
    EXPECT_EQ(file.size(), 10);
    EXPECT_EQ(file.readAll(), "0123456789");
}

}  // namespace
