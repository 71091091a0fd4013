// SHA-256 of bytes and of files: the same digest as QCryptographicHash at
// every length where a block, the padding or a read piece ends.

#include "Sha256.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString QtSha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray RandomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(quint32(size) * 2654435761u + 1);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Around a 64-byte block, the 56 bytes after which the length needs another
// block, and the 1 MiB piece in which files are read.
const std::vector<qsizetype> kSizes = {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000,
                                       (1 << 20) - 1, 1 << 20, (1 << 20) + 1, (3 << 20) + 77};

} // namespace

TEST(Sha256Test, KnownDigests)
{
    EXPECT_EQ(Sha256Hex(QByteArray()), QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(Sha256Hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST(Sha256Test, BytesAndFilesHashAsQtDoesAtEveryBoundary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const qsizetype size : kSizes) {
        SCOPED_TRACE(size);
        const QByteArray bytes = RandomBytes(size);
        const QString expected = QtSha256Hex(bytes);
        EXPECT_EQ(Sha256Hex(bytes), expected);

        QFile file(dir.filePath(QStringLiteral("f%1").arg(size)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        QString hex;
        ASSERT_TRUE(FileSha256Hex(file.fileName(), &hex));
        EXPECT_EQ(hex, expected);
    }
}

TEST(Sha256Test, FileThatCannotBeReadGivesNoDigest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString hex = QStringLiteral("untouched");
    EXPECT_FALSE(FileSha256Hex(dir.filePath(QStringLiteral("missing")), &hex));
    // A folder opens but cannot be read.
    EXPECT_FALSE(FileSha256Hex(dir.path(), &hex));
    EXPECT_EQ(hex, QStringLiteral("untouched"));
}
