// TQ60 orders end to end: the user clicks radio buttons and check boxes in
// the real dialog; the form comes from the real engine and template
// archive, the images go into the archive through the real 7zr.

#include "TemplateFamilyOrder.h"

namespace {

enum : int
{
    IDD_TQ60 = 26004,
    kSecurityLock = 26016,
    kDataFlash = 26017,
    kExternalCrystal = 26029,
    kVolt26 = 26033,
    kBootLdromIap = 26043,
    kBrownOutDetector = 26051,
    kWatchdog = 26053,
    kBase = 26054,
    kDataFlashSize = 26055,
    kConfig0 = 26057,
    kConfig1 = 26058,
    kPowerDown = 26060,
    kMessage = 26014,
    kOpen = 1126,
    kFormPath = 1127,
};

class TQ60OrderTest : public TemplateFamilyOrderTest
{
};

} // namespace

TEST_F(TQ60OrderTest, AnsweredOkProducesTheFormAndTheArchive)
{
    // TQ600A32: APROM 0x8000, LDROM 4 KB, no SPI flash. A Config1 without a
    // base lets the data flash image switch data flash on above the APROM
    // image, at the next 4 KB page.
    FormInfo info = Request("TQ600A32", 0xFFFFFFFF, 0xFFF00000);
    info.strApromFile = MakeImage("app.bin", 0x1234, 1);
    info.strLdromFile = MakeImage("boot.bin", 0x700, 2);
    info.strDataFlashFile = MakeImage("data.bin", 0x1000, 3);
    const Members images = {
        {"app.bin", Pattern(0x1234, 1)}, {"boot.bin", Pattern(0x700, 2)}, {"data.bin", Pattern(0x1000, 3)}};
    const QString form = WorkPath("order.frm");
    const int nResult = RunWizard(info, IDD_TQ60, [&](DialogDriver& d) {
        EXPECT_EQ(d.Title(), QStringLiteral(" TQ60 Request Form Generator"));
        EXPECT_TRUE(d.IsChecked(kDataFlash));
        EXPECT_EQ(d.Text(kBase), QStringLiteral("00002000"));
        EXPECT_EQ(d.Text(kDataFlashSize), QStringLiteral("24.0"));
        SaveScreenshot(d, "tq60_dialog");
        // The longest message of the line, in full; ticking the box again
        // puts the data flash back above the APROM image.
        d.Click(kDataFlash);
        EXPECT_TRUE(d.Text(kMessage).startsWith("You have selected data flash file"));
        SaveScreenshot(d, "tq60_message");
        d.Click(kDataFlash);
        EXPECT_EQ(d.Text(kBase), QStringLiteral("00002000"));
        for (int nID : {int(kExternalCrystal), int(kVolt26), int(kBootLdromIap), int(kBrownOutDetector),
                        int(kWatchdog), int(kSecurityLock)})
            d.Click(nID);
        EXPECT_FALSE(d.IsChecked(kPowerDown));
        EXPECT_EQ(d.Text(kConfig0), QStringLiteral("0x7BB7FF24"));
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0xFFF02000"));
        EXPECT_TRUE(d.Text(kMessage).isEmpty()) << d.Text(kMessage).toStdString();
        d.Click(kOpen);
        EXPECT_EQ(d.Text(kFormPath), form);
        d.Click(IDOK);
    }, {}, {form});
    ASSERT_EQ(nResult, 0) << Transcript().toStdString();
    EXPECT_EQ(info.strFormFilePath, form);
    EXPECT_TRUE(m_transcript.contains(QStringLiteral("MessageBox Information OK \"\": %1 was saved. -> OK").arg(form)))
        << Transcript().toStdString();

    const QString text = ExpectCompleteForm(form);
    for (const char* expected : {
             "Customer name           : Acme Ltd\r\n",
             "Customer code           : 0042\r\n",
             "Part number             : TQ600A32\r\n",
             "Clock source            : External Crystal Clock (4~24MHz)\r\n",
             "XT1 pins                : Work as External 4~24 MHz Crystal Pin\r\n",
             "Brown-out detector      : Enabled\r\n",
             "Brown-out reset         : Disabled\r\n",
             "Brown-out voltage       : 2.6V\r\n",
             "Boot option             : LDROM with IAP\r\n",
             "IO initial state        : Input Tri-state Mode\r\n",
             "GPA8 initial state      : GPA8 follows CIOINI\r\n",
             "Watchdog                : Enabled\r\n",
             "WDT clock power-down    : Disabled\r\n",
             "Security lock           : Locked\r\n",
             "ICE lock                : Unlocked\r\n",
             "Data flash              : Enabled\r\n",
             "Data flash base address : 0x00002000\r\n",
             "Data flash size         : 24.0 KB\r\n",
             "Config0                 : 0x7BB7FF24\r\n",
             "Config1                 : 0xFFF02000\r\n",
         })
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    // Each image with its file, checksum and CRC-32, in the form's order.
    for (const auto& [label, name] : {std::pair{"APROM", "app.bin"}, std::pair{"LDROM", "boot.bin"},
                                      std::pair{"Data flash", "data.bin"}})
    {
        const QByteArray& bytes = images[QString::fromLatin1(name)];
        const QString block = QStringLiteral("  %1\r\n    File                  : %2\r\n"
                                             "    Checksum              : %3\r\n    CRC-32                : %4\r\n")
                                  .arg(QLatin1String(label), WorkPath(QString::fromLatin1(name)), SumText(bytes),
                                       CrcText(bytes));
        EXPECT_TRUE(text.contains(block)) << block.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains("SPI")) << text.toStdString();

    EXPECT_EQ(ArchiveNames(WorkPath("order.7z")), images.keys());
    EXPECT_TRUE(Extract(WorkPath("order.7z")) == images);
    EXPECT_EQ(Entries(m_work.path()), (QStringList{"app.bin", "boot.bin", "data.bin", "order.7z", "order.frm", "order_Readme.txt"}));
    EXPECT_EQ(Entries(TempPath()), QStringList{});
}

// The configuration-only run: the dialog opens on the profile's options
// (the family's own keys; "Boot" is none of them, its boot key is
// "BootOption"), "Back" accepts without writing the profile, and the words
// are the loaded options with the user's choices.
TEST_F(TQ60OrderTest, ConfigurationRunAnswersTheChosenWords)
{
    const QString profile = WorkPath("config.ini");
    const QByteArray profileText = "[GenformWizard]\r\nDataFlash=1\r\nBoot=LDROM\r\n";
    ASSERT_TRUE(WriteFile(profile, profileText));
    quint32 words[2] = {0, 0};
    const int nResult = RunForConfig(QStringLiteral("TQ600A16"), profile, IDD_TQ60, [&](DialogDriver& d) {
        EXPECT_EQ(d.Text(kConfig0), QStringLiteral("0xFFFFFFFE"));
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0xFFF00000"));
        d.Click(kPowerDown);
        EXPECT_TRUE(d.IsChecked(kWatchdog));
        d.Click(26026);  // "Back"
    }, words, 2);
    EXPECT_EQ(nResult, 1) << m_strWizardError.toStdString();
    EXPECT_EQ(words[0], 0x3FFFFFFEu);
    EXPECT_EQ(words[1], 0xFFF00000u);
    EXPECT_EQ(ReadFile(profile), profileText);
}
