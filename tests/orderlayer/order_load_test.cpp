/*
 * Checks what LoadOrderImages does with the files chosen for an order: the bytes it stores for
 * each memory, and the single refusal it gives when something is wrong. The tests start from a
 * valid order, change a path or a chip fact, load, and compare the issue's code and full text.
 * Some go on to Validate, which runs after loading and reports what the load step leaves to it.
 */
#include "OrderLayerFixture.h"

namespace {

class LoadOrderImagesTest : public OrderLayerTest
{
protected:
    OrderIssues LoadIssues(Order* order)
    {
        OrderIssues issues;
        LoadOrderImages(order, &issues);
        return issues;
    }
};

TEST_F(LoadOrderImagesTest, LimitsAreTheChipsMemories)
{
    const ChipFacts chip = TestChip(QStringLiteral("VX31A64D"), QStringLiteral("VX31"), true);
    // 64 KiB for the APROM and 4 KiB for the LDROM; the files of 0x10001 and 0x1001 bytes used
    // below are each one byte over.
    EXPECT_EQ(ImageLimit(chip, OrderImage::Aprom), 0x10000u);
    EXPECT_EQ(ImageLimit(chip, OrderImage::DataFlash), 0x10000u);  // inside the APROM
    EXPECT_EQ(ImageLimit(chip, OrderImage::Ldrom), 0x1000u);
    EXPECT_EQ(ImageLimit(chip, OrderImage::SpiFlash), 0x20000u);
}

// One refusal, the first the checks meet: the main dialog's (an image at
// all, each chosen file there), then the request check's loads in its
// order APROM, data flash, LDROM, SPI flash.
TEST_F(LoadOrderImagesTest, RefusesTheFirstBadImageWithTheDialogsText)
{
    struct Case
    {
        const char* name;
        std::function<void(Order*)> change;
        OrderIssueCode code;
        QString text;
    };
    const QString big = ImageFile(QStringLiteral("big.bin"), 0x10001);
    const QString bigLdrom = ImageFile(QStringLiteral("bigboot.bin"), 0x1001);
    // This path is never written, while empty.bin exists with 0 bytes. The first fails the check
    // that a file is there; the second passes it and fails when it is loaded.
    const QString missing = PathIn(QStringLiteral("gone.bin"));
    const QString empty = ImageFile(QStringLiteral("empty.bin"), 0);
    // Two rows hold two bad files to pin the order of the checks. An oversized APROM with a
    // missing data flash file reports the missing file, because presence is checked before
    // anything is loaded. An oversized LDROM with an empty data flash file reports the data flash,
    // which is loaded first.
    const std::vector<Case> cases = {
        {"no APROM and no LDROM",
         [](Order* o) { o->Image(OrderImage::Aprom) = RomImage(); }, OrderIssueCode::NoImage,
         "You have to select at least one choice(APROM or LDROM)"},
        {"a missing data flash file is found before any load",
         [&](Order* o) {
             o->Image(OrderImage::Aprom).strPath = big;
             o->Image(OrderImage::DataFlash).strPath = missing;
         },
         OrderIssueCode::ImageMissing, "Cannot find Data Flash file " + missing},
        {"APROM over the chip's size", [&](Order* o) { o->Image(OrderImage::Aprom).strPath = big; },
         OrderIssueCode::ImageTooLarge, "APROM Error: The size of file " + big + " is too large to save."},
        {"data flash is loaded before LDROM",
         [&](Order* o) {
             o->Image(OrderImage::Ldrom).strPath = bigLdrom;
             o->Image(OrderImage::DataFlash).strPath = empty;
         },
         OrderIssueCode::ImageMissing, "Data flash Error: Fail to load file " + empty},
        {"LDROM over the LDROM's size", [&](Order* o) { o->Image(OrderImage::Ldrom).strPath = bigLdrom; },
         OrderIssueCode::ImageTooLarge, "LDROM Error: The size of file " + bigLdrom + " is too large to save."},
        {"an SPI image for a chip without SPI flash",
         [&](Order* o) { o->Image(OrderImage::SpiFlash).strPath = empty; }, OrderIssueCode::ImageNotOrdered,
         "The chip VX31A64D has no SPI Flash to order: remove the SPI Flash image " + empty + "."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Order order = TemplateOrder();
        c.change(&order);
        const OrderIssues issues = LoadIssues(&order);
        // Exactly one issue, also in the rows with two bad files: loading stops at the first
        // refusal.
        ASSERT_EQ(issues.size(), 1);
        EXPECT_EQ(issues[0].severity, OrderIssue::Refusal);
        EXPECT_EQ(issues[0].code, c.code);
        EXPECT_EQ(issues[0].text, c.text);
    }
}

TEST_F(LoadOrderImagesTest, ReadsEachChosenImageWhole)
{
    Order order = TemplateOrder();
    // The template chip has no SPI flash, and an image for it would be refused, so both facts are
    // set before loading.
    order.chip.hasSpiFlash = true;
    order.chip.spiFlashSize = 0x20000;
    // This image and the SPI one fill their memories exactly, which shows that the limit itself is
    // still accepted.
    order.Image(OrderImage::Ldrom).strPath = ImageFile(QStringLiteral("boot.bin"), 0x1000, 2);
    order.Image(OrderImage::SpiFlash).strPath = ImageFile(QStringLiteral("spi.bin"), 0x20000, 4);
    EXPECT_TRUE(LoadIssues(&order).isEmpty());
    EXPECT_EQ(order.Image(OrderImage::Aprom).data, PatternBytes(0x1000));
    EXPECT_EQ(order.Image(OrderImage::Ldrom).data, PatternBytes(0x1000, 2));
    EXPECT_EQ(order.Image(OrderImage::SpiFlash).data, PatternBytes(0x20000, 4));
    // A memory with no file chosen stays empty and raises no issue.
    EXPECT_TRUE(order.Image(OrderImage::DataFlash).data.isEmpty());
}

TEST_F(LoadOrderImagesTest, VX36KeepsItsOwnApromMessageAndOrdersNoLdrom)
{
    Order order = VX36Order(false);
    order.Image(OrderImage::Aprom).strPath = ImageFile(QStringLiteral("big.bin"), 0x10001);
    OrderIssues issues = LoadIssues(&order);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].code, OrderIssueCode::ImageTooLarge);
    EXPECT_EQ(issues[0].text, QStringLiteral("The size of APROM file cannot be large than 64KB for VX36F072."));

    order = VX36Order(false);
    // 0x100 bytes would fit easily, so the refusal is about the memory and not the size.
    order.Image(OrderImage::Ldrom).strPath = ImageFile(QStringLiteral("boot.bin"), 0x100);
    issues = LoadIssues(&order);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].code, OrderIssueCode::ImageNotOrdered);

    // An APROM that cannot be read is the OK flow's to report, with the
    // loader's text, after the customer and form checks.
    order = VX36Order(false);
    const QString empty = ImageFile(QStringLiteral("empty.bin"), 0);
    order.Image(OrderImage::Aprom).strPath = empty;
    EXPECT_TRUE(LoadIssues(&order).isEmpty());
    order.customerName.clear();
    // The order of the list matters: the customer check comes first and the unreadable file after
    // it.
    EXPECT_EQ(TextsOf(Validate(order), OrderIssue::Refusal),
              (QStringList{QStringLiteral("Customer name cannot be empty!"), "Fail to load file " + empty}));
}

TEST_F(LoadOrderImagesTest, AnOrderWithoutFamilyIsAnUnknownChip)
{
    Order order = TemplateOrder();
    // The images stay valid and the chip keeps its name, so the missing family alone causes the
    // refusal, and the text can still name VX31A64D.
    order.family = nullptr;
    const OrderIssues issues = LoadIssues(&order);
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].code, OrderIssueCode::UnknownChip);
    EXPECT_EQ(issues[0].text, QStringLiteral("Fail to load chip info VX31A64D"));
    EXPECT_EQ(CodesOf(Validate(order)), QList<OrderIssueCode>{OrderIssueCode::UnknownChip});
}

} // namespace
