// One table of behaviour tests, run on the headless backend and on the Qt
// backend (offscreen): the dialog code must not be able to tell them apart.

#include "DialogDriver.h"
#include "ExampleDialog.h"
#include "headless/ScriptedUi.h"
#include "qt/QtScriptedUi.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Each test is built once per backend with a fresh fixture. As the base class depends on Ui, the
// test bodies must reach its members through this->.
template <class Ui>
class BehaviourTest : public ::testing::Test
{
protected:
    // Declared before the dialog, so the backend is constructed first and destroyed last.
    Ui ui;
    ExampleDialog dlg;

    // Runs the example dialog with one script and returns its result.
    int Run(UiScript::Script script)
    {
        // The script must be registered before DoModal, which returns only when the dialog has
        // ended. Scripts therefore close the dialog themselves, and checks on stored members come
        // after Run.
        ui.OnDialog(IDD_EXAMPLE, std::move(script));
        return dlg.DoModal();
    }
};

using Backends = ::testing::Types<ScriptedUi, QtScriptedUi>;
// Puts the backend's name into the test name, as in BehaviourTest/Headless, where gtest would
// otherwise use the type's index.
class BackendNames
{
public:
    template <class T>
    static std::string GetName(int)
    {
        return std::is_same_v<T, ScriptedUi> ? "Headless" : "Qt";
    }
};
TYPED_TEST_SUITE(BehaviourTest, Backends, BackendNames);

TYPED_TEST(BehaviourTest, ExchangeMovesMembersToControlsAndBack)
{
    // Set before the run so that loading has a value to show; the other expectations in the script
    // rest on the member defaults, such as speed 1 for Medium.
    this->dlg.m_strPath = "/data/a.bin";
    int nResult = this->Run([](DialogDriver& d) {
        EXPECT_TRUE(d.IsChecked(IDC_ENABLE));
        EXPECT_FALSE(d.IsChecked(IDC_SLOW));
        EXPECT_TRUE(d.IsChecked(IDC_MEDIUM));
        EXPECT_EQ(d.SelectedItem(IDC_PART), "VX31");
        EXPECT_EQ(d.Items(IDC_PART), QStringList({"TQ600", "VX31", "VX36"}));
        EXPECT_EQ(d.Text(IDC_BASE), "F000");
        EXPECT_EQ(d.Text(IDC_PATH), "/data/a.bin");
        d.Click(IDC_ENABLE);
        d.Click(IDC_FAST);
        d.Select(IDC_PART, "VX36");
        // Typing without a prior selection continues at the end of the text, hence "/data/a.binx"
        // below.
        d.Type(IDC_PATH, "x");
        EXPECT_FALSE(d.IsChecked(IDC_MEDIUM)) << "a group has one checked button";
        d.Click(IDOK);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(this->dlg.m_bEnable, 0);
    EXPECT_EQ(this->dlg.m_nSpeed, 2);
    EXPECT_EQ(this->dlg.m_strPart, "VX36");
    EXPECT_EQ(this->dlg.m_strPath, "/data/a.binx");
    // Exactly one each: loading the check box and the part list at opening raised no click or
    // selection event.
    EXPECT_EQ(this->dlg.m_nEnableClicks, 1);
    EXPECT_EQ(this->dlg.m_nPartChanges, 1);
}

TYPED_TEST(BehaviourTest, RadioGroupWithNoCheckedButtonIsMinusOne)
{
    // The value has to survive both directions: loading checks no button, and storing an unchecked
    // group gives -1 again rather than 0.
    this->dlg.m_nSpeed = -1;
    this->Run([](DialogDriver& d) {
        EXPECT_FALSE(d.IsChecked(IDC_SLOW) || d.IsChecked(IDC_MEDIUM) || d.IsChecked(IDC_FAST));
        d.Click(IDOK);
    });
    EXPECT_EQ(this->dlg.m_nSpeed, -1);
}

TYPED_TEST(BehaviourTest, ComboLoadsOnlyAnExactItem)
{
    // member is what gets loaded, shown is the selection after that, and saved is what OK stores
    // back. For "VX3" the member itself changes to "VX31", since the list kept its old selection.
    struct Case { const char* member; const char* shown; const char* saved; };
    const Case cases[] = {
        {"VX36", "VX36", "VX36"},
        {"vx36", "VX36", "VX36"},   // whole-string match ignores case
        {"VX3", "VX31", "VX31"},    // a prefix is no match: the selection stays
        {"", "", ""},               // empty clears the selection
    };
    for (const Case& c : cases) {
        ExampleDialog dlg;
        // The script holds references to this round's dialog and case. That works because DoModal
        // runs it within the same round.
        this->ui.OnDialog(IDD_EXAMPLE, [&](DialogDriver& d) {
            // Starts from a known selection, index 1 being "VX31". Without one, a value that
            // matches nothing could not be told apart from one that clears the list.
            dlg.ComboSetCurSel(IDC_PART, 1);
            dlg.m_strPart = c.member;
            dlg.UpdateData(false);
            EXPECT_EQ(d.SelectedItem(IDC_PART), c.shown) << c.member;
            d.Click(IDOK);
        });
        // The opening load gets a valid item; the case's own value is put in by the script, once
        // the window exists.
        dlg.m_strPart = "VX31";
        dlg.DoModal();
        EXPECT_EQ(dlg.m_strPart, c.saved) << c.member;
        EXPECT_EQ(dlg.m_nPartChanges, 0) << "the program's selection raises no event";
    }
}

TYPED_TEST(BehaviourTest, ProgramChangesRaiseOnlyTextChanged)
{
    this->Run([this](DialogDriver& d) {
        Dialog& dlg = d.Dlg();
        // Counted from here because loading the base text at opening can raise the same event.
        int nChanges = this->dlg.m_nBaseChanges;
        dlg.SetDlgItemText(IDC_BASE, "F000");
        EXPECT_EQ(this->dlg.m_nBaseChanges, nChanges) << "same text: nothing happens";
        // 0x10000 - 0xE000 is 8192 bytes, so the size field must read 8.0 as soon as the call
        // returns: the handler runs inside SetDlgItemText.
        dlg.SetDlgItemText(IDC_BASE, "E000");
        EXPECT_EQ(this->dlg.m_nBaseChanges, nChanges + 1);
        EXPECT_EQ(d.Text(IDC_SIZE), "8.0") << "the change handler ran";
        dlg.CheckDlgButton(IDC_ENABLE, 0);
        dlg.ComboSetCurSel(IDC_PART, 2);
        // Checking one button from code still clears the rest of its group, although no click is
        // reported.
        dlg.CheckDlgButton(IDC_SLOW, 1);
        EXPECT_EQ(this->dlg.m_nEnableClicks, 0);
        EXPECT_EQ(this->dlg.m_nPartChanges, 0);
        EXPECT_FALSE(d.IsChecked(IDC_MEDIUM));
        // The same control changed by the user does raise the event, which shows that the zero
        // above was not a missing mapping.
        d.Select(IDC_PART, "TQ600");
        EXPECT_EQ(this->dlg.m_nPartChanges, 1);
        d.Click(IDCANCEL);
    });
}

TYPED_TEST(BehaviourTest, TypingInsertsAtTheCaretKeystrokeByKeystroke)
{
    // changes counts TextChanged events, write-backs included. For "ab" over the whole text: "a"
    // is 1, its rewrite to "A" is 2, "Ab" is 3 and "AB" is 4. The second key removes nothing
    // because the caret is at the end.
    struct Case { int selStart, selEnd; const char* typed; const char* text; int caret; int changes; };
    const Case cases[] = {
        {1, 1, "7", "F700", 2, 2},    // over a digit: the next one goes (the write-back is a change too)
        {4, 4, "7", "F0007", 5, 1},   // at the end nothing is removed
        {1, 1, "G", "FG000", 2, 1},   // no hex digit: left as typed
        {0, 4, "ab", "AB", 2, 4},     // replaces the selection, then upper-cases each key
    };
    for (const Case& c : cases) {
        ExampleDialog dlg;
        this->ui.OnDialog(IDD_EXAMPLE, [&](DialogDriver& d) {
            d.SelectText(IDC_BASE, c.selStart, c.selEnd);
            // Taken after the selection is set, so the difference covers the typing alone.
            int nBefore = dlg.m_nBaseChanges;
            d.Type(IDC_BASE, c.typed);
            EXPECT_EQ(d.Text(IDC_BASE), c.text) << c.typed;
            EXPECT_EQ(d.Caret(IDC_BASE), c.caret) << c.typed;
            EXPECT_EQ(dlg.m_nBaseChanges - nBefore, c.changes) << c.typed;
            d.Click(IDCANCEL);
        });
        dlg.DoModal();
    }
}

TYPED_TEST(BehaviourTest, ReadOnlyDisabledAndHiddenControls)
{
    this->Run([](DialogDriver& d) {
        Dialog& dlg = d.Dlg();
        EXPECT_TRUE(d.IsReadOnly(IDC_SIZE));
        // Typing into a read-only edit is dropped. The 4.0 comes from the default base: 0x10000 -
        // 0xF000 is 4096 bytes.
        d.Type(IDC_SIZE, "9");
        EXPECT_EQ(d.Text(IDC_SIZE), "4.0");
        dlg.EditSetReadOnly(IDC_SIZE, false);
        EXPECT_FALSE(d.IsReadOnly(IDC_SIZE));

        d.Click(IDC_ENABLE);  // unticked: the handler disables the base edit
        EXPECT_FALSE(d.IsEnabled(IDC_BASE));
        d.Type(IDC_BASE, "1");
        EXPECT_EQ(d.Text(IDC_BASE), "F000");

        dlg.EnableDlgItem(IDC_BROWSE, false);
        d.Click(IDC_BROWSE);  // a disabled button opens nothing

        dlg.ShowDlgItem(IDC_NOTE, false);
        EXPECT_FALSE(d.IsVisible(IDC_NOTE));
        EXPECT_FALSE(dlg.IsDlgItemVisible(IDC_NOTE));
        // Text set while the control is hidden must be kept and appear when it is shown again.
        dlg.SetDlgItemText(IDC_NOTE, "still here");
        dlg.ShowDlgItem(IDC_NOTE, true);
        EXPECT_TRUE(d.IsVisible(IDC_NOTE));
        EXPECT_EQ(d.Text(IDC_NOTE), "still here");
        d.Click(IDCANCEL);
    });
    // The lines for opening a file begin with "OpenFileDialog", so this shorter text would find
    // one if the disabled button had worked.
    EXPECT_FALSE(this->ui.TranscriptContains("FileDialog"));
}

TYPED_TEST(BehaviourTest, TimerBlinksAndStops)
{
    this->Run([this](DialogDriver& d) {
        // An empty base is the one input that OnOK refuses.
        d.Dlg().SetDlgItemText(IDC_BASE, "");
        d.Click(IDOK);  // refused: error box, then the message line blinks
        ASSERT_TRUE(d.IsOpen());
        // Time moves only through AdvanceClock, so no tick can have come yet, however long the
        // steps above took.
        EXPECT_TRUE(this->dlg.m_blinkShown.empty());
        // Enough for eight ticks of 200 ms, yet six are expected: the sixth one stops the timer,
        // and it leaves the line visible.
        this->ui.AdvanceClock(1600);
        EXPECT_EQ(this->dlg.m_blinkShown, std::vector<bool>({false, true, false, true, false, true}));
        EXPECT_TRUE(d.IsVisible(IDC_MESSAGE));
        this->ui.AdvanceClock(500);
        EXPECT_EQ(this->dlg.m_blinkShown.size(), 6u) << "the timer stopped";
        d.Click(IDCANCEL);
    });
    // No answer was queued for this box; one with just an OK button is recorded as answered with
    // OK.
    EXPECT_TRUE(this->ui.TranscriptContains("MessageBox Error OK \"Example\": Base address cannot be empty. -> OK"));
}

TYPED_TEST(BehaviourTest, CancelPaths)
{
    // Esc, the window's close button and the Cancel button must all end in OnCancel. The flag for
    // the question is off by default, so no box gets in the way.
    const std::function<void(DialogDriver&)> ways[] = {
        [](DialogDriver& d) { d.PressEsc(); },
        [](DialogDriver& d) { d.CloseWindow(); },
        [](DialogDriver& d) { d.Click(IDCANCEL); },
    };
    for (const auto& way : ways) {
        ExampleDialog dlg;
        dlg.m_strPart = "TQ600";
        this->ui.OnDialog(IDD_EXAMPLE, [&](DialogDriver& d) {
            // Makes the control differ from the member, so an exchange on cancel would show up as
            // "VX36" below.
            d.Select(IDC_PART, "VX36");
            way(d);
            EXPECT_FALSE(d.IsOpen());
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_strPart, "TQ600") << "cancel exchanges nothing";
    }
}

TYPED_TEST(BehaviourTest, EnterPressesTheDefaultButton)
{
    // The focus is put on an edit, not on a button, so Enter has to find the template's default
    // button, OK.
    EXPECT_EQ(this->Run([](DialogDriver& d) { d.Focus(IDC_PATH); d.PressEnter(); }), IDOK);
}

TYPED_TEST(BehaviourTest, MessageBoxAnswersComeFromTheQueue)
{
    this->dlg.m_bAskOnCancel = true;
    // Answers are used up in the order they are queued: No goes to the first Esc, Yes to the
    // second.
    this->ui.AnswerMessageBox(IDNO);
    this->ui.AnswerMessageBox(IDYES);
    int nResult = this->Run([](DialogDriver& d) {
        d.PressEsc();
        EXPECT_TRUE(d.IsOpen()) << "No keeps the dialog";
        d.PressEsc();
        EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(nResult, IDCANCEL);
    EXPECT_TRUE(this->ui.TranscriptContains("MessageBox Question YesNo \"Example\": Discard changes? -> No"));
    EXPECT_TRUE(this->ui.TranscriptContains("MessageBox Question YesNo \"Example\": Discard changes? -> Yes"));
}

TYPED_TEST(BehaviourTest, FileDialogResults)
{
    QTemporaryDir dir;
    // The name has no extension and no such file is created. The request's default extension "bin"
    // must not be added when opening.
    const QString strChosen = dir.filePath("image");
    // The first click on Browse takes this path, the second one the cancellation.
    this->ui.AnswerFileDialog(strChosen);
    this->ui.CancelFileDialog();
    this->dlg.m_strPath = "start.bin";
    this->Run([&](DialogDriver& d) {
        d.Click(IDC_BROWSE);
        EXPECT_EQ(d.Text(IDC_PATH), strChosen) << "an opened path is taken as given";
        d.Click(IDC_BROWSE);
        EXPECT_EQ(d.Text(IDC_PATH), strChosen) << "cancel keeps the path";
        d.Click(IDCANCEL);
    });
    QStringList lines = this->ui.Transcript().filter("OpenFileDialog");
    // Must stop the test on a mismatch, as the lines are indexed next.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].contains("filter=\"Bin/ROM Files(*.bin;*.rom)|*.bin;*.rom|All Files(*.*)|*.*||\""));
    // The dialog is offered the edit's text at the time of the click, here still the path loaded
    // at opening.
    EXPECT_TRUE(lines[0].contains("name=\"start.bin\""));
    EXPECT_TRUE(lines[1].endsWith("-> cancelled"));
}

TYPED_TEST(BehaviourTest, CascadeMenuReturnsTheCommandId)
{
    // Answers are command ids: first CHIP-L1, which is 10241, then 0 for a menu closed without a
    // choice.
    this->ui.AnswerMenu(ID_MENU_FIRST + 1);
    this->ui.AnswerMenu(0);
    this->Run([this](DialogDriver& d) {
        d.Click(IDC_MENU);
        // Can be read right after the click, because the handler waits for the menu's result
        // before it returns.
        EXPECT_EQ(this->dlg.m_nMenuChoice, ID_MENU_FIRST + 1);
        d.Click(IDC_MENU);
        EXPECT_EQ(this->dlg.m_nMenuChoice, 0) << "dismissed";
        d.Click(IDCANCEL);
    });
    // In the transcript, braces enclose a submenu, a lone dash is the separator, and the star
    // marks the item appended with true.
    EXPECT_TRUE(this->ui.TranscriptContains(
        "{Family1 {Small {CHIP-S1=10240*} Large {CHIP-L1=10241}} - CHIP-X=10242} -> 10241"));
}

TYPED_TEST(BehaviourTest, SpinReportsItsDelta)
{
    this->Run([](DialogDriver& d) {
        int nLower = 0, nUpper = 0;
        d.Dlg().SpinGetRange(IDC_BASE_SPIN, nLower, nUpper);
        EXPECT_EQ(nUpper, 0x7FFF);
        // Steps of 0x200 from F000: one up gives F200, two down from there give EE00.
        d.Spin(IDC_BASE_SPIN, +1);
        EXPECT_EQ(d.Text(IDC_BASE), "F200");
        d.Spin(IDC_BASE_SPIN, -1);
        d.Spin(IDC_BASE_SPIN, -1);
        EXPECT_EQ(d.Text(IDC_BASE), "EE00");
        d.Click(IDCANCEL);
    });
}

TYPED_TEST(BehaviourTest, FocusEventsAndToolTips)
{
    this->dlg.m_strPath = "/a/rather/long/path/to/image.bin";
    this->Run([this](DialogDriver& d) {
        // Typing moves the focus to the edit first, which logs one SetFocus. Opening the dialog
        // must not have logged another.
        d.Type(IDC_PATH, "2");
        EXPECT_EQ(this->dlg.m_focusLog, QStringList({"SetFocus"}));
        EXPECT_EQ(d.FocusId(), IDC_PATH);
        d.Click(IDC_ENABLE);  // clicking elsewhere takes the focus first
        EXPECT_EQ(this->dlg.m_focusLog, QStringList({"SetFocus", "KillFocus"}));
        // The text on leaving includes the typed 2, while the tool tip below does not: it comes
        // from the member, and no exchange has run since opening.
        EXPECT_EQ(this->dlg.m_strPathOnLeave, "/a/rather/long/path/to/image.bin2");
        EXPECT_EQ(d.HoverToolTip(IDC_PATH), "/a/rather/long/path/to/image.bin");
        EXPECT_EQ(d.HoverToolTip(IDC_NOTE), "");
        d.Click(IDCANCEL);
    });
}

TYPED_TEST(BehaviourTest, ChildDialogsLiveInsideTheParent)
{
    this->Run([](DialogDriver& d) {
        // Guards the Child(0) and Child(1) calls, which follow the order of creation in
        // OnInitDialog.
        ASSERT_EQ(d.ChildCount(), 2);
        EXPECT_EQ(d.Child(0).Text(IDC_CHILD_NAME), "A");
        EXPECT_EQ(d.Child(1).Text(IDC_CHILD_NAME), "B");
        // Both children use the same control ids, so this also checks that an event reaches the
        // child it was meant for and not its twin.
        d.Child(1).Click(IDC_CHILD_USE);
        d.Child(1).Type(IDC_CHILD_NAME, "2");
        d.Click(IDOK);
    });
    EXPECT_EQ(this->dlg.m_childA.m_bUse, 0);
    EXPECT_EQ(this->dlg.m_childB.m_bUse, 1);
    EXPECT_EQ(this->dlg.m_childB.m_nUseClicks, 1);
    // Stored by the child's own OnDestroy; the parent's exchange does not touch the children's
    // members.
    EXPECT_EQ(this->dlg.m_childB.m_strName, "B2");
    EXPECT_FALSE(this->dlg.m_childB.IsOpen()) << "children close with their parent";
}

TYPED_TEST(BehaviourTest, WindowTitle)
{
    this->Run([](DialogDriver& d) {
        EXPECT_EQ(d.Title(), "Example Dialog");
        // The driver and the dialog's own getter must both see a title changed while the window is
        // open, in place of the template's.
        d.Dlg().SetWindowText("VX31 From File Generator");
        EXPECT_EQ(d.Title(), "VX31 From File Generator");
        EXPECT_EQ(d.Dlg().GetWindowText(), "VX31 From File Generator");
        d.Click(IDCANCEL);
    });
}

TYPED_TEST(BehaviourTest, WindowMenuEntriesReachTheirHandler)
{
    this->Run([this](DialogDriver& d) {
        // The dash stands for the separator that OnInitDialog appends before the entry.
        EXPECT_EQ(d.SystemMenuItems(), QStringList({"-", "&About Example..."}));
        d.SystemCommand(IDM_ABOUT);
        EXPECT_EQ(this->dlg.m_nAboutCount, 1);
        d.SystemCommand(IDM_ABOUT + 1);  // no such entry
        EXPECT_EQ(this->dlg.m_nAboutCount, 1);
        d.Click(IDCANCEL);
    });
    // The entries belonged to the window: a second run starts afresh.
    this->Run([](DialogDriver& d) {
        // Two, not four, although the same object runs OnInitDialog again and appends both once
        // more.
        EXPECT_EQ(d.SystemMenuItems().size(), 2);
        d.Click(IDCANCEL);
    });
}

TYPED_TEST(BehaviourTest, ControlsMadeAtRunTimeBehaveAsTemplateOnes)
{
    // Both ids are free in the template; CreateDlgItem refuses one that is taken.
    enum { IDC_EXTRA = 120, IDC_EXTRA_IMAGE = 121 };
    int nExtraChanges = 0;
    // Mapped before the control or even the window exists, and it must take effect once the edit
    // is made.
    this->dlg.MapExtraEdit(IDC_EXTRA, &nExtraChanges);
    EXPECT_FALSE(this->dlg.CreateDlgItem(ControlKind::Edit, IDC_EXTRA, QRect(5, 140, 60, 12)))
        << "no window yet";
    this->Run([&](DialogDriver& d) {
        Dialog& dlg = d.Dlg();
        ASSERT_TRUE(dlg.CreateDlgItem(ControlKind::Edit, IDC_EXTRA, QRect(5, 140, 60, 12)));
        EXPECT_FALSE(dlg.CreateDlgItem(ControlKind::Static, IDC_PATH, QRect(0, 0, 10, 10)))
            << "the id is taken";
        EXPECT_EQ(dlg.GetDlgItemRect(IDC_EXTRA), QRect(5, 140, 60, 12));
        EXPECT_TRUE(d.IsVisible(IDC_EXTRA));
        d.Type(IDC_EXTRA, "ab");
        EXPECT_EQ(d.Text(IDC_EXTRA), "ab");
        // One change for each of the two keys; the program's own text below adds the third.
        EXPECT_EQ(nExtraChanges, 2);
        dlg.SetDlgItemText(IDC_EXTRA, "c");
        EXPECT_EQ(nExtraChanges, 3);
        EXPECT_EQ(d.FocusId(), IDC_EXTRA);

        // After this the id behaves like one that was never there: empty text, a null rectangle,
        // not visible, and typing into it raises nothing.
        dlg.DestroyDlgItem(IDC_EXTRA);
        EXPECT_FALSE(d.IsVisible(IDC_EXTRA));
        EXPECT_EQ(dlg.GetDlgItemText(IDC_EXTRA), "");
        EXPECT_EQ(d.FocusId(), 0) << "the focus went with the control";
        d.Type(IDC_EXTRA, "x");
        EXPECT_EQ(nExtraChanges, 3);

        // An image that cannot be read: made, then taken down again.
        ASSERT_TRUE(dlg.CreateDlgItem(ControlKind::Image, IDC_EXTRA_IMAGE, dlg.GetDlgItemRect(IDC_LOGO)));
        // A failed load returns false but leaves the control in place, so it still has to be
        // destroyed.
        EXPECT_FALSE(dlg.SetImageFile(IDC_EXTRA_IMAGE, "/nonexistent/logo.png"));
        dlg.DestroyDlgItem(IDC_EXTRA_IMAGE);
        EXPECT_TRUE(dlg.GetDlgItemRect(IDC_EXTRA_IMAGE).isNull());
        d.Click(IDOK);
    });
    // The event mapping stays with the dialog object, but the control belonged to the first window
    // and does not come back.
    this->Run([](DialogDriver& d) {
        EXPECT_TRUE(d.Dlg().GetDlgItemRect(IDC_EXTRA).isNull()) << "a new window has only its template";
        d.Click(IDCANCEL);
    });
}

TYPED_TEST(BehaviourTest, SpinPositionFollowsThePressesTheHandlerAllows)
{
    this->Run([this](DialogDriver& d) {
        Dialog& dlg = d.Dlg();
        struct Case { int set; int expected; };
        // Positions are held within the 0 to 0x7FFF set in OnInitDialog: -3 becomes 0, and 40000
        // becomes 32767.
        for (const Case& c : {Case{5, 5}, Case{-3, 0}, Case{40000, 0x7FFF}}) {
            dlg.SpinSetPos(IDC_BASE_SPIN, c.set);
            EXPECT_EQ(dlg.SpinGetPos(IDC_BASE_SPIN), c.expected) << c.set;
        }
        d.Spin(IDC_BASE_SPIN, +1);  // at the top: reported, the position stays
        EXPECT_EQ(d.Text(IDC_BASE), "F200");
        EXPECT_EQ(dlg.SpinGetPos(IDC_BASE_SPIN), 0x7FFF);
        // The base goes back from F200 to F000, and the position leaves its upper end by one.
        d.Spin(IDC_BASE_SPIN, -1);
        EXPECT_EQ(dlg.SpinGetPos(IDC_BASE_SPIN), 0x7FFE);
        // A non-zero answer holds back the position alone. The handler has already changed the
        // text by then, from F000 to EE00.
        this->dlg.m_nSpinResult = 1;  // the handler refuses the move
        d.Spin(IDC_BASE_SPIN, -1);
        EXPECT_EQ(d.Text(IDC_BASE), "EE00") << "the handler still ran";
        EXPECT_EQ(dlg.SpinGetPos(IDC_BASE_SPIN), 0x7FFE);
        // Moves to the lower end, where a press down cannot change the position but must still
        // take the text from EE00 to EC00.
        dlg.SpinSetPos(IDC_BASE_SPIN, 0);
        this->dlg.m_nSpinResult = 0;
        d.Spin(IDC_BASE_SPIN, -1);
        EXPECT_EQ(d.Text(IDC_BASE), "EC00") << "reported at the bottom too";
        EXPECT_EQ(dlg.SpinGetPos(IDC_BASE_SPIN), 0);
        d.Click(IDCANCEL);
    });
}

TYPED_TEST(BehaviourTest, PathsAreCompactedToTheFieldWidth)
{
    const QString strShort = "/o/a.bin";
    // 127 characters, too long for the path field. The middle gives way: the start of the path and
    // the whole file name stay, joined by "...".
    const QString strLong = "/orders/" + QString(100, 'x') + "/firmware/aprom.bin";
    // Here the file name alone is too long. The directory is dropped and the name is cut at its
    // end, so even ".bin" is lost.
    const QString strLongName = "/o/" + QString(150, 'n') + ".bin";
    this->Run([&](DialogDriver& d) {
        Dialog& dlg = d.Dlg();
        EXPECT_EQ(dlg.CompactPathToFit(IDC_PATH, strShort), strShort);

        QString strFit = dlg.CompactPathToFit(IDC_PATH, strLong);
        // The checks describe the shape of the result, not the exact string, so they do not depend
        // on how many letters fit.
        EXPECT_TRUE(strFit.startsWith("/orders/x")) << qPrintable(strFit);
        EXPECT_TRUE(strFit.endsWith(".../aprom.bin")) << qPrintable(strFit);
        EXPECT_LT(strFit.size(), strLong.size());
        // The size field is 60 wide in the template against 224 for the path.
        EXPECT_EQ(dlg.CompactPathToFit(IDC_SIZE, strLong).size() < strFit.size(), true)
            << "a narrower field keeps less";

        strFit = dlg.CompactPathToFit(IDC_PATH, strLongName);
        EXPECT_TRUE(strFit.startsWith("nnn")) << qPrintable(strFit);
        EXPECT_TRUE(strFit.endsWith("...")) << qPrintable(strFit);
        EXPECT_LT(strFit.size(), strLongName.size());
        d.Click(IDCANCEL);
    });
}

TYPED_TEST(BehaviourTest, BackwardSelectionReadsInTextOrderWithTheCaretWhereItEnded)
{
    this->dlg.m_strPath = "abcdef";
    this->Run([](DialogDriver& d) {
        // Start after end makes a backward selection over "bcd". Reading gives it in order as 1
        // and 4, while the caret stays at 1, where the selection ended.
        d.Dlg().EditSetSel(IDC_PATH, 4, 1);
        int nStart = -1, nEnd = -1;
        d.Dlg().EditGetSel(IDC_PATH, nStart, nEnd);
        EXPECT_EQ(nStart, 1);
        EXPECT_EQ(nEnd, 4);
        EXPECT_EQ(d.Caret(IDC_PATH), 1);
        // Replaces the selected "bcd", as it would for a forward selection.
        d.Type(IDC_PATH, "X");
        EXPECT_EQ(d.Text(IDC_PATH), "aXef");
        d.Click(IDCANCEL);
    });
}

namespace {
// Ends while it initialises, as a dialog with nothing to show would.
class EndsInInit : public ExampleDialog
{
protected:
    bool OnInitDialog() override
    {
        // The base version runs first so that both children exist when the dialog ends; otherwise
        // the test could not see them being closed.
        ExampleDialog::OnInitDialog();
        EndDialog(IDOK);
        return true;
    }
};
}

TYPED_TEST(BehaviourTest, DialogEndedDuringInitialisationNeverShows)
{
    bool bScriptRan = false;
    // Registered under the template's id, which the derived class shares, so it would run if the
    // dialog opened. Its Esc would then end the dialog with IDCANCEL instead of IDOK.
    this->ui.OnDialog(IDD_EXAMPLE, [&](DialogDriver& d) { bScriptRan = true; d.PressEsc(); });
    EndsInInit dlg;
    // The result given to EndDialog inside OnInitDialog must come through, though no window was
    // shown.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(bScriptRan);
    EXPECT_FALSE(this->ui.TranscriptContains("opened"));
    EXPECT_FALSE(dlg.m_childA.IsOpen()) << "its children closed with it";
}
