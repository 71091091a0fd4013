// PC1 stream cipher: pinned output, key derivation, block and stream rules,
// and the progress protocol of file streams.

#include "CipherTestSupport.h"
#include "EncryptPC1.h"
#include "KestraBuildConfig.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The data comes in by value and data() detaches it, so the caller's bytes stay plain and one
// array can serve several calls. Each call sets up its own C_PC1Stream, so nothing carries over
// from an earlier call.
QByteArray Encipher(const char* key, QByteArray data)
{
    C_PC1Stream pc1;
    pc1.Setup(key);
    pc1.Encipher(reinterpret_cast<quint8*>(data.data()), data.size());
    return data;
}

// Starts again from the key, since the stream's state moves on with the bytes it has handled: a
// stream that has just enciphered could not decipher its own output from the start.
QByteArray Decipher(const char* key, QByteArray data)
{
    C_PC1Stream pc1;
    pc1.Setup(key);
    pc1.Decipher(reinterpret_cast<quint8*>(data.data()), data.size());
    return data;
}

// Worked through the key setup, word, code and assemble steps by hand
// (signed key bytes). Taking the key bytes as unsigned gives e3d48065ae65
// for the empty key instead, so these values also pin the signedness.
TEST(PC1Stream, EnciphersKnownVectors)
{
    const struct {
        const char* key;
        const char* cipherHex;
    } cases[] = {
        {"", "b9eaae0f2403"},
        {"QZK40372", "43a790fa40bb"},
        {"PaLuMvErTiQoS", "02c7f7fb1b9c"},
    };
    // Both directions are held against the pinned bytes. A round trip alone would still pass if
    // Encipher and Decipher shared the same mistake.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Encipher(c.key, "Kestra").toHex(), QByteArray(c.cipherHex));
        EXPECT_EQ(Decipher(c.key, QByteArray::fromHex(c.cipherHex)), QByteArray("Kestra"));
    }
}

TEST(PC1Stream, KeyDependsOnlyOnTheXorOfTheKeyText)
{
    const QByteArray plain = RandomBytes(1000, 1);
    // 'a' ^ 'b' ^ 'c' == 0x60 == '`'; "aa" and "abab" XOR to 0 like "".
    const struct {
        const char* encipherKey;
        const char* decipherKey;
    } sameXor[] = {{"abc", "abc"}, {"abc", "cba"}, {"abc", "`"}, {"", "aa"}, {"abab", ""}};
    for (const auto& c : sameXor) {
        SCOPED_TRACE(std::string(c.encipherKey) + " / " + c.decipherKey);
        const QByteArray cipher = Encipher(c.encipherKey, plain);
        // Rules out a cipher that changes nothing, with which the two checks below would pass for
        // any pair of keys.
        EXPECT_NE(cipher, plain);
        EXPECT_EQ(Decipher(c.decipherKey, cipher), plain);
        EXPECT_EQ(Encipher(c.decipherKey, plain), cipher);
    }
    // The counterexample: 'a' ^ 'b' ^ 'd' is 0x67, not 0x60, so this key must not open the text.
    EXPECT_NE(Decipher("abd", Encipher("abc", plain)), plain);
}

TEST(PC1Stream, EveryCipherByteDependsOnEarlierPlainBytes)
{
    QByteArray plain = RandomBytes(64, 2);
    const QByteArray cipher = Encipher("k", plain);
    // Flips the lowest bit of one byte in the middle, so that the bytes before, at and after it
    // can be compared separately.
    plain[10] = char(plain[10] ^ 1);
    const QByteArray changed = Encipher("k", plain);
    // Bytes 0 to 9 were enciphered before the change and must not notice it.
    EXPECT_EQ(changed.left(10), cipher.left(10));
    EXPECT_NE(changed[10], cipher[10]);
    // Compares the 53 remaining bytes as a whole, so it proves that the change reaches later
    // output, not that every later byte differs.
    EXPECT_NE(changed.mid(11), cipher.mid(11));
}

TEST(PC1Blocks, EachCallStartsAFreshStreamFromTheEngineKey)
{
    C_EncryptPC1 engine;
    const QByteArray half = RandomBytes(32, 3);
    const QByteArray whole = half + half;
    // Holds the one engine by reference, so state left over from an earlier call would show up in
    // the next result.
    auto block = [&engine](QByteArray data) {
        engine.EncryptBlock(reinterpret_cast<const quint8*>(data.constData()),
                            reinterpret_cast<quint8*>(data.data()), int(data.size()));
        return data;
    };
    const QByteArray first = block(half);
    EXPECT_EQ(block(half), first);
    // An engine built without a key must work with KESTRA_DEFAULT_KEY.
    EXPECT_EQ(first, Encipher(KESTRA_DEFAULT_KEY, half));
    // The same 32 bytes twice in one call: the first half matches a separate call, but the second
    // does not, because the stream runs on within a call and restarts only between calls.
    const QByteArray joined = block(whole);
    EXPECT_EQ(joined.left(32), first);
    EXPECT_NE(joined.mid(32), first);

    // In place, back to the plain bytes.
    QByteArray data = joined;
    engine.DecryptBlock(reinterpret_cast<const quint8*>(data.constData()),
                        reinterpret_cast<quint8*>(data.data()), int(data.size()));
    EXPECT_EQ(data, whole);

    // Another engine key gives other bytes.
    C_EncryptPC1 other(QByteArray("Z"));
    QByteArray otherBlock = half;
    other.EncryptBlock(reinterpret_cast<const quint8*>(half.constData()),
                       reinterpret_cast<quint8*>(otherBlock.data()), int(half.size()));
    EXPECT_NE(otherBlock, first);
}

// Sends data through real files, as CipherStream works from one open file to another. Run may be
// called repeatedly in a test: it truncates both files each time, so nothing of a longer earlier
// run remains.
class CipherStreamTest : public ::testing::Test {
protected:
    // Runs a file stream over data placed after `skip` leading bytes.
    QByteArray Run(const QByteArray& data, const char* password, bool decipher, I_CipherProgress* progress,
                   int* result, int skip = 0)
    {
        const QString sourcePath = m_dir.filePath(QStringLiteral("source"));
        const QString destinationPath = m_dir.filePath(QStringLiteral("destination"));
        QFile source(sourcePath);
        // The checks here are EXPECT, not ASSERT, because a fatal assertion can only stand in a
        // function that returns void.
        EXPECT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
        source.write(QByteArray(skip, 'h') + data);
        source.close();
        EXPECT_TRUE(source.open(QIODevice::ReadOnly));
        // CipherStream starts at the current position of the source, so the leading 'h' bytes must
        // be passed over before the call.
        source.seek(skip);
        QFile destination(destinationPath);
        EXPECT_TRUE(destination.open(QIODevice::WriteOnly | QIODevice::Truncate));
        *result = C_EncryptPC1::CipherStream(source, destination, password, QByteArray(KESTRA_DEFAULT_KEY),
                                             decipher, progress);
        // Closing flushes what is still buffered. Reopening then reads back what really reached
        // the file.
        destination.close();
        EXPECT_TRUE(destination.open(QIODevice::ReadOnly));
        return destination.readAll();
    }

    QTemporaryDir m_dir;
};

TEST_F(CipherStreamTest, NullPasswordSelectsTheDefaultKeyAndEmptyTheWhiteningTable)
{
    // 307,207 bytes, an odd length, so that a loop reading in even-sized pieces ends with a
    // partial one.
    const QByteArray plain = RandomBytes(300 * 1024 + 7, 4);
    int result = 0;
    const QByteArray withDefault = Run(plain, nullptr, false, nullptr, &result);
    EXPECT_EQ(result, 0xFFFF);
    EXPECT_EQ(withDefault, Encipher(KESTRA_DEFAULT_KEY, plain));
    // An empty password is a key of its own and must not fall back to the default key as the null
    // pointer does.
    const QByteArray withEmpty = Run(plain, "", false, nullptr, &result);
    EXPECT_EQ(withEmpty, Encipher("", plain));
    EXPECT_NE(withEmpty, withDefault);
    // Deciphering from a position inside the file covers only the rest.
    EXPECT_EQ(Run(withEmpty, "", true, nullptr, &result, 13), plain);
}

TEST_F(CipherStreamTest, ProgressStepsIncreaseStrictlyAndEndWithHundred)
{
    // Covers an empty file, files with fewer bytes than there are percentages, the boundary at
    // 100, and one of 204,801 bytes.
    for (int size : {0, 1, 3, 99, 100, 1000, 200 * 1024 + 1}) {
        SCOPED_TRACE(size);
        C_RecordingProgress progress;
        int result = 0;
        const QByteArray plain = RandomBytes(size, 5);
        EXPECT_EQ(Run(plain, "p", false, &progress, &result), Encipher("p", plain));
        EXPECT_EQ(result, C_RecordingProgress::kEndResult);
        const std::vector<int>& e = progress.events;
        // Fatal, because the indexing below needs the start mark -1, at least one step and the end
        // mark -2. Even the empty file must therefore report a step, which is 100.
        ASSERT_GE(e.size(), 3u);
        EXPECT_EQ(e.front(), -1);
        EXPECT_EQ(e.back(), -2);
        EXPECT_EQ(e[e.size() - 2], 100);
        // Drops the two marks and keeps the percentages between them.
        const std::vector<int> steps(e.begin() + 1, e.end() - 1);
        for (size_t i = 1; i < steps.size(); ++i)
            EXPECT_LT(steps[i - 1], steps[i]);
        // Together with the strict increase and the final 100, this keeps all steps within 1 to
        // 100, so a count of 100 can only mean that each value came exactly once.
        EXPECT_GE(steps.front(), 1);
        // Each whole percentage is reached once a file has 100 bytes or more.
        if (size >= 100) {
            EXPECT_EQ(steps.size(), 100u);
        }
    }
}

} // namespace
