// The VX43 dialog on the headless backend: what it adds to VX31 (the
// watchdog and debounce lists, the hidden options, its Config1 rules) and
// the value table the template families hand to the engine.

#include "TemplateFamilyFixture.h"

#include "ConfigurationDlgVX43.h"
#include "DialogDriver.h"

#include <QSet>

#include <functional>

namespace {

// The enum is unscoped and based on int, so its names pass straight to the driver calls that take
// a control number.
enum : int
{
    kSecurityLock = 26000,
    kBodVoltage = 26001,
    kBodEnable = 26004,
    kConfig0 = 26010,
    kConfig1 = 1194,
    kHysteresis = 26025,
    kWatchdog = 26062,
    kDebounce = 26063,
    kCorePower = 26064,
    kPowerOnReset = 26066,
    kCorePower2 = 26067,
};

// Runs a dialog under a script and keeps it as a member, so a test can also build one itself, as
// the profile test does, and go on using it after the run.
class VX43Test : public TemplateFamilyFixture
{
protected:
    // Builds the dialog on the request, registers the script and then runs it. The order matters:
    // the script is called while Run is active, so registering it afterwards would be too late.
    void RunDialog(FormInfo& info, const std::function<void(DialogDriver&)>& script)
    {
        m_pDlg = std::make_unique<C_ConfigurationDlgVX43>(&info);
        // A failed assertion leaves this helper but not the test that called it; the script is
        // then not run, and the caller continues with its next line.
        ASSERT_TRUE(m_pDlg->GetErrorText().isEmpty()) << m_pDlg->GetErrorText().toStdString();
        Ui().OnDialog(26005, [&](DialogDriver& d) {
            script(d);
            // Escape closes the dialog once the script is done, so that Run can return.
            d.PressEsc();
        });
        m_pDlg->Run(true);
    }

    std::unique_ptr<C_ConfigurationDlgVX43> m_pDlg;
};

} // namespace

TEST_F(VX43Test, ErasedWordsShowTheSecondTextsAndDataFlashOff)
{
    // Without explicit words the request counts as erased, and both configuration words read
    // 0xFFFFFFFF.
    FormInfo info = Request("VX43E64A");
    RunDialog(info, [](DialogDriver& d) {
        EXPECT_EQ(d.Title(), QStringLiteral("VX43 From File Generator"));
        EXPECT_EQ(d.SelectedItem(kWatchdog), QStringLiteral("WDT_EN enabled afer configuration"));
        EXPECT_EQ(d.SelectedItem(kDebounce), QStringLiteral("Reset debounce time: 140us"));
        EXPECT_EQ(d.SelectedItem(kHysteresis), QStringLiteral("ON"));
        // A set bit selects the second text, index 1. Both core power lists share the same texts.
        EXPECT_EQ(d.SelectedItem(kCorePower), C_ConfigurationDlgVX43::CorePowerTexts()[1]);
        EXPECT_EQ(d.SelectedItem(kPowerOnReset), QString::fromUtf8("The entire chip doesn\u2019t reset when POR active again"));
        EXPECT_EQ(d.SelectedItem(kCorePower2), C_ConfigurationDlgVX43::CorePowerTexts()[1]);
        // The hidden lists still hold a selection, as checked above; they are just not shown.
        for (int nID : {int(kCorePower), int(kPowerOnReset), int(kCorePower2)})
            EXPECT_FALSE(d.IsVisible(nID)) << nID;
        EXPECT_TRUE(d.IsVisible(kWatchdog));
        EXPECT_FALSE(d.IsChecked(IDC_DATAFLASH_CHECK));
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0xFFFFFFFF"));
        EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE), QStringLiteral("FFFFFFFF"));
        EXPECT_EQ(d.Text(kConfig0), QStringLiteral("0xFFFFFFFF"));
    });
    EXPECT_TRUE(MessageBoxes().isEmpty()) << MessageBoxes().join('\n').toStdString();
}

// The hidden options keep their bits from the request; the cross-check does
// not look at them, so every change tells of the difference.
TEST_F(VX43Test, HiddenBitClearedIsKeptAndEachChangeShowsTheNotice)
{
    const struct
    {
        const char* name;
        quint32 dwConfig0;
        int nNotices;
    } cases[] = {
        {"erased", 0xFFFFFFFF, 0},
        {"core power (bit 3)", 0xFFFFFFF7, 2},
        {"power-on reset (bit 4)", 0xFFFFFFEF, 2},
        {"core power, second (bit 2)", 0xFFFFFFFB, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The message boxes gather in the transcript, so each case must start from an empty one
        // for its count to be right.
        Ui().ClearTranscript();
        FormInfo info = Request("VX43E64A", c.dwConfig0);
        RunDialog(info, [&](DialogDriver& d) {
            // Two changes are made, which is why a case with a difference expects two notices, one
            // for each change.
            d.Click(kBodEnable);
            d.Select(kDebounce, QStringLiteral("Reset debounce time: 35us"));
            // Enabling brown-out clears bit 20, and 35us clears bit 9 of the two debounce bits.
            // For 0xFFFFFFF7 this gives 0xFFEFFDF7, with the hidden bit 3 still cleared.
            const quint32 dwExpected = (c.dwConfig0 & ~0x00100000u & ~0x00000200u);
            EXPECT_EQ(d.Text(kConfig0), QString::asprintf("0x%08X", dwExpected));
        });
        const QStringList notices = MessageBoxes().filter(QStringLiteral(" <=> "));
        EXPECT_EQ(notices.size(), c.nNotices) << notices.join('\n').toStdString();
        // The value from the controls first, the bound one second.
        if (!notices.isEmpty())
        {
            // The value from the controls has the hidden bits set in all cases. For the core power
            // case the last notice reads 0xFFEFFDFF <=> 0xFFEFFDF7; for the erased word both sides
            // agree and no notice appears.
            EXPECT_TRUE(notices.last().contains(QString::asprintf("0x%08X <=> 0x%08X", 0xFFEFFDFFu,
                                                                  c.dwConfig0 & 0xFFEFFDFFu)))
                << notices.last().toStdString();
        }
    }
}

TEST_F(VX43Test, NamedOptionSetGivesItsWord)
{
    FormInfo info = Request("VX43E64A");
    RunDialog(info, [](DialogDriver& d) {
        // Starting from 0xFFFFFFFF, the steps give 0x7FFFFFFF for the watchdog, 0x7FFFFCFF for the
        // debounce time, 0x7E3FFCFF for the voltage, 0x7A3FFCFF for the hysteresis and 0x7A3FFCFD
        // for the lock.
        d.Select(kWatchdog, QStringLiteral("WDT_EN disabled after configuration"));
        d.Select(kDebounce, QStringLiteral("Reset debounce time: 17.5us"));
        d.Select(kBodVoltage, QStringLiteral("3.0V"));
        d.Select(kHysteresis, QStringLiteral("OFF"));
        d.Click(kSecurityLock);
        // Bits 31, 8 and 9, 26 and 1 cleared; voltage 8 in bits 22-25.
        EXPECT_EQ(d.Text(kConfig0), QStringLiteral("0x7A3FFCFD"));
    });
    // The hidden bits are all set in the erased word, so the cross-check finds no difference and
    // shows nothing.
    EXPECT_TRUE(MessageBoxes().isEmpty()) << MessageBoxes().join('\n').toStdString();
}

// Bit 20 of a base address stays in Config1 but plays no part in the data
// flash rules, which see base 0 under the APROM image.
TEST_F(VX43Test, BaseAddressBitTwentyStaysButCountsAsZero)
{
    // Bit 0 of Config0 is cleared to turn the data flash on; the base rules would otherwise have
    // nothing to check.
    FormInfo info = Request("VX43E64A", 0xFFFFFFFE, 0x00100000);
    // The image covers 0 to 0x3FF. Taken literally, base 0x100000 lies far above it; with bit 20
    // ignored the base is 0 and falls inside the image.
    info.strApromFile = MakeImage("aprom.bin", 0x400);
    RunDialog(info, [](DialogDriver& d) {
        EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE), QStringLiteral("00100000"));
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0x00100000"));
        EXPECT_EQ(d.Text(IDC_MESSAGE_LINE),
                  QStringLiteral("The Data Flash content will be overlay with APROM content using base address: 0x0."));
    });
}

TEST_F(VX43Test, ProfileKeysOfTheAddedOptions)
{
    const QString profile = WorkPath("vx43.ini");
    WriteFile(profile, "[GenformWizard]\nCustomerName=Acme\nWDTCK=WDT_EN disabled after configuration\n"
                       "RSTDEB=Reset debounce time: 70us\nBodHysteresis=ON\n");
    // This constructor takes a part number and a profile instead of a request, so the options come
    // from the file and from defaults.
    m_pDlg = std::make_unique<C_ConfigurationDlgVX43>(QStringLiteral("VX43E64A"), profile);
    quint32 words[2] = {};
    // The words are available before the dialog is run. In the low byte 0x63, bit 7 is cleared for
    // the LDROM boot and bits 2 to 4 for the hidden lists, which have no keys in this profile.
    ASSERT_TRUE(m_pDlg->GetConfigs(words, 2));
    // Watchdog 0, debounce 2, the hidden lists at their first texts (0);
    // boot "LDROM" and voltage "1.8V" by default.
    EXPECT_EQ(words[0], 0x7C3FFE63u);
    EXPECT_EQ(words[1], 0xFFFFFFFFu);

    // Each option has a key of its own.
    const QStringList keys = {"CustomerName", "CustomerCode", "BodVoltage", "PartNo", "Boot", "BodEnable",
                              "BodResetEnable", "BodHysteresis", "DataFlash", "SecurityLock", "LVREnable",
                              "DataFlashBaseAddr", "WDTCK", "RSTDEB", "PWRSPD", "PORDIS", "PWRSP"};
    // A set drops duplicates, so equal sizes prove that no key is listed twice.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    Ui().OnDialog(26005, [&](DialogDriver& d) {
        d.Type(IDC_FORM_FILE_PATH, WorkPath("p.frm"));
        d.Click(IDOK);  // saves the profile, then stops: no image to pack
        d.PressEsc();
    });
    m_pDlg->Run(true);
    const QByteArray text = ReadFile(profile);
    // The line feed and the equals sign pin down the whole key: a plain search for PWRSP would
    // also be satisfied by PWRSPD.
    for (const QString& key : keys)
        EXPECT_TRUE(text.contains((QStringLiteral("\n") + key + QStringLiteral("=")).toUtf8())) << key.toStdString()
            << "\n" << text.constData();
}

TEST_F(VX43Test, ValueTableKeysInTheirOrder)
{
    FormInfo info = Request("VX43E64A", 0xFFFFFFFE, 0x2000);
    // The image ends at 0x1000, below the data flash base 0x2000, so the two do not overlap.
    info.strApromFile = MakeImage("aprom.bin", 0x1000);
    C_ConfigurationDlgVX43 dlg(&info);
    // The table is read after Prepare, without running the dialog.
    dlg.Prepare();
    QStringList keys;
    // A QMap sorts by key and would lose the order of the table, so the keys are also collected in
    // a list.
    QMap<QString, QString> values;
    for (const auto& [key, value] : dlg.FormValues())
    {
        keys << key;
        values.insert(key, value);
    }
    // The comparison covers the full list, so a key that is added, dropped or moved in the dialog
    // needs the same change here.
    EXPECT_EQ(keys, (QStringList{"Config0", "Config1", "PartNo", "CustomerCodeChip", "CustomerCode", "CustomerName",
                                 "ApRomFile", "LdRomFile", "SpiFlashFile", "DataFlashFile", "CheckSum_Aprom",
                                 "CheckSum_Ldrom", "CheckSum_SpiFlash", "CheckSum_DataFlash", "CRC32_Aprom",
                                 "CRC32_Ldrom", "CRC32_SpiFlash", "CRC32_DataFlash", "ApRomArchiveName", "LdRomArchiveName", "SpiFlashArchiveName", "DataFlashArchiveName", "OptDataFlash",
                                 "OptDataFlashBase", "OptDataFlashSize", "OptBoot", "OptBodEnable", "OptBodReset",
                                 "OptBodVoltage", "OptBodHysteresis", "OptLvr", "OptSecurityLock", "OptWatchdog",
                                 "OptResetDebounce", "OptCorePower", "OptPowerOnReset", "OptCorePower2"}));
    EXPECT_EQ(values["Config0"], QStringLiteral("0xFFFFFFFE"));
    EXPECT_EQ(values["Config1"], QStringLiteral("0x00002000"));
    // The chip has no code of its own: the part number stands in.
    EXPECT_EQ(values["CustomerCodeChip"], QStringLiteral("VX43E64A"));
    EXPECT_EQ(values["ApRomFile"], info.strApromFile);
    // With no LDROM image the name is empty, but the sums still appear as zeros in their usual
    // widths, four digits for the checksum and eight for the CRC.
    EXPECT_TRUE(values["LdRomFile"].isEmpty());
    EXPECT_EQ(values["CheckSum_Ldrom"], QStringLiteral("0x0000"));
    EXPECT_EQ(values["CRC32_Ldrom"], QStringLiteral("0x00000000"));
    EXPECT_EQ(values["OptDataFlashBase"], QStringLiteral("0x00002000"));
    // The size runs from the base to 0x10000: 0x10000 - 0x2000 = 0xE000, which is 57344 bytes or
    // 56 KB.
    EXPECT_EQ(values["OptDataFlashSize"], QStringLiteral("56.0 KB"));
    EXPECT_EQ(values["OptWatchdog"], QStringLiteral("WDT_EN enabled afer configuration"));
}
