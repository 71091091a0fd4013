// The VX48 dialog on the headless backend: its word layout (LDROM control is
// the one option on at 1), the 1 KB data flash steps, and where it departs
// from the other template families: Back ends cancelled, the form file
// location is kept before the folder check, failing bindings are logged.

#include "TemplateFamilyFixture.h"

#include "ConfigurationDlgVX48.h"
#include "DialogDriver.h"

#include <QDir>
#include <QSet>

#include <algorithm>

#include <functional>

namespace {

enum : int
{
    kSecurityLock = 26016,
    kBodEnable = 26018,
    kConfig0 = 26019,
    kConfig1 = 26020,
    kLdromControl = 26023,
    kAprom = 26024,
    kLdrom = 1130,
    kDataFlashSum = 1131,
    kSpiFlash = 1132,
};

// VX48G128: APROM 0x20000, LDROM 8 KB, no SPI flash. VX48H512 has SPI flash.
constexpr const char* kChip = "VX48G128";

const QString kNotEnabled = QStringLiteral(
    "You have selected data flash file but didn't enable data flash function. Please enable data flash "
    "function or go back to previous page to unselect data flash file.");

class VX48Test : public TemplateFamilyFixture
{
protected:
    // Runs the dialog made from info with the script; Esc closes it unless
    // the script ended it. Whether Run(true) reported it accepted.
    bool RunDialog(FormInfo& info, const std::function<void(DialogDriver&)>& script)
    {
        m_pDlg = std::make_unique<C_ConfigurationDlgVX48>(&info);
        EXPECT_TRUE(m_pDlg->GetErrorText().isEmpty()) << m_pDlg->GetErrorText().toStdString();
        return RunMade(script);
    }

    bool RunMade(const std::function<void(DialogDriver&)>& script)
    {
        return RunAsUser(*m_pDlg, 26003, script);
    }

    std::pair<quint32, quint32> Words() const
    {
        quint32 words[2] = {0, 0};
        EXPECT_TRUE(m_pDlg->GetConfigs(words, 2));
        return {words[0], words[1]};
    }

    std::unique_ptr<C_ConfigurationDlgVX48> m_pDlg;
};

} // namespace

// What the controls show for the request's words.
TEST_F(VX48Test, RequestWordsShownByTheControls)
{
    const struct
    {
        const char* name;
        quint32 dwConfig0, dwConfig1;
        const char* boot;
        bool bBod, bDataFlash, bLocked, bLdromControl;
        const char* config1;
        const char* base;
    } cases[] = {
        {"erased", 0xFFFFFFFF, 0xFFFFFFFF, "APROM", false, false, false, true, "0x000FFFFF", "000FFFFF"},
        {"every option on", 0xFF7FFF78, 0x8000, "LDROM", true, true, true, false, "0x00008000", "00008000"},
        // Off with base bits left in Config1: the fixed texts, not the word.
        {"data flash off over a base", 0xFFFFFFFF, 0x8000, "APROM", false, false, false, true, "0x000FFFFF",
         "000FFFFF"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormInfo info = Request(kChip, c.dwConfig0, c.dwConfig1);
        RunDialog(info, [&](DialogDriver& d) {
            EXPECT_EQ(d.Title(), QStringLiteral("VX48 Form File Generator"));
            EXPECT_EQ(d.SelectedItem(IDC_PART_LIST), QString::fromLatin1(kChip));
            EXPECT_EQ(d.Items(IDC_PART_LIST), (QStringList{"VX48G128", "VX48G256", "VX48H512"}));
            EXPECT_EQ(d.Items(IDC_BOOT_LIST), (QStringList{"LDROM", "APROM"}));
            EXPECT_EQ(d.SelectedItem(IDC_BOOT_LIST), QString::fromLatin1(c.boot));
            EXPECT_EQ(d.IsChecked(kBodEnable), c.bBod);
            EXPECT_EQ(d.IsChecked(IDC_DATAFLASH_CHECK), c.bDataFlash);
            EXPECT_EQ(d.IsChecked(kSecurityLock), c.bLocked);
            EXPECT_EQ(d.IsChecked(kLdromControl), c.bLdromControl);
            EXPECT_EQ(d.Text(kConfig0), QString::asprintf("0x%08X", c.dwConfig0));
            EXPECT_EQ(d.Text(kConfig1), QString::fromLatin1(c.config1));
            EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE), QString::fromLatin1(c.base));
            for (int nID : {int(kAprom), int(kLdrom), int(kDataFlashSum), int(kSpiFlash)})
                EXPECT_EQ(d.Text(nID), QStringLiteral("0x0000")) << nID;
            EXPECT_TRUE(d.Text(IDC_MESSAGE_LINE).isEmpty()) << d.Text(IDC_MESSAGE_LINE).toStdString();
        });
    }
    EXPECT_TRUE(MessageBoxes().isEmpty()) << MessageBoxes().join('\n').toStdString();
}

// A read-only request locks the options and the customer fields, except
// "Security Lock"; the part list is never enabled.
TEST_F(VX48Test, ReadOnlyLocksEveryOptionButSecurityLock)
{
    const int locked[] = {IDC_BOOT_LIST, IDC_CUSTOMER_CODE, IDC_CUSTOMER_NAME, kBodEnable, IDC_DATAFLASH_CHECK,
                          kLdromControl};
    for (const int nReadOnly : {0, 1})
    {
        SCOPED_TRACE(nReadOnly);
        FormInfo info = Request(kChip);
        info.bReadOnly = nReadOnly;
        RunDialog(info, [&](DialogDriver& d) {
            for (int nID : locked)
                EXPECT_EQ(d.IsEnabled(nID), nReadOnly == 0) << nID;
            EXPECT_TRUE(d.IsEnabled(kSecurityLock));
            EXPECT_FALSE(d.IsEnabled(IDC_PART_LIST));
        });
    }
}

// The user's clicks give the words; the controls and the bindings agree, so
// no cross-check notice.
TEST_F(VX48Test, NamedOptionSetsGiveTheirWords)
{
    const struct
    {
        const char* name;
        QList<int> clicks;
        const char* boot;
        quint32 dwConfig0;
    } cases[] = {
        {"BOD only", {kBodEnable}, "APROM", 0xFF7FFFFFu},
        {"LDROM control off only", {kLdromControl}, "APROM", 0xFFFFFFFBu},
        {"locked only", {kSecurityLock}, "APROM", 0xFFFFFFFDu},
        {"boot from LDROM only", {}, "LDROM", 0xFFFFFF7Fu},
        {"all options on", {kBodEnable, IDC_DATAFLASH_CHECK, kSecurityLock, kLdromControl}, "LDROM", 0xFF7FFF78u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ui().ClearTranscript();
        FormInfo info = Request(kChip);
        RunDialog(info, [&](DialogDriver& d) {
            for (int nID : c.clicks)
                d.Click(nID);
            d.Select(IDC_BOOT_LIST, QString::fromLatin1(c.boot));
            EXPECT_EQ(d.Text(kConfig0), QString::asprintf("0x%08X", c.dwConfig0));
        });
        EXPECT_EQ(Words().first, c.dwConfig0);
        EXPECT_TRUE(MessageBoxes().isEmpty()) << MessageBoxes().join('\n').toStdString();
    }
}

// Typing overwrites digit by digit; each keystroke keeps only bits 10-19.
TEST_F(VX48Test, BaseAddressKeepsWholeKilobytesBelowOneMegabyte)
{
    const struct
    {
        int nCaret;
        const char* typed;
        const char* shown;
        quint32 dwConfig1;
    } cases[] = {
        {3, "12345", "00012000", 0x00012000u},
        {5, "3FF", "00000000", 0x0u},         // below the first 1 KB step
        {5, "400", "00000400", 0x400u},
        {3, "FFFFF", "000FFC00", 0x000FFC00u},
        {2, "1", "00000000", 0x0u},           // bit 20 is no base bit
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        FormInfo info = Request(kChip, 0xFFFFFFFE, 0);
        RunDialog(info, [&](DialogDriver& d) {
            ASSERT_EQ(d.Text(IDC_DATAFLASH_BASE), QStringLiteral("00000000"));
            d.SelectText(IDC_DATAFLASH_BASE, c.nCaret, c.nCaret);
            d.Type(IDC_DATAFLASH_BASE, QString::fromLatin1(c.typed));
            d.PressTab();  // the words follow once the field is left
            EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE), QString::fromLatin1(c.shown));
            EXPECT_EQ(d.Text(kConfig1), QString::asprintf("0x%08X", c.dwConfig1));
        });
        EXPECT_EQ(Words().second, c.dwConfig1);
    }
}

// Where data flash starts when a data flash image comes with the request or
// the user ticks "Data Flash": above the APROM image, in 1 KB steps.
TEST_F(VX48Test, DataFlashStartsAboveTheApromImage)
{
    const struct
    {
        const char* name;
        int nApromSize;
        bool bDataFlashImage;
        quint32 dwConfig1;
        bool bTick;
        const char* base;
        bool bOn;
    } cases[] = {
        {"image of 0x1234 bytes", 0x1234, true, 0, false, "00001400", true},
        {"image of whole kilobytes", 0x1400, true, 0, false, "00001400", true},
        {"one byte over", 0x1401, true, 0, false, "00001800", true},
        {"no APROM image", 0, true, 0, false, "00000000", true},
        // Base bits set: the words are the user's, data flash stays off.
        {"base bits already set", 0x1234, true, 0xFFFFFFFF, false, "000FFFFF", false},
        {"no data flash image", 0x1234, false, 0, false, "000FFFFF", false},
        {"ticked by the user", 1000, false, 0xFFFFFFFF, true, "00000400", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormInfo info = Request(kChip, 0xFFFFFFFF, c.dwConfig1);
        if (c.nApromSize > 0)
            info.strApromFile = MakeImage("aprom.bin", c.nApromSize);
        if (c.bDataFlashImage)
            info.strDataFlashFile = MakeImage("df.bin", 0x400);
        RunDialog(info, [&](DialogDriver& d) {
            if (c.bTick)
                d.Click(IDC_DATAFLASH_CHECK);
            EXPECT_EQ(d.IsChecked(IDC_DATAFLASH_CHECK), c.bOn);
            EXPECT_EQ(d.Text(IDC_DATAFLASH_BASE), QString::fromLatin1(c.base));
        });
        EXPECT_EQ(Words().first & 1u, c.bOn ? 0u : 1u);
    }
}

TEST_F(VX48Test, DataFlashRulesInTheMessageLine)
{
    const QString tooLarge = QStringLiteral(
        "The size of data flash file is too large to merged to APROM using base address: 0x%1.");
    const QString overlay = QStringLiteral(
        "The Data Flash content will be overlay with APROM content using base address: 0x%1.");
    const struct
    {
        const char* name;
        quint32 dwConfig0, dwConfig1;
        int nDataFlashSize;
        QString expected;
    } cases[] = {
        {"fits above the image", 0xFFFFFFFE, 0x2000, 0x800, QString()},
        {"ends at the APROM end", 0xFFFFFFFE, 0x1C000, 0x4000, QString()},
        {"one byte past the APROM end", 0xFFFFFFFE, 0x1C000, 0x4001, tooLarge.arg("1C000")},
        // Both rules broken: the size rule is told first.
        {"over the image and past the end", 0xFFFFFFFE, 0x400, 0x20000, tooLarge.arg("400")},
        {"over the image", 0xFFFFFFFE, 0x1000, 0x400, overlay.arg("1000")},
        {"image but data flash off", 0xFFFFFFFF, 0xFFFFFFFF, 0x400, kNotEnabled},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormInfo info = Request(kChip, c.dwConfig0, c.dwConfig1);
        info.strApromFile = MakeImage("aprom.bin", 0x1234);
        info.strDataFlashFile = MakeImage("df.bin", c.nDataFlashSize);
        info.strFormFilePath = WorkPath("order.frm");
        RunDialog(info, [&](DialogDriver& d) {
            EXPECT_EQ(d.Text(IDC_MESSAGE_LINE), c.expected);
            if (c.expected.isEmpty())
                return;
            // OK refuses while a rule is broken.
            d.Click(IDOK);
            EXPECT_TRUE(d.IsOpen());
        });
        EXPECT_EQ(m_pDlg->GetResult(), KestraResultCancelled);
    }
    EXPECT_FALSE(QFile::exists(WorkPath("order.7z")));
}

// Back hands the words and customer fields to the request and keeps the
// form file location, but ends the dialog as cancelled.
TEST_F(VX48Test, BackHandsBackAndEndsCancelled)
{
    FormInfo info = Request(kChip);
    EXPECT_FALSE(RunDialog(info, [](DialogDriver& d) {
        d.Click(kBodEnable);
        d.Click(kLdromControl);
        d.SelectText(IDC_CUSTOMER_NAME, 0, 4);
        d.Type(IDC_CUSTOMER_NAME, QStringLiteral("Zeta"));
        d.SelectText(IDC_CUSTOMER_CODE, 0, 4);
        d.Type(IDC_CUSTOMER_CODE, QStringLiteral("Z-9"));
        d.Type(IDC_FORM_FILE_PATH, QStringLiteral("/forms/z.frm"));
        d.Click(IDC_BACK);
        EXPECT_FALSE(d.IsOpen());
    }));
    EXPECT_EQ(m_pDlg->GetResult(), KestraResultBack);
    EXPECT_EQ(info.dwConfig[0], 0xFF7FFFFBu);
    EXPECT_EQ(info.dwConfig[1], 0x000FFFFFu);
    EXPECT_EQ(info.strCustomerName, QStringLiteral("Zeta"));
    EXPECT_EQ(info.strCustomerCode, QStringLiteral("Z-9"));
    EXPECT_TRUE(info.strFormFilePath.isEmpty());
    EXPECT_EQ(C_KestraDlgBase::RememberedFormFilePath("VX48"), QStringLiteral("/forms/z.frm"));
}

TEST_F(VX48Test, GetConfigsNeedsTwoPlaces)
{
    FormInfo info = Request(kChip, 0xFF7FFF78, 0x8000);
    C_ConfigurationDlgVX48 dlg(&info);
    const struct
    {
        int nCount;
        bool bOk;
        quint32 expected[3];
    } cases[] = {
        {0, false, {1, 2, 3}},
        {1, false, {1, 2, 3}},
        {2, true, {0xFF7FFF78u, 0x8000u, 3}},
        {3, true, {0xFF7FFF78u, 0x8000u, 3}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nCount);
        quint32 words[3] = {1, 2, 3};
        EXPECT_EQ(dlg.GetConfigs(words, c.nCount), c.bOk);
        EXPECT_EQ(std::vector<quint32>(words, words + 3), std::vector<quint32>(c.expected, c.expected + 3));
    }
    EXPECT_EQ(dlg.GetErrorText(), QStringLiteral("Need at least 2 configs. 1 passed in."));
    EXPECT_TRUE(LogText().contains("ERROR: Need at least 2 configs. 0 passed in.")) << LogText().toStdString();
}

TEST_F(VX48Test, ProfileModeReadsAndWritesSectionGenformWizard)
{
    const QString profile = WorkPath("config.ini");
    const struct
    {
        const char* name;
        QByteArray text;
        const char* customerName;
        const char* customerCode;
        quint32 dwConfig0, dwConfig1;
    } cases[] = {
        // Boot "LDROM", every check box off (LDROM control off clears bit
        // 2), data flash off.
        {"no section", "[Other]\nBoot=APROM\nBodEnable=1\n", "", "0000", 0xFFFFFF7Bu, 0x000FFFFFu},
        {"section", "[GenformWizard]\nCustomerName=Acme\nCustomerCode=C-1\nBoot=APROM\nBodEnable=1\n"
                    "LDROMControl=1\nSecurityLock=1\nDataFlash=1\nDataFlashBaseAddr=3FF\n",
         "Acme", "C-1", 0xFF7FFFFCu, 0x0u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile(profile, c.text);
        m_pDlg = std::make_unique<C_ConfigurationDlgVX48>(QString::fromLatin1(kChip), profile);
        EXPECT_EQ(Words(), std::make_pair(c.dwConfig0, c.dwConfig1));
        RunMade([&](DialogDriver& d) {
            EXPECT_EQ(d.Text(IDC_CUSTOMER_NAME), QString::fromLatin1(c.customerName));
            EXPECT_EQ(d.Text(IDC_CUSTOMER_CODE), QString::fromLatin1(c.customerCode));
            EXPECT_EQ(d.SelectedItem(IDC_PART_LIST), QString::fromLatin1(kChip));
        });
    }
    // OK writes every binding back (texts for lists) before it asks for the
    // customer fields; the customer name is missing here.
    RunMade([&](DialogDriver& d) {
        d.Click(kLdromControl);
        d.Select(IDC_BOOT_LIST, QStringLiteral("LDROM"));
        d.SelectText(IDC_CUSTOMER_NAME, 0, 4);
        d.Backspace(IDC_CUSTOMER_NAME);
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
    });
    EXPECT_TRUE(Ui().TranscriptContains("Customer name cannot be empty."));
    const QByteArray text = ReadFile(profile);
    QSet<QByteArray> lines;
    for (const QByteArray& line : text.split('\n'))
        lines.insert(line.trimmed());
    for (const char* line : {"[GenformWizard]", "Boot=LDROM", "LDROMControl=0", "SecurityLock=1", "BodEnable=1",
                             "DataFlash=1", "DataFlashBaseAddr=00000000", "PartNo=VX48G128", "CustomerName=",
                             "CustomerCode=C-1"})
        EXPECT_TRUE(lines.contains(line)) << line << "\n" << text.constData();
}

// A binding that cannot convert is logged with its control id and kind, and
// the dialog goes on.
TEST_F(VX48Test, FailingBindingStepsAreLogged)
{
    // A chip list without the family (made before any dialog keeps the
    // list): the part list has no item for any part index.
    QByteArray chips = ReadFile(ModulePath("ChipProperty.cfg"));
    ASSERT_TRUE(chips.contains("VX48G128, VX48G256, VX48H512, "));
    WriteFile(ModulePath("ChipProperty.cfg"), QByteArray(chips).replace("VX48G128, VX48G256, VX48H512, ", ""));
    ResetChipItemRegistryForTesting();
    {
        C_ConfigurationDlgVX48 orphan(QString::fromLatin1(kChip), QString());
        quint32 words[2] = {};
        ASSERT_TRUE(orphan.GetConfigs(words, 2));
    }
    EXPECT_TRUE(LogText().contains("ERROR: Error convert config to member. ID:1103l, VarType:1"))
        << LogText().toStdString();
    WriteFile(ModulePath("ChipProperty.cfg"), chips);
    ResetChipItemRegistryForTesting();

    // Texts that are no items of their lists.
    const QString profile = WorkPath("config.ini");
    WriteFile(profile, "[GenformWizard]\nBoot=FLASH\nPartNo=VX99\nSecurityLock=1\n");
    C_ConfigurationDlgVX48 dlg(QString::fromLatin1(kChip), profile);
    quint32 words[2] = {};
    ASSERT_TRUE(dlg.GetConfigs(words, 2));
    EXPECT_EQ(words[0], 0xFFFFFFF9u);  // boot bit left at 1; the lock still taken
    for (const char* line : {"ERROR: Error convert member to config. ID:26003l, VarType:1",
                             "ERROR: Error convert member to config. ID:1103l, VarType:1"})
        EXPECT_TRUE(LogText().contains(line)) << line << "\n" << LogText().toStdString();
}

// The form file location is kept as soon as the edit holds one, also when
// the folder check then stops the OK press.
TEST_F(VX48Test, FormFileLocationKeptBeforeTheFolderCheck)
{
    const struct
    {
        const char* name;
        QString path;
        QList<int> answers;
        QString remembered;
    } cases[] = {
        {"folder refused", WorkPath("new/o.frm"), {IDNO}, WorkPath("new/o.frm")},
        {"nested folder fails", WorkPath("a/b/o.frm"), {IDYES}, WorkPath("a/b/o.frm")},
        {"existing archive kept", WorkPath("old.frm"), {IDNO}, WorkPath("old.frm")},
        {"empty edit keeps the last one", QString(), {}, WorkPath("old.frm")},
    };
    WriteFile(WorkPath("old.7z"), "an older order");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int nAnswer : c.answers)
            Ui().AnswerMessageBox(nAnswer);
        FormInfo info = Request(kChip);
        info.strApromFile = MakeImage("aprom.bin", 0x400);
        RunDialog(info, [&](DialogDriver& d) {
            // The edit opens with the location kept last; the user replaces it.
            d.SelectText(IDC_FORM_FILE_PATH, 0, int(d.Text(IDC_FORM_FILE_PATH).size()));
            if (c.path.isEmpty())
                d.Backspace(IDC_FORM_FILE_PATH);
            else
                d.Type(IDC_FORM_FILE_PATH, c.path);
            d.Click(IDOK);
            EXPECT_TRUE(d.IsOpen());
        });
        EXPECT_EQ(C_KestraDlgBase::RememberedFormFilePath("VX48"), c.remembered);
        EXPECT_EQ(QDir(m_workDir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                  (QStringList{"aprom.bin", "old.7z"}));
    }
    EXPECT_EQ(ReadFile(WorkPath("old.7z")), QByteArray("an older order"));
}

// The value table: the shared keys without "CustomerCodeChip", the SPI flash
// keys, then the options in words.
TEST_F(VX48Test, ValueTableNamesEachOption)
{
    FormInfo info = Request("VX48H512", 0xFF7FFF78, 0x8000);
    info.strApromFile = MakeImage("aprom.bin", 0x1234, 3);
    info.strSpiFlashFile = MakeImage("spi.bin", 0x100, 5);
    C_ConfigurationDlgVX48 dlg(&info);
    dlg.Prepare();
    const auto table = dlg.FormValues();
    QStringList keys;
    std::transform(table.begin(), table.end(), std::back_inserter(keys), [](const auto& kv) { return kv.first; });
    EXPECT_EQ(keys, (QStringList{"Config0", "Config1", "PartNo", "CustomerCode", "CustomerName", "ApRomFile",
                                 "LdRomFile", "SpiFlashFile", "DataFlashFile", "CheckSum_Aprom", "CheckSum_Ldrom",
                                 "CheckSum_SpiFlash", "CheckSum_DataFlash", "CRC32_Aprom", "CRC32_Ldrom",
                                 "CRC32_SpiFlash", "CRC32_DataFlash", "ApRomArchiveName", "LdRomArchiveName", "SpiFlashArchiveName", "DataFlashArchiveName", "OptDataFlash", "OptDataFlashBase",
                                 "OptDataFlashSize", "OptBoot", "OptBodEnable", "OptLdromControl",
                                 "OptSecurityLock"}));
    const QMap<QString, QString> expected = {
        {"Config0", "0xFF7FFF78"},       {"Config1", "0x00008000"},   {"SpiFlashFile", info.strSpiFlashFile},
        {"CheckSum_Ldrom", "0x0000"},    {"CRC32_Ldrom", "0x00000000"}, {"OptDataFlashBase", "0x00008000"},
        {"OptDataFlashSize", "480.0 KB"}, {"OptBoot", "LDROM"},        {"OptBodEnable", "Enabled"},
        {"OptLdromControl", "Disabled"}, {"OptSecurityLock", "Locked"},
    };
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(table.value(int(keys.indexOf(it.key()))).second, it.value()) << it.key().toStdString();
}
