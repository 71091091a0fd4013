// The archiver unpacks an order on one thread only when its LZMA2 stream
// holds little compressed data; anything that cannot be read as that
// stream leaves the choice to the archiver.

#include "KestraLib.h"
#include "OrderArchive.h"
#include "TestFiles.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray RandomBytes(int nSize)
{
    QByteArray bytes(nSize, '\0');
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), nSize / 4);
    return bytes;
}

// Words from a small vocabulary: compresses to about a quarter, as code does
// more or less, so the compressed chunks are many.
QByteArray WordBytes(int nSize)
{
    static const char* const kWords[] = {"mov ", "add ", "r0, ", "r1, ", "#0x10 ", "bl ", "ldr ", "str ",
                                         "push ", "pop ", "{lr} ", "cmp ", "bne ", "beq ", "\n", "sub "};
    QRandomGenerator random(11);
    QByteArray bytes;
    while (bytes.size() < nSize)
        bytes += kWords[random.bounded(16)];
    bytes.truncate(nSize);
    return bytes;
}

} // namespace

TEST(ArchiveThreadsTest, OneThreadOnlyForLittleCompressedData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char* pszName;
        QByteArray image;
        bool bOneThread;
    } cases[] = {
        {"random images", RandomBytes(0x140000), true},
        {"a small erased image", QByteArray(0x140000, '\xFF'), true},
        {"a large erased image: much to write out", QByteArray(0x1080000, '\xFF'), false},
        {"code-like bytes: much to decode", WordBytes(0x200000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QString image = dir.filePath("image.bin");
        const QString archive = dir.filePath(QStringLiteral("%1.7z").arg(c.pszName));
        ASSERT_TRUE(WriteTestFile(image, c.image));
        QProcess pack;
        pack.start(FindArchiver(), QStringList{"a"} << ArchiverPackSettings() << "--" << archive << image);
        ASSERT_TRUE(pack.waitForFinished(60000) && pack.exitCode() == 0) << pack.readAll().toStdString();
        EXPECT_EQ(UnpackOnOneThread(archive), c.bOneThread);

        // Cut short, the stream no longer ends where its chunks say.
        const QByteArray whole = ReadTestFile(archive);
        const QString cut = dir.filePath("cut.7z");
        ASSERT_TRUE(WriteTestFile(cut, whole.left(whole.size() / 2)));
        EXPECT_FALSE(UnpackOnOneThread(cut));
    }
    // Stored chunks of one byte each after a signature header: a short run
    // of them is read to its end mark, a long one is not walked at all.
    const auto storedChunks = [](int nChunks) {
        QByteArray stream(32, '\0');
        for (int i = 0; i < nChunks; ++i)
            stream += QByteArray("\x01\x00\x00", 3) + char(i);
        return stream + QByteArray(1, '\0') + QByteArray(64, 'h');
    };
    const QString fewChunks = dir.filePath("few.7z");
    ASSERT_TRUE(WriteTestFile(fewChunks, storedChunks(100)));
    EXPECT_TRUE(UnpackOnOneThread(fewChunks));
    const QString manyChunks = dir.filePath("many.7z");
    ASSERT_TRUE(WriteTestFile(manyChunks, storedChunks(100000)));
    EXPECT_FALSE(UnpackOnOneThread(manyChunks));

    const QString text = dir.filePath("notes.txt");
    ASSERT_TRUE(WriteTestFile(text, "not an archive at all, though long enough to hold a header"));
    EXPECT_FALSE(UnpackOnOneThread(text));
    EXPECT_FALSE(UnpackOnOneThread(dir.filePath("missing.7z")));
    EXPECT_FALSE(UnpackOnOneThread(dir.path()));
}
