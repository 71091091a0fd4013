// The VX31 dialog on the headless backend, and through it the shared
// template-family flow: construction, the recompute cycle, the data flash
// rules, the message blink, Back, GetConfigs, profile mode and the OK flow's
// refusals.

#include "TemplateFamilyFixture.h"

#include "ConfigurationDlgVX31.h"
#include "DialogDriver.h"
#include "Settings.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

// The enumerators share one unnamed type, which need not be the type of the IDC_ ids used beside
// them. That is why lists that mix both kinds convert each entry to int first.
enum : int
{
    kSecurityLock = 26000,
    kBodVoltage = 26001,
    kBodEnable = 26004,
    kBodReset = 26005,
    kLvr = 26007,
    kConfig0 = 26010,
    kConfig1 = 1194,
    kHysteresis = 26025,
    kAprom = 1129,
    kLdrom = 1130,
    kDataFlashSum = 1133,
};

// Keeps the dialog in a member, so a test can let its script close the window and then still ask
// for the result and the words. The dialog has to exist before RunOpen or Words is called, since
// both dereference m_pDlg without a check.
class VX31Test : public TemplateFamilyFixture
{
protected:
    // Runs the dialog made from info with the script and answers whether it
    // was accepted; the dialog stays for inspection.
    bool RunDialog(FormInfo& info, const std::function<void(DialogDriver&)>& script)
    {
        // The dialog is given the address of info, not just its values: Back writes words and
        // customer into that same object. So info has to live at least until the run is over. In a
        // loop this assignment also destroys the dialog of the previous case.
        m_pDlg = std::make_unique<C_ConfigurationDlgVX31>(&info);
        // A construction error is reported with its text, but EXPECT does not stop the test, so
        // the script still runs and may report further failures.
        EXPECT_TRUE(m_pDlg->GetErrorText().isEmpty()) << m_pDlg->GetErrorText().toStdString();
        return RunOpen(script);
    }

    // Separate from RunDialog for the dialogs made with the other constructor, which takes a part
    // name and a profile path instead of a FormInfo. Such a test sets m_pDlg itself and then runs
    // its script here.
    bool RunOpen(const std::function<void(DialogDriver&)>& script)
    {
        return RunAsUser(*m_pDlg, 26002, script);
    }

    // Reads both words after the run as well as before it, because the dialog object outlives its
    // window. The array starts at zero so that a refused GetConfigs reports a failure and still
    // returns defined values.
    std::pair<quint32, quint32> Words()
    {
        quint32 words[2] = {0, 0};
        EXPECT_TRUE(m_pDlg->GetConfigs(words, 2));
        return {words[0], words[1]};
    }

    std::unique_ptr<C_ConfigurationDlgVX31> m_pDlg;
};

} // namespace

TEST_F(VX31Test, ErasedWordsShowEveryOptionOff)
{
    // The check boxes stand for bits that are 0 when the option is on, so an all-ones word clears
    // them. The lists follow their own coding: all ones selects 4.6V, and a set bit 26 selects
    // ON(60mV).
    FormInfo info = Request("VX31A64D");
    EXPECT_FALSE(RunDialog(info, [](DialogDriver& d) {
        EXPECT_EQ(d.Title(), QStringLiteral("VX31 From File Generator"));
        EXPECT_EQ(d.SelectedItem(kBodVoltage), QStringLiteral("4.6V"));
        EXPECT_EQ(d.SelectedItem(kHysteresis), QStringLiteral("ON(60mV)"));
        EXPECT_EQ(d.SelectedItem(IDC_BOOT_LIST), QStringLiteral("APROM"));
        EXPECT_EQ(d.SelectedItem(IDC_PART_LIST), QStringLiteral("VX31A64D"));
        EXPECT_FALSE(d.IsEnabled(IDC_PART_LIST));
        // An initializer list needs one element type, hence the casts. The id is streamed into the
        // message because the loop would otherwise not tell which box was checked.
        for (int nID : {int(kSecurityLock), int(kBodEnable), int(kBodReset), int(kLvr), int(IDC_DATAFLASH_CHECK)})
            EXPECT_FALSE(d.IsChecked(nID)) << nID;
        EXPECT_EQ(d.Text(kConfig0), QStringLiteral("0xFFFFFFFF"));
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0x000FFFFF"));
        // The base field shows eight digits without a prefix, while the text of the same word at
        // kConfig1 carries 0x. A change to one format does not carry over to the other.
        EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE), QStringLiteral("000FFFFF"));
        EXPECT_EQ(d.Text(kAprom), QStringLiteral("0x0000"));
        EXPECT_TRUE(d.Text(IDC_MESSAGE_LINE).isEmpty());
        EXPECT_EQ(d.Items(kBodVoltage), C_ConfigurationDlgVX31::BodVoltages());
        EXPECT_EQ(d.Items(kHysteresis), (QStringList{"OFF", "ON(60mV)"}));
        EXPECT_EQ(d.TextColor(IDC_MESSAGE_LINE), QColor(255, 0, 0));
        d.PressEsc();
    }));
    EXPECT_EQ(m_pDlg->GetResult(), KestraResultCancelled);
    // Cancelling must leave the words as the request gave them; merely showing the dialog is no
    // reason to rewrite a bit.
    EXPECT_EQ(Words(), std::make_pair(0xFFFFFFFFu, 0x000FFFFFu));
    EXPECT_TRUE(MessageBoxes().isEmpty()) << MessageBoxes().join('\n').toStdString();
}

TEST_F(VX31Test, NamedOptionSetGivesItsWord)
{
    // Starting from 0xFFFFFFFF, 0xF1CFFF7E has bits 27, 26, 25, 21, 20, 7 and 0 cleared. Bit 0 is
    // data flash, bit 7 the LDROM boot, bit 26 the hysteresis OFF, bit 20 the detector enable, and
    // bit 25 belongs to 2.8V. The remaining two, 27 and 21, come from the reset and kLvr clicks.
    FormInfo info = Request("VX31A64D");
    RunDialog(info, [](DialogDriver& d) {
        d.Click(kBodEnable);
        d.Click(kBodReset);
        d.Select(kBodVoltage, QStringLiteral("2.8V"));
        d.Select(kHysteresis, QStringLiteral("OFF"));
        d.Click(kLvr);
        d.Select(IDC_BOOT_LIST, QStringLiteral("LDROM"));
        d.Click(IDC_DATAFLASH_CHECK);
        EXPECT_EQ(d.Text(kConfig0), QStringLiteral("0xF1CFFF7E"));
        // Switching data flash on also replaces the base: it was 0x000FFFFF while the function was
        // off and becomes 0 here, although no address was typed.
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0x00000000"));
        d.PressEsc();
    });
    EXPECT_EQ(Words(), std::make_pair(0xF1CFFF7Eu, 0u));
    // The controls and the bindings agree: no cross-check notice.
    EXPECT_TRUE(MessageBoxes().isEmpty()) << MessageBoxes().join('\n').toStdString();
}

TEST_F(VX31Test, BaseAddressKeepsOnlyWholePages)
{
    // A page is 0x200 bytes, so the low nine bits of the typed address are cleared. 0x3FF becomes
    // 0x200, and 0x1FF becomes 0, which is accepted as a base and not treated as an error.
    const struct
    {
        const char* typed;  // over the digits from position 5 of the eight
        const char* shown;
        quint32 dwConfig1;
    } cases[] = {
        {"1FF", "00000000", 0x0u},  // below the first 512-byte page
        {"200", "00000200", 0x200u},
        {"3FF", "00000200", 0x200u},  // low bits dropped: the next lower page
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Bit 0 of the first word is 0, so data flash is already on and the base field starts at
        // the given 0 instead of the value for a switched-off function.
        FormInfo info = Request("VX31A64D", 0xFFFFFFFE, 0);
        RunDialog(info, [&](DialogDriver& d) {
            ASSERT_EQ(d.Text(IDC_DATAFLASH_BASE), QStringLiteral("00000000"));
            // With the caret at position 5, three typed digits fill the last three places: 200
            // gives 00000200.
            d.SelectText(IDC_DATAFLASH_BASE, 5, 5);
            d.Type(IDC_DATAFLASH_BASE, QString::fromLatin1(c.typed));
            d.PressTab();  // the words follow once the field is left
            EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE), QString::fromLatin1(c.shown));
            d.PressEsc();
        });
        EXPECT_EQ(Words().second, c.dwConfig1);
    }
}

TEST_F(VX31Test, DataFlashImageSwitchesDataFlashOnAboveTheAprom)
{
    // Data flash is placed on the first page boundary at or above the APROM image: 0x1234 rounded
    // up to a multiple of 0x200 is 0x1400. This happens when the base word is 0 or when both words
    // equal the default pair. A single differing bit, as 0xFFFFFFFF against 0xFFFFFF7F, counts as
    // the user's choice and is respected.
    const struct
    {
        const char* name;
        quint32 dwConfig0, dwConfig1;
        bool bDataFlashOn;
        quint32 dwExpected1;
    } cases[] = {
        {"erased base bits: placed above the APROM image", 0xFFFFFFFF, 0x0, true, 0x1400u},
        {"base bits set: left off", 0xFFFFFFFF, 0xFFFFFFFF, false, 0xFFFFFFFFu},
        // The words the main window starts a chip with: nobody chose them.
        {"the chip's default words: placed above the APROM image", 0xFFFFFF7F, 0x000FFFFF, true, 0x1400u},
        {"one option changed from the defaults: left off", 0xFFFFFFFF, 0x000FFFFF, false, 0x000FFFFFu},
        {"already on: left as it is", 0xFFFFFFFE, 0x8000, true, 0x8000u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormInfo info = Request("VX31A64D", c.dwConfig0, c.dwConfig1);
        info.strApromFile = MakeImage("aprom.bin", 0x1234);
        info.strDataFlashFile = MakeImage("df.bin", 0x800);
        // The dialog is never opened in this test, so the placement has to be complete once the
        // constructor returns.
        C_ConfigurationDlgVX31 dlg(&info);
        quint32 words[2] = {};
        ASSERT_TRUE(dlg.GetConfigs(words, 2));
        // Bit 0 is inverted: 0 means data flash is on, so the expected value is the opposite of
        // the flag.
        EXPECT_EQ(words[0] & 1u, c.bDataFlashOn ? 0u : 1u);
        EXPECT_EQ(words[1], c.dwExpected1);
    }
}

TEST_F(VX31Test, DataFlashRulesInTheMessageLine)
{
    const QString tooLarge = QStringLiteral(
        "The size of data flash file is too large to merged to APROM using base address: 0x%1.");
    const QString overlay = QStringLiteral(
        "The Data Flash content will be overlay with APROM content using base address: 0x%1.");
    const QString notEnabled = QStringLiteral(
        "You have selected data flash file but didn't enable data flash function. Please enable data flash "
        "function or go back to previous page to unselect data flash file.");
    // The sum of base and file size is held against 0x10000. 0xF000 + 0x800 = 0xF800 fits, while
    // 0xF000 + 0x1001 = 0x10001 is one byte too many. The overlay rule compares the base with the
    // APROM image: 0x200 lies below 0x1234.
    const struct
    {
        const char* name;
        quint32 dwConfig0, dwConfig1;
        int nDataFlashSize;
        QString expected;
    } cases[] = {
        {"fits above the image", 0xFFFFFFFE, 0xF000, 0x800, QString()},
        {"past the APROM end", 0xFFFFFFFE, 0xF000, 0x1001, tooLarge.arg("F000")},
        // Both rules are broken: the size rule is told first.
        {"over the image and past the end", 0xFFFFFFFE, 0x200, 0xFF00, tooLarge.arg("200")},
        {"over the image", 0xFFFFFFFE, 0x200, 0x800, overlay.arg("200")},
        {"image but data flash off", 0xFFFFFFFF, 0xFFFFFFFF, 0x800, notEnabled},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The last case needs a base word of 0xFFFFFFFF. With 0 or the default pair the
        // constructor would switch data flash on by itself, and the reminder about the missing
        // function could not appear.
        FormInfo info = Request("VX31A64D", c.dwConfig0, c.dwConfig1);  // APROM size 0x10000
        info.strApromFile = MakeImage("aprom.bin", 0x1234);
        info.strDataFlashFile = MakeImage("df.bin", c.nDataFlashSize);
        RunDialog(info, [&](DialogDriver& d) {
            EXPECT_EQ(d.Text(IDC_MESSAGE_LINE), c.expected);
            d.PressEsc();
        });
    }
}

TEST_F(VX31Test, OkRefusedByARuleBlinksTheMessage)
{
    // No data flash file is set here. The base 0x200 lies inside the 0x1234 byte image, and that
    // alone is enough for OK to be refused.
    FormInfo info = Request("VX31A64D", 0xFFFFFFFE, 0x200);
    info.strApromFile = MakeImage("aprom.bin", 0x1234);
    info.strFormFilePath = WorkPath("order.frm");
    RunDialog(info, [&](DialogDriver& d) {
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        EXPECT_TRUE(d.Text(IDC_MESSAGE_LINE).startsWith("The Data Flash content will be overlay"));
        // Hidden, shown, hidden, shown, hidden, then shown as the timer stops.
        const bool expected[] = {false, true, false, true, false, true, true, true};
        // The test clock is moved by hand, one flip per 200 ms step. The three visible steps at
        // the end matter: a timer that kept running would hide the line again at the seventh step.
        for (bool bVisible : expected)
        {
            Ui().AdvanceClock(200);
            EXPECT_EQ(d.IsVisible(IDC_MESSAGE_LINE), bVisible);
        }
        d.PressEsc();
    });
    EXPECT_EQ(m_pDlg->GetResult(), KestraResultCancelled);
    // The refusal comes before packing, so the archive that would stand beside order.frm must not
    // exist.
    EXPECT_FALSE(QFile::exists(WorkPath("order.7z")));
}

TEST_F(VX31Test, BackHandsWordsAndCustomerBack)
{
    FormInfo info = Request("VX31A64D");
    // Back counts as accepted, so the run answers true although no order was made. A caller has to
    // look at GetResult to tell Back from a produced form.
    EXPECT_TRUE(RunDialog(info, [](DialogDriver& d) {
        d.Click(kSecurityLock);
        d.SelectText(IDC_CUSTOMER_NAME, 0, 4);
        d.Type(IDC_CUSTOMER_NAME, QStringLiteral("Zeta"));
        d.SelectText(IDC_CUSTOMER_CODE, 0, 4);
        d.Type(IDC_CUSTOMER_CODE, QStringLiteral("Z-9"));
        d.Type(IDC_FORM_FILE_PATH, QStringLiteral("/forms/z.frm"));
        d.Click(IDC_BACK);
    }));
    EXPECT_EQ(m_pDlg->GetResult(), KestraResultBack);
    // The lock click clears bit 1, which turns 0xFFFFFFFF into 0xFFFFFFFD. The base word passes
    // through unchanged.
    EXPECT_EQ(info.dwConfig[0], 0xFFFFFFFDu);
    EXPECT_EQ(info.dwConfig[1], 0x000FFFFFu);
    EXPECT_EQ(info.strCustomerName, QStringLiteral("Zeta"));
    EXPECT_EQ(info.strCustomerCode, QStringLiteral("Z-9"));
    // The typed path is not handed back in the request, since that field tells the caller about a
    // form that was written. It goes to the family's remembered location instead, where the next
    // dialog finds it.
    EXPECT_TRUE(info.strFormFilePath.isEmpty());
    EXPECT_EQ(C_KestraDlgBase::RememberedFormFilePath("VX31"), QStringLiteral("/forms/z.frm"));
}

TEST_F(VX31Test, GetConfigsNeedsTwoPlaces)
{
    FormInfo info = Request("VX31A64D");
    C_ConfigurationDlgVX31 dlg(&info);
    // A recognisable start value shows that a refused call writes nothing, not even the one word
    // that would have fitted.
    quint32 word = 0x12345678u;
    EXPECT_FALSE(dlg.GetConfigs(&word, 1));
    EXPECT_EQ(word, 0x12345678u);
    EXPECT_EQ(dlg.GetErrorText(), QStringLiteral("Need at least 2 configs. 1 passed in."));
    EXPECT_TRUE(LogText().contains("ERROR: Need at least 2 configs. 1 passed in.")) << LogText().toStdString();
}

TEST_F(VX31Test, ProfileModeReadsAndWritesSectionGenformWizard)
{
    const QString profile = WorkPath("config.ini");
    // In 0xFC3FFF7F, 1.8V clears bits 25 to 22 and LDROM clears bit 7. In 0xF9EFFFFE, 2.8V clears
    // bit 25, the hysteresis OFF bit 26, BodEnable bit 20 and DataFlash bit 0. The profile base
    // 1FF is cut to whole pages like a typed one and gives 0.
    struct Case
    {
        const char* name;
        QByteArray text;
        quint32 dwConfig0, dwConfig1;
        const char* customerCode;
    } const cases[] = {
        // Defaults: boot "LDROM", voltage "1.8V", hysteresis "0mV" (no item:
        // bit 26 stays set), every check box off, data flash off.
        {"no section", "[Other]\nBoot=APROM\n", 0xFC3FFF7Fu, 0x000FFFFFu, "0000"},
        {"section", "[GenformWizard]\nCustomerName=Acme\nCustomerCode=C-1\nBodVoltage=2.8V\nBoot=APROM\n"
                    "BodEnable=1\nBodHysteresis=OFF\nDataFlash=1\nDataFlashBaseAddr=1FF\n",
         0xF9EFFFFEu, 0x0u, "C-1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(profile, c.text);
        m_pDlg = std::make_unique<C_ConfigurationDlgVX31>(QStringLiteral("VX31A64D"), profile);
        EXPECT_TRUE(RunOpen([&](DialogDriver& d) {
            EXPECT_EQ(d.Text(IDC_CUSTOMER_CODE), QString::fromLatin1(c.customerCode));
            // Accepted without a form: the customer name is needed first.
            d.Click(IDOK);
            // The first case has no name in its profile, so typing is needed there; the second
            // brings its own, and typing again would add to it.
            if (d.Text(IDC_CUSTOMER_NAME).isEmpty())
                d.Type(IDC_CUSTOMER_NAME, QStringLiteral("Acme"));
            d.PressEsc();
        }) == false);
        EXPECT_EQ(Words(), std::make_pair(c.dwConfig0, c.dwConfig1));
    }
    // The OK press wrote every binding back, texts for lists. (Without an
    // image the APROM size is 0 here, so data flash passes its rules only
    // at base 0.)
    const QByteArray text = ReadFile(profile);
    for (const char* line : {"[GenformWizard]", "Boot=APROM", "BodVoltage=2.8V", "DataFlash=1",
                             "DataFlashBaseAddr=00000000", "PartNo=VX31A64D"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.constData();
}

TEST_F(VX31Test, OkRefusalsKeepTheDialogOpenWithItsValues)
{
    // The cases follow the stages of the OK flow, from empty fields through the folder question to
    // the engine. In the nested case the user agrees, but a/b cannot be made while its parent a is
    // missing.
    const struct
    {
        const char* name;
        const char* customer;
        const char* code;
        QString path;
        QList<int> answers;
        const char* shown;
    } cases[] = {
        {"no customer name", "", "C-17", WorkPath("o.frm"), {}, "MessageBox Error OK \"\": Customer name cannot be empty."},
        {"no customer code", "Acme", "", WorkPath("o.frm"), {}, "Customer code cannot be empty."},
        {"no form file", "Acme", "C-17", QString(), {}, "Please choose the form file location."},
        // The archive would take the form's own name.
        {"form named as its archive", "Acme", "C-17", WorkPath("o.7z"), {},
         "o.7z would be replaced by its own image archive; choose a name whose extension is not .7z."},
        {"folder refused", "Acme", "C-17", WorkPath("new/o.frm"), {IDNO}, "MessageBox Information OK \"\": Abort"},
        {"nested folder", "Acme", "C-17", WorkPath("a/b/o.frm"), {IDYES}, "Fail to create folder "},
        // No engine module beside the library in this folder: the pack is
        // made, then removed again.
        {"no engine", "Acme", "C-17", WorkPath("o.frm"), {}, "MessageBox Error OK \"\": Fail to create code gen engine."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ui().ClearTranscript();
        FormInfo info = Request("VX31A64D");
        info.strCustomerName = QString::fromLatin1(c.customer);
        info.strCustomerCode = QString::fromLatin1(c.code);
        info.strApromFile = MakeImage("aprom.bin", 0x400);
        // Answers are queued before the run because the boxes open inside the OK click, where the
        // script has no chance to react.
        for (int nAnswer : c.answers)
            Ui().AnswerMessageBox(nAnswer);
        RunDialog(info, [&](DialogDriver& d) {
            d.Type(IDC_FORM_FILE_PATH, c.path);
            d.Click(kBodEnable);
            d.Click(IDOK);
            EXPECT_TRUE(d.IsOpen());
            EXPECT_TRUE(d.IsChecked(kBodEnable));
            // Equal text also shows that the field started empty: a location remembered from an
            // earlier refused case would still stand in front of the typed one.
            EXPECT_EQ(d.Text(IDC_FORM_FILE_PATH), c.path);
            d.PressEsc();
        });
        EXPECT_TRUE(Ui().TranscriptContains(QString::fromLatin1(c.shown))) << Ui().Transcript().join('\n').toStdString();
        EXPECT_EQ(m_pDlg->GetResult(), KestraResultCancelled);
        EXPECT_TRUE(info.strFormFilePath.isEmpty());
        // Folders are listed too, so a folder made for a refused order, or a pack left behind,
        // fails the comparison.
        EXPECT_EQ(QDir(m_workDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  QStringList{"aprom.bin"});
    }
    EXPECT_TRUE(LogText().contains("ERROR: Fail to create code gen engine.")) << LogText().toStdString();
}

// Making an order again over one that is there: when the form cannot be
// made, the new archive never replaces the old one, so the old order stays
// whole.
TEST_F(VX31Test, FormThatCannotBeMadeKeepsTheOrderThatWasThere)
{
    const QString form = WorkPath("o.frm");
    WriteFile(form, "old form");
    WriteFile(WorkPath("o.7z"), "old archive");
    FormInfo info = Request("VX31A64D");
    info.strApromFile = MakeImage("aprom.bin", 0x400);
    Ui().AnswerMessageBox(IDYES);  // "File ... already exists. Overwrite it?"
    RunDialog(info, [&](DialogDriver& d) {
        d.Type(IDC_FORM_FILE_PATH, form);
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        d.PressEsc();
    });
    EXPECT_TRUE(Ui().TranscriptContains(QStringLiteral("already exists. Overwrite it?")))
        << Ui().Transcript().join('\n').toStdString();
    EXPECT_TRUE(Ui().TranscriptContains(QStringLiteral("Fail to create code gen engine.")))
        << Ui().Transcript().join('\n').toStdString();
    EXPECT_EQ(ReadFile(form), QByteArray("old form"));
    EXPECT_EQ(ReadFile(WorkPath("o.7z")), QByteArray("old archive"));
    // Hidden entries are included here, so a temporary archive left beside the old order would be
    // noticed as well.
    EXPECT_EQ(QDir(m_workDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              (QStringList{"aprom.bin", "o.7z", "o.frm"}));
}

TEST_F(VX31Test, ReadOnlyRequestLocksTheOptionsButNotTheLock)
{
    for (const bool bReadOnly : {false, true})
    {
        SCOPED_TRACE(bReadOnly ? "read-only" : "editable");
        FormInfo info = Request("VX31A64D");
        // The editable pass is the control: it shows that the same controls are enabled without
        // the flag, so the read-only pass cannot succeed merely because they are never enabled.
        info.bReadOnly = bReadOnly ? 1 : 0;
        RunDialog(info, [&](DialogDriver& d) {
            for (int nID : {int(kBodVoltage), int(IDC_BOOT_LIST), int(kHysteresis), int(IDC_CUSTOMER_CODE),
                            int(IDC_CUSTOMER_NAME), int(kBodEnable), int(kLvr), int(kBodReset),
                            int(IDC_DATAFLASH_CHECK)})
                EXPECT_EQ(d.IsEnabled(nID), !bReadOnly) << nID;
            EXPECT_TRUE(d.IsEnabled(kSecurityLock));
            EXPECT_FALSE(d.IsEnabled(IDC_PART_LIST));
            d.PressEsc();
        });
    }
}

TEST_F(VX31Test, OpenAsksForAFormFileAndRemembersNothingUntilUsed)
{
    FormInfo info = Request("VX31A64D");
    C_KestraDlgBase::RememberFormFilePath("VX31", WorkPath("last.frm"));
    // The answer has no extension. The dialog's default extension completes it, which is why the
    // field shows chosen.frm.
    Ui().AnswerFileDialog(WorkPath("chosen"));
    RunDialog(info, [&](DialogDriver& d) {
        // The last location of the family comes back.
        EXPECT_EQ(d.Text(IDC_FORM_FILE_PATH), WorkPath("last.frm"));
        d.Click(IDC_FORM_FILE_OPEN);
        EXPECT_EQ(d.Text(IDC_FORM_FILE_PATH), WorkPath("chosen.frm"));
        d.PressEsc();
    });
    EXPECT_TRUE(Ui().TranscriptContains(QStringLiteral("SaveFileDialog filter=\"*.frm(form file)|*.frm||\" defext=\"frm\" "
                                                       "name=\"%1\" -> %2")
                                            .arg(WorkPath("last.frm"), WorkPath("chosen.frm"))))
        << Ui().Transcript().join('\n').toStdString();
    // Cancel keeps no new location.
    EXPECT_EQ(C_KestraDlgBase::RememberedFormFilePath("VX31"), WorkPath("last.frm"));
}

TEST_F(VX31Test, TitleTakesTheFirstFourCharactersOfThePart)
{
    // The second part is shorter than four characters, so the title takes what there is instead of
    // failing or padding.
    for (const auto& c : {std::pair{"VX31A128D", "VX31 From File Generator"},
                          std::pair{"VX3", "VX3 From File Generator"}})
    {
        // Plain variables: C++17 lambdas cannot capture structured bindings.
        const char* const part = c.first;
        const char* const title = c.second;
        SCOPED_TRACE(part);
        m_pDlg = std::make_unique<C_ConfigurationDlgVX31>(QString::fromLatin1(part), QString());
        RunOpen([&](DialogDriver& d) {
            EXPECT_EQ(d.Title(), QString::fromLatin1(title));
            d.PressEsc();
        });
    }
}

// The lists are compared with their order, because the part list in the dialog is expected to show
// the chips in the same sequence.
TEST_F(VX31Test, FamilyChipListsFollowAvailableChips)
{
    EXPECT_EQ(C_ConfigurationDlgBase::FamilyChipList("VX31"), (QStringList{"VX31A64D", "VX31A128D", "VX31B32F"}));
    EXPECT_EQ(C_ConfigurationDlgBase::FamilyChipList("VX43"), (QStringList{"VX43E64A", "VX43E128B", "VX43F256C"}));
    // The dialog's list shows the family's chips with its own part chosen.
    FormInfo info = Request("VX31A128D");
    RunDialog(info, [](DialogDriver& d) {
        EXPECT_EQ(d.Items(IDC_PART_LIST), (QStringList{"VX31A64D", "VX31A128D", "VX31B32F"}));
        EXPECT_EQ(d.SelectedItem(IDC_PART_LIST), QStringLiteral("VX31A128D"));
        d.PressEsc();
    });
}
