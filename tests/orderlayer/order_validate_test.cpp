/*
 * Checks Validate() from the outside: a complete order is built, changed in one or more ways,
 * passed through Load and judged, and the issues that come back are compared by text, code, field
 * and order. Refusals are compared as whole lists, so a missing, extra or misplaced one fails the
 * test. Template families and VX36 have separate tables because their texts differ. Further tests
 * cover order files that would land on a chosen image, and the pre-flight warnings, which are also
 * run directly on images in memory.
 */
#include "OrderLayerFixture.h"
#include "PreflightWarnings.h"
#include "RomImage.h"

#include <QFile>

#include <unistd.h>

namespace {

using Change = std::function<void(Order*)>;

// One row of a refusal table: the change is made to an otherwise complete order, and refusals is
// the exact list expected afterwards. An empty list means the order must pass without any refusal.
struct RefusalCase
{
    const char* name;
    Change change;
    QStringList refusals;  // in the order the OK flow meets them
};

class ValidateTest : public OrderLayerTest
{
};

// Each rule of the template OK flow alone, then several at once, which come
// in the flow's order: data flash, customer name, customer code, form path.
TEST_F(ValidateTest, TemplateRefusalsCarryTheDialogsTextsInTheirOrder)
{
    // These texts are compared character by character, so their wording has to stay as Validate
    // gives it, uneven grammar included. The base address fills %1 as upper-case hex without
    // padding, such as E00 or FA00.
    const QString overlay = QStringLiteral("The Data Flash content will be overlay with APROM content using base "
                                           "address: 0x%1.");
    const QString tooLarge = QStringLiteral("The size of data flash file is too large to merged to APROM using base "
                                            "address: 0x%1.");
    const QString notEnabled = QStringLiteral("You have selected data flash file but didn't enable data flash "
                                              "function. Please enable data flash function or go back to previous "
                                              "page to unselect data flash file.");
    const QString dataFlash = ImageFile(QStringLiteral("data.bin"), 0x800, 3);
    // Chooses a data flash file of 0x800 bytes and sets the words separately, so a row can also
    // have the file chosen while the function is off.
    const auto withDataFlash = [dataFlash](Order* order, bool on, quint32 base) {
        order->Image(OrderImage::DataFlash).strPath = dataFlash;
        order->words = WordsWithDataFlash(on, base);
    };
    // The bases sit on both sides of each limit. With 0x800 bytes, 0xF800 ends exactly at 0x10000
    // and passes, while 0xFA00 would end at 0x10200 and is too large. The base 0x10F000 cut to
    // 0xFFFFF would be 0xF000, which fits, so that row fails if the upper bit is dropped before
    // the test.
    const std::vector<RefusalCase> cases = {
        {"a complete order", [](Order*) {}, {}},
        {"data flash right above the APROM image", [&](Order* o) { withDataFlash(o, true, 0x1000); }, {}},
        {"data flash ending at the APROM's end", [&](Order* o) { withDataFlash(o, true, 0xF800); }, {}},
        {"data flash image with data flash off", [&](Order* o) { withDataFlash(o, false, 0); }, {notEnabled}},
        {"base below the APROM image", [&](Order* o) { withDataFlash(o, true, 0xE00); }, {overlay.arg("E00")}},
        {"image past the APROM's end", [&](Order* o) { withDataFlash(o, true, 0xFA00); }, {tooLarge.arg("FA00")}},
        // The size test comes first, as in the dialogs.
        {"base both below the image and too high",
         [&](Order* o) {
             // An APROM image of 0xFC00 bytes reaches above the base 0xFA00, so both base rules
             // are broken at once. Only the size refusal is expected: the data flash step gives
             // one refusal, not two.
             o->Image(OrderImage::Aprom).strPath = ImageFile(QStringLiteral("big.bin"), 0xFC00);
             withDataFlash(o, true, 0xFA00);
         },
         {tooLarge.arg("FA00")}},
        // A base bit above the 0xFFFFF field (VX43's bit 20) still counts.
        {"base field bit above the APROM", [&](Order* o) { withDataFlash(o, true, 0x10F000); }, {tooLarge.arg("10F000")}},
        {"no customer name", [](Order* o) { o->customerName.clear(); }, {"Customer name cannot be empty."}},
        {"no customer code", [](Order* o) { o->customerCode.clear(); }, {"Customer code cannot be empty."}},
        {"no form path", [](Order* o) { SetFormPath(o, QString()); }, {"Please choose the form file location."}},
        {"form named .7z",
         [this](Order* o) { SetFormPath(o, PathIn(QStringLiteral("order.7Z"))); },
         {QStringLiteral("The form file %1 would be replaced by its own image archive; choose a name whose extension "
                         "is not .7z.")
              .arg(PathIn(QStringLiteral("order.7Z")))}},
        {"everything at once",
         [&](Order* o) {
             // With data flash off, the chosen file gives the one refusal about enabling it, and
             // no base address is judged.
             withDataFlash(o, false, 0);
             o->customerName.clear();
             o->customerCode.clear();
             SetFormPath(o, QString());
         },
         {notEnabled, "Customer name cannot be empty.", "Customer code cannot be empty.",
          "Please choose the form file location."}},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Order order = TemplateOrder();
        // The change comes before Load because some rows choose other image files, and Load has to
        // work on those paths.
        c.change(&order);
        Load(&order);
        const OrderIssues issues = Validate(order);
        EXPECT_EQ(TextsOf(issues, OrderIssue::Refusal), c.refusals);
        // HasRefusal has to agree with the list, also for the rows that expect nothing.
        EXPECT_EQ(HasRefusal(issues), !c.refusals.isEmpty());
    }
}

// Breaks one rule from each of three groups, so that code and field can be checked along with the
// order. The base 0xE00 lies below the APROM image, the name is empty, and the form would share
// its path with its own archive. The lower-case .7z here and the .7Z in the table above show that
// the extension is matched without regard to case.
TEST_F(ValidateTest, RefusalsSayWhatAndWhereByCodeAndField)
{
    Order order = TemplateOrder();
    order.Image(OrderImage::DataFlash).strPath = ImageFile(QStringLiteral("data.bin"), 0x800, 3);
    order.words = WordsWithDataFlash(true, 0xE00);
    order.customerName.clear();
    SetFormPath(&order, PathIn(QStringLiteral("order.7z")));
    Load(&order);
    const OrderIssues issues = Validate(order);
    // Has to be an ASSERT: the lines below index the list up to 2.
    ASSERT_EQ(issues.size(), 3);
    EXPECT_EQ(CodesOf(issues), (QList<OrderIssueCode>{OrderIssueCode::DataFlashRule, OrderIssueCode::CustomerNameEmpty,
                                                      OrderIssueCode::FormPathIsArchive}));
    EXPECT_EQ(issues[0].field, QStringLiteral("DataFlashBaseAddr"));
    EXPECT_EQ(issues[1].field, QStringLiteral("CustomerName"));
    EXPECT_EQ(issues[2].field, QStringLiteral("FormPath"));
}

// VX36's OK flow words its refusals its own way and needs an APROM image.
TEST_F(ValidateTest, VX36RefusalsCarryItsOwnTexts)
{
    const std::vector<RefusalCase> cases = {
        {"a complete order", [](Order*) {}, {}},
        {"no customer name", [](Order* o) { o->customerName.clear(); }, {"Customer name cannot be empty!"}},
        {"no customer code", [](Order* o) { o->customerCode.clear(); }, {"Customer code cannot be empty!"}},
        {"no form path", [](Order* o) { SetFormPath(o, QString()); }, {"Form file location should be specified!"}},
        {"no APROM image",
         [](Order* o) { o->Image(OrderImage::Aprom) = RomImage(); },
         {"There is no APROM image to save."}},
        {"all of them",
         [](Order* o) {
             o->customerName.clear();
             o->customerCode.clear();
             SetFormPath(o, QString());
             o->Image(OrderImage::Aprom) = RomImage();
         },
         {"Customer name cannot be empty!", "Customer code cannot be empty!", "Form file location should be specified!",
          "There is no APROM image to save."}},
    };
    for (const RefusalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Order order = VX36Order(false);
        Load(&order);
        // Here the change follows Load, so an emptied APROM image reaches Validate with neither
        // path nor data.
        c.change(&order);
        EXPECT_EQ(TextsOf(Validate(order), OrderIssue::Refusal), c.refusals);
    }
}

// The mend: a VX36 part with an embedded SPI flash names its SPI image in
// the form, so an order without one is refused instead of written.
TEST_F(ValidateTest, VX36PartWithSpiFlashRequiresItsImage)
{
    Order order = VX36Order(true);
    Load(&order);
    OrderIssues issues = Validate(order);
    // The missing image is the only issue of any kind, so the order is complete apart from it.
    ASSERT_EQ(issues.size(), 1);
    EXPECT_EQ(issues[0].code, OrderIssueCode::ImageRequired);
    EXPECT_EQ(issues[0].field, QStringLiteral("SPI Flash"));
    EXPECT_EQ(issues[0].text,
              QStringLiteral("The part VX36U16A has an embedded SPI flash: choose its SPI Flash image."));

    order.Image(OrderImage::SpiFlash).strPath = ImageFile(QStringLiteral("spi.bin"), 0x2000, 5);
    // Loads again because the SPI path was set after the first Load. The empty result then rules
    // out warnings as well as refusals.
    Load(&order);
    EXPECT_TRUE(Validate(order).isEmpty());
}

// The mend: the form, its archive or its read-me written where a chosen
// image is would replace the customer's firmware.
TEST_F(ValidateTest, OrderFilesOverAChosenImageAreRefused)
{
    // The change gets the fixture as a parameter, so the lambdas need no capture. An ASSERT that
    // fails inside one leaves only that lambda, and the loop still goes on to judge the case.
    struct PathCase
    {
        const char* name;
        std::function<void(OrderLayerTest*, Order*)> change;
        bool refused;
    };
    const std::vector<PathCase> cases = {
        {"form is the APROM image",
         [](OrderLayerTest*, Order* o) {
             // Sets the form path alone, leaving the archive and read-me paths as they were, so
             // that only the form can meet the image.
             o->paths.form = o->Image(OrderImage::Aprom).strPath;
         },
         true},
        {"form is the APROM image by another spelling",
         [](OrderLayerTest* t, Order* o) { o->paths.form = t->PathIn(QStringLiteral("sub/../app.bin")); }, true},
        {"form is a link to the APROM image",
         [](OrderLayerTest* t, Order* o) {
             // The link has a name of its own, so the clash shows only once the link is followed
             // to its target.
             const QString link = t->PathIn(QStringLiteral("link.frm"));
             ASSERT_TRUE(QFile::link(o->Image(OrderImage::Aprom).strPath, link));
             SetFormPath(o, link);
         },
         true},
        {"archive is the LDROM image",
         [](OrderLayerTest* t, Order* o) {
             o->Image(OrderImage::Ldrom).strPath = t->ImageFile(QStringLiteral("boot.7z"), 0x100, 2);
             // The form boot.frm gives the archive boot.7z, which is the file just chosen as LDROM
             // image. The form itself clashes with nothing.
             SetFormPath(o, t->PathIn(QStringLiteral("boot.frm")));
         },
         true},
        {"read-me is a hard link of the APROM image",
         [](OrderLayerTest* t, Order* o) {
             const QString readme = t->PathIn(QStringLiteral("order_Readme.txt"));
             // A hard link is a second name of the same file, with no target to follow. Comparing
             // paths, even resolved ones, cannot find it; the identity of the file has to be
             // compared.
             ASSERT_EQ(::link(QFile::encodeName(o->Image(OrderImage::Aprom).strPath).constData(),
                              QFile::encodeName(readme).constData()),
                       0);
         },
         true},
        {"form is a copy of the APROM image",
         [](OrderLayerTest* t, Order* o) {
             // A file of its own may be overwritten without touching the chosen image, so this
             // must not be refused.
             SetFormPath(o, t->ImageFile(QStringLiteral("copy.frm"), 0x1000));
         },
         false},
    };
    for (const PathCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The spelling sub/../app.bin resolves on disk only if sub exists. Making it again in
        // later rounds does no harm.
        QDir(PathIn(QString())).mkpath(QStringLiteral("sub"));
        Order order = TemplateOrder();
        c.change(this, &order);
        Load(&order);
        const OrderIssues issues = Validate(order);
        // Looks for this one code only, so other issues an unusual form path may bring do not
        // disturb the case.
        EXPECT_EQ(CodesOf(issues).contains(OrderIssueCode::FormPathIsImage), c.refused);
        for (const OrderIssue& issue : issues)
        {
            if (issue.code == OrderIssueCode::FormPathIsImage)
            {
                EXPECT_TRUE(issue.text.contains(QStringLiteral("would be written over it"))) << issue.text.toStdString();
            }
        }
        // Removes the names, not the image behind them. A read-me left over would still be the
        // APROM image under a second name and would make later cases with the same form path clash
        // too.
        QFile::remove(PathIn(QStringLiteral("link.frm")));
        QFile::remove(PathIn(QStringLiteral("order_Readme.txt")));
    }
}

// The pre-flight warnings come after every refusal, as warnings.
TEST_F(ValidateTest, PreflightWarningsFollowTheRefusals)
{
    Order order = TemplateOrder();
    // Overwrites the image before Load with 0x1000 bytes of 0xFF. Choosing the same file for LDROM
    // then gives three warnings: one erased image for each of the two uses, and one for the file
    // chosen twice. With the empty customer code that makes the four issues.
    WriteTestFile(order.Image(OrderImage::Aprom).strPath, QByteArray(0x1000, char(0xFF)));
    order.Image(OrderImage::Ldrom).strPath = order.Image(OrderImage::Aprom).strPath;
    order.customerCode.clear();
    Load(&order);
    const OrderIssues issues = Validate(order);
    ASSERT_EQ(issues.size(), 4);
    EXPECT_EQ(issues[0].code, OrderIssueCode::CustomerCodeEmpty);
    const QString aprom = order.Image(OrderImage::Aprom).strPath;
    EXPECT_EQ(TextsOf(issues, OrderIssue::Warning),
              (QStringList{QStringLiteral("The APROM image %1 holds only 0xFF bytes: it is an erased image.").arg(aprom),
                           QStringLiteral("The LDROM image %1 holds only 0xFF bytes: it is an erased image.").arg(aprom),
                           QStringLiteral("The same file %1 is chosen for APROM and LDROM.").arg(aprom)}));
    // Skips the refusal at index 0; what follows has to carry the common warning code.
    for (const OrderIssue& issue : issues.mid(1))
        EXPECT_EQ(issue.code, OrderIssueCode::PreflightWarning);
}

TEST_F(ValidateTest, BootFromLdromWithoutLdromImageIsWarnedByTheFamilysRule)
{
    // Stands in for a family's rule: bit 7 of the first word clear means boot from LDROM. value(0)
    // gives 0 for an empty list, so such a list would count as booting from LDROM instead of
    // failing on the index.
    m_template.bootsFromLdrom = [](const QList<quint32>& words) { return (words.value(0) & 0x80u) == 0; };
    Order order = TemplateOrder();
    Load(&order);
    EXPECT_TRUE(Validate(order).isEmpty());
    // Clears bit 7 alone, for example 0xFFFFFFFF to 0xFFFFFF7F. No new Load is needed, as only the
    // words change.
    order.words[0] &= ~0x80u;
    EXPECT_EQ(TextsOf(Validate(order), OrderIssue::Warning),
              QStringList{QStringLiteral("The chip boots from LDROM, but the order has no LDROM image.")});
}

} // namespace

// Only an image whose every byte is 0xFF is erased: one byte, a first or a
// last byte that differs, or uniform bytes other than 0xFF tell them apart.
TEST(PreflightErased, OnlyAllOxFFImagesAreErased)
{
    const QByteArray big(0x1000, char(0xFF));
    const std::vector<std::pair<QByteArray, bool>> cases = {
        {QByteArray(1, char(0xFF)), true},
        {big, true},
        {QByteArray(1, char(0xFE)), false},
        {QByteArray(0x1000, char(0x00)), false},
        {QByteArray(1, char(0x00)) + big, false},
        {big + QByteArray(1, char(0x7F)), false},
        {big + QByteArray(1, char(0x00)) + big, false},
    };
    for (const auto& [bytes, erased] : cases) {
        // Names the case by its first and last two bytes and its size, since the whole image would
        // flood the output.
        SCOPED_TRACE(bytes.left(2).toHex().toStdString() + "..." + bytes.right(2).toHex().toStdString() + " of "
                     + std::to_string(bytes.size()));
        RomImage image;
        // No file is there, so the verdict has to come from the bytes in data.
        image.strPath = QStringLiteral("/nonexistent/app.bin");
        image.data = bytes;
        // The other images are null, so a warning can only be about this one.
        const QStringList warnings = PreflightWarnings(PreflightImages{&image, nullptr, nullptr, nullptr}, false, 0);
        EXPECT_EQ(warnings.size(), erased ? 1 : 0) << warnings.join(QLatin1Char('\n')).toStdString();
        if (erased && !warnings.isEmpty())
        {
            // Checks the end only; the text before it names the image and its path.
            EXPECT_TRUE(warnings.first().endsWith(QStringLiteral("holds only 0xFF bytes: it is an erased image.")));
        }
    }
}
