#include "ConfigDlgFixture.h"

#include "DialogDriver.h"
#include "FormInfo.h"
#include "RomImage.h"
#include "VarCheck.h"
#include "VarCombo.h"
#include "VarString.h"

#include <QStringList>

#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using Options = C_TestFamilyDlg::Options;
constexpr int kCheck = IDC_DATAFLASH_CHECK;
constexpr int kBase = IDC_DATAFLASH_BASE;
constexpr int kSize = IDC_DATAFLASH_SIZE;
constexpr int kSpin = IDC_DATAFLASH_SPIN;

FormInfo Request(const QString& strChip)
{
    FormInfo info;
    info.strPartNo = strChip;
    info.nConfigCount = 2;
    info.dwConfig[0] = 0xFFFFFF7F;
    info.dwConfig[1] = 0xFFFFFFFF;
    info.strCustomerName = QStringLiteral("Acme");
    info.strCustomerCode = QStringLiteral("C-17");
    info.strFormFilePath = QStringLiteral("/old/form.frm");
    return info;
}

// The message the image loader gives for the same file and limit, so the
// tests check that the base passes the loader's text on behind its prefix.
QString LoaderMessage(const QString& path, quint32 limit)
{
    RomImage image;
    LoadLimited(image, path, limit);
    return image.strError;
}

} // namespace

// ---------------------------------------------------------------------------
// Request check

class RequestCheckTest : public ConfigDlgFixture
{
protected:
    // Builds the dialog from info, and expects the check to fail with
    // strExpected: kept as the error text, logged at ERROR with the source
    // name, Run(false) false, nothing shown.
    void ExpectFailure(FormInfo* pInfo, const QString& strExpected)
    {
        C_TestFamilyDlg dlg(pInfo, Options{});
        EXPECT_EQ(dlg.GetErrorText(), strExpected);
        EXPECT_FALSE(dlg.Run(false));
        EXPECT_EQ(dlg.GetResult(), KestraResultCancelled);
        const QString log = LogText();
        EXPECT_TRUE(log.contains(QStringLiteral("ERROR: ") + strExpected + QStringLiteral("(ConfigurationDlgBase:")))
            << log.toStdString();
        EXPECT_TRUE(Ui().Transcript().filter(QStringLiteral("MessageBox")).isEmpty());
        // The request's texts are only taken from a request that passed.
        EXPECT_TRUE(dlg.PartNo().isEmpty());
        EXPECT_TRUE(dlg.CustomerName().isEmpty());
    }
};

TEST_F(RequestCheckTest, NullRequestUnknownChipAndConfigCount)
{
    ExpectFailure(nullptr, QStringLiteral("pFormInfo is NULL1"));

    FormInfo unknown = Request(QStringLiteral("NOCHIP"));
    ExpectFailure(&unknown, QStringLiteral("Fail to load chip info NOCHIP"));

    // The count is checked before any image is touched.
    FormInfo wrongCount = Request(QStringLiteral("TQ600"));
    wrongCount.nConfigCount = 3;
    wrongCount.strApromFile = MakeImage(QStringLiteral("aprom.bin"), 0x20000);
    ExpectFailure(&wrongCount, QStringLiteral("Number of config for TQ600 must be 2."));
    C_TestFamilyDlg dlg(&wrongCount, Options{});
    EXPECT_TRUE(dlg.Aprom().strPath.isEmpty());
}

TEST_F(RequestCheckTest, EachImageAgainstItsLimitInOrder)
{
    const QString big = MakeImage(QStringLiteral("big.bin"), 0x10001);
    const QString full = MakeImage(QStringLiteral("full.bin"), 0x10000);
    const QString ldromBig = MakeImage(QStringLiteral("ldbig.bin"), 0x1001);
    const QString ldromOk = MakeImage(QStringLiteral("ld.bin"), 0x1000);
    const QString missing = WorkPath(QStringLiteral("missing.bin"));

    struct Case
    {
        const char* name;
        std::function<void(FormInfo&)> fill;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"APROM above ApRomSize", [&](FormInfo& f) { f.strApromFile = big; f.strLdromFile = ldromBig; },
         QStringLiteral("APROM Error: ") + LoaderMessage(big, 0x10000)},
        {"APROM unreadable", [&](FormInfo& f) { f.strApromFile = missing; },
         QStringLiteral("APROM Error: ") + LoaderMessage(missing, 0x10000)},
        {"data flash limited by ApRomSize", [&](FormInfo& f) { f.strApromFile = full; f.strDataFlashFile = big; },
         QStringLiteral("Data flash Error: ") + LoaderMessage(big, 0x10000)},
        {"LDROM above LdRomSize", [&](FormInfo& f) { f.strDataFlashFile = full; f.strLdromFile = ldromBig; },
         QStringLiteral("LDROM Error: ") + LoaderMessage(ldromBig, 0x1000)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormInfo info = Request(QStringLiteral("TQ600"));
        c.fill(info);
        ExpectFailure(&info, c.expected);
    }
    // The loader's size message reaches the error text.
    EXPECT_TRUE(cases[0].expected.contains(QStringLiteral("is too large to save.")));

    // After the APROM failure the later images were not loaded.
    FormInfo info = Request(QStringLiteral("TQ600"));
    info.strApromFile = big;
    info.strLdromFile = ldromOk;
    C_TestFamilyDlg dlg(&info, Options{});
    EXPECT_TRUE(dlg.Ldrom().strPath.isEmpty());
}

TEST_F(RequestCheckTest, SpiFlashLimitIsBitsOverEightAndOnlyWithEmbeddedFlash)
{
    const QString spiFull = MakeImage(QStringLiteral("spi.bin"), 1048576);
    const QString spiOver = MakeImage(QStringLiteral("spibig.bin"), 1048577);

    FormInfo over = Request(QStringLiteral("SPICHIP"));
    over.strSpiFlashFile = spiOver;
    ExpectFailure(&over, QStringLiteral("SPI Flash Error: ") + LoaderMessage(spiOver, 1048576));

    FormInfo fits = Request(QStringLiteral("SPICHIP"));
    fits.strSpiFlashFile = spiFull;
    C_TestFamilyDlg withSpi(&fits, Options{});
    EXPECT_TRUE(withSpi.GetErrorText().isEmpty()) << withSpi.GetErrorText().toStdString();
    EXPECT_EQ(withSpi.SpiFlash().nSize, 1048576u);
    EXPECT_EQ(withSpi.SpiFlash().nSizeLimit, 1048576);

    // Without "HasEmbeddedSPIF" the path is not even looked at.
    FormInfo ignored = Request(QStringLiteral("NOSPI"));
    ignored.strSpiFlashFile = WorkPath(QStringLiteral("missing.bin"));
    C_TestFamilyDlg noSpi(&ignored, Options{});
    EXPECT_TRUE(noSpi.GetErrorText().isEmpty()) << noSpi.GetErrorText().toStdString();
    EXPECT_TRUE(noSpi.SpiFlash().strPath.isEmpty());
    EXPECT_TRUE(noSpi.Run(false));
}

TEST_F(RequestCheckTest, PassingRequestLoadsImagesAndCopiesTheRequest)
{
    FormInfo info = Request(QStringLiteral("TQ600"));
    info.strApromFile = MakeImage(QStringLiteral("aprom.bin"), 1000);
    info.strDataFlashFile = MakeImage(QStringLiteral("df.bin"), 0x800);
    info.bReadOnly = 1;
    C_TestFamilyDlg dlg(&info, Options{});
    EXPECT_TRUE(dlg.GetErrorText().isEmpty());
    EXPECT_TRUE(dlg.Run(false));
    // Nothing was produced without the dialog.
    EXPECT_EQ(dlg.GetResult(), KestraResultCancelled);
    EXPECT_EQ(dlg.Aprom().nSize, 1000u);
    EXPECT_EQ(dlg.ChipApromSize(), 0x10000);
    EXPECT_EQ(dlg.DataFlash().nSize, 0x800u);
    EXPECT_EQ(dlg.Ldrom().nSize, 0u);  // an empty path is no error
    EXPECT_EQ(dlg.PartNo(), QStringLiteral("TQ600"));
    EXPECT_EQ(dlg.CustomerName(), QStringLiteral("Acme"));
    EXPECT_EQ(dlg.CustomerCode(), QStringLiteral("C-17"));
    EXPECT_EQ(dlg.FormFilePath(), QStringLiteral("/old/form.frm"));
    EXPECT_EQ(dlg.ReadOnly(), 1);
    EXPECT_FALSE(LogText().contains(QStringLiteral("ERROR")));
}

// ---------------------------------------------------------------------------
// The dialog on the headless backend

class DataFlashGroupTest : public ConfigDlgFixture
{
protected:
    // Opens a dialog for TQ600 (APROM size 0x10000) preset with the data
    // flash state, runs script in it, and closes it with Cancel.
    void RunDialog(bool bChecked, const QString& strBase, const std::function<void(DialogDriver&)>& script,
                   Options options = Options{}, int nApromImageSize = 0)
    {
        FormInfo info = Request(QStringLiteral("TQ600"));
        if (nApromImageSize > 0)
            info.strApromFile = MakeImage(QStringLiteral("aprom.bin"), nApromImageSize);
        m_pDlg = std::make_unique<C_TestFamilyDlg>(&info, options);
        ASSERT_TRUE(m_pDlg->GetErrorText().isEmpty()) << m_pDlg->GetErrorText().toStdString();
        m_pDlg->Preset(bChecked, strBase);
        bool bRan = false;
        Ui().OnDialog(C_TestFamilyDlg::kTemplateId, [&](DialogDriver& d) {
            bRan = true;
            script(d);
            d.PressEsc();
        });
        EXPECT_FALSE(m_pDlg->Run(true));
        EXPECT_TRUE(bRan);
    }

    std::unique_ptr<C_TestFamilyDlg> m_pDlg;
};

TEST_F(DataFlashGroupTest, SizeDisplayFollowsCheckAndBase)
{
    struct Case
    {
        bool bChecked;
        const char* base;
        const char* size;
    };
    const Case cases[] = {
        {true, "F000", "4.0"},
        {true, "10000", "0.0"},
        {true, "10001", "Invalid"},
        {true, "0", "64.0"},
        {false, "F000", "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.base);
        RunDialog(c.bChecked, QString::fromLatin1(c.base), [&](DialogDriver& d) {
            EXPECT_EQ(d.Text(kSize), QString::fromLatin1(c.size));
            EXPECT_EQ(d.IsEnabled(kBase), c.bChecked);
            EXPECT_EQ(d.IsEnabled(kSpin), c.bChecked);
        });
    }
}

// A desktop in a German locale formats "%.1f" as "4,0"; the size display
// keeps the point whatever the process's numeric locale.
TEST_F(DataFlashGroupTest, SizeDisplayIgnoresTheDesktopsNumericLocale)
{
    QTemporaryDir locales;
    ASSERT_TRUE(locales.isValid());
    QProcess localedef;
    localedef.setStandardInputFile(QProcess::nullDevice());
    localedef.start(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                     locales.filePath(QStringLiteral("de_DE.utf8"))});
    if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0)
        GTEST_SKIP() << "cannot build the de_DE locale: " << localedef.readAll().toStdString();

    const QByteArray oldLocPath = qgetenv("LOCPATH");
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    const bool bGerman = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    char printed[16] = {};
    std::snprintf(printed, sizeof printed, "%.1f", 4.0);

    if (bGerman)
    {
        RunDialog(true, QStringLiteral("F000"), [](DialogDriver& d) {
            EXPECT_EQ(d.Text(kSize), QStringLiteral("4.0"));
            d.Spin(kSpin, +1);
            EXPECT_EQ(d.Text(kSize), QStringLiteral("4.5"));
        });
    }
    std::setlocale(LC_NUMERIC, "C");
    if (oldLocPath.isNull())
        qunsetenv("LOCPATH");
    else
        qputenv("LOCPATH", oldLocPath);
    ASSERT_TRUE(bGerman);
    // The locale was really in force: the C library wrote a comma.
    EXPECT_STREQ(printed, "4,0");
}

TEST_F(DataFlashGroupTest, InitialisationSetsTheSpinRange)
{
    RunDialog(true, QStringLiteral("F000"), [](DialogDriver& d) {
        int nLower = -1;
        int nUpper = -1;
        d.Dlg().SpinGetRange(kSpin, nLower, nUpper);
        EXPECT_EQ(nLower, 0);
        EXPECT_EQ(nUpper, 0x7FFF);
    });
}

TEST_F(DataFlashGroupTest, CheckingPlacesTheBaseAboveTheApromImage)
{
    RunDialog(false, QString(), [&](DialogDriver& d) {
        const int nBefore = m_pDlg->OptionChangedCount();
        d.Click(kCheck);
        EXPECT_EQ(d.Text(kBase), QStringLiteral("400"));  // 1000 bytes rounded up to 512
        EXPECT_EQ(d.Text(kSize), QStringLiteral("63.0"));
        EXPECT_TRUE(d.IsEnabled(kBase));
        EXPECT_GT(m_pDlg->OptionChangedCount(), nBefore);

        // Unchecking leaves the base alone and still recomputes.
        const int nChecked = m_pDlg->OptionChangedCount();
        d.Click(kCheck);
        EXPECT_EQ(d.Text(kBase), QStringLiteral("400"));
        EXPECT_EQ(d.Text(kSize), QStringLiteral("0"));
        EXPECT_FALSE(d.IsEnabled(kBase));
        EXPECT_GT(m_pDlg->OptionChangedCount(), nChecked);
    }, Options{}, 1000);
}

// Where data flash starts when it is switched on: the APROM image size
// rounded up to each family's alignment.
TEST_F(DataFlashGroupTest, CheckingRoundsUpToTheFamilysAlignment)
{
    const struct
    {
        int nAlignment;
        const char* base;
    } cases[] = {{512, "1400"}, {1024, "1400"}, {4096, "2000"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.nAlignment);
        Options options;
        options.nAlignment = c.nAlignment;
        RunDialog(false, QString(), [&](DialogDriver& d) {
            d.Click(kCheck);
            EXPECT_EQ(d.Text(kBase), QString::fromLatin1(c.base));
        }, options, 0x1234);
    }
}

TEST_F(DataFlashGroupTest, SpinStepsTheSizeByTheAlignment)
{
    struct Case
    {
        const char* start;
        int nDelta;
        const char* base;
        const char* size;
    };
    const Case cases[] = {
        {"F000", +1, "EE00", "4.5"},
        {"F000", -1, "F200", "3.5"},
        {"10000", -1, "10000", "0.0"},  // size 0 cannot shrink
        {"200", +1, "0", "64.0"},       // up to the whole APROM space
        {"0", +1, "0", "64.0"},         // but not beyond it
        {"F100", +1, "F000", "4.0"},    // an unaligned size snaps to the step
        {"10200", -1, "10000", "0.0"},  // "Invalid" is reset to size 0
        {"10200", +1, "FE00", "0.5"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.start) + (c.nDelta > 0 ? " up" : " down"));
        RunDialog(true, QString::fromLatin1(c.start), [&](DialogDriver& d) {
            d.Spin(kSpin, c.nDelta);
            EXPECT_EQ(d.Text(kBase), QString::fromLatin1(c.base));
            EXPECT_EQ(d.Text(kSize), QString::fromLatin1(c.size));
        });
    }
}

TEST_F(DataFlashGroupTest, TypingOverwritesTheNextDigit)
{
    struct Case
    {
        int nCaret;
        const char* typed;
        const char* text;
        int nCaretAfter;
        const char* size;
    };
    const Case cases[] = {
        {1, "7", "F700", 2, "2.2"},
        {4, "7", "F0007", 5, "Invalid"},  // at the end nothing is overwritten
        {1, "G", "F000", 1, "4.0"},       // a non-hex character is refused as it is typed
        {1, "a", "FA00", 2, "1.5"},       // upper-cased as it overwrites
        {0, "E", "E000", 1, "8.0"},
        {1, "77", "F770", 3, "2.1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        RunDialog(true, QStringLiteral("F000"), [&](DialogDriver& d) {
            d.SelectText(kBase, c.nCaret, c.nCaret);
            d.Type(kBase, QString::fromLatin1(c.typed));
            EXPECT_EQ(d.Text(kBase), QString::fromLatin1(c.text));
            EXPECT_EQ(d.Caret(kBase), c.nCaretAfter);
            EXPECT_EQ(d.Text(kSize), QString::fromLatin1(c.size));
        });
    }
}

// With the families' hexadecimal binding the recompute cycle rewrites the
// edit (eight digits, low bits cleared), which raises its change event again;
// the cycle must settle on the bound value, once per change, never running
// inside itself.
TEST_F(DataFlashGroupTest, RecomputeCycleThroughTheBindingComesToRest)
{
    Options hex;
    hex.bHexBaseBinding = true;
    RunDialog(true, QStringLiteral("F000"), [&](DialogDriver& d) {
        EXPECT_EQ(d.Text(kBase), QStringLiteral("0000F000"));

        int nBefore = m_pDlg->OptionChangedCount();
        d.Spin(kSpin, +1);
        EXPECT_EQ(d.Text(kBase), QStringLiteral("0000EE00"));
        EXPECT_EQ(m_pDlg->Config1() & C_TestFamilyDlg::kBaseMask, 0xEE00u);
        EXPECT_EQ(m_pDlg->OptionChangedCount() - nBefore, 1);

        // 7 over the 0 after E: EE00 -> E700 while typing; once the field
        // is left it is kept to the 512 step: E600.
        nBefore = m_pDlg->OptionChangedCount();
        d.SelectText(kBase, 5, 5);
        d.Type(kBase, QStringLiteral("7"));
        EXPECT_EQ(d.Text(kBase), QStringLiteral("0000E700"));
        EXPECT_EQ(d.Caret(kBase), 6);
        EXPECT_EQ(m_pDlg->OptionChangedCount() - nBefore, 0);
        d.PressTab();
        EXPECT_EQ(d.Text(kBase), QStringLiteral("0000E600"));
        EXPECT_EQ(m_pDlg->Config1() & C_TestFamilyDlg::kBaseMask, 0xE600u);
        EXPECT_EQ(d.Text(kSize), QStringLiteral("6.5"));
        EXPECT_EQ(m_pDlg->OptionChangedCount() - nBefore, 1);
    }, hex);
}

// Profile mode loads no image, but the data flash a profile places is
// still measured against the chip's own APROM size, so it can be saved.
TEST_F(DataFlashGroupTest, ProfileModeMeasuresAgainstTheChipsAprom)
{
    C_TestFamilyDlg dlg(QStringLiteral("TQ600"), Options{});
    EXPECT_TRUE(dlg.GetErrorText().isEmpty());
    EXPECT_EQ(dlg.ChipApromSize(), 0x10000);
    EXPECT_EQ(dlg.PartNo(), QStringLiteral("TQ600"));
    EXPECT_EQ(dlg.ReadOnly(), 0);
    dlg.Preset(true, QStringLiteral("C000"));
    Ui().OnDialog(C_TestFamilyDlg::kTemplateId, [](DialogDriver& d) {
        EXPECT_EQ(d.Text(kSize), QStringLiteral("16.0"));
        d.Click(kCheck);  // off
        d.Click(kCheck);  // on again: base = image size 0
        EXPECT_EQ(d.Text(kBase), QStringLiteral("0"));
        EXPECT_EQ(d.Text(kSize), QStringLiteral("64.0"));
        d.Click(IDOK);
    });
    EXPECT_TRUE(dlg.Run(true));  // no request to hand the path to
}

// ---------------------------------------------------------------------------
// OK, Cancel and the I_Kestra face

using KestraFaceTest = ConfigDlgFixture;

TEST_F(KestraFaceTest, OkHandsTheFormPathBackCancelDoesNot)
{
    FormInfo info = Request(QStringLiteral("TQ600"));
    {
        C_TestFamilyDlg dlg(&info, Options{});
        dlg.SetFormFilePath(QStringLiteral("/forms/new.frm"));
        Ui().OnDialog(C_TestFamilyDlg::kTemplateId, [](DialogDriver& d) { d.PressEsc(); });
        EXPECT_FALSE(dlg.Run(true));
        EXPECT_EQ(dlg.GetResult(), 1);
        EXPECT_EQ(info.strFormFilePath, QStringLiteral("/old/form.frm"));
    }
    auto* pDlg = new C_TestFamilyDlg(&info, Options{});
    pDlg->SetFormFilePath(QStringLiteral("/forms/new.frm"));
    Ui().OnDialog(C_TestFamilyDlg::kTemplateId, [](DialogDriver& d) { d.Click(IDOK); });
    I_Kestra* pKestra = pDlg;
    EXPECT_TRUE(pKestra->Run(true));
    EXPECT_EQ(pKestra->GetResult(), 0);
    EXPECT_TRUE(pKestra->GetErrorText().isEmpty());
    EXPECT_EQ(info.strFormFilePath, QStringLiteral("/forms/new.frm"));
    pKestra->Release();
}

// ---------------------------------------------------------------------------
// The family's binding list

using BindingListTest = ConfigDlgFixture;

TEST_F(BindingListTest, FailingBindingIsLoggedAndTheRestStillRun)
{
    FormInfo info = Request(QStringLiteral("TQ600"));
    Options hex;
    hex.bHexBaseBinding = true;
    C_TestFamilyDlg dlg(&info, hex);
    // First in the list: a combo whose field (3) and text (none) match no item.
    QString strBoot;
    quint32 dwWord = 0xFFFFFFFF;
    dlg.Bindings().insert(dlg.Bindings().begin(),
                          std::make_unique<C_VarCombo>(1181, &strBoot, QStringList{"LDROM", "APROM"}, &dwWord, 0x300u));

    dlg.Preset(true, QStringLiteral("F000"));

    // Quietly, as most families run it: nothing logged, the rest applied.
    QFile::remove(ModulePath(ModuleName() + ".log"));
    dlg.VarsToConfig(false);
    dlg.ConfigToVars(false);
    EXPECT_EQ(dlg.Config1() & C_TestFamilyDlg::kBaseMask, 0xF000u);
    EXPECT_EQ(dwWord, 0xFFFFFFFFu);
    EXPECT_TRUE(strBoot.isEmpty());
    EXPECT_TRUE(LogText().isEmpty()) << LogText().toStdString();

    // Logged: one line per failing step, with the id and the kind.
    dlg.VarsToConfig(true);
    dlg.ConfigToVars(true);
    const QString log = LogText();
    for (const char* direction : {"member to config", "config to member"})
        EXPECT_EQ(log.count(QStringLiteral("ERROR: Error convert %1. ID:1181l, VarType:1(ConfigurationDlgBase:")
                                .arg(QLatin1String(direction))),
                  1)
            << log.toStdString();
}

TEST_F(BindingListTest, ProfileOperationsReachEveryBindingWithALocation)
{
    const QString profile = WorkPath("config.ini");
    C_TestFamilyDlg dlg(QStringLiteral("TQ600"), Options{});
    int nLock = 1;
    QString strBase = QStringLiteral("1F000");
    quint32 dwWord = 0;
    dlg.Bindings().push_back(
        std::make_unique<C_VarCheck>(1, &nLock, &dwWord, 0x2u, false, C_VarProfileLocation(profile, "Lock")));
    dlg.Bindings().push_back(
        std::make_unique<C_VarString>(2, &strBase, &dwWord, C_VarProfileLocation(profile, "Base", "F000")));
    dlg.SaveVarProfiles();

    nLock = 0;
    strBase.clear();
    dlg.LoadVarProfiles();
    EXPECT_EQ(nLock, 1);
    EXPECT_EQ(strBase, QStringLiteral("1F000"));
    const QByteArray text = ReadFile(profile);
    EXPECT_TRUE(text.contains("[GenformWizard]")) << text.constData();
    // The dialog's own request-mode bindings wrote nothing.
    EXPECT_EQ(text.count('='), 2) << text.constData();
}

// ---------------------------------------------------------------------------
// Customer name edit

using CustomerEditableTest = ConfigDlgFixture;

TEST_F(CustomerEditableTest, CustomerNameEditableByDeliveryAndSetting)
{
    struct Case
    {
        const char* name;
        bool bCustomerFile;
        const char* kestraIni;  // null: no Kestra.ini
        bool bReadOnly;
    };
    const Case cases[] = {
        {"general delivery", false, "[Kestra]\nCustomerEditable=0\n", false},
        {"customer, not editable", true, "[Kestra]\nCustomerEditable=0\n", true},
        {"customer, editable", true, "[Kestra]\nCustomerEditable=1\n", false},
        {"customer, no setting", true, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFile::remove(ModulePath(QStringLiteral("spcust.ver")));
        QFile::remove(ModulePath(QStringLiteral("Kestra.ini")));
        ResetCustomerNameCacheForTesting();
        if (c.bCustomerFile)
            WriteFile(ModulePath(QStringLiteral("spcust.ver")), MakeCustomerNameFile(QStringLiteral("Acme")));
        if (c.kestraIni != nullptr)
            WriteFile(ModulePath(QStringLiteral("Kestra.ini")), c.kestraIni);

        FormInfo info = Request(QStringLiteral("TQ600"));
        C_TestFamilyDlg dlg(&info, Options{});
        Ui().OnDialog(C_TestFamilyDlg::kTemplateId, [&](DialogDriver& d) {
            EXPECT_EQ(d.IsReadOnly(IDC_CUSTOMER_NAME), c.bReadOnly);
            EXPECT_FALSE(d.IsReadOnly(IDC_CUSTOMER_CODE));
            EXPECT_EQ(d.Text(IDC_CUSTOMER_NAME), QStringLiteral("Acme"));
            d.PressEsc();
        });
        dlg.Run(true);
    }
}
