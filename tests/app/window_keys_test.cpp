// The main window on real widgets, driven as a person drives it: keys go
// through the widgets (select-all, typing, Backspace, Enter, Tab, Alt and a
// letter, F1), so what the tests see is what a keyboard user gets.

#include "AppFixture.h"

#include "AboutDlg.h"
#include "DialogDriver.h"
#include "KestraDeskDlg.h"
#include "KestraDeskResource.h"
#include "qt/QtScriptedUi.h"

namespace {
// Runs the main dialog modally with a scripted user and checks the widgets, the messages in the
// transcript and the requests that reach the fake wizard. A test first queues its menu and file
// answers in ui, then hands Run a script whose clicks use those answers up. The script works on
// the dialog itself or on one of its memory rows through Child, and these enumerators are the row
// indexes, so their order must match the rows: LDROM is 1. Checks on requests and transcript
// follow once Run has returned.
enum { APROM, LDROM, DATAF, SPIF };

// The chip with LDROM and data flash, first in the test chip list.
const int kFullChip = ID_CHIP_FIRST;
}

class WindowKeys : public AppFolderTest
{
protected:
    // The script is registered before DoModal, which blocks until the dialog closes. A script must
    // therefore end in something that closes it, such as IDCANCEL or a successful Next. The result
    // is the one DoModal gives.
    int Run(const std::function<void(DialogDriver&)>& script)
    {
        ui.OnDialog(IDD_KESTRADESK_DIALOG, script);
        CKestraDeskDlg dlg(wizards);
        return dlg.DoModal();
    }
    // Replaces the path field's text the way a person does.
    static void Retype(DialogDriver& s, const QString& path)
    {
        // With the whole text selected, one Backspace empties the field; without the selection it
        // would take away a single character and the new path would be added to the old one.
        s.SelectAll(IDC_SELECT_PATH);
        s.Backspace(IDC_SELECT_PATH);
        s.Type(IDC_SELECT_PATH, path);
    }

    QtScriptedUi ui;
    FakeWizardSource wizards;
};

TEST_F(WindowKeys, WhatThePathFieldShowsWhenNextRunsIsWhatIsLoaded)
{
    const QString oldImage = WriteImage("app.bin", 100);
    const QString newImage = WriteImage("new.bin", 200);
    const QString missing = Path("nothere.bin");
    struct Case {
        const char* pszHow;
        QString strTyped;
        std::function<void(DialogDriver&)> next;
        QString strRequested;  // empty: refused before the wizard
        QString strMessage;    // a part of the box shown, empty: none
    };
    const std::vector<Case> cases = {
        {"Enter in the field", newImage, [](DialogDriver& d) { d.PressEnter(); }, newImage, QString()},
        {"Tab to Next, then Enter", newImage,
         [](DialogDriver& d) {
             // IsOpen ends the loop if a Tab closes the dialog before the focus gets to Next.
             while (d.FocusId() != IDOK && d.IsOpen())
                 d.PressTab();
             d.PressEnter();
         },
         newImage, QString()},
        {"a click on Next", newImage, [](DialogDriver& d) { d.Click(IDOK); }, newImage, QString()},
        {"Enter with a missing file", missing, [](DialogDriver& d) { d.PressEnter(); }, QString(),
         "Cannot find APROM file " + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszHow);
        // The cases share ui and wizards, so a message or request left by an earlier case would
        // falsify the checks of the next one.
        ui.ClearTranscript();
        wizards.requests.clear();
        ui.AnswerFileDialog(oldImage);
        Run([&](DialogDriver& d) {
            DialogDriver& s = d.Child(APROM);
            // Browsing first gives the row a valid older path. If Next used that path instead of
            // the typed text, the request would name app.bin and not new.bin.
            s.Click(IDC_SELECT_BROWSER);
            Retype(s, c.strTyped);
            EXPECT_EQ(s.Text(IDC_SELECT_PATH), c.strTyped);
            c.next(d);
            // After the refusal in the missing file case the window is still open, and Run returns
            // only when it closes.
            d.Click(IDCANCEL);
        });
        if (c.strRequested.isEmpty()) {
            EXPECT_TRUE(wizards.requests.empty());
            EXPECT_TRUE(ui.TranscriptContains(c.strMessage)) << ui.Transcript().join('\n').toStdString();
            EXPECT_FALSE(ui.TranscriptContains("Cannot find APROM file " + oldImage));
        } else {
            ASSERT_EQ(wizards.requests.size(), 1u);
            EXPECT_EQ(wizards.requests[0].strApromFile, c.strRequested);
        }
    }
}

TEST_F(WindowKeys, BrowserTicksTheChosenImage)
{
    const QString ldrom = WriteImage("ld.bin", 64);
    const QString aprom = WriteImage("ap.bin", 64);
    ui.AnswerMenu(kFullChip);
    // File answers are used in the order they are queued, so APROM comes first here because its
    // Browse button is clicked first in the script.
    ui.AnswerFileDialog(aprom);
    ui.AnswerFileDialog(ldrom);
    Run([&](DialogDriver& d) {
        d.Click(IDC_MENU_BUTTON);
        d.Child(APROM).Click(IDC_SELECT_BROWSER);
        d.Child(LDROM).Click(IDC_SELECT_BROWSER);
        // The script never touches the check box itself, so the tick must come from choosing a
        // file.
        EXPECT_TRUE(d.Child(LDROM).IsChecked(IDC_SELECT_ENABLE));
        d.Click(IDOK);
        d.Click(IDCANCEL);
    });
    ASSERT_EQ(wizards.requests.size(), 1u);
    EXPECT_EQ(wizards.requests[0].strApromFile, aprom);
    EXPECT_EQ(wizards.requests[0].strLdromFile, ldrom);
}

TEST_F(WindowKeys, TabFollowsTheReadingOrderAndMnemonicsReachTheirControls)
{
    Run([&](DialogDriver& d) {
        // From the chip button, row by row, then the buttons at the bottom.
        d.Focus(IDC_CHIP);
        QList<int> order = {d.FocusId()};
        QList<int> rows;
        // Twelve presses after the starting entry give the 13 ids expected: three for the other
        // buttons at the top, then three in each of the three rows.
        for (int i = 0; i < 12 && d.IsOpen(); ++i) {
            d.PressTab();
            int nFocus = d.FocusId();
            // The dialog reports 0 when the focus is inside a row, so the rows are asked in turn
            // until one of them has it.
            for (int n = 0; n < d.ChildCount() && !nFocus; ++n)
                if (d.Child(n).FocusId()) {
                    nFocus = d.Child(n).FocusId();
                    rows.append(n);
                }
            order.append(nFocus);
        }
        const QList<int> expected = {IDC_CHIP, IDC_MENU_BUTTON, IDC_OPEN_PREVIOUS, IDC_ABOUT_BUTTON,
                                     IDC_SELECT_ENABLE, IDC_SELECT_PATH, IDC_SELECT_BROWSER,   // APROM
                                     IDC_SELECT_ENABLE, IDC_SELECT_PATH, IDC_SELECT_BROWSER,   // LDROM
                                     IDC_SELECT_ENABLE, IDC_SELECT_PATH, IDC_SELECT_BROWSER};  // DATAF
        EXPECT_EQ(order.mid(0, expected.size()), expected);
        // The three rows use the same control ids, so the ids alone could not tell a wrong row
        // order; the row numbers settle it.
        EXPECT_EQ(rows.mid(0, 9), QList<int>({0, 0, 0, 1, 1, 1, 2, 2, 2}));

        d.PressKey("Alt+P");  // "&PartNo:" labels the chip button
        EXPECT_EQ(d.FocusId(), IDC_CHIP);
        d.PressKey("Alt+L");  // "&LDROM File:"
        // The letter belongs to the caption of the row's check box, so the focus lands there and
        // not in the path field.
        EXPECT_EQ(d.Child(LDROM).FocusId(), IDC_SELECT_ENABLE);
        EXPECT_EQ(d.Text(IDC_ABOUT_BUTTON), "About...");
        EXPECT_EQ(d.Child(APROM).Text(IDC_SELECT_ENABLE), "APROM File:");
        d.Click(IDCANCEL);
    });
}

TEST_F(WindowKeys, AboutOpensWithF1AndItsButtonAndShowsTheTitlesVersion)
{
    int nShown = 0;
    // The box opens twice in the script, by F1 and by the button, and one handler is queued for
    // each opening.
    for (int i = 0; i < 2; ++i)
        ui.OnDialog(IDD_ABOUTBOX, [&](DialogDriver& a) {
            ++nShown;
            EXPECT_EQ(a.Text(IDC_ABOUT_VERSION), "KestraDesk, Version 2.1");
            // Closes the box, so that the main window's script can go on to its next step.
            a.PressEnter();
        });
    Run([&](DialogDriver& d) {
        EXPECT_TRUE(d.Title().endsWith(" - V2.1"));
        d.PressKey("F1");
        d.Click(IDC_ABOUT_BUTTON);
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(nShown, 2);
}

TEST_F(WindowKeys, ImageTooLargeForItsMemoryIsRefusedWithBothSizes)
{
    // VX31A64D: LDROM of 4,096 bytes.
    const QString aprom = WriteImage("ap.bin", 64);
    // One byte more than the memory holds. The APROM image is small enough, so LDROM alone can
    // cause the refusal.
    const QString ldrom = WriteImage("ld.bin", 4097);
    ui.AnswerMenu(kFullChip);
    ui.AnswerFileDialog(aprom);
    ui.AnswerFileDialog(ldrom);
    Run([&](DialogDriver& d) {
        d.Click(IDC_MENU_BUTTON);
        d.Child(APROM).Click(IDC_SELECT_BROWSER);
        d.Child(LDROM).Click(IDC_SELECT_BROWSER);
        d.Click(IDOK);
        d.Click(IDCANCEL);
    });
    EXPECT_TRUE(wizards.requests.empty());
    EXPECT_TRUE(ui.TranscriptContains("LDROM Error: The size of file " + ldrom + " is too large to save.\n"
                                      "The file has 4,097 bytes; the LDROM of this chip holds 4,096 bytes."))
        << ui.Transcript().join('\n').toStdString();
}

TEST_F(WindowKeys, AnOrderWhoseFolderCannotBeOpenedSaysWhereItsFilesAre)
{
    const QString aprom = WriteImage("ap.bin", 64);
    const QString form = Path("orders/A1.frm");
    ASSERT_TRUE(QDir().mkpath(Path("orders")));
    // Stands in for a finished order: it reports where the form is and returns 0, which lets Next
    // close the window with IDOK. That is why this script needs no IDCANCEL.
    wizards.behaviours = {[&](FormInfo* p, QString&) {
        p->strFormFilePath = form;
        return 0;
    }};
    ui.FailOpenFolder();
    ui.AnswerFileDialog(aprom);
    const int nResult = Run([&](DialogDriver& d) {
        d.Child(APROM).Click(IDC_SELECT_BROWSER);
        d.Click(IDOK);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_TRUE(ui.TranscriptContains("OpenFolder " + Path("orders") + " (failed)"));
    // The folder and all three names come from the form's path: orders/A1.frm gives A1.frm, A1.7z
    // and A1_Readme.txt. Only the folder exists here, so the message does not depend on the files
    // being there.
    EXPECT_TRUE(ui.TranscriptContains("Its three files are in " + Path("orders") + ":\nA1.frm\nA1.7z\nA1_Readme.txt"))
        << ui.Transcript().join('\n').toStdString();
}

TEST_F(WindowKeys, APathOfAChipWithoutThatMemoryIsKeptForTheNextChip)
{
    // VX31B32F (second) has no LDROM; VX31A64D (first) has one.
    const QString ldrom = WriteImage("ld.bin", 64);
    ui.AnswerMenu(kFullChip);
    ui.AnswerFileDialog(ldrom);
    // The menu answers go from the first chip to the second and back, one for each click on the
    // menu button.
    ui.AnswerMenu(kFullChip + 1);
    ui.AnswerMenu(kFullChip);
    Run([&](DialogDriver& d) {
        d.Click(IDC_MENU_BUTTON);
        d.Child(LDROM).Click(IDC_SELECT_BROWSER);
        d.Click(IDC_MENU_BUTTON);
        EXPECT_FALSE(d.Child(LDROM).IsEnabled(IDC_SELECT_PATH));
        // The row shows nothing while the chip lacks the memory, yet the path must be remembered
        // elsewhere, because only one file answer is queued and the last step does not browse
        // again.
        EXPECT_EQ(d.Child(LDROM).Text(IDC_SELECT_PATH), "");
        d.Click(IDC_MENU_BUTTON);
        EXPECT_EQ(d.Child(LDROM).Text(IDC_SELECT_PATH), ldrom);
        d.Click(IDCANCEL);
    });
}
