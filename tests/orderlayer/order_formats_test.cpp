/*
 * Writes raw firmware images, converts them to Intel HEX, S-record or ELF, and checks that an
 * order loaded from the converted files holds the same bytes and form checksums as one loaded from
 * the raw files. A test sets the image paths on an order, loads it, and then looks at the archive
 * members, the form lines or the issues. Damaged or misplaced data is checked through the issues
 * LoadOrderImages fills, down to the record's line and its address. Chip facts such as the LDROM
 * base have to be set before loading, because they decide how addresses map to image offsets.
 */
#include "OrderContent.h"
#include "OrderLayerFixture.h"

#include "FirmwareFixtures.h"

namespace {

// Far above the APROM images, which start at 0 and take 0x3000 bytes in the shared ELF, so the two
// segments cannot overlap.
constexpr quint64 kLdromBase = 0x100000;

class OrderFormatsTest : public OrderLayerTest
{
protected:
    // The raw file raw converted by objcopy into name, its first byte at address.
    QString Converted(const QString& raw, const QString& name, const QString& format, quint64 address)
    {
        // A failed conversion is recorded with EXPECT and the path is still returned, because the
        // ASSERT macros need a function that returns void. The load that follows then fails as
        // well, and the objcopy output above it gives the cause.
        QString output;
        EXPECT_TRUE(ConvertRawImage(raw, PathIn(name), format, address, &output)) << output.toStdString();
        return PathIn(name);
    }

    // Puts the APROM bytes at address 0 and the LDROM bytes at kLdromBase in one file. The file
    // name is fixed, so two calls in the same directory write to the same path.
    QString TwoSegmentElf(const QString& aprom, const QString& ldrom)
    {
        QString output;
        EXPECT_TRUE(MakeTwoSegmentElf(m_dir.path(), aprom, 0, ldrom, kLdromBase, PathIn(QStringLiteral("two.elf")),
                                      &output))
            << output.toStdString();
        return PathIn(QStringLiteral("two.elf"));
    }

    // Hands the issues back instead of failing on them, for tests that expect a refusal. The order
    // is loaded in place, so a caller can also check which image data it holds afterwards.
    static OrderIssues LoadIssues(Order* order)
    {
        OrderIssues issues;
        LoadOrderImages(order, &issues);
        return issues;
    }

    // The form's checksum and CRC lines, which must not depend on the file's format.
    static FormValueList ChecksumLines(const Order& order)
    {
        // Keeps the form's own order, so two orders compare equal when keys, values and sequence
        // all agree.
        FormValueList lines;
        for (const auto& value : TemplateFormValues(order))
            if (value.first.startsWith(QLatin1String("CheckSum_")) || value.first.startsWith(QLatin1String("CRC32_")))
                lines.append(value);
        return lines;
    }

    // Leaves the member names out, because they differ by design between a raw and a converted
    // source while the bytes must not.
    static QList<QByteArray> ArchivedBytes(const Order& order)
    {
        QList<QByteArray> bytes;
        for (const ArchiveImage& image : ArchiveImages(order))
            bytes << image.bytes;
        return bytes;
    }

    static QStringList ArchivedNames(const Order& order)
    {
        QStringList names;
        for (const ArchiveImage& image : ArchiveImages(order))
            names << image.name;
        return names;
    }
};

TEST_F(OrderFormatsTest, AnOrderFromHexSRecordOrElfEqualsTheOrderFromTheRawImages)
{
    // Both sizes fit their memories: 0x3000 bytes in the 64 KiB APROM and 0x0C00 in the 4 KiB
    // LDROM. The order loaded from these two files is the reference for each case below.
    const QString apromBin = ImageFile(QStringLiteral("firmware.bin"), 0x3000, 4);
    const QString ldromBin = ImageFile(QStringLiteral("boot.bin"), 0x0C00, 8);
    Order raw = TemplateOrder();
    raw.Image(OrderImage::Aprom).strPath = apromBin;
    raw.Image(OrderImage::Ldrom).strPath = ldromBin;
    ASSERT_NO_FATAL_FAILURE(Load(&raw));
    ASSERT_EQ(ArchivedNames(raw), (QStringList{QStringLiteral("firmware.bin"), QStringLiteral("boot.bin")}));

    struct Case
    {
        const char* format;
        QString aprom;
        QString ldrom;
        FirmwareFormat expected;
    };
    const std::vector<Case> cases = {
        {"ihex", QStringLiteral("app.hex"), QStringLiteral("boot.hex"), FirmwareFormat::IntelHex},
        {"srec", QStringLiteral("app.s19"), QStringLiteral("boot.s19"), FirmwareFormat::SRecord},
        // A name that says nothing of the content: the content decides.
        {"ihex", QStringLiteral("app.dat"), QStringLiteral("boot.dat"), FirmwareFormat::IntelHex},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.aprom.toStdString());
        // A fresh order for each case, so that no bytes or detected format from the case before
        // can make the comparison pass.
        Order converted = TemplateOrder();
        converted.Image(OrderImage::Aprom).strPath = Converted(apromBin, c.aprom, QString::fromLatin1(c.format), 0);
        // The LDROM at its address in the chip's map; with no base stated, the
        // file's lowest address is its first byte.
        converted.Image(OrderImage::Ldrom).strPath = Converted(ldromBin, c.ldrom, QString::fromLatin1(c.format), kLdromBase);
        ASSERT_NO_FATAL_FAILURE(Load(&converted));
        // The detected format is checked apart from the bytes, which shows that app.dat was
        // recognised by its content.
        EXPECT_EQ(converted.Image(OrderImage::Aprom).sourceFormat, c.expected);
        EXPECT_EQ(converted.Image(OrderImage::Ldrom).sourceFormat, c.expected);
        EXPECT_EQ(ArchivedBytes(converted), ArchivedBytes(raw));
        EXPECT_EQ(ChecksumLines(converted), ChecksumLines(raw));
        // The extension is added to the whole source name, so app.hex becomes app.hex.bin: the
        // member holds the converted bytes, not the HEX text.
        EXPECT_EQ(ArchivedNames(converted), (QStringList{c.aprom + QStringLiteral(".bin"), c.ldrom + QStringLiteral(".bin")}));
    }
}

TEST_F(OrderFormatsTest, OneElfForTwoMemoriesNeedsTheBaseOfEach)
{
    const QString apromBin = ImageFile(QStringLiteral("firmware.bin"), 0x3000, 4);
    const QString ldromBin = ImageFile(QStringLiteral("boot.bin"), 0x1000, 8);
    const QString elf = TwoSegmentElf(apromBin, ldromBin);
    Order raw = TemplateOrder();
    raw.Image(OrderImage::Aprom).strPath = apromBin;
    raw.Image(OrderImage::Ldrom).strPath = ldromBin;
    ASSERT_NO_FATAL_FAILURE(Load(&raw));

    Order stated = TemplateOrder();
    // With this base stated, each memory picks its own part of the shared ELF: the APROM the data
    // from 0, the LDROM the data from 0x100000. It must be set before Load.
    stated.chip.ldromBase = qint64(kLdromBase);
    stated.Image(OrderImage::Aprom).strPath = elf;
    stated.Image(OrderImage::Ldrom).strPath = elf;
    ASSERT_NO_FATAL_FAILURE(Load(&stated));
    EXPECT_EQ(ArchivedBytes(stated), ArchivedBytes(raw));
    EXPECT_EQ(ChecksumLines(stated), ChecksumLines(raw));
    // Two members from one file: the second carries its memory's label.
    EXPECT_EQ(ArchivedNames(stated).size(), 2);
    EXPECT_NE(ArchivedNames(stated)[0], ArchivedNames(stated)[1]);
    // Meant, so no warning of one file chosen twice; a raw file still gets it.
    EXPECT_FALSE(TextsOf(Validate(stated), OrderIssue::Warning).join('\n').contains(QStringLiteral("The same file")));
    Order twice = raw;
    twice.Image(OrderImage::Ldrom) = RomImage();
    twice.Image(OrderImage::Ldrom).strPath = PathIn(QStringLiteral("twice.bin"));
    twice.Image(OrderImage::Aprom).strPath = twice.Image(OrderImage::Ldrom).strPath;
    // 0x800 bytes fit the LDROM as well as the APROM, so loading succeeds and Validate gets as far
    // as the warning.
    ASSERT_TRUE(WriteTestFile(twice.Image(OrderImage::Ldrom).strPath, PatternBytes(0x800, 2)));
    ASSERT_NO_FATAL_FAILURE(Load(&twice));
    EXPECT_TRUE(TextsOf(Validate(twice), OrderIssue::Warning).join('\n').contains(QStringLiteral("The same file")));

    Order unstated = stated;
    unstated.chip.ldromBase = -1;
    // The copy still carries the images loaded for stated. Without this reset, the check at the
    // end that nothing is archived would meet those old bytes.
    unstated.Image(OrderImage::Aprom) = RomImage();
    unstated.Image(OrderImage::Ldrom) = RomImage();
    unstated.Image(OrderImage::Aprom).strPath = elf;
    unstated.Image(OrderImage::Ldrom).strPath = elf;
    const OrderIssues issues = LoadIssues(&unstated);
    // One issue stands for both memories, and its text is put under the APROM.
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].code, OrderIssueCode::ImageShared);
    EXPECT_EQ(issues[0].text,
              "APROM Error: the file " + elf + " is chosen for the APROM and the LDROM, and the chip data does not "
              "state where both memories start to tell their data apart: give each memory a file of its own.");
    EXPECT_TRUE(ArchivedBytes(unstated).isEmpty());
}

TEST_F(OrderFormatsTest, BadFilesAreRefusedNamingTheFileTheRecordAndTheAddress)
{
    const QByteArray good = IntelHexRecord(0, 0x0000, PatternBytes(16)) + IntelHexRecord(0, 0x0010, PatternBytes(16, 5))
                            + IntelHexEnd();
    QByteArray badSum = good;
    badSum[good.indexOf("\r\n", good.indexOf("\r\n") + 2) - 1] ^= 1;
    // A type 4 record gives the upper 16 address bits, here 0x0001, so the data byte lands at
    // 0x00010000, the first address past 64 KiB. The length 2 is passed because the leading zero
    // byte would otherwise end the string.
    QByteArray beyond = IntelHexRecord(4, 0, QByteArray("\x00\x01", 2)) + IntelHexRecord(0, 0x0000, "\x01") + IntelHexEnd();
    struct Case
    {
        const char* what;
        OrderImage image;
        QString prefix;
        QByteArray bytes;
        OrderIssueCode code;
        QString text;  // after the file's name
        qint64 ldromBase = -1;  // as the chip data states it
    };
    const std::vector<Case> cases = {
        {"bad checksum", OrderImage::Aprom, "APROM Error: ", badSum, OrderIssueCode::ImageDamaged,
         ": line 2: bad record checksum (address 0x00000010)"},
        {"truncated", OrderImage::Aprom, "APROM Error: ", good.left(good.size() - 8), OrderIssueCode::ImageDamaged,
         ": line 3: record cut short, the file is truncated (address 0x00000000)"},
        {"overlap", OrderImage::Aprom, "APROM Error: ", IntelHexRecord(0, 0, "\x01\x02") + IntelHexRecord(0, 1, "\x03") + IntelHexEnd(),
         OrderIssueCode::ImageDamaged, ": line 2 puts other bytes at address 0x00000001 than line 1 does"},
        {"APROM data beyond the 64 KiB APROM", OrderImage::Aprom, "APROM Error: ", beyond, OrderIssueCode::ImageTooLarge,
         ": line 2: data at address 0x00010000 lies beyond the APROM (65536 bytes from 0x00000000)"},
        {"LDROM data beyond its 4 KiB from the lowest address", OrderImage::Ldrom, "LDROM Error: ",
         IntelHexRecord(0, 0x0100, "\x01") + IntelHexRecord(0, 0x1100, "\x02") + IntelHexEnd(),
         OrderIssueCode::ImageTooLarge,
         ": line 2: data at address 0x00001100 lies beyond the LDROM (4096 bytes from 0x00000100)"},
        {"LDROM data below the base the chip data states", OrderImage::Ldrom, "LDROM Error: ",
         IntelHexRecord(4, 0, QByteArray("\x00\x10", 2)) + IntelHexRecord(0, 0x0000, "\x01")
             + IntelHexRecord(4, 0, QByteArray("\x00\x0F", 2)) + IntelHexRecord(0, 0xFFF0, "\x02") + IntelHexEnd(),
         OrderIssueCode::ImageTooLarge,
         ": line 4: data at address 0x000FFFF0 lies below the LDROM, which starts at 0x00100000", 0x100000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QString path = PathIn(QStringLiteral("bad.hex"));
        ASSERT_TRUE(WriteTestFile(path, c.bytes));
        Order order = TemplateOrder();
        order.Image(c.image).strPath = path;
        order.chip.ldromBase = c.ldromBase;
        const OrderIssues issues = LoadIssues(&order);
        ASSERT_EQ(issues.size(), 1);
        EXPECT_EQ(issues[0].severity, OrderIssue::Refusal);
        EXPECT_EQ(issues[0].code, c.code);
        // These texts name the file without its directory, unlike the size refusal of a raw file,
        // which gives the full path.
        EXPECT_EQ(issues[0].text, c.prefix + QStringLiteral("bad.hex") + c.text);
        // A refused file leaves no partial data behind, even when its earlier records were good.
        EXPECT_TRUE(order.Image(c.image).data.isEmpty());
    }
}

TEST_F(OrderFormatsTest, VX36HoldsTheConvertedApromAsItsFormsBin)
{
    const QString apromBin = ImageFile(QStringLiteral("firmware.bin"), 0x2000, 6);
    Order order = VX36Order(false);
    order.Image(OrderImage::Aprom).strPath = Converted(apromBin, QStringLiteral("app.hex"), QStringLiteral("ihex"), 0);
    ASSERT_NO_FATAL_FAILURE(Load(&order));
    const QList<ArchiveImage> images = ArchiveImages(order);
    ASSERT_EQ(images.size(), 1);
    // This family's member is named order.bin, not app.hex.bin as the other orders would have it.
    EXPECT_EQ(images[0].name, QStringLiteral("order.bin"));
    EXPECT_EQ(images[0].bytes, PatternBytes(0x2000, 6));

    // Its text is larger than the chip's APROM, its image is not; an image
    // that is gets the converted image's refusal.
    const QString big = ImageFile(QStringLiteral("big.bin"), 0x10001, 6);
    order.Image(OrderImage::Aprom) = RomImage();
    order.Image(OrderImage::Aprom).strPath = Converted(big, QStringLiteral("big.hex"), QStringLiteral("ihex"), 0);
    const OrderIssues issues = LoadIssues(&order);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].code, OrderIssueCode::ImageTooLarge);
    // Which line first crosses the limit depends on how many bytes objcopy puts into a record, so
    // the text is compared only up to the line number.
    EXPECT_TRUE(issues[0].text.startsWith(QStringLiteral("APROM Error: big.hex: line "))) << issues[0].text.toStdString();
}

}  // namespace
