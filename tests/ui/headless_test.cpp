// What only the headless backend promises: its clock, its handling of
// dialogs a script leaves open, nested modal runs and the transcript.

#include "DialogDriver.h"
#include "ExampleDialog.h"
#include "headless/ScriptedUi.h"

#include <gtest/gtest.h>

namespace {
// A dialog with two timers that records every tick with the clock's time.
class TimerDialog : public Dialog
{
public:
    // Keeps a reference to the backend so that OnTimer can read its clock, so the ScriptedUi has
    // to outlive the dialog; the test declares it first for that.
    explicit TimerDialog(ScriptedUi& ui) : Dialog(Template()), m_ui(ui) {}
    // Static because the constructor passes the result to the base class before the object itself
    // exists. StubbornDialog uses the same template, so it also runs under id 9100.
    static DialogTemplate Template()
    {
        DialogTemplate t(9100, "Timers", 100, 40);
        t.PushButton(IDOK, "OK", 5, 5, 40, 14);
        return t;
    }
    QStringList ticks;

protected:
    void OnTimer(unsigned nID) override
    {
        // One entry per tick, id first: timer 1 firing at 100 gives "1@100".
        ticks.append(QString("%1@%2").arg(nID).arg(m_ui.Now()));
        // Timer 2 stops itself from inside its own handler. Its ticks at 150 and 300 make two
        // matches, so nothing follows at 450.
        if (nID == 2 && ticks.filter("2@").size() == 2)
            KillTimer(2);
    }

private:
    ScriptedUi& m_ui;
};

// Refuses every way out.
class StubbornDialog : public Dialog
{
public:
    StubbornDialog() : Dialog(TimerDialog::Template()) {}
protected:
    // Does not call the base class, so a cancel request leaves the dialog open.
    void OnCancel() override {}
};
}

TEST(HeadlessClock, TimersFireInTimeOrderOnlyWhenTheClockAdvances)
{
    ScriptedUi ui;
    TimerDialog dlg(ui);
    // The script runs inside DoModal, so it has to be registered before that call.
    ui.OnDialog(9100, [&](DialogDriver& d) {
        d.Dlg().SetTimer(1, 100);
        d.Dlg().SetTimer(2, 150);
        EXPECT_TRUE(dlg.ticks.isEmpty());
        // One short of the shorter period, so a timer that fires early would show up here.
        ui.AdvanceClock(99);
        EXPECT_TRUE(dlg.ticks.isEmpty());
        // Brings the clock to 500 in a single step. Timer 1 falls due five times on the way and
        // timer 2 twice, and each tick must see its own due time in Now(), not 500.
        ui.AdvanceClock(401);
        // The new period counts from 500, so the next ticks come at 550 and 600.
        d.Dlg().SetTimer(1, 50);  // setting an id again restarts it
        ui.AdvanceClock(100);
        d.Click(IDOK);
    });
    dlg.DoModal();
    // Both due at 300: the one set first fires first.
    EXPECT_EQ(dlg.ticks, QStringList({"1@100", "2@150", "1@200", "1@300", "2@300", "1@400",
                                      "1@500", "1@550", "1@600"}));
    // Timer 1 was still running with period 50 when the dialog closed; if it survived, this step
    // would add 20 ticks.
    ui.AdvanceClock(1000);
    EXPECT_EQ(dlg.ticks.size(), 9) << "a closed dialog's timers are gone";
}

TEST(HeadlessScript, DialogsWithoutScriptOrLeftOpenAreCancelled)
{
    ScriptedUi ui;
    ExampleDialog first;
    EXPECT_EQ(first.DoModal(), IDCANCEL);
    EXPECT_TRUE(ui.TranscriptContains("Dialog 9000 has no script: cancelled"));

    ExampleDialog second;
    // The script types but never closes the dialog, so DoModal has to end it by itself instead of
    // waiting.
    ui.OnDialog(IDD_EXAMPLE, [](DialogDriver& d) { d.Type(IDC_PATH, "x"); });
    EXPECT_EQ(second.DoModal(), IDCANCEL);
    EXPECT_TRUE(ui.TranscriptContains("Dialog 9000 still open after its script: cancelled"));

    // No script is registered for 9100, so the backend tries to cancel. OnCancel swallows that,
    // and the forced close must still report IDCANCEL.
    StubbornDialog stubborn;
    EXPECT_EQ(stubborn.DoModal(), IDCANCEL);
    EXPECT_TRUE(ui.TranscriptContains("Dialog 9100 refused to close: forced"));
}

TEST(HeadlessScript, ScriptsRunInOrderAndNestModalDialogs)
{
    ScriptedUi ui;
    ExampleDialog outer;
    // Starts at a value that is neither IDOK nor IDCANCEL, so an inner dialog that never ran is
    // noticed.
    int nInner = 0;
    ui.OnDialog(IDD_EXAMPLE, [&](DialogDriver& d) {
        ExampleDialog inner;
        // Both dialogs share one id. The outer one has already used up the first script, so this
        // call gets the second and returns once Esc has closed the inner dialog.
        nInner = inner.DoModal();  // handled by the next script for the same id
        EXPECT_TRUE(d.IsOpen());
        d.Click(IDOK);
    });
    ui.OnDialog(IDD_EXAMPLE, [](DialogDriver& d) { d.PressEsc(); });
    EXPECT_EQ(outer.DoModal(), IDOK);
    EXPECT_EQ(nInner, IDCANCEL);
    // The nesting shows in the order: two openings, then the inner dialog closes with 2 (IDCANCEL)
    // before the outer one closes with 1 (IDOK).
    QStringList dialogs = ui.Transcript().filter("Dialog 9000");
    EXPECT_EQ(dialogs, QStringList({"Dialog 9000 \"Example Dialog\" opened",
                                    "Dialog 9000 \"Example Dialog\" opened",
                                    "Dialog 9000 closed: 2", "Dialog 9000 closed: 1"}));
}

TEST(HeadlessScript, UnansweredAndWrongAnswers)
{
    ScriptedUi ui;
    EXPECT_EQ(Services().MessageBox("Sure?", "Q", MessageIcon::Question, MessageButtons::YesNo), IDNO);
    // OK is no button of a Yes/No box. The answer is used up all the same and the result falls
    // back to No.
    ui.AnswerMessageBox(IDOK);
    EXPECT_EQ(Services().MessageBox("Sure?", "Q", MessageIcon::Question, MessageButtons::YesNo), IDNO);
    // Queued ahead of a box that has only an OK button, so it must still be waiting for the Yes/No
    // box after that.
    ui.AnswerMessageBox(IDYES);
    EXPECT_EQ(Services().MessageBox("Done.", "", MessageIcon::Information), IDOK);
    EXPECT_EQ(Services().MessageBox("Sure?", "Q", MessageIcon::Question, MessageButtons::YesNo), IDYES)
        << "an OK box takes no answer from the queue";

    PopupMenu menu;
    menu.AppendItem(5, "Five");
    menu.AppendItem(6, "Six", false, false);
    // The command exists in the menu but its item is disabled, so the call returns 0. The second
    // call finds the queue empty and is dismissed too, without a reason in the transcript.
    ui.AnswerMenu(6);
    EXPECT_EQ(Services().TrackPopupMenu(menu, QPoint(3, 4)), 0) << "disabled items cannot be chosen";
    EXPECT_EQ(Services().TrackPopupMenu(menu, QPoint(3, 4)), 0);

    FileDialogRequest request;
    // A marker value: a cancelled file dialog must leave the caller's path as it was.
    QString strPath = "kept";
    EXPECT_EQ(Services().FileDialog(request, strPath), IDCANCEL);
    EXPECT_EQ(strPath, "kept");
    EXPECT_TRUE(Services().OpenFolder("/orders"));

    // Compares the whole transcript, so an additional, missing or reordered call fails as well as
    // a wrong answer.
    EXPECT_EQ(ui.Transcript(),
              QStringList({"MessageBox Question YesNo \"Q\": Sure? -> No (no answer queued)",
                           "MessageBox Question YesNo \"Q\": Sure? -> No (queued answer 1 is no button: No)",
                           "MessageBox Information OK \"\": Done. -> OK",
                           "MessageBox Question YesNo \"Q\": Sure? -> Yes",
                           "Menu at (3,4) {Five=5 Six=6(disabled)} -> dismissed (queued command 6 is not in the menu: dismissed)",
                           "Menu at (3,4) {Five=5 Six=6(disabled)} -> dismissed",
                           "OpenFileDialog filter=\"\" defext=\"\" name=\"\" -> cancelled",
                           "OpenFolder /orders"}));
}

TEST(HeadlessEdit, BackspaceAndSelectionEdits)
{
    ScriptedUi ui;
    ExampleDialog dlg;
    dlg.m_strPath = "abcdef";
    ui.OnDialog(IDD_EXAMPLE, [](DialogDriver& d) {
        // The end position is exclusive: 1 to 3 selects "bc". Backspace then removes just the
        // selection and leaves the caret where it began.
        d.SelectText(IDC_PATH, 1, 3);
        d.Backspace(IDC_PATH);
        EXPECT_EQ(d.Text(IDC_PATH), "adef");
        EXPECT_EQ(d.Caret(IDC_PATH), 1);
        // With the caret at 1, the first press removes the "a"; presses at position 0 change
        // nothing.
        d.Backspace(IDC_PATH, 3);  // the third press finds the start
        EXPECT_EQ(d.Text(IDC_PATH), "def");
        // An end of -1 stands for the end of the text and reads back as 3, the length of "def".
        d.Dlg().EditSetSel(IDC_PATH, 0, -1);
        int nStart = -1, nEnd = -1;
        d.Dlg().EditGetSel(IDC_PATH, nStart, nEnd);
        EXPECT_EQ(nStart, 0);
        EXPECT_EQ(nEnd, 3);
        d.Click(IDCANCEL);
    });
    dlg.DoModal();
}

TEST(HeadlessDialog, ControlsOfAClosedDialogReadEmpty)
{
    ScriptedUi ui;
    ExampleDialog dlg;
    EXPECT_FALSE(dlg.IsOpen());
    // Before DoModal there are no controls, so the text is dropped and the reads below give an
    // empty text and -1.
    dlg.SetDlgItemText(IDC_PATH, "x");
    EXPECT_EQ(dlg.GetDlgItemText(IDC_PATH), "");
    EXPECT_EQ(dlg.ComboGetCurSel(IDC_PART), -1);
    Dialog unknown(424242);
    EXPECT_EQ(unknown.DoModal(), -1) << "no template registered";
}

TEST(DialogTemplates, RegisterAndRadioGroups)
{
    DialogTemplate t(9200, "Radios", 100, 100);
    // Group() starts a new radio group, which runs until the next Group() or a control that is no
    // radio button. Hence {1, 2} and {3, 4}, while the check box cuts 6 off into a group of its
    // own.
    t.RadioButton(1, "a", 0, 0, 10, 10).Group();
    t.RadioButton(2, "b", 0, 10, 10, 10);
    t.RadioButton(3, "c", 0, 20, 10, 10).Group();
    t.RadioButton(4, "d", 0, 30, 10, 10);
    t.CheckBox(5, "e", 0, 40, 10, 10);
    t.RadioButton(6, "f", 0, 50, 10, 10);
    RegisterDialogTemplate(t);
    const DialogTemplate* found = FindDialogTemplate(9200);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->RadioGroup(1), std::vector<int>({1, 2}));
    EXPECT_EQ(found->RadioGroup(3), std::vector<int>({3, 4}));
    EXPECT_EQ(found->RadioGroupOf(4), std::vector<int>({3, 4}));
    EXPECT_EQ(found->RadioGroupOf(6), std::vector<int>({6}));
    EXPECT_TRUE(found->RadioGroup(5).empty());

    ScriptedUi ui;
    Dialog dlg(9200);
    ui.OnDialog(9200, [](DialogDriver& d) {
        d.Dlg().CheckDlgButton(2, 1);
        d.Dlg().CheckDlgButton(4, 1);
        // The index counts from zero within the group: button 2 is second in {1, 2}, so 1.
        EXPECT_EQ(d.Dlg().GetCheckedRadioIndex(1), 1);
        // Selecting 3 clears 4, its group neighbour, and must not touch 2.
        d.Click(3);
        EXPECT_TRUE(d.IsChecked(2)) << "groups are independent";
        EXPECT_FALSE(d.IsChecked(4));
        d.PressEsc();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(FileFilters, ParsesTheClassicFilterString)
{
    // Names and pattern lists alternate between the bars. Only the pattern list is split at
    // semicolons; the one inside the first name stays, and the closing double bar adds no empty
    // filter.
    std::vector<FileFilter> f =
        ParseFileFilter("Bin/ROM Files(*.bin;*.rom)|*.bin;*.rom|All Files(*.*)|*.*||");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].strName, "Bin/ROM Files(*.bin;*.rom)");
    EXPECT_EQ(f[0].patterns, QStringList({"*.bin", "*.rom"}));
    EXPECT_EQ(f[1].patterns, QStringList({"*.*"}));
    EXPECT_EQ(ParseFileFilter("*.frm(form file)|*.frm||").size(), 1u);
    EXPECT_TRUE(ParseFileFilter("").empty());
    EXPECT_EQ(ParseFileFilter("Odd|*.x").size(), 1u) << "a missing terminator is tolerated";
}
