/*
 * Checks that firmware files are recognised by their content and turned into the flat byte image
 * of one memory. Input comes from objcopy and the other fixture tools, from single Intel HEX
 * records put together in the test, and from a small ELF64 file built by hand. FirmwareFile::Read
 * parses the bytes and must succeed before Place lays the data out for the memory that a
 * FirmwarePlacement describes; one Read can serve several Place calls. Refusals are checked by
 * their message, mostly word for word, and by the caller's image staying as it was.
 */
#include "FirmwareFile.h"

#include "FirmwareFixtures.h"
#include "QStringPrinter.h"
#include "TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Owns the temporary folder where the external tools find their input and leave their output.
class FirmwareFileTest : public ::testing::Test
{
protected:
    QString PathOf(const QString& name) const { return m_dir.filePath(name); }

    // The raw image written as name, converted by objcopy to format at address.
    QByteArray Converted(const QByteArray& raw, const QString& name, const QString& format, quint64 address,
                         const QStringList& extra = {})
    {
        // The suffix keeps the tool's input apart from its output, which takes the plain name.
        const QString rawPath = PathOf(name + QStringLiteral(".raw"));
        const QString out = PathOf(name);
        QString output;
        EXPECT_TRUE(WriteTestFile(rawPath, raw));
        EXPECT_TRUE(ConvertRawImage(rawPath, out, format, address, &output, extra)) << output.toStdString();
        return ReadTestFile(out);
    }

    // The three file names are fixed, so a second call in one test overwrites the files of the
    // first. The caller works on the returned bytes and is not affected.
    QByteArray TwoSegmentElf(const QByteArray& first, quint64 firstAddress, const QByteArray& second,
                             quint64 secondAddress)
    {
        const QString firstPath = PathOf(QStringLiteral("first.bin"));
        const QString secondPath = PathOf(QStringLiteral("second.bin"));
        const QString out = PathOf(QStringLiteral("two.elf"));
        QString output;
        EXPECT_TRUE(WriteTestFile(firstPath, first) && WriteTestFile(secondPath, second));
        EXPECT_TRUE(MakeTwoSegmentElf(m_dir.path(), firstPath, firstAddress, secondPath, secondAddress, out, &output))
            << output.toStdString();
        return ReadTestFile(out);
    }

    QTemporaryDir m_dir;
};

// With stated false, the lowest address in the file serves as the base instead of the one given.
// The list of other memories stays empty, so data outside this memory is refused unless the caller
// fills that list in.
FirmwarePlacement Memory(const char* name, quint64 base, quint64 size, bool stated = true)
{
    FirmwarePlacement placement;
    placement.memory = QString::fromLatin1(name);
    placement.base = base;
    placement.baseStated = stated;
    placement.size = size;
    return placement;
}

// An ELF64 file of one loadable segment: data at the physical address.
QByteArray Elf64OfOneSegment(quint64 address, const QByteArray& data)
{
    QByteArray file;
    // Appends the low bytes first, as a little-endian file needs: put(62, 2) adds 3E 00.
    auto put = [&file](quint64 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.append(char((value >> (8 * i)) & 0xFF));
    };
    // The literal is split after \x7F because the E would otherwise be read as one more hex digit.
    // These 7 bytes mark a 64-bit little-endian file, and the 9 zeros after them fill the 16-byte
    // identification.
    file.append("\x7F" "ELF\x02\x01\x01", 7);
    file.append(QByteArray(9, '\0'));
    put(2, 2), put(62, 2), put(1, 4);          // executable, x86-64, version
    put(0, 8), put(64, 8), put(0, 8);          // entry, program headers at 64, no sections
    // Flags, then the sizes and counts: a 64-byte file header and one 56-byte program header. 64 +
    // 56 = 120, which is why the segment's data is said to start at 120 below and can simply be
    // appended.
    put(0, 4), put(64, 2), put(56, 2), put(1, 2), put(64, 2), put(0, 2), put(0, 2);
    put(1, 4), put(5, 4), put(120, 8);         // PT_LOAD, R+X, its bytes at 120
    // Virtual and physical address, size in the file and in memory, and alignment. The two sizes
    // are equal, so the segment has no zero-filled tail.
    put(address, 8), put(address, 8), put(quint64(data.size()), 8), put(quint64(data.size()), 8), put(1, 8);
    return file + data;
}

// Reads bytes and places them; the error when either step refuses.
bool ReadAndPlace(const QByteArray& bytes, const FirmwarePlacement& placement, QByteArray* image, QString* error)
{
    FirmwareFile file;
    // Place runs only when Read succeeded, so error holds the message of the step that refused.
    // The name "fw" is what the expected messages start with.
    return file.Read(bytes, QStringLiteral("fw"), error) && file.Place(placement, image, error);
}

TEST_F(FirmwareFileTest, ObjcopyOutputConvertsBackToTheRawImageByteForByte)
{
    struct Case
    {
        const char* format;
        QStringList extra;
        // Used twice: objcopy puts the data there, and the memory is said to begin there.
        quint64 address;
        bool stated;  // the base is given (else the lowest address is taken)
        int size;
        FirmwareFormat expected;
    };
    // The sizes run from a single byte to several 64 KiB blocks. S1 records hold 16-bit addresses,
    // so the S-record case at 0x30000 needs a longer address form, and the forced S3 case covers
    // 32-bit addresses even for data at 0.
    const std::vector<Case> cases = {
        {"ihex", {}, 0, true, 12288, FirmwareFormat::IntelHex},
        {"ihex", {}, 0, true, 1, FirmwareFormat::IntelHex},
        // Past 64 KiB the file needs extended linear address records.
        {"ihex", {}, 0, true, 200000, FirmwareFormat::IntelHex},
        {"ihex", {}, 0x100000, false, 4096, FirmwareFormat::IntelHex},
        {"ihex", {}, 0x100000, true, 4096, FirmwareFormat::IntelHex},
        {"srec", {}, 0, true, 12288, FirmwareFormat::SRecord},
        {"srec", {}, 0x30000, false, 70000, FirmwareFormat::SRecord},
        {"srec", {QStringLiteral("--srec-forceS3")}, 0, true, 4097, FirmwareFormat::SRecord},
        {"srec", {QStringLiteral("--srec-len=64")}, 0, true, 5000, FirmwareFormat::SRecord},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " at " + std::to_string(c.address) + ", " + std::to_string(c.size) + " bytes");
        const QByteArray raw = PatternBytes(c.size, c.size);
        const QByteArray text = Converted(raw, QStringLiteral("fw.%1").arg(c.size), QString::fromLatin1(c.format),
                                          c.address, c.extra);
        EXPECT_EQ(DetectFirmwareFormat(text), c.expected);
        QByteArray image;
        QString error;
        // 512 KiB is more than the largest case of 200000 bytes. The image must still come out as
        // long as the raw data, not padded to the memory's size.
        ASSERT_TRUE(ReadAndPlace(text, Memory("APROM", c.address, 512 * 1024, c.stated), &image, &error))
            << error.toStdString();
        EXPECT_EQ(image, raw);
    }
}

TEST_F(FirmwareFileTest, ElfSegmentsGoToTheMemoryTheirPhysicalAddressNames)
{
    const QByteArray aprom = PatternBytes(12288, 3);
    const QByteArray ldrom = PatternBytes(4096, 9);
    const QByteArray elf = TwoSegmentElf(aprom, 0, ldrom, 0x100000);
    ASSERT_EQ(DetectFirmwareFormat(elf), FirmwareFormat::Elf);
    FirmwareFile file;
    QString error;
    ASSERT_TRUE(file.Read(elf, QStringLiteral("two.elf"), &error)) << error.toStdString();

    FirmwarePlacement apromMemory = Memory("APROM", 0, 65536);
    FirmwarePlacement ldromMemory = Memory("LDROM", 0x100000, 4096);
    // Each range runs from its first address to one past its last. A segment inside another
    // memory's range is passed over here instead of being refused as out of bounds.
    apromMemory.others = {{0x100000, 0x100000 + 4096}};
    ldromMemory.others = {{0, 65536}};
    QByteArray image;
    ASSERT_TRUE(file.Place(apromMemory, &image, &error)) << error.toStdString();
    EXPECT_EQ(image, aprom);
    // Places the same parsed file again without a second Read, and the new image replaces the
    // APROM's.
    ASSERT_TRUE(file.Place(ldromMemory, &image, &error)) << error.toStdString();
    EXPECT_EQ(image, ldrom);

    // Alone, the APROM would reach the LDROM's address: the file is refused,
    // and the image last made is kept.
    EXPECT_FALSE(file.Place(Memory("APROM", 0, 65536), &image, &error));
    EXPECT_EQ(error, QStringLiteral("two.elf: segment 2: data at address 0x00100000 lies beyond the APROM (65536 bytes "
                                    "from 0x00000000)"));
    EXPECT_EQ(image, ldrom);
}

TEST_F(FirmwareFileTest, GapsAreErasedBytesAndEqualBytesMayOverlap)
{
    // The third record repeats the 03 04 that the first already put at 0x0002, which is allowed
    // because the bytes agree.
    const QByteArray text = IntelHexRecord(0, 0x0000, "\x01\x02\x03\x04") + IntelHexRecord(0, 0x0010, "\x05\x06")
                            + IntelHexRecord(0, 0x0002, "\x03\x04") + IntelHexEnd();
    QByteArray image;
    QString error;
    ASSERT_TRUE(ReadAndPlace(text, Memory("APROM", 0, 4096), &image, &error)) << error.toStdString();
    // The highest address written is 0x11, so the image is 0x12 = 18 bytes long. The 12 bytes from
    // 0x04 to 0x0F are set by no record and stay 0xFF.
    QByteArray expected(0x12, char(0xFF));
    expected.replace(0, 4, "\x01\x02\x03\x04");
    expected.replace(0x10, 2, "\x05\x06");
    EXPECT_EQ(image, expected);

    // objcopy lays the same file out alike when told to fill with 0xFF.
    const QString hex = PathOf(QStringLiteral("gap.hex"));
    const QString bin = PathOf(QStringLiteral("gap.bin"));
    QString output;
    ASSERT_TRUE(WriteTestFile(hex, text));
    ASSERT_TRUE(RunFixtureTool(QStringLiteral("objcopy"),
                               {QStringLiteral("-I"), QStringLiteral("ihex"), QStringLiteral("-O"), QStringLiteral("binary"),
                                QStringLiteral("--gap-fill"), QStringLiteral("0xff"), hex, bin},
                               &output))
        << output.toStdString();
    EXPECT_EQ(ReadTestFile(bin), expected);
}

TEST_F(FirmwareFileTest, DamagedFilesAreRefusedNamingTheLineAndTheAddress)
{
    const QByteArray good = IntelHexRecord(0, 0x0000, PatternBytes(16)) + IntelHexRecord(0, 0x0010, PatternBytes(16, 5))
                            + IntelHexRecord(0, 0x0020, PatternBytes(16, 7)) + IntelHexEnd();
    QByteArray badSum = good;
    badSum[good.indexOf("\r\n:", good.indexOf("\r\n:") + 1) - 1] ^= 1;  // the second record's checksum
    // The data record's count 07 covers 2 address bytes, 4 data bytes and the checksum.
    // 07+00+00+01+02+03+04 = 11 hex, whose complement is the EE at its end.
    const QByteArray srecord = "S00600004844521B\r\nS107000001020304EE\r\nS9030000FC\r\n";
    struct Case
    {
        const char* what;
        QByteArray bytes;
        quint64 size;  // of the memory, from 0
        QString message;
    };
    // The second case keeps the line break and 18 characters of record 2, enough to hold its
    // address, so the message can name it. With a memory of 0x28 bytes, record 3 at 0x20 still
    // fits for 8 bytes, and the message gives the first address outside, not the record's start.
    // In the overlap cases 0x0102 agrees and 0x0103 differs, 04 against 09, so 0x0103 is named
    // whichever record comes first.
    const std::vector<Case> cases = {
        {"bad checksum", badSum, 4096, QStringLiteral("fw: line 2: bad record checksum (address 0x00000010)")},
        {"cut in a record", good.left(good.indexOf("\r\n:", 10) + 20), 4096,
         QStringLiteral("fw: line 2: record cut short, the file is truncated (address 0x00000010)")},
        {"no end record", good.left(good.lastIndexOf(':')), 4096,
         QStringLiteral("fw: the file is truncated: no end-of-file record after line 3")},
        {"beyond the memory", good, 0x28, QStringLiteral("fw: line 3: data at address 0x00000028 lies beyond the APROM (40 "
                                                         "bytes from 0x00000000)")},
        {"different bytes at one address",
         IntelHexRecord(0, 0x0100, "\x01\x02\x03\x04") + IntelHexRecord(0, 0x0102, "\x03\x09") + IntelHexEnd(), 4096,
         QStringLiteral("fw: line 2 puts other bytes at address 0x00000103 than line 1 does")},
        {"different bytes, records out of order",
         IntelHexRecord(0, 0x0102, "\x03\x09") + IntelHexRecord(0, 0x0100, "\x01\x02\x03\x04") + IntelHexEnd(), 4096,
         QStringLiteral("fw: line 1 puts other bytes at address 0x00000103 than line 2 does")},
        {"unknown record type", IntelHexRecord(0, 0, "\x01") + IntelHexRecord(6, 0x40, "\x01") + IntelHexEnd(), 4096,
         QStringLiteral("fw: line 2: unknown record type 06 (address 0x00000040)")},
        {"text after the records", IntelHexRecord(0, 0, "\x01") + "hello\r\n" + IntelHexEnd(), 4096,
         QStringLiteral("fw: line 2: not an Intel HEX record (address 0x00000000)")},
        {"nothing but the end", IntelHexEnd(), 4096, QStringLiteral("fw: holds no data")},
        {"S-record bad checksum", QByteArray(srecord).replace("EE", "EF"), 4096,
         QStringLiteral("fw: line 2: bad record checksum (address 0x00000000)")},
        {"S-record without termination", srecord.left(srecord.indexOf("S9")), 4096,
         QStringLiteral("fw: the file is truncated: no termination record after line 2")},
        {"S-record type S4", QByteArray(srecord).replace("S107", "S407"), 4096,
         QStringLiteral("fw: line 2: unknown record type S4 (address 0x00000000)")},
        {"S-record beyond the memory", srecord, 3,
         QStringLiteral("fw: line 2: data at address 0x00000003 lies beyond the APROM (3 bytes from 0x00000000)")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts with content, so a refusal that cleared or partly filled the image would be seen.
        QByteArray image = "kept";
        QString error;
        EXPECT_FALSE(ReadAndPlace(c.bytes, Memory("APROM", 0, c.size), &image, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(image, QByteArray("kept"));
    }
}

TEST_F(FirmwareFileTest, DamagedElfFilesAreRefusedNamingTheSegment)
{
    const QByteArray elf = TwoSegmentElf(PatternBytes(8192, 3), 0, PatternBytes(4096, 9), 0x100000);
    // objcopy's object of a raw file has sections but no program headers.
    const QByteArray object = Converted(PatternBytes(64), QStringLiteral("o.elf"), QStringLiteral("elf32-i386"), 0);
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    // The cut at half the file plus 6000 bytes has to fall inside the second segment's data. That
    // depends on the segment sizes and on where the fixture tool puts them in the file, so check
    // the number when either changes.
    const std::vector<Case> cases = {
        {"cut inside the second segment", elf.left(elf.size() / 2 + 6000),
         QStringLiteral("fw: segment 2: its 4096 bytes run past the end of the file, the file is truncated (address "
                        "0x00100000)")},
        {"no loadable segment", object, QStringLiteral("fw: holds no loadable segment")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QByteArray image;
        QString error;
        // 1 << 24 is 16 MiB, which also covers the segment at 0x100000, so neither case can be
        // refused for lying outside the memory.
        EXPECT_FALSE(ReadAndPlace(c.bytes, Memory("APROM", 0, 1 << 24), &image, &error));
        EXPECT_EQ(error, c.message);
        EXPECT_TRUE(image.isEmpty());
    }
    // A 64-bit file: read alike; a segment past the top of the address
    // space is refused rather than wrapped round.
    QByteArray image;
    QString error;
    ASSERT_TRUE(ReadAndPlace(Elf64OfOneSegment(0x100000, PatternBytes(48)), Memory("LDROM", 0x100000, 4096), &image, &error))
        << error.toStdString();
    EXPECT_EQ(image, PatternBytes(48));
    // Only 16 addresses are left from 0xFFFFFFFFFFFFFFF0 on, so 32 bytes would wrap to 0x10. The
    // base is not stated, so it would follow the segment, and 32 bytes would fit in 4096: the end
    // of the address space is the only reason left to refuse.
    EXPECT_FALSE(ReadAndPlace(Elf64OfOneSegment(0xFFFFFFFFFFFFFFF0u, PatternBytes(32)), Memory("LDROM", 0, 4096, false),
                              &image, &error));
    EXPECT_EQ(error, QStringLiteral("fw: segment 1: its 32 bytes run past the end of the address space (address "
                                    "0xFFFFFFFFFFFFFFF0)"));

    // Cut inside its headers, the file is no ELF libelf reads.
    FirmwareFile file;
    // An ELF header takes 52 bytes in a 32-bit file and 64 in a 64-bit one, so 40 bytes cut it in
    // either. Only the start of the message is compared; the rest is left open.
    EXPECT_FALSE(file.Read(elf.left(40), QStringLiteral("fw"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("fw: not a readable ELF file: "))) << error.toStdString();
}

TEST(FirmwareFormatTest, TheContentNotTheNameTellsTheFormat)
{
    struct Case
    {
        const char* what;
        // The opening bytes are enough: none of the records here is followed by an end record.
        QByteArray head;
        FirmwareFormat expected;
    };
    // Leading blanks and empty lines are skipped before the first record is looked for. A colon or
    // an S alone does not decide: what follows must look like a record, or the content counts as
    // raw, as does an empty file. The binary case passes its length because a plain C string would
    // stop at the zero bytes.
    const std::vector<Case> cases = {
        {"Intel HEX", ":10000000000102030405060708090A0B0C0D0E0F78", FirmwareFormat::IntelHex},
        {"Intel HEX after blank lines", "\r\n\n  :020000040001F9", FirmwareFormat::IntelHex},
        {"S-record", "S00600004844521B", FirmwareFormat::SRecord},
        {"ELF magic", QByteArray("\x7F" "ELF\x01\x01\x01", 7), FirmwareFormat::Elf},
        {"a colon then binary", QByteArray(":\x10\x00\x00", 4), FirmwareFormat::Raw},
        {"an S then text", "Some notes", FirmwareFormat::Raw},
        {"erased flash", QByteArray(64, char(0xFF)), FirmwareFormat::Raw},
        {"pattern bytes", PatternBytes(64), FirmwareFormat::Raw},
        {"empty", QByteArray(), FirmwareFormat::Raw},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DetectFirmwareFormat(c.head), c.expected);
    }
}

}  // namespace
