// VX43 orders end to end, on the shared harness: the VX31 design with the
// watchdog and reset debounce lists and the options the customer cannot
// change, carried from the request into the form.

#include "TemplateFamilyOrder.h"

namespace {

enum : int
{
    IDD_VX43 = 26005,
    kBodReset = 26005,
    kHysteresis = 26025,
    kWatchdog = 26062,
    kDebounce = 26063,
    kCorePower = 26064,
    kFormPath = 1127,
    kConfig0 = 26010,
    kConfig1 = 1194,
    IDC_DATAFLASH_BASE_EDIT = 26054,
};

using VX43OrderTest = TemplateFamilyOrderTest;

} // namespace

// VX43F256C: APROM 0x40000, LDROM 8 KB, SPI flash 1 MiB. Its request
// Config0 has bit 3 (core power, a hidden option) cleared: it is kept
// through every change, and each change tells of the difference.
TEST_F(VX43OrderTest, AnsweredOkProducesTheFormAndTheArchive)
{
    FormInfo info = Request("VX43F256C", 0xFFFFFFF7, 0);
    info.strApromFile = MakeImage("firmware.bin", 0x2345, 5);
    info.strLdromFile = MakeImage("loader.bin", 0x1000, 6);
    info.strDataFlashFile = MakeImage("table.bin", 0x400, 7);
    info.strSpiFlashFile = MakeImage("spi.bin", 0x8000, 8);
    const QString form = WorkPath("vx43.frm");
    const int nResult = RunWizard(info, IDD_VX43, [&](DialogDriver& d) {
        EXPECT_EQ(d.Title(), QStringLiteral("VX43 From File Generator"));
        EXPECT_FALSE(d.IsVisible(kCorePower));
        EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE_EDIT), QStringLiteral("00002400"));
        SaveScreenshot(d, "vx43_dialog");
        d.Select(kWatchdog, QStringLiteral("WDT_EN disabled after configuration"));
        d.Select(kDebounce, QStringLiteral("Reset debounce time: 70us"));
        d.Select(kHysteresis, QStringLiteral("OFF"));
        d.Click(kBodReset);
        // Bit 31 and bit 26 cleared, bits 8-9 = 2, bit 21 cleared; bit 3 kept.
        EXPECT_EQ(d.Text(kConfig0), QStringLiteral("0x7BDFFEF6"));
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0x00002400"));
        d.Type(kFormPath, form);
        d.Click(IDOK);
    });
    ASSERT_EQ(nResult, 0) << Transcript().toStdString();
    // One notice per change, recomputed value first.
    EXPECT_EQ(m_transcript.filter("0x7BDFFEFE <=> 0x7BDFFEF6").size(), 2) << Transcript().toStdString();

    const QString text = ExpectCompleteForm(form);
    SaveArtefact(form, "vx43_order.frm");
    for (const char* expected : {"VX43F256C", "0x7BDFFEF6", "Reset debounce time: 70us",
                                 "WDT_EN disabled after configuration", "BOD hysteresis          : OFF",
                                 "The supply of core power is still from LDO"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    const Members images = {{"firmware.bin", Pattern(0x2345, 5)}, {"loader.bin", Pattern(0x1000, 6)},
                            {"spi.bin", Pattern(0x8000, 8)}, {"table.bin", Pattern(0x400, 7)}};
    for (const auto& [name, bytes] : images.toStdMap())
        EXPECT_TRUE(text.contains(SumText(bytes)) && text.contains(CrcText(bytes))) << name.toStdString();
    EXPECT_TRUE(Extract(WorkPath("vx43.7z")) == images);
    EXPECT_EQ(Entries(TempPath()), QStringList{});
}

// VX43's default Config1 is erased whole: switching data flash on for a data
// flash image clears the base field with its bit 20, so the base is the one
// shown and the words hold no base beyond the APROM.
TEST_F(VX43OrderTest, DataFlashImageWithTheChipsDefaultWordsPlacesTheBaseWhole)
{
    FormInfo info = Request("VX43F256C", 0xFFFFFF7F, 0xFFFFFFFF);
    info.strApromFile = MakeImage("firmware.bin", 0x2345, 5);
    info.strLdromFile = MakeImage("loader.bin", 0x1000, 6);  // the default words boot from LDROM
    info.strDataFlashFile = MakeImage("table.bin", 0x400, 7);
    const QString form = WorkPath("vx43.frm");
    const int nResult = RunWizard(info, IDD_VX43, [&](DialogDriver& d) {
        EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE_EDIT), QStringLiteral("00002400"));
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0x00002400"));
        d.Type(kFormPath, form);
        d.Click(IDOK);
    });
    ASSERT_EQ(nResult, 0) << Transcript().toStdString();
    EXPECT_TRUE(ExpectCompleteForm(form).contains("0x00002400"));
}
