// The TQ60 dialog on the headless backend: its radio groups and what they
// store, the watchdog check boxes and their step, the Config1 clamp, the
// data flash rules with its 4 KB pages, Back, GetConfigs, the value table
// and its profile mode with the family's keys.

#include "TemplateFamilyFixture.h"

#include "ConfigurationDlgTQ60.h"
#include "DialogDriver.h"
#include "I_Kestra.h"
#include "KestraFactory.h"
#include "TemplateLayout.h"

#include <functional>
#include <vector>

namespace {

// Control ids of the dialog, used both to click a control and to name it in the expected lists.
// The enum has a fixed underlying type of int and is unscoped, so the names convert to int by
// themselves. A braced list that mixes them with other int constants still needs int(...) around
// each, because its element type is deduced and has to be the same throughout.
enum : int
{
    kSecurityLock = 26016,
    kExternalCrystal = 26029,
    kInternalRc = 26030,
    // The ids of the voltage buttons have a gap (26036 is followed by 26039), so a button's place
    // in its group can't be computed from its id. The order in kRadioGroups gives it. The four
    // voltages no test clicks on appear there as bare numbers.
    kVolt30 = 26031,
    kVolt26 = 26033,
    kVolt22 = 26035,
    kVolt16 = 26040,
    kBootLdrom = 26041,
    kBootAprom = 26042,
    kBootLdromIap = 26043,
    kBootApromIap = 26044,
    kXt1Gpio = 26045,
    kXt1Crystal = 26046,
    kIoTriState = 26047,
    kIoQuasi = 26048,
    kGpa8Follows = 26049,
    kGpa8Low = 26050,
    kBrownOutDetector = 26051,
    kBrownOutReset = 26052,
    kWatchdog = 26053,
    kIceLock = 26056,
    kConfig0 = 26057,
    kConfig1 = 26058,
    kPowerDown = 26060,
};

// The buttons of each radio group, in their order in the dialog.
const std::vector<std::vector<int>> kRadioGroups = {
    {kExternalCrystal, kInternalRc},
    {kVolt30, 26032, kVolt26, 26034, kVolt22, 26036, 26039, kVolt16},
    {kBootLdrom, kBootAprom, kBootLdromIap, kBootApromIap},
    {kXt1Gpio, kXt1Crystal},
    {kIoTriState, kIoQuasi},
    {kGpa8Follows, kGpa8Low},
};
// Shown() reports ticked boxes in this order, and the tests compare whole vectors, so an expected
// list has to name its boxes in the same order: kWatchdog before kPowerDown, IDC_DATAFLASH_CHECK
// last. Reordering this array means reordering those lists.
const int kCheckBoxes[] = {kBrownOutDetector, kBrownOutReset, kSecurityLock, kIceLock, kWatchdog, kPowerDown,
                           IDC_DATAFLASH_CHECK};

// The checked button of each group and the ticked check boxes, as shown.
std::vector<int> Shown(DialogDriver& d)
{
    // The result starts with exactly one entry per radio group, followed by the ticked boxes.
    // Entry 3 is thus the XT1 choice whatever else is set.
    std::vector<int> shown;
    for (const auto& group : kRadioGroups)
    {
        // Ends as 0 with no button checked, as the id with one, and as -1 with two or more.
        // Neither 0 nor -1 is a control id in the expected lists, so a broken group fails the
        // comparison instead of passing as one of its buttons.
        int nChecked = 0;
        for (int nID : group)
            if (d.IsChecked(nID))
                nChecked = nChecked == 0 ? nID : -1;  // two at once: a fault
        shown.push_back(nChecked);
    }
    for (int nID : kCheckBoxes)
        if (d.IsChecked(nID))
            shown.push_back(nID);
    return shown;
}

// Runs request-mode dialogs. The profile tests make their own dialog objects and take only the
// inherited helpers from here.
class TQ60Test : public TemplateFamilyFixture
{
protected:
    // Runs the dialog made from info with the script (left open: cancelled)
    // and answers whether it was accepted; the dialog stays for inspection.
    bool RunDialog(FormInfo& info, const std::function<void(DialogDriver&)>& script)
    {
        // The dialog gets the address of the request, not a copy: Back writes its words and
        // customer fields into this same info. The request therefore has to stay alive while the
        // script runs.
        m_pDlg = std::make_unique<C_ConfigurationDlgTQ60>(&info);
        EXPECT_TRUE(m_pDlg->GetErrorText().isEmpty()) << m_pDlg->GetErrorText().toStdString();
        // RunAsUser gets the template id 26004, the one TidyFormWithItsRadioGroups checks. A
        // script that ends without closing the dialog gives false, and most tests ignore the
        // result because they only look at the words and controls.
        return RunAsUser(*m_pDlg, 26004, script);
    }

    // Config0 and Config1 as the dialog holds them after the run. They can be read after a
    // cancelled run too, so a test needs no OK or Back to see what the clicks did.
    std::pair<quint32, quint32> Words()
    {
        quint32 words[2] = {0, 0};
        EXPECT_TRUE(m_pDlg->GetConfigs(words, 2));
        return {words[0], words[1]};
    }

    // A member and not a local of RunDialog, so Words(), GetResult() and FormValues() can be asked
    // after the dialog has closed. The next RunDialog replaces it.
    std::unique_ptr<C_ConfigurationDlgTQ60> m_pDlg;
};

// Here %1 is the base in hexadecimal without leading zeros: 0x3000 is filled in as "3000", unlike
// the eight digits shown in the base field.
const QString kTooLarge =
    QStringLiteral("The size of data flash file is too large to merged to APROM using base address: 0x%1.");
const QString kOverlay =
    QStringLiteral("The Data Flash content will be overlay with APROM content using base address: 0x%1.");

} // namespace

// The resource as data: a tidy form whose radio groups hold exactly their
// buttons (the exchange reads a group's position from them), with the
// captions as the chip maker wrote them.
TEST(TQ60Template, TidyFormWithItsRadioGroups)
{
    // Taken straight from the family row: this test opens no dialog and needs no fixture, module
    // folder or user script.
    const DialogTemplate t = C_ConfigurationDlgTQ60::FamilyRow().makeTemplate();
    EXPECT_EQ(t.nID, 26004);
    ExpectTidyLayout(t);
    for (const auto& group : kRadioGroups)
        EXPECT_EQ(t.RadioGroup(group.front()), group) << group.front();
    // The captions are compared through VisibleCaption, so the check is on the text a person
    // reads. The double space before "(4~24MHz)" and the "2..6V" spelling are part of the expected
    // text; the value table test expects different spellings for the same options.
    for (const auto& [nID, caption] : {std::pair{int(kExternalCrystal), "External Crystal Clock  (4~24MHz)"},
                                       std::pair{int(kVolt26), "2..6V"}, std::pair{26034, "2..4V"},
                                       std::pair{int(kPowerDown), "Watch Dog Clock Power-down"}})
    {
        ASSERT_NE(t.Find(nID), nullptr) << nID;
        EXPECT_EQ(VisibleCaption(t.Find(nID)->strCaption), QString::fromLatin1(caption));
    }
}

// What the controls show for the request's Config0, and the word they give
// back when the dialog opens.
TEST_F(TQ60Test, RequestWordsShownByTheControls)
{
    // What all one bits look like: one button per group in the order of kRadioGroups, and no box
    // ticked, since a ticked box stands for cleared bits. The brown-out field is bits 23 to 21 and
    // counts down from 7, so erased 7 is the first button, 3.0V.
    const std::vector<int> erased = {kInternalRc, kVolt30, kBootAprom, kXt1Crystal, kIoTriState, kGpa8Follows};
    const struct
    {
        const char* name;
        quint32 dwConfig0;
        std::vector<int> shown;
        // Equals dwConfig0 in all cases but the last, where opening alone changes the word because
        // the controls can't express the pattern that came in.
        quint32 dwOpened;  // Config0 as the dialog computes it when it opens
    } cases[] = {
        {"erased", 0xFFFFFFFFu, erased, 0xFFFFFFFFu},
        {"boot field 1 is LDROM, brown-out field 0 is 1.6V", 0xFF1FFF7Fu,
         {kInternalRc, kVolt16, kBootLdrom, kXt1Crystal, kIoTriState, kGpa8Follows}, 0xFF1FFF7Fu},
        {"boot bits 7 and 6 clear: LDROM with IAP; field 5 is 2..6V", 0xFFBFFF3Fu,
         {kInternalRc, kVolt26, kBootLdromIap, kXt1Crystal, kIoTriState, kGpa8Follows}, 0xFFBFFF3Fu},
        {"boot bit 7 set, bit 6 clear: APROM with IAP", 0xFFFFFFBFu,
         {kInternalRc, kVolt30, kBootApromIap, kXt1Crystal, kIoTriState, kGpa8Follows}, 0xFFFFFFBFu},
        {"every single-bit option cleared", 0xF3E7F3F8u,
         {kExternalCrystal, kVolt30, kBootAprom, kXt1Gpio, kIoQuasi, kGpa8Low, kBrownOutDetector, kBrownOutReset,
          kSecurityLock, kIceLock, IDC_DATAFLASH_CHECK},
         0xF3E7F3F8u},
        {"watchdog bits 0,0,1,1: on with power-down", 0x3FFFFFFFu, [&] {
             // Built by a lambda called on the spot, because a braced initializer can't append to
             // an existing vector. The four watchdog bits named in the case are 31, 30, 4 and 3.
             auto v = erased;
             v.insert(v.end(), {kWatchdog, kPowerDown});
             return v;
         }(),
         0x3FFFFFFFu},
        {"watchdog bits 0,1,0,0: on without power-down", 0x7FFFFFE7u, [&] {
             auto v = erased;
             v.push_back(kWatchdog);
             return v;
         }(),
         0x7FFFFFE7u},
        // Any other pattern reads as on without power-down, and is written
        // back as that.
        {"watchdog bits 1,0,1,1: on without power-down", 0xBFFFFFFFu, [&] {
             // The request 0xBFFFFFFF has only bit 30 clear. The dialog shows the watchdog ticked,
             // then writes 0,1,0,0 into bits 31, 30, 4 and 3, which gives 0x7FFFFFE7.
             auto v = erased;
             v.push_back(kWatchdog);
             return v;
         }(),
         0x7FFFFFE7u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Base 0x3000 lies inside the 0x4000 bytes of this chip's APROM, so even the case that has
        // data flash on triggers no clamp and the message line stays empty.
        FormInfo info = Request("TQ600A16", c.dwConfig0, 0xFFF03000u);
        RunDialog(info, [&](DialogDriver& d) {
            EXPECT_EQ(d.Title(), QStringLiteral(" TQ60 Request Form Generator"));
            EXPECT_EQ(Shown(d), c.shown);
            EXPECT_EQ(d.Text(kConfig0), QString::asprintf("0x%08X", c.dwOpened));
            EXPECT_TRUE(d.Text(IDC_MESSAGE_LINE).isEmpty()) << d.Text(IDC_MESSAGE_LINE).toStdString();
        });
        // Read again after the cancelled run: closing the dialog must not undo or alter the word
        // it computed on opening.
        EXPECT_EQ(Words().first, c.dwOpened);
    }
}

// An APROM image is given on purpose, so the hidden checksum fields are hidden although there is a
// file to compute one from.
TEST_F(TQ60Test, ErasedWordsShowDataFlashOffAndNoChecksums)
{
    FormInfo info = Request("TQ600A16");
    info.strApromFile = MakeImage("aprom.bin", 0x400);
    RunDialog(info, [](DialogDriver& d) {
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0xFFFFFFFF"));
        EXPECT_TRUE(d.IsReadOnly(kConfig0));
        EXPECT_TRUE(d.IsReadOnly(kConfig1));
        EXPECT_FALSE(d.IsEnabled(IDC_DATAFLASH_BASE));
        EXPECT_EQ(d.Text(IDC_DATAFLASH_SIZE), QStringLiteral("0"));
        // No part list, no boot list, no checksum display.
        for (int nID : {int(IDC_PART_LIST), int(IDC_BOOT_LIST), 1129, 1130, 1132, 1133})
            EXPECT_FALSE(d.IsVisible(nID)) << nID;
        // The colour is a property of the message line itself, checked here without any message
        // being provoked.
        EXPECT_EQ(d.TextColor(IDC_MESSAGE_LINE), QColor(255, 0, 0));
    });
    EXPECT_EQ(Words(), std::make_pair(0xFFFFFFFFu, 0xFFFFFFFFu));
    EXPECT_TRUE(MessageBoxes().isEmpty()) << MessageBoxes().join('\n').toStdString();
}

// The user's clicks, starting from the erased words.
TEST_F(TQ60Test, ChosenOptionsGiveTheirWord)
{
    // Clicks are applied in the order listed, and the order matters for the watchdog pair.
    // {kPowerDown, kPowerDown} first gives 0x3FFFFFFF with both boxes ticked, then 0x7FFFFFE7 with
    // the watchdog left on. {kPowerDown, kWatchdog} ends with both off and the erased word. In the
    // 2.2V case the fifth voltage button gives field 7 - 4 = 3, and with bits 20 and 19 cleared as
    // well the word is 0xFF67FFFF.
    const struct
    {
        const char* name;
        std::vector<int> clicks;
        quint32 dwConfig0;
        bool bWatchdog, bPowerDown;
    } cases[] = {
        {"watchdog without power-down", {kWatchdog}, 0x7FFFFFE7u, true, false},
        {"power-down ticks the watchdog too", {kPowerDown}, 0x3FFFFFFFu, true, true},
        {"power-down off keeps the watchdog", {kPowerDown, kPowerDown}, 0x7FFFFFE7u, true, false},
        {"watchdog off takes power-down with it", {kPowerDown, kWatchdog}, 0xFFFFFFFFu, false, false},
        {"LDROM with IAP: bits 7 and 6 clear", {kBootLdromIap}, 0xFFFFFF3Fu, false, false},
        {"APROM with IAP: bit 7 set, bit 6 clear", {kBootApromIap}, 0xFFFFFFBFu, false, false},
        {"brown-out detector and reset at 2.2V", {kBrownOutDetector, kBrownOutReset, kVolt22}, 0xFF67FFFFu, false,
         false},
        {"external crystal, XT1 GPIO, quasi-bidirectional, GPA8 low, both locks",
         {kExternalCrystal, kXt1Gpio, kIoQuasi, kGpa8Low, kSecurityLock, kIceLock}, 0xF3FFF3F9u, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormInfo info = Request("TQ600A16");
        RunDialog(info, [&](DialogDriver& d) {
            for (int nID : c.clicks)
                d.Click(nID);
            // Checked inside the script, so the field has to follow the clicks while the dialog is
            // open and not just when it closes.
            EXPECT_EQ(d.Text(kConfig0), QString::asprintf("0x%08X", c.dwConfig0));
            EXPECT_EQ(d.IsChecked(kWatchdog), c.bWatchdog);
            EXPECT_EQ(d.IsChecked(kPowerDown), c.bPowerDown);
        });
        // None of these options may touch Config1: it stays erased throughout.
        EXPECT_EQ(Words(), std::make_pair(c.dwConfig0, 0xFFFFFFFFu));
    }
    // No cross-check in this family: never a notice.
    EXPECT_TRUE(MessageBoxes().isEmpty()) << MessageBoxes().join('\n').toStdString();
}

// Config1 keeps whole 4 KB pages of the base, and a base past the chip's
// APROM becomes the APROM's end.
TEST_F(TQ60Test, BaseAddressPagesAndTheClamp)
{
    // Config1 holds the base in its low 20 bits under twelve one bits, so base 0x1000 reads
    // 0xFFF01000. The two limits apply one after the other: typed 1FFF is cut to page 0x1000,
    // while typed 00020000 is a whole page but past 0x4000 and becomes 0x4000. A base equal to the
    // APROM size is allowed, which leaves a data flash of no bytes.
    const struct
    {
        const char* name;
        const char* chip;
        quint32 dwConfig1;
        const char* typed;  // over the digits from nCaret of the eight; null: nothing typed
        int nCaret;
        const char* shown;
        quint32 dwExpected1;
    } cases[] = {
        {"below the first page", "TQ600A16", 0xFFF00000u, "FFF", 5, "00000000", 0xFFF00000u},
        {"low bits dropped: the page below", "TQ600A16", 0xFFF00000u, "1FFF", 4, "00001000", 0xFFF01000u},
        {"request base past the APROM (0x20000)", "TQ600B128", 0xFFF7F000u, nullptr, 0, "00020000", 0xFFF20000u},
        {"typed base past the APROM (0x4000)", "TQ600A16", 0xFFF00000u, "2", 3, "00004000", 0xFFF04000u},
        {"base at the APROM end stays", "TQ600A16", 0xFFF04000u, nullptr, 0, "00004000", 0xFFF04000u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Config0 has bit 0 clear, so data flash is on. With erased words the base field is
        // disabled and nothing could be typed.
        FormInfo info = Request(c.chip, 0xFFFFFFFEu, c.dwConfig1);
        RunDialog(info, [&](DialogDriver& d) {
            if (c.typed != nullptr)
            {
                // An empty selection only places the caret. Typing then replaces digits from there
                // on: "1FFF" at caret 4 turns 00000000 into 00001FFF.
                d.SelectText(IDC_DATAFLASH_BASE, c.nCaret, c.nCaret);
                d.Type(IDC_DATAFLASH_BASE, QString::fromLatin1(c.typed));
                d.PressTab();  // the words follow once the field is left
            }
            EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE), QString::fromLatin1(c.shown));
            EXPECT_EQ(d.Text(kConfig1), QString::asprintf("0x%08X", c.dwExpected1));
        });
        // The clamp and the page rounding change Config1 alone; Config0 comes back as it was
        // given.
        EXPECT_EQ(Words(), std::make_pair(0xFFFFFFFEu, c.dwExpected1));
    }
}

// Automatic placement needs three things at once: a data flash image, data flash off, and base 0
// in Config1. The APROM image ends at 0x1234, so the next 4 KB page is 0x2000 and bit 0 of Config0
// is cleared. Erased words count as having a base, 0xFF000, and so leave data flash off.
TEST_F(TQ60Test, DataFlashImageSwitchesDataFlashOnAboveTheAprom)
{
    const struct
    {
        const char* name;
        quint32 dwConfig0, dwConfig1;
        quint32 dwExpected0, dwExpected1;
    } cases[] = {
        // An APROM image of 0x1234 bytes ends in the second 4 KB page.
        {"no base in the words: placed at 0x2000", 0xFFFFFFFFu, 0xFFF00000u, 0xFFFFFFFEu, 0xFFF02000u},
        {"erased words hold a base: left off", 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"already on: left where it is", 0xFFFFFFFEu, 0xFFF03000u, 0xFFFFFFFEu, 0xFFF03000u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormInfo info = Request("TQ600A16", c.dwConfig0, c.dwConfig1);
        info.strApromFile = MakeImage("aprom.bin", 0x1234);
        info.strDataFlashFile = MakeImage("df.bin", 0x800);
        // This dialog is never run. The placement has to be visible in the words of an object that
        // was only constructed.
        C_ConfigurationDlgTQ60 dlg(&info);
        quint32 words[2] = {};
        ASSERT_TRUE(dlg.GetConfigs(words, 2));
        EXPECT_EQ(words[0], c.dwExpected0);
        EXPECT_EQ(words[1], c.dwExpected1);
    }
}

TEST_F(TQ60Test, DataFlashRulesInTheMessageLine)
{
    // The text is written out in full because it has no address to fill in, unlike the other two
    // messages.
    const QString notEnabled = QStringLiteral(
        "You have selected data flash file but didn't enable data flash function. Please enable data flash "
        "function or go back to previous page to unselect data flash file.");
    // The end of the data flash is compared with 0x4000: 0x2000 + 0x2000 just fits, 0x3000 +
    // 0x1001 is one byte too many. The overlay rule looks at the start: 0x1000 is below the
    // image's end at 0x1234. With 0x3800 bytes at 0x1000 both rules are broken and only the size
    // message shows. A clamped base of 0x4000 leaves no room, so any non-empty image is too large.
    const struct
    {
        const char* name;
        quint32 dwConfig0, dwConfig1;
        int nDataFlashSize;
        QString expected;
    } cases[] = {
        // TQ600A16: APROM size 0x4000; the APROM image is 0x1234 bytes.
        {"fits above the image", 0xFFFFFFFEu, 0xFFF02000u, 0x2000, QString()},
        {"past the APROM end", 0xFFFFFFFEu, 0xFFF03000u, 0x1001, kTooLarge.arg("3000")},
        {"over the image and past the end: size told first", 0xFFFFFFFEu, 0xFFF01000u, 0x3800, kTooLarge.arg("1000")},
        {"over the image", 0xFFFFFFFEu, 0xFFF01000u, 0x800, kOverlay.arg("1000")},
        {"a base past the APROM is clamped before the rules", 0xFFFFFFFEu, 0xFFF7F000u, 0x800, kTooLarge.arg("4000")},
        {"image but data flash off", 0xFFFFFFFFu, 0xFFFFFFFFu, 0x800, notEnabled},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormInfo info = Request("TQ600A16", c.dwConfig0, c.dwConfig1);
        info.strApromFile = MakeImage("aprom.bin", 0x1234);
        info.strDataFlashFile = MakeImage("df.bin", c.nDataFlashSize);
        // The message is there on opening, without a click or an edit.
        RunDialog(info, [&](DialogDriver& d) { EXPECT_EQ(d.Text(IDC_MESSAGE_LINE), c.expected); });
    }
}

// Back hands the words as the dialog holds them (the clamp included) and the
// customer fields to the request, which keeps them for the next hand-off.
TEST_F(TQ60Test, BackHandsWordsAndCustomerBack)
{
    // In the first case the watchdog pair clears bits 31 and 30, LDROM clears bit 7 and the data
    // flash box clears bit 0, giving 0x3FFFFF7E. Ticking data flash on erased words starts the
    // base at 0, hence 0xFFF00000 and not the 0xFF000 that the erased bits would read as.
    const struct
    {
        const char* name;
        quint32 dwConfig0, dwConfig1;
        std::vector<int> clicks;
        quint32 dwBack0, dwBack1;
    } cases[] = {
        {"watchdog with power-down, LDROM, data flash at 0", 0xFFFFFFFFu, 0xFFFFFFFFu,
         {kPowerDown, kBootLdrom, IDC_DATAFLASH_CHECK}, 0x3FFFFF7Eu, 0xFFF00000u},
        {"a base past the APROM goes back as the APROM's end", 0xFFFFFFFEu, 0xFFF7F000u, {}, 0xFFFFFFFEu,
         0xFFF04000u},
    };
    // Carries state from one case to the next, so the cases depend on their order: the first
    // expects an empty path field, the second expects the path the first one typed. Running a case
    // alone or reordering them has to keep this chain.
    QString strRemembered;  // the form file location the last Back kept
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormInfo info = Request("TQ600A16", c.dwConfig0, c.dwConfig1);
        // The case's index makes the paths differ (/forms/0.frm, then /forms/1.frm), so a
        // remembered path left over from the earlier case can't pass for the new one.
        const QString strPath = QStringLiteral("/forms/%1.frm").arg(&c - cases);
        EXPECT_TRUE(RunDialog(info, [&](DialogDriver& d) {
            for (int nID : c.clicks)
                d.Click(nID);
            d.Type(IDC_CUSTOMER_NAME, QStringLiteral(" Two"));
            d.Backspace(IDC_CUSTOMER_CODE, 2);
            EXPECT_EQ(d.Text(IDC_FORM_FILE_PATH), strRemembered);
            // Selects the whole remembered path so that typing replaces it; without this the new
            // path would be mixed into the old one. On the first pass the length is 0 and nothing
            // is selected.
            d.SelectText(IDC_FORM_FILE_PATH, 0, int(strRemembered.size()));
            d.Type(IDC_FORM_FILE_PATH, strPath);
            d.Click(IDC_BACK);
        }));
        // RunDialog's true only says the dialog was accepted; the result code is what tells Back
        // from OK.
        EXPECT_EQ(m_pDlg->GetResult(), KestraResultBack);
        EXPECT_EQ(std::make_pair(info.dwConfig[0], info.dwConfig[1]), std::make_pair(c.dwBack0, c.dwBack1));
        EXPECT_EQ(info.strCustomerName, QStringLiteral("Acme Two"));
        EXPECT_EQ(info.strCustomerCode, QStringLiteral("C-"));
        // The typed path isn't handed to the request. It goes to the remembered setting, which is
        // looked up by "TQ600" and not by the full part name.
        EXPECT_TRUE(info.strFormFilePath.isEmpty());
        strRemembered = C_KestraDlgBase::RememberedFormFilePath("TQ600");
        EXPECT_EQ(strRemembered, strPath);
    }
}

// The keys after the shared ones name every option as the dialog shows it
// (brown-out voltages as numbers, not the captions' "2..6V").
TEST_F(TQ60Test, ValueTableNamesEveryOption)
{
    // Starts with data flash on at 0x2000, so the size row has something to show: 0x4000 - 0x2000
    // is 8.0 KB.
    FormInfo info = Request("TQ600A16", 0xFFFFFFFEu, 0xFFF02000u);
    info.strApromFile = MakeImage("aprom.bin", 0x1234);
    RunDialog(info, [](DialogDriver& d) {
        for (int nID : {int(kExternalCrystal), int(kVolt26), int(kBootApromIap), int(kXt1Gpio), int(kIoQuasi),
                        int(kGpa8Low), int(kBrownOutReset), int(kWatchdog), int(kIceLock)})
            d.Click(nID);
    });
    const auto values = m_pDlg->FormValues();
    QStringList keys;
    for (const auto& [key, value] : values)
        keys << key;
    // The exact list in its exact order, so adding, removing or moving a key in the dialog's table
    // has to be matched here.
    EXPECT_EQ(keys, (QStringList{"Config0", "Config1", "PartNo", "CustomerCode", "CustomerName", "ApRomFile",
                                 "LdRomFile", "DataFlashFile", "CheckSum_Aprom", "CheckSum_Ldrom",
                                 "CheckSum_DataFlash", "CRC32_Aprom", "CRC32_Ldrom", "CRC32_DataFlash", "ApRomArchiveName", "LdRomArchiveName", "DataFlashArchiveName",
                                 "OptDataFlash", "OptDataFlashBase", "OptDataFlashSize", "OptClockSource",
                                 "OptBrownOutDetector", "OptBrownOutReset", "OptBrownOutVoltage", "OptBoot",
                                 "OptXt1Pins", "OptIoInitialState", "OptGpa8InitialState", "OptWatchdog",
                                 "OptWatchdogPowerDown", "OptSecurityLock", "OptIceLock"}));
    // Config0 follows from the clicks: the watchdog without power-down clears bits 31, 4 and 3,
    // 2.6V puts 5 into bits 23 to 21, the reset clears bit 20, APROM with IAP clears bit 6, the
    // ICE lock clears bit 2 and data flash bit 0. With the clock, XT1, I/O and GPA8 bits this
    // gives 0x73AFF3A2. The clock text has one space where the dialog's caption has two.
    const QList<QPair<QString, QString>> expected = {
        {"Config0", "0x73AFF3A2"},
        {"Config1", "0xFFF02000"},
        {"OptDataFlashBase", "0x00002000"},
        {"OptDataFlashSize", "8.0 KB"},
        {"OptClockSource", "External Crystal Clock (4~24MHz)"},
        {"OptBrownOutDetector", "Disabled"},
        {"OptBrownOutReset", "Enabled"},
        {"OptBrownOutVoltage", "2.6V"},
        {"OptBoot", "APROM with IAP"},
        {"OptXt1Pins", "Work as GPIO"},
        {"OptIoInitialState", "Quasi-bidirectional Mode"},
        {"OptGpa8InitialState", "GPA8 is low after chip powered on or reset"},
        {"OptWatchdog", "Enabled"},
        {"OptWatchdogPowerDown", "Disabled"},
        {"OptSecurityLock", "Unlocked"},
        {"OptIceLock", "Locked"},
    };
    // Looks for each pair anywhere in the table, since the order was already checked through the
    // keys.
    for (const auto& pair : expected)
        EXPECT_TRUE(values.contains(pair)) << pair.first.toStdString() << " = " << pair.second.toStdString();
}

// Profile mode through the factory: each key of section "GenformWizard" is
// read into its control and the words before the dialog opens; a missing
// key means the erased bits; Back keeps the words and writes nothing.
TEST_F(TQ60Test, ProfileKeysGiveTheControlsAndTheWords)
{
    const QString profile = WorkPath("config.ini");
    const std::vector<int> erased = {kInternalRc, kVolt30, kBootAprom, kXt1Crystal, kIoTriState, kGpa8Follows};
    // Appends ticked boxes to the erased buttons. The ids have to be given in the order of
    // kCheckBoxes, because the result is compared with Shown().
    auto plus = [&](std::initializer_list<int> more) {
        std::vector<int> shown = erased;
        shown.insert(shown.end(), more);
        return shown;
    };
    // Radio keys hold a button's position from 0, not the bit field. BodVoltage=7 is the last
    // button, 1.6V, stored as field 0; BodVoltage=2 is 2.6V, stored as field 5. BootOption 0 to 3
    // give bits 7 and 6 as 01, 11, 00 and 10. DataFlashBaseAddr is hexadecimal without a prefix.
    // Erased bits show as base 000FF000, the low 20 bits cut to a whole page.
    const struct
    {
        const char* name;
        QByteArray keys;  // the section's lines; null: no section at all
        std::vector<int> shown;
        quint32 dwConfig0, dwConfig1;
        const char* base;
        const char* customerName;
        const char* customerCode;
    } cases[] = {
        {"no section: the erased words", QByteArray(), erased, 0xFFFFFFFFu, 0xFFFFFFFFu, "000FF000", "", "0000"},
        {"customer fields", "CustomerName=Acme\r\nCustomerCode=C-1\r\n", erased, 0xFFFFFFFFu, 0xFFFFFFFFu,
         "000FF000", "Acme", "C-1"},
        {"check boxes", "BodEnable=1\r\nBodResetEnable=1\r\nSecurityLock=1\r\nIceLock=1\r\n",
         plus({kBrownOutDetector, kBrownOutReset, kSecurityLock, kIceLock}), 0xFFE7FFF9u, 0xFFFFFFFFu, "000FF000",
         "", "0000"},
        {"every radio group away from its erased button",
         "ClockSource=0\r\nBodVoltage=7\r\nBootOption=3\r\nXt1Pins=0\r\nIoInitialState=1\r\nGpa8InitialState=1\r\n",
         {kExternalCrystal, kVolt16, kBootApromIap, kXt1Gpio, kIoQuasi, kGpa8Low}, 0xF31FF3BFu, 0xFFFFFFFFu,
         "000FF000", "", "0000"},
        {"boot LDROM with IAP at 2..6V", "BootOption=2\r\nBodVoltage=2\r\n",
         {kInternalRc, kVolt26, kBootLdromIap, kXt1Crystal, kIoTriState, kGpa8Follows}, 0xFFBFFF3Fu, 0xFFFFFFFFu,
         "000FF000", "", "0000"},
        {"positions no button has leave the erased bits",
         "ClockSource=2\r\nBodVoltage=8\r\nBootOption=-1\r\nXt1Pins=9\r\n", erased, 0xFFFFFFFFu, 0xFFFFFFFFu,
         "000FF000", "", "0000"},
        {"watchdog", "WatchDog=1\r\n", plus({kWatchdog}), 0x7FFFFFE7u, 0xFFFFFFFFu, "000FF000", "", "0000"},
        {"watchdog with power-down", "WatchDog=1\r\nWatchDogPowerDown=1\r\n", plus({kWatchdog, kPowerDown}),
         0x3FFFFFFFu, 0xFFFFFFFFu, "000FF000", "", "0000"},
        {"power-down without the watchdog stays off", "WatchDogPowerDown=1\r\n", erased, 0xFFFFFFFFu, 0xFFFFFFFFu,
         "000FF000", "", "0000"},
        // TQ600A16: APROM 0x4000.
        {"data flash and its base", "DataFlash=1\r\nDataFlashBaseAddr=3000\r\n", plus({IDC_DATAFLASH_CHECK}),
         0xFFFFFFFEu, 0xFFF03000u, "00003000", "", "0000"},
        {"a base past the chip's APROM is its end", "DataFlash=1\r\nDataFlashBaseAddr=7F000\r\n",
         plus({IDC_DATAFLASH_CHECK}), 0xFFFFFFFEu, 0xFFF04000u, "00004000", "", "0000"},
        {"a base without data flash is dropped", "DataFlashBaseAddr=3000\r\n", erased, 0xFFFFFFFFu, 0xFFFFFFFFu,
         "000FF000", "", "0000"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Another section with the same keys is never read.
        QByteArray text = "[Other]\r\nWatchDog=1\r\nBootOption=0\r\n";
        // Tests for null, not for empty: a null array leaves the section out altogether, while an
        // empty non-null one would write the section header with no keys.
        if (!c.keys.isNull())
            text += "[GenformWizard]\r\n" + c.keys;
        WriteFile(profile, text);
        // The factory returns a raw pointer that this test gives back with Release() below, once
        // its last use is over.
        I_Kestra* pKestra = KestraFactory::CreateKestra(QStringLiteral("TQ600A16"), profile);
        ASSERT_NE(pKestra, nullptr);
        // Before the run: the loaded words, and never a word into too few places.
        quint32 words[2] = {0x12345678u, 0};
        EXPECT_FALSE(pKestra->GetConfigs(words, 1));
        EXPECT_EQ(words[0], 0x12345678u);
        EXPECT_EQ(pKestra->GetErrorText(), QStringLiteral("Need at least 2 configs. 1 passed in."));
        ASSERT_TRUE(pKestra->GetConfigs(words, 2));
        EXPECT_EQ(std::make_pair(words[0], words[1]), std::make_pair(c.dwConfig0, c.dwConfig1));

        // Registered before Run(), which opens the dialog and drives it through this script until
        // Back closes it.
        Ui().OnDialog(26004, [&](DialogDriver& d) {
            EXPECT_EQ(Shown(d), c.shown);
            EXPECT_EQ(d.Text(kConfig0), QString::asprintf("0x%08X", c.dwConfig0));
            EXPECT_EQ(d.Text(kConfig1), QString::asprintf("0x%08X", c.dwConfig1));
            EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE), QString::fromLatin1(c.base));
            EXPECT_EQ(d.Text(IDC_CUSTOMER_NAME), QString::fromLatin1(c.customerName));
            EXPECT_EQ(d.Text(IDC_CUSTOMER_CODE), QString::fromLatin1(c.customerCode));
            d.Click(IDC_BACK);
        });
        EXPECT_TRUE(pKestra->Run(true));
        EXPECT_EQ(pKestra->GetResult(), KestraResultBack);
        // Back must leave the words equal to those loaded before the run, as the script changes no
        // control.
        ASSERT_TRUE(pKestra->GetConfigs(words, 2));
        EXPECT_EQ(std::make_pair(words[0], words[1]), std::make_pair(c.dwConfig0, c.dwConfig1));
        pKestra->Release();
        // Byte for byte the text written above, so even missing keys aren't added when the user
        // goes back.
        EXPECT_EQ(ReadFile(profile), text);
    }
}

// OK saves every key before it asks for the customer fields: each value is
// rewritten where it stands and a missing key joins the section, every other
// byte of the file as it was; the saved file gives the same words again.
TEST_F(TQ60Test, OkWritesEveryKeyBackAndKeepsTheRestOfTheFile)
{
    const QString profile = WorkPath("config.ini");
    // A click list, so its order is free, unlike the lists compared with Shown(). Clicking
    // kPowerDown ticks the watchdog as well; adding kWatchdog after it would switch both off
    // again.
    const std::vector<int> everything = {kExternalCrystal, kVolt16,       kBootLdromIap,     kXt1Gpio,
                                         kIoQuasi,         kGpa8Low,      kBrownOutDetector, kBrownOutReset,
                                         kSecurityLock,    kIceLock,      kPowerDown,        IDC_DATAFLASH_CHECK};
    // With everything set, the watchdog pair gives 00 in bits 31 and 30, and 1.6V with both
    // brown-out boxes clears bits 23 to 19. The low byte is 0x38: boot 00, bits 4 and 3 still set,
    // both locks and data flash clear. Together that is 0x3307F338. In the second case the
    // watchdog's 0x7FFFFFE7 loses bit 7 to LDROM and becomes 0x7FFFFF67.
    const struct
    {
        const char* name;
        QByteArray before;
        std::vector<int> clicks;
        // Also decides where OK stops: null leaves the name empty and OK asks for it, while a
        // typed name gets past that and OK asks for the form file location. The keys have to be in
        // the file either way.
        const char* typedName;  // typed into the customer name, which starts empty here
        quint32 dwConfig0, dwConfig1;
        // Line ends are part of the comparison: the CR LF file keeps them, and the section added
        // to the LF file uses LF. The base is written with eight digits, so a 0 in the file comes
        // back as 00000000.
        QByteArray after;
    } cases[] = {
        {"every key in place among other lines",
         "; options\r\n[Other]\r\nWatchDog=1\r\n[GenformWizard]\r\nCustomerCode=C-1\r\n; boxes\r\nBodEnable=0\r\n"
         "DataFlash=0\r\nSecurityLock=0\r\nIceLock=0\r\nBodResetEnable=0\r\nClockSource=1\r\nBodVoltage=0\r\n"
         "BootOption=1\r\nXt1Pins=1\r\nIoInitialState=0\r\nGpa8InitialState=0\r\nDataFlashBaseAddr=0\r\n"
         "WatchDog=0\r\nWatchDogPowerDown=0\r\nCustomerName=\r\nUnknown=kept\r\n\r\n[Last]\r\nBodEnable=0\r\n",
         everything, nullptr, 0x3307F338u, 0xFFF00000u,
         "; options\r\n[Other]\r\nWatchDog=1\r\n[GenformWizard]\r\nCustomerCode=C-1\r\n; boxes\r\nBodEnable=1\r\n"
         "DataFlash=1\r\nSecurityLock=1\r\nIceLock=1\r\nBodResetEnable=1\r\nClockSource=0\r\nBodVoltage=7\r\n"
         "BootOption=2\r\nXt1Pins=0\r\nIoInitialState=1\r\nGpa8InitialState=1\r\nDataFlashBaseAddr=00000000\r\n"
         "WatchDog=1\r\nWatchDogPowerDown=1\r\nCustomerName=\r\nUnknown=kept\r\n\r\n[Last]\r\nBodEnable=0\r\n"},
        {"no section: a new one at the end", "[Other]\nKey=1\n", {kWatchdog, kBootLdrom}, "Acme", 0x7FFFFF67u,
         0xFFFFFFFFu,
         "[Other]\nKey=1\n[GenformWizard]\nCustomerName=Acme\nCustomerCode=0000\nBodEnable=0\nDataFlash=0\n"
         "SecurityLock=0\nIceLock=0\nBodResetEnable=0\nClockSource=1\nBodVoltage=0\nBootOption=0\nXt1Pins=1\n"
         "IoInitialState=0\nGpa8InitialState=0\nDataFlashBaseAddr=000FF000\nWatchDog=1\nWatchDogPowerDown=0\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops the messages of the previous case, so the prompt looked for below can only come
        // from this one.
        Ui().ClearTranscript();
        WriteFile(profile, c.before);
        C_ConfigurationDlgTQ60 dlg(QStringLiteral("TQ600A16"), profile);
        Ui().OnDialog(26004, [&](DialogDriver& d) {
            for (int nID : c.clicks)
                d.Click(nID);
            if (c.typedName != nullptr)
                d.Type(IDC_CUSTOMER_NAME, QString::fromLatin1(c.typedName));
            EXPECT_TRUE(d.Text(IDC_FORM_FILE_PATH).isEmpty());
            d.Click(IDOK);
            // The refused OK leaves the dialog open, so the script has to close it with Esc. That
            // makes Run() return false, yet the saved keys stay in the file.
            EXPECT_TRUE(d.IsOpen());
            d.PressEsc();
        });
        EXPECT_FALSE(dlg.Run(true));
        EXPECT_TRUE(Ui().TranscriptContains(c.typedName != nullptr ? "Please choose the form file location."
                                                                   : "Customer name cannot be empty."))
            << Ui().Transcript().join('\n').toStdString();
        quint32 words[2] = {};
        ASSERT_TRUE(dlg.GetConfigs(words, 2));
        EXPECT_EQ(std::make_pair(words[0], words[1]), std::make_pair(c.dwConfig0, c.dwConfig1));
        EXPECT_EQ(ReadFile(profile), c.after);

        // A second object made from the saved file closes the circle: positions, boxes and base
        // written by OK have to load as the words the first dialog held.
        C_ConfigurationDlgTQ60 again(QStringLiteral("TQ600A16"), profile);
        ASSERT_TRUE(again.GetConfigs(words, 2));
        EXPECT_EQ(std::make_pair(words[0], words[1]), std::make_pair(c.dwConfig0, c.dwConfig1));
    }
}
