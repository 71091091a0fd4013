// The main dialog on the headless backend: what it shows, the checks of
// "Next" in their order, the hand-off to the wizard and every result code.

#include "AppFixture.h"

#include "DialogDriver.h"
#include "KestraDeskDlg.h"
#include "KestraDeskResource.h"
#include "ReadmeFile.h"
#include "WizardLibrary.h"
#include "headless/ScriptedUi.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
const QColor kBlue(0, 0, 255);
const QString kNoFileInfo = QStringLiteral("Cannot obtain file information");
const QString kNeedAprOrLd = QStringLiteral("You have to select at least one choice(APROM or LDROM)");

// Positions of the file selectors among the main dialog's children, for use with Child.
enum { APROM, LDROM, DATAF, SPIF };

// The user picks a file through "Browser" and sets the tick as wanted.
void Choose(ScriptedUi& ui, DialogDriver& d, int nSelector, const QString& path, bool bTick = true)
{
    // Queued before the click, because the file dialog opens and takes its answer during it.
    ui.AnswerFileDialog(path);
    DialogDriver& s = d.Child(nSelector);
    s.Click(IDC_SELECT_BROWSER);
    // Read after the file is picked and clicked only when it differs, so the outcome does not
    // depend on what picking a file does to the tick.
    if (s.IsChecked(IDC_SELECT_ENABLE) != bTick)
        s.Click(IDC_SELECT_ENABLE);
}

// Counts matching lines, not matches: a line holding the part twice counts once.
int CountLines(const QStringList& lines, const QString& part)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(part) ? 1 : 0;
    return n;
}

// Index of the first line holding the part, or -1. Comparing two of these shows which event came
// first.
int IndexOf(const QStringList& lines, const QString& part)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(part))
            return i;
    return -1;
}
}

class MainDialog : public AppFolderTest
{
protected:
    // Runs the dialog with the script; the dialog's result.
    int Run(const std::function<void(DialogDriver&)>& script)
    {
        // The script is registered first because DoModal returns only after the dialog has ended.
        // The scripts in these tests end it themselves, with IDCANCEL or with a "Next" that
        // succeeds.
        ui.OnDialog(IDD_KESTRADESK_DIALOG, script);
        return dlg.DoModal();
    }

    ScriptedUi ui;
    FakeWizardSource wizards;
    // Initialised after ui and wizards, and destroyed before them. The fixture is constructed
    // before SetUp writes the module folder, so the chip data cannot be read in the dialog's
    // constructor; the tests rely on DoModal reading it.
    CKestraDeskDlg dlg{wizards};
};

TEST_F(MainDialog, FirstStartShowsTheFirstChipAndEveryAvailableSelectorUnticked)
{
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.Title(), "Order Tool - V2.1");
        EXPECT_EQ(d.Text(IDC_CHIP), "VX31A64D");
        // All four selectors exist for this chip; the one it has no memory for is disabled, not
        // left out.
        ASSERT_EQ(d.ChildCount(), 4);
        for (int i : {APROM, LDROM, DATAF}) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(d.Child(i).IsEnabled(IDC_SELECT_ENABLE));
            EXPECT_FALSE(d.Child(i).IsChecked(IDC_SELECT_ENABLE));
            // With no file chosen, an available selector shows this text, whereas a disabled one
            // shows none.
            EXPECT_EQ(d.Child(i).Text(IDC_SELECT_INFO), kNoFileInfo);
            EXPECT_EQ(d.Child(i).TextColor(IDC_SELECT_INFO), kBlue);
        }
        EXPECT_EQ(d.Child(APROM).Text(IDC_SELECT_ENABLE), "APROM File:");
        EXPECT_EQ(d.Child(SPIF).Text(IDC_SELECT_ENABLE), "SPI Flash File:");
        EXPECT_FALSE(d.Child(SPIF).IsEnabled(IDC_SELECT_ENABLE));  // the chip has no SPI flash
        EXPECT_EQ(d.Text(IDC_APROM_HOLDER), "");
        EXPECT_FALSE(d.IsVisible(IDC_LOGO_WND));
        d.Click(IDCANCEL);
    });
    EXPECT_FALSE(ui.TranscriptContains("MessageBox"));  // nothing said about the missing logo
}

TEST_F(MainDialog, CaptionComesFromKestraIniAndOnlyTheCaptionDependsOnIt)
{
    struct Case { const char* pszIni; const char* pszCaption; };
    const Case cases[] = {
        {"[Kestra]\nTitle=Order Tool\nVersion=2.1\n", "Order Tool - V2.1"},
        {nullptr, " - V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCaption);
        // SetUp has already written a Kestra.ini, so it has to go for the second case to run
        // without one.
        QFile::remove(Path("Kestra.ini"));
        if (c.pszIni)
            WriteKestraIni(c.pszIni);
        // Makes each round load the chip data afresh instead of reusing the items of the round
        // before.
        ResetChipItemRegistryForTesting();
        FakeWizardSource source;
        CKestraDeskDlg main(source);
        ui.OnDialog(IDD_KESTRADESK_DIALOG, [&](DialogDriver& d) {
            EXPECT_EQ(d.Title(), c.pszCaption);
            EXPECT_EQ(d.Text(IDC_CHIP), "VX31A64D");  // the root section defaults to AureloKestra
            d.Click(IDCANCEL);
        });
        main.DoModal();
    }
}

TEST_F(MainDialog, NextNeedsAproMOrLdromTicked)
{
    const QString df = WriteImage("df.bin", 16);
    Run([&](DialogDriver& d) {
        // A ticked data flash image alone is not enough for "Next"; it takes APROM or LDROM.
        Choose(ui, d, DATAF, df);
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        // The tick check comes before the chip is stored, so a refused "Next" leaves the settings
        // as they were.
        EXPECT_FALSE(Store().contains("Kestra/LastSelectChip"));
        d.Click(IDCANCEL);
    });
    EXPECT_TRUE(ui.TranscriptContains("MessageBox NoIcon OK \"\": " + kNeedAprOrLd));
    EXPECT_EQ(wizards.nOpened, 0);
}

TEST_F(MainDialog, NextNamesTheFirstMissingTickedImage)
{
    const QString aprom = WriteImage("ap.bin", 16);
    const QString ldrom = WriteImage("ld.bin", 16);
    Run([&](DialogDriver& d) {
        Choose(ui, d, APROM, aprom);
        Choose(ui, d, LDROM, ldrom);
        // Removed only after it was chosen and ticked, so it is "Next" that has to notice. The
        // APROM image is still there, and the check must pass over it and name LDROM.
        QFile::remove(ldrom);
        d.Click(IDOK);
        // Unlike a missing tick, a missing file is found after the chip has been stored.
        EXPECT_EQ(Store().value("Kestra/LastSelectChip").toString(), "VX31A64D");
        d.Click(IDCANCEL);
    });
    EXPECT_TRUE(ui.TranscriptContains("MessageBox Error OK \"\": Cannot find LDROM file " + ldrom));
    EXPECT_EQ(wizards.nOpened, 0);
}

TEST_F(MainDialog, RequestCarriesTickedImagesChipDefaultsAndCustomer)
{
    WriteCustomer("Acme Industries");
    const QString aprom = WriteImage("ap.bin", 100);
    const QString ldrom = WriteImage("ld.bin", 10);
    const QString df = WriteImage("df.bin", 10);
    // Answers result 3 with an error text, which must leave the dialog open.
    wizards.behaviours = {NoFamily};
    Run([&](DialogDriver& d) {
        Choose(ui, d, APROM, aprom);
        Choose(ui, d, LDROM, ldrom, false);  // chosen but not ticked
        Choose(ui, d, DATAF, df);
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        d.Click(IDCANCEL);
    });
    ASSERT_EQ(wizards.requests.size(), 1u);
    const FormInfo& r = wizards.requests[0];
    EXPECT_EQ(r.strPartNo, "VX31A64D");
    EXPECT_EQ(r.strApromFile, aprom);
    // A file that was chosen but not ticked is sent as an empty path, not as its remembered one.
    EXPECT_EQ(r.strLdromFile, "");
    EXPECT_EQ(r.strDataFlashFile, df);
    EXPECT_EQ(r.strSpiFlashFile, "");
    // VX31A64D's DefaultCfg has two words, FFFFFF7F and 0001F000. They fill dwConfig[0] and
    // dwConfig[1], and the word after them stays at all ones.
    EXPECT_EQ(r.nConfigCount, 2);
    EXPECT_EQ(r.dwConfig[0], 0xFFFFFF7Fu);
    EXPECT_EQ(r.dwConfig[1], 0x0001F000u);
    EXPECT_EQ(r.dwConfig[2], 0xFFFFFFFFu);
    // The chip has no DefaultMap entry, so no map words are sent.
    EXPECT_EQ(r.nMapCount, 0);
    EXPECT_EQ(r.strCustomerName, "Acme Industries");
    EXPECT_EQ(r.strCustomerCode, "");
    EXPECT_EQ(r.strFormFilePath, "");
    EXPECT_EQ(r.bShowDialog, 1);
    EXPECT_EQ(r.bReadOnly, 0);
    // Result 3: the error text, plainly; the wizard is released and unloaded.
    EXPECT_TRUE(ui.TranscriptContains("MessageBox NoIcon OK \"\": Fail to create Kestra."));
    // Exactly one of each: the wizard object is released once and its library unloaded once, even
    // though the run failed.
    EXPECT_EQ(wizards.nReleased, 1);
    EXPECT_EQ(wizards.nUnloaded, 1);
}

TEST_F(MainDialog, BackPresetsTheNextRunOfThatChipOnly)
{
    const QString aprom = WriteImage("ap.bin", 100);
    // The first run answers "Back" with changed values; the other two cancel and serve only to
    // record what they were sent.
    wizards.behaviours = {
        [](FormInfo* p, QString&) {
            p->dwConfig[0] = 0x11111111;
            p->dwConfig[1] = 0x22222222;
            p->strCustomerName = QStringLiteral("Typed Name");
            p->strCustomerCode = QStringLiteral("C0DE");
            return 2;
        },
        [](FormInfo*, QString&) { return 1; },
        [](FormInfo*, QString&) { return 1; },
    };
    // Waits in the queue until the script clicks the menu button, after the second "Next".
    ui.AnswerMenu(ID_CHIP_FIRST + 1);  // VX31B32F
    Run([&](DialogDriver& d) {
        Choose(ui, d, APROM, aprom);
        d.Click(IDOK);
        // Same chip again: this request must carry what the first run wrote back.
        d.Click(IDOK);
        d.Click(IDC_MENU_BUTTON);
        EXPECT_EQ(d.Text(IDC_CHIP), "VX31B32F");
        // VX31B32F has no LDROM, so this "Next" gets through only because the APROM tick survives
        // the change of chip.
        d.Click(IDOK);
        d.Click(IDCANCEL);
    });
    ASSERT_EQ(wizards.requests.size(), 3u);
    const FormInfo& again = wizards.requests[1];
    EXPECT_EQ(again.dwConfig[0], 0x11111111u);
    EXPECT_EQ(again.dwConfig[1], 0x22222222u);
    EXPECT_EQ(again.strCustomerCode, "C0DE");
    EXPECT_EQ(again.strCustomerName, "Typed Name");  // kept across "Back", as the code is
    const FormInfo& other = wizards.requests[2];
    EXPECT_EQ(other.strPartNo, "VX31B32F");
    // This is the first word of VX31B32F's own DefaultCfg; the 11111111 written back for the other
    // chip must not show up here.
    EXPECT_EQ(other.dwConfig[0], 0xFFFFFFFEu);
    EXPECT_EQ(other.strCustomerCode, "");
    // The library is unloaded after "Back" and after a cancel too, once for each "Next".
    EXPECT_EQ(wizards.nUnloaded, 3);
}

TEST_F(MainDialog, CancelInTheWizardChangesNothing)
{
    const QString aprom = WriteImage("ap.bin", 100);
    // Changes the request and then cancels, so any of these values found in the defaults later was
    // wrongly copied back.
    wizards.behaviours = {[](FormInfo* p, QString&) {
        p->dwConfig[0] = 0;
        p->strCustomerCode = QStringLiteral("IGNORED");
        return 1;
    }};
    Run([&](DialogDriver& d) {
        Choose(ui, d, APROM, aprom);
        // A copy, not a reference: a reference would follow a change to the defaults, and the
        // comparison below would then prove nothing.
        const FormInfo defaults = dlg.ChipDefaults().at("VX31A64D");
        // Drops what choosing the file has recorded, so that the transcript shows only what "Next"
        // does.
        ui.ClearTranscript();
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        // A cancel is silent: no message box and no folder opened.
        EXPECT_TRUE(ui.Transcript().isEmpty());
        const FormInfo& after = dlg.ChipDefaults().at("VX31A64D");
        EXPECT_EQ(after.dwConfig[0], defaults.dwConfig[0]);
        EXPECT_EQ(after.strCustomerCode, "");
        d.Click(IDCANCEL);
    });
}

TEST_F(MainDialog, ProducedFormGetsItsReadmeAndOpensItsFolderThenEnds)
{
    struct Case { const char* pszName; };
    // The second name has a letter outside ASCII and a dot inside its stem.
    for (const char* pszName : {"A1.frm", "Bestellung-\xC3\xA9.v2.frm"}) {
        const QString strName = QString::fromUtf8(pszName);
        SCOPED_TRACE(pszName);
        ASSERT_TRUE(QDir().mkpath(Path("orders")));
        const QString form = Path("orders/" + strName);
        FakeWizardSource source;
        // Only names the form and creates no file, so the dialog must work from the path alone.
        source.behaviours = {[form](FormInfo* p, QString&) {
            p->strFormFilePath = form;
            return 0;
        }};
        CKestraDeskDlg main(source);
        const QString aprom = WriteImage("ap.bin", 100);
        // The transcript is shared by both rounds; without this, the first round's OpenFolder line
        // would satisfy the second.
        ui.ClearTranscript();
        ui.OnDialog(IDD_KESTRADESK_DIALOG, [&](DialogDriver& d) {
            Choose(ui, d, APROM, aprom);
            d.Click(IDOK);
            EXPECT_FALSE(d.IsOpen());
        });
        EXPECT_EQ(main.DoModal(), IDOK);
        // Cuts at the last dot only: "A1.frm" gives "A1", and the second name keeps its ".v2",
        // where baseName would lose it.
        const QString stem = QFileInfo(form).completeBaseName();
        // Compared as bytes, which fixes UTF-8 as the encoding, a CR LF between the two sentences
        // and no line end after the last.
        const QByteArray expected =
            (stem + ".7z archived all required binary files. Do not extract or modify files in the "
                    "archive.\r\nPlease send " + strName + " and " + stem + ".7z to Corvane contact "
                    "window, thanks.").toUtf8();
        EXPECT_EQ(ReadTestFile(Path("orders/" + stem + "_Readme.txt")), expected);
        EXPECT_TRUE(ui.TranscriptContains("OpenFolder " + Path("orders")));
        EXPECT_FALSE(ui.TranscriptContains("MessageBox"));
    }
}

TEST_F(MainDialog, UnwritableReadmeIsReportedBeforeTheFolderOpens)
{
    ASSERT_TRUE(QDir().mkpath(Path("orders/A1_Readme.txt")));  // a folder where the file should go
    const QString form = Path("orders/A1.frm");
    wizards.behaviours = {[form](FormInfo* p, QString&) {
        p->strFormFilePath = form;
        return 0;
    }};
    const QString aprom = WriteImage("ap.bin", 100);
    // A read-me that cannot be written does not undo the order: the dialog still ends with IDOK.
    EXPECT_EQ(Run([&](DialogDriver& d) {
                  Choose(ui, d, APROM, aprom);
                  d.Click(IDOK);
              }),
              IDOK);
    const QStringList lines = ui.Transcript();
    const int nWarning = IndexOf(lines, "Cannot write the read-me file " + Path("orders/A1_Readme.txt"));
    const int nOpen = IndexOf(lines, "OpenFolder " + Path("orders"));
    // Must stop the test here: with -1 for a missing warning, the order check below would pass
    // whenever the folder was opened.
    ASSERT_GE(nWarning, 0);
    EXPECT_GT(nOpen, nWarning);
    EXPECT_TRUE(LogText().contains("WARNING: Cannot write the read-me file"));
}

TEST_F(MainDialog, FormWithoutAPathIsNoFinishedOrder)
{
    // Reports success but leaves strFormFilePath empty, as the request delivered it.
    wizards.behaviours = {[](FormInfo*, QString&) { return 0; }};
    const QString aprom = WriteImage("ap.bin", 100);
    Run([&](DialogDriver& d) {
        Choose(ui, d, APROM, aprom);
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        d.Click(IDCANCEL);
    });
    EXPECT_TRUE(ui.TranscriptContains("MessageBox Error OK \"\": The wizard reported a form file but did not name it."));
    EXPECT_FALSE(ui.TranscriptContains("OpenFolder"));
    // An empty path has an empty stem, so a read-me written regardless would be called
    // "_Readme.txt" and land in the current folder.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("_Readme.txt")));
}

TEST_F(MainDialog, StoredChipIsFoundIgnoringCaseAndKeepsItsDefaults)
{
    struct Case { const char* pszStored; const char* pszShown; const char* pszPartNo; quint32 dwConfig0; };
    // A stored name that matches apart from case is shown as stored, while the request carries the
    // spelling of the chip data. An unknown or empty name falls back to the first available chip.
    const Case cases[] = {
        {"vx31b32f", "vx31b32f", "VX31B32F", 0xFFFFFFFE},
        {"NOSUCHCHIP", "VX31A64D", "VX31A64D", 0xFFFFFF7F},
        {"", "VX31A64D", "VX31A64D", 0xFFFFFF7F},
    };
    const QString aprom = WriteImage("ap.bin", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszStored);
        // Written before the dialog is created, so that it finds the name at its start.
        Store().setValue("Kestra/LastSelectChip", c.pszStored);
        Store().sync();
        FakeWizardSource source;
        source.behaviours = {NoFamily};
        CKestraDeskDlg main(source);
        ui.OnDialog(IDD_KESTRADESK_DIALOG, [&](DialogDriver& d) {
            EXPECT_EQ(d.Text(IDC_CHIP), c.pszShown);
            // An earlier round may have left its choice in the store, so the file is chosen only
            // when APROM does not come up ticked.
            if (!d.Child(APROM).IsChecked(IDC_SELECT_ENABLE))
                Choose(ui, d, APROM, aprom);
            d.Click(IDOK);
            d.Click(IDCANCEL);
        });
        main.DoModal();
        ASSERT_EQ(source.requests.size(), 1u);
        EXPECT_EQ(source.requests[0].strPartNo, c.pszPartNo);
        EXPECT_EQ(source.requests[0].dwConfig[0], c.dwConfig0);
        // The shown spelling is what gets stored, so "vx31b32f" stays in lower case and NOSUCHCHIP
        // is replaced by VX31A64D.
        EXPECT_EQ(Store().value("Kestra/LastSelectChip").toString(), c.pszShown);
    }
}

TEST_F(MainDialog, ChipMenusOfferTheCustomersChipsAndChooseOne)
{
    // LUMCHIP is dedicated to ACME, and this name begins with that when case is ignored, so the
    // chip is offered.
    WriteCustomer("Acme Industries");
    // Menu answers are used up in order: LUMCHIP, the fourth available chip, for the menu button,
    // then 0, a dismissal, for the click on the chip name.
    ui.AnswerMenu(ID_CHIP_FIRST + 3);
    ui.AnswerMenu(0);
    Run([&](DialogDriver& d) {
        d.Click(IDC_MENU_BUTTON);
        EXPECT_EQ(d.Text(IDC_CHIP), "LUMCHIP");
        d.Click(IDC_CHIP);
        d.Click(IDCANCEL);
    });
    EXPECT_TRUE(ui.TranscriptContains(
        "{VX31 Series {VX31A {VX31A64D=10240} VX31B {VX31B32F=10241}} "
        "VX36 Series {SPI Flash {VX36S32A=10242}} Custom {LUMCHIP=10243}} -> 10243"));
    // The second menu lists just the chips of the current chip's group, and LUMCHIP is the only
    // one in Custom.
    EXPECT_TRUE(ui.TranscriptContains("{LUMCHIP=10243*} -> dismissed"));
}

TEST_F(MainDialog, SelectorsFollowTheChipAndComeBackUnticked)
{
    const QString ldrom = WriteImage("ld.bin", 16);
    const QString df = WriteImage("df.bin", 16);
    // One answer for each of the two clicks on the menu button below.
    ui.AnswerMenu(ID_CHIP_FIRST + 1);  // VX31B32F: no LDROM, no data flash
    ui.AnswerMenu(ID_CHIP_FIRST);      // back to VX31A64D
    Run([&](DialogDriver& d) {
        Choose(ui, d, LDROM, ldrom);
        Choose(ui, d, DATAF, df);
        d.Click(IDC_MENU_BUTTON);
        for (int i : {LDROM, DATAF}) {
            SCOPED_TRACE(i);
            DialogDriver& s = d.Child(i);
            EXPECT_FALSE(s.IsChecked(IDC_SELECT_ENABLE));
            for (int nID : {IDC_SELECT_ENABLE, IDC_SELECT_PATH, IDC_SELECT_BROWSER, IDC_SELECT_INFO})
                EXPECT_FALSE(s.IsEnabled(nID));
            // The path is only hidden while the chip lacks the memory; it is back once VX31A64D is
            // chosen again.
            EXPECT_EQ(s.Text(IDC_SELECT_PATH), "");
            EXPECT_EQ(s.Text(IDC_SELECT_INFO), "");
        }
        d.Click(IDC_MENU_BUTTON);
        EXPECT_EQ(d.Child(LDROM).Text(IDC_SELECT_PATH), ldrom);
        // The tick does not come back with the path, so the user has to confirm the image for the
        // new choice of chip.
        EXPECT_FALSE(d.Child(LDROM).IsChecked(IDC_SELECT_ENABLE));
        // The 16 bytes are those WriteImage wrote; what follows the size is left open.
        EXPECT_TRUE(d.Child(LDROM).Text(IDC_SELECT_INFO).startsWith("size: 16 Bytes"));
        d.Click(IDCANCEL);
    });
}

TEST_F(MainDialog, UnusableChipDataLeavesNoChipAndNoSelectors)
{
    // The file can be read but lacks the AureloKestra section that Kestra.ini names, so there is
    // no chip list.
    WriteChips("[Elsewhere]\nAvailableChips = {VX31A64D}\n");
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.ChildCount(), 0);
        EXPECT_EQ(d.Text(IDC_CHIP), "Chip");
        // Without selectors nothing can be ticked, so "Next" ends in the same message as an
        // ordinary missing tick.
        d.Click(IDOK);
        d.Click(IDCANCEL);
    });
    EXPECT_TRUE(ui.TranscriptContains(kNeedAprOrLd));
    EXPECT_TRUE(LogText().contains("ERROR: Fail to load config files " + Path("ChipProperty.cfg")));
}

TEST_F(MainDialog, LogoShowsOnlyWhenItsFileIsThere)
{
    QImage logo(500, 80, QImage::Format_ARGB32);  // larger than the area: cut, not scaled
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save(Path("CorvaneLogo.png"), "PNG"));
    Run([&](DialogDriver& d) {
        EXPECT_TRUE(d.IsVisible(IDC_LOGO_WND));
        // The logo window takes the size of its area, whatever the size of the image.
        EXPECT_EQ(d.Dlg().GetDlgItemRect(IDC_LOGO_WND), d.Dlg().GetDlgItemRect(IDC_LOGO_AREA));
        d.Click(IDCANCEL);
    });
}

TEST_F(MainDialog, AboutBoxOpensFromTheWindowMenu)
{
    ui.OnDialog(IDD_ABOUTBOX, [](DialogDriver& a) {
        EXPECT_EQ(a.Title(), "About KestraDesk");
        EXPECT_EQ(a.Text(IDC_ABOUT_VERSION), "KestraDesk, Version 2.1");  // as the title says
        a.Click(IDOK);
    });
    Run([&](DialogDriver& d) {
        // Looks at the last two entries only, since the window menu may hold others before them.
        EXPECT_EQ(d.SystemMenuItems().mid(d.SystemMenuItems().size() - 2),
                  QStringList({"-", "&About KestraDesk..."}));
        // The about box runs and closes within this call, and the main dialog must still be open
        // afterwards.
        d.SystemCommand(IDM_ABOUTBOX);
        EXPECT_TRUE(d.IsOpen());
        d.Click(IDCANCEL);
    });
    EXPECT_TRUE(ui.TranscriptContains("Dialog 100 closed: 1"));
}

TEST_F(MainDialog, WizardLibraryThatCannotBeUsedIsReportedWithItsReason)
{
    struct Case { QString strLibrary; QString strText; const char* pszLoaderReason; };
    const QString missing = Path("libAureloKestra.so");
    const QString noExport = QStringLiteral(KESTRA_BIN_DIR "/libZyCodeGen.so");  // a real library
    // For a missing file the message goes on with the loader's own reason, so that part is matched
    // separately; a library without the export gets a fixed sentence.
    const Case cases[] = {
        {missing, "Cannot load the wizard library " + missing + ": ", "No such file"},
        {noExport, "The wizard library " + noExport + " has no export CreateKestraWizard.", ""},
    };
    const QString aprom = WriteImage("ap.bin", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strText.toStdString());
        WizardLibrary library(c.strLibrary);
        CKestraDeskDlg main(library);
        ui.ClearTranscript();
        ui.OnDialog(IDD_KESTRADESK_DIALOG, [&](DialogDriver& d) {
            if (!d.Child(APROM).IsChecked(IDC_SELECT_ENABLE))
                Choose(ui, d, APROM, aprom);
            d.Click(IDOK);
            EXPECT_TRUE(d.IsOpen());
            d.Click(IDCANCEL);
        });
        main.DoModal();
        const QStringList lines = ui.Transcript();
        const int n = IndexOf(lines, "MessageBox Error OK \"\": " + c.strText);
        // Ends the test when the message is missing, because lines.at(-1) below would be out of
        // range.
        ASSERT_GE(n, 0) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.at(n).contains(c.pszLoaderReason)) << lines.at(n).toStdString();
        // The log is not cleared between the rounds, but each case has its own text, so one line
        // per case is right.
        EXPECT_EQ(CountLines(LogText().split('\n'), "ERROR: " + c.strText), 1);
    }
}

TEST_F(MainDialog, RealWizardLibraryIsLoadedForEachNextAndAnswersForAnUnknownChip)
{
    // The library reads the bundled chip data beside itself, which lacks this chip.
    WriteChips("[AureloKestra]\nAvailableChips = {NOTBUNDLED}\n[NOTBUNDLED]\nApRomSize = 0x1000\n"
               "DefaultCfg = {FFFFFFFF, FFFFFFFF}\n");
    // The real library instead of the double: its factory finds no item for NOTBUNDLED and the
    // wizard answers with its own error text.
    WizardLibrary library(QStringLiteral(KESTRA_BIN_DIR "/libAureloKestra.so"));
    CKestraDeskDlg main(library);
    const QString aprom = WriteImage("ap.bin", 100);
    ui.OnDialog(IDD_KESTRADESK_DIALOG, [&](DialogDriver& d) {
        Choose(ui, d, APROM, aprom);
        d.Click(IDOK);
        // A second "Next" in the same dialog shows that the library can be loaded again after the
        // first one was unloaded.
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        d.Click(IDCANCEL);
    });
    main.DoModal();
    EXPECT_EQ(CountLines(ui.Transcript(), "MessageBox NoIcon OK \"\": Fail to create Kestra."), 2)
        << ui.Transcript().join('\n').toStdString();
}

// A settings store that is no regular file is neither read (a FIFO would
// block the start) nor replaced; the window says so once and still works.
TEST_F(MainDialog, SettingsThatCannotBeKeptAreNamedOnceAndTheWindowStillOpens)
{
    // SetUp pointed the user scope at m_home; on Unix, QSettings keeps its native store there as
    // organization/application.conf.
    const QString folder = m_home.path() + QStringLiteral("/Corvane");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString store = folder + QStringLiteral("/KestraDesk.conf");
    // Opening a FIFO for reading waits for a writer, and there is none here, so a dialog that
    // tried to read it would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.Text(IDC_CHIP), "VX31A64D");  // the first chip: nothing was read
        d.Click(IDCANCEL);
    });
    // Start and end of the dialog both fall within this transcript, and the complaint may appear
    // only once in it.
    EXPECT_EQ(ui.Transcript().filter(QStringLiteral("is not a regular file")).size(), 1);
    EXPECT_TRUE(QFileInfo(store).exists() && !QFileInfo(store).isFile());  // the FIFO is still there
}
