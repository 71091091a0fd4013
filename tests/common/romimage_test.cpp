/*
 * Checks how images are loaded from files, saved, checksummed and summarised, using real files in
 * a temporary folder. A RomImage is a record that the load and save calls update in place: they
 * return 1 or 0 and leave the reason for a failure in strError. A failed load keeps the earlier
 * bytes, so several tests load a good file first and then reuse that image. The checksum tests
 * fill the data directly and compare with fixed values, a plain loop or zlib. FileSummary needs
 * only a path and brings size and both checksums together in one line.
 */
#include "FileSizeLimit.h"
#include "RomImage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>
#include <zlib.h>

namespace {

// Gives each test a temporary folder of its own, which is removed with the fixture, so file names
// can repeat between tests.
class RomImageTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
    // that was not created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Replaces a file of the same name. The QFile closes as it goes out of scope, so the bytes are
    // on file before the caller uses the returned path.
    QString Make(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // Returns a marker instead of nothing when the file cannot be opened, so that an unreadable
    // file is not mistaken for an empty one.
    QByteArray Contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    QTemporaryDir dir;
};

TEST_F(RomImageTest, LimitAdmitsFilesUpToItsSize)
{
    // The limit is inclusive: 65,536 bytes pass a limit of 0x10000, and one byte more is refused.
    const QString fits = Make("fits.bin", QByteArray(0x10000, '\x5A'));
    const QString over = Make("over.bin", QByteArray(0x10001, '\x5A'));
    RomImage image;
    ASSERT_EQ(LoadLimited(image, fits, 0x10000), 1) << image.strError.toStdString();
    EXPECT_EQ(image.nSize, 0x10000u);
    EXPECT_EQ(image.data, QByteArray(0x10000, '\x5A'));
    EXPECT_EQ(image.strPath, fits);
    EXPECT_EQ(image.nSizeLimit, 0x10000);
    EXPECT_TRUE(image.strError.isEmpty());

    RomImage big;
    EXPECT_EQ(LoadLimited(big, over, 0x10000), 0);
    EXPECT_EQ(big.strError, QStringLiteral("The size of file %1 is too large to save.").arg(over));
    // The path is recorded even though the load was refused.
    EXPECT_EQ(big.strPath, over);

    // Limits of 0x80000000 and above read as negative, which admits every file.
    for (quint32 limit : {0x80000000u, 0xFFFFFFFFu}) {
        RomImage any;
        EXPECT_EQ(LoadLimited(any, over, limit), 1);
        EXPECT_EQ(any.nSize, 0x10001u);
        // The limit is kept as a signed number: 0x80000000 becomes -2147483648 and 0xFFFFFFFF
        // becomes -1.
        EXPECT_EQ(any.nSizeLimit, qint32(limit));
    }
}

TEST_F(RomImageTest, FailuresNameTheFileAndKeepThePreviousImage)
{
    const QString good = Make("good.bin", QByteArray("\x01\x02\x03", 3));
    const QString empty = Make("empty.bin", QByteArray());
    const QString missing = dir.filePath(QStringLiteral("missing.bin"));
    RomImage image;
    ASSERT_EQ(LoadLimited(image, good, 100), 1);

    // One case for each way to fail: a file without bytes, no file, a folder, and 3 bytes against
    // a limit of 2. The folder gets the limit that admits every size, so its refusal cannot come
    // from the size check.
    const struct {
        QString path;
        quint32 limit;
        QString error;
    } cases[] = {
        {empty, 100, QStringLiteral("Fail to load file %1").arg(empty)},
        {missing, 100, QStringLiteral("Cannot open rom file: %1").arg(missing)},
        {dir.path(), 0xFFFFFFFFu, QStringLiteral("Cannot open rom file: %1").arg(dir.path())},
        {good, 2, QStringLiteral("The size of file %1 is too large to save.").arg(good)},
    };
    // The same image goes through all cases, so each failure must leave the 3 good bytes for the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(LoadLimited(image, c.path, c.limit), 0);
        EXPECT_EQ(image.strError, c.error);
        // After a failure strPath names the refused file while data and nSize still belong to the
        // earlier one, so the two must not be taken as a pair.
        EXPECT_EQ(image.strPath, c.path);
        EXPECT_EQ(image.nSize, 3u);
        EXPECT_EQ(image.data, QByteArray("\x01\x02\x03", 3));
    }
}

// The record holds sizes in 32 bits: a larger file must be refused, not
// loaded as its low 32 bits' worth of bytes, even when the limit admits all.
TEST_F(RomImageTest, FilesBeyondFourGibibytesAreTooLarge)
{
    const QString huge = dir.filePath(QStringLiteral("huge.bin"));
    QFile file(huge);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Growing an empty file this way normally takes no disk space, but some file systems refuse
    // the size, and then there is nothing to test. The low 32 bits of 0x100000001 are 1, so a size
    // cut to 32 bits would look like a file of one byte.
    if (!file.resize(0x100000001LL))
        GTEST_SKIP() << "no sparse file of 4 GiB + 1 byte here";
    file.close();
    const QString good = Make("good.bin", QByteArray("abc"));
    RomImage image;
    ASSERT_EQ(LoadLimited(image, good, 100), 1);
    // This limit reads as -1 and admits every size, so the refusal has to come from the 32-bit
    // size of the record.
    EXPECT_EQ(LoadLimited(image, huge, 0xFFFFFFFFu), 0);
    EXPECT_EQ(image.strError, QStringLiteral("The size of file %1 is too large to save.").arg(huge));
    EXPECT_EQ(image.nSize, 3u);
    EXPECT_EQ(image.data, QByteArray("abc"));

    QString summary;
    ASSERT_TRUE(FileSummary(huge, &summary));
    // The summary counts in 64 bits and shows the true size, with zeros for the checksums of
    // contents it did not load.
    EXPECT_EQ(summary, QStringLiteral("size: 4,294,967,297 Bytes, checksum:0000, crc32:00000000"));
}

TEST_F(RomImageTest, EmptyPathMeansNoImage)
{
    const QString good = Make("good.bin", QByteArray("abc"));
    RomImage image;
    ASSERT_EQ(LoadLimited(image, good, 100), 1);
    // A marker to show that loading an empty path does not touch the message.
    image.strError = QStringLiteral("old");
    // Counts as success: the bytes are dropped and the new limit is taken, but strPath keeps the
    // name of the last file.
    EXPECT_EQ(LoadLimited(image, QString(), 77), 1);
    EXPECT_EQ(image.nSize, 0u);
    EXPECT_TRUE(image.data.isEmpty());
    EXPECT_EQ(ByteSum(image), 0u);
    EXPECT_EQ(image.strPath, good);
    EXPECT_EQ(image.nSizeLimit, 77);
    EXPECT_EQ(image.strError, QStringLiteral("old"));
}

TEST_F(RomImageTest, LoadWholeTakesTheFilesOwnSize)
{
    const QString path = Make("whole.bin", QByteArray(1000, '\x11'));
    RomImage image;
    ASSERT_EQ(LoadWhole(image, path), 1);
    EXPECT_EQ(image.nSize, 1000u);
    // The limit becomes the size of the file itself, here 1000.
    EXPECT_EQ(image.nSizeLimit, 1000);

    const QString missing = dir.filePath(QStringLiteral("none.bin"));
    EXPECT_EQ(LoadWhole(image, missing), 0);
    // LoadWhole has to ask for the size first, so a missing file fails at that step, with another
    // message than LoadLimited gives.
    EXPECT_EQ(image.strError, QStringLiteral("Fail to get file status \"%1\"").arg(missing));
    EXPECT_EQ(image.nSize, 1000u);
}

TEST_F(RomImageTest, SaveWritesTheDataOrReportsWhyNot)
{
    RomImage image;
    const QString empty = dir.filePath(QStringLiteral("empty.bin"));
    // An image without data is saved as a file of no bytes, which is a success and not an error.
    ASSERT_EQ(Save(image, empty), 1);
    EXPECT_TRUE(QFileInfo(empty).isFile());
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    EXPECT_EQ(image.strSavedPath, empty);

    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    image.data = QByteArray("\x00\xFFpayload", 9);
    const QString out = Make("out.bin", QByteArray(50, 'x'));  // replaced, not appended to
    ASSERT_EQ(Save(image, out), 1);
    EXPECT_EQ(Contents(out), image.data);
    EXPECT_EQ(image.strSavedPath, out);

    // Save does not create missing folders.
    const QString noFolder = dir.filePath(QStringLiteral("no/such/x.bin"));
    EXPECT_EQ(Save(image, noFolder), 0);
    EXPECT_EQ(image.strError, QStringLiteral("Cannot write to file \"%1\"").arg(noFolder));
    // Still the path of the last save that worked; a failed one does not change it.
    EXPECT_EQ(image.strSavedPath, out);
}

TEST_F(RomImageTest, SaveWritesThroughALinkAndKeepsIt)
{
    const QString target = Make("target.bin", QByteArray("old"));
    const QString link = dir.filePath(QStringLiteral("link.bin"));
    ASSERT_TRUE(QFile::link(target, link));
    RomImage image;
    image.data = QByteArray("new data");
    ASSERT_EQ(Save(image, link), 1);
    // Writing a new file and renaming it over the path would turn the link into a regular file and
    // leave the target with its old bytes. Both checks together exclude that.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Contents(target), QByteArray("new data"));
}

// A write that the disk refuses is a failed save, never a success. The
// failure is forced with a file size limit in the test's own folder, so the
// test can never harm a device of the machine it runs on.
TEST_F(RomImageTest, SaveOfAWriteTheDiskRefusesFails)
{
    RomImage image;
    // 65,536 bytes against a limit of 4096, so the write cannot complete.
    image.data = QByteArray(1 << 16, '\x42');
    const QString path = dir.filePath(QStringLiteral("full.bin"));
    int result = -1;
    {
        // Lives only in this inner block, so the limiter is destroyed before the results are
        // checked.
        C_FileSizeLimit limit(4096);
        if (!limit.Active())
            GTEST_SKIP() << "cannot limit the file size";
        result = Save(image, path);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(image.strError, QStringLiteral("Error when save to ") + path);
    EXPECT_TRUE(image.strSavedPath.isEmpty());
}

TEST(ImageChecksum, ByteSumIsThePlainSumOfUnsignedBytes)
{
    // Three bytes of 0xFF give 765, or 0x2FD. The case 0x80, 0x01, 0x7F gives 0x100, but would
    // give 0 if the bytes were added as signed values (-128 + 1 + 127).
    const struct {
        QByteArray bytes;
        quint32 sum;
    } cases[] = {
        {QByteArray(), 0u},
        {QByteArray("\xFF\xFF\xFF"), 0x2FDu},
        {QByteArray("\x01", 1), 1u},
        {QByteArray("\x01\x02", 2), 3u},
        {QByteArray("\x80\x01\x7F", 3), 0x100u},
        {QByteArray(1 << 20, '\xFF'), 0xFFu << 20},  // far beyond 16 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        RomImage image;
        image.data = c.bytes;
        EXPECT_EQ(ByteSum(image), c.sum);
    }
}

TEST(ImageChecksum, Crc32IsTheStandardCrc)
{
    RomImage image;
    EXPECT_EQ(Crc32(image), 0u);
    image.data = QByteArray("123456789");
    // The well-known check value of CRC-32 for the digits 1 to 9.
    EXPECT_EQ(Crc32(image), 0xCBF43926u);
    EXPECT_EQ(Crc32Bytes(QByteArray(1234, '\xFF')), 0x8A22854Fu);
    EXPECT_EQ(Crc32Bytes(QByteArray("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
}

// The vector sum and the carry-less CRC must give what the maker has always
// been sent: the one-byte-at-a-time sum and zlib's CRC-32, on every length
// and every start offset the vector loops split differently.
TEST(ImageChecksum, FastPathsEqualTheReferenceOnEveryShapeOfBuffer)
{
    const auto referenceSum = [](const QByteArray& bytes) {
        quint32 sum = 0;
        for (char c : bytes)
            sum += uchar(c);
        return sum;
    };
    const auto referenceCrc = [](const QByteArray& bytes) {
        return quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(bytes.constData()), z_size_t(bytes.size())));
    };
    QByteArray random(16 << 20, Qt::Uninitialized);
    // A fixed start gives the same bytes on every run, so a failure can be repeated. It must not
    // be zero, since shifts and XORs would then yield only zeros.
    quint32 x = 0x2545F491u;
    for (char& byte : random) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = char(x);
    }
    const struct {
        const char* what;
        qsizetype offset;
        qsizetype length;
        char fill;  // 0: the random bytes
    } cases[] = {
        {"empty", 0, 0, 0},
        {"one byte", 0, 1, 0},
        {"one 0xFF byte", 0, 1, '\xFF'},
        {"odd, under one vector", 3, 15, 0},
        {"one vector and one byte", 0, 17, 0},
        {"odd around the 64-byte step", 1, 63, 0},
        {"odd around the 128-byte step", 7, 129, 0},
        {"odd, unaligned start", 5, 4097, 0},
        {"unaligned start, every lane", 13, 65536 + 31, 0},
        {"16 MiB random", 0, 16 << 20, 0},
        {"16 MiB random, unaligned", 1, (16 << 20) - 1, 0},
        {"16 MiB of 0xFF", 0, 16 << 20, '\xFF'},
        // 17 MiB of 0xFF passes 2^32: the sum wraps as it always did.
        {"17 MiB of 0xFF wraps", 0, 17 << 20, '\xFF'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A filled case gets a buffer of exactly the size it needs; the others share the random 16
        // MiB without a copy.
        const QByteArray owner = c.fill ? QByteArray(c.offset + c.length, c.fill) : random;
        // fromRawData checks no bounds, so a case reaching past the buffer must stop here. The
        // longest random case just fits: offset 1 plus 16 MiB less 1.
        ASSERT_LE(c.offset + c.length, owner.size());
        // A view at the offset, so the vector loads really start unaligned.
        const QByteArray view = QByteArray::fromRawData(owner.constData() + c.offset, c.length);
        RomImage image;
        image.data = view;
        // In the last case the full sum is 17,825,792 * 255 = 4,545,576,960, which leaves
        // 250,609,664 in 32 bits. The 16 MiB of 0xFF stay just below the wrap at 4,278,190,080.
        EXPECT_EQ(ByteSum(image), referenceSum(view));
        EXPECT_EQ(ByteSumBytes(view), referenceSum(view));
        EXPECT_EQ(Crc32(image), c.length ? referenceCrc(view) : 0u);
    }
}

TEST(GroupDigits, ThousandsAreSeparatedByCommas)
{
    // Covers both sides of the first comma, and the largest 64-bit value, whose leading group has
    // only two digits.
    const struct {
        quint64 n;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {65536, "65,536"},
        {999999, "999,999"},
        {1234567, "1,234,567"},
        {std::numeric_limits<quint64>::max(), "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupDigits(c.n), QString::fromLatin1(c.text));
}

TEST_F(RomImageTest, FileSummaryShowsSizeChecksumAndCrc)
{
    QString summary;
    ASSERT_TRUE(FileSummary(Make("d.bin", QByteArray("123456789")), &summary));
    EXPECT_EQ(summary, QStringLiteral("size: 9 Bytes, checksum:01dd, crc32:cbf43926"));
    ASSERT_TRUE(FileSummary(Make("f.bin", QByteArray(1234, '\xFF')), &summary));
    // The checksum shown is the low 16 bits of the byte sum: 1234 * 255 = 314,670 = 0x4CD2E, shown
    // as cd2e.
    EXPECT_EQ(summary, QStringLiteral("size: 1,234 Bytes, checksum:cd2e, crc32:8a22854f"));

    // Exists but cannot be read as a file: real size, no checksums.
    ASSERT_TRUE(FileSummary(dir.path(), &summary));
    // The size of a folder depends on the file system, so the expected text takes it from
    // QFileInfo.
    EXPECT_EQ(summary, QStringLiteral("size: %1 Bytes, checksum:0000, crc32:00000000")
                           .arg(GroupDigits(quint64(QFileInfo(dir.path()).size()))));

    // Old text must be cleared on failure, so that a caller who ignores the result does not show
    // another file's summary.
    summary = QStringLiteral("stale");
    EXPECT_FALSE(FileSummary(dir.filePath(QStringLiteral("missing.bin")), &summary));
    EXPECT_TRUE(summary.isEmpty());
}

TEST_F(RomImageTest, FileSummaryOfAnEmptyFile)
{
    QString summary;
    // An empty file has a summary although LoadLimited refuses to load one.
    ASSERT_TRUE(FileSummary(Make("e.bin", QByteArray()), &summary));
    EXPECT_EQ(summary, QStringLiteral("size: 0 Bytes, checksum:0000, crc32:00000000"));
}

}  // namespace
