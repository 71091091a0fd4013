/*
 * Defines a dialog for behaviour tests to drive, and a small child dialog that it holds twice.
 * Templates lay out the controls, the constructors tie events to handlers, and OnInitDialog
 * prepares the window around the loading of the members. UpdateData and DoDataExchange carry
 * values between members and controls, while handlers record what reached them in public counters
 * and logs. Those members outlive the window, so a caller sets them before DoModal and reads them
 * after it.
 */
#pragma once

// The example dialog of src/ui/README.md: every control kind, the exchange
// helpers, an event map, a timer, message boxes, a file dialog, a cascade
// menu, tool tips, a window-menu entry and two child dialogs of one template.

#include "Dialog.h"
#include "PopupMenu.h"
#include "Services.h"

#include <QStringList>

#include <vector>

// The three speed buttons are numbered in a row from IDC_SLOW, the id that DDX_Radio gets for the
// whole group. Menu commands count up from ID_MENU_FIRST, with 10240 to 10242 in use.
enum {
    IDD_EXAMPLE = 9000,
    IDD_EXAMPLE_CHILD = 9001,
    IDC_OPTIONS = 100,
    IDC_ENABLE = 101,
    IDC_SLOW = 102,
    IDC_MEDIUM = 103,
    IDC_FAST = 104,
    IDC_PART = 105,
    IDC_BASE = 106,
    IDC_BASE_SPIN = 107,
    IDC_SIZE = 108,
    IDC_MESSAGE = 109,
    IDC_LOGO = 110,
    IDC_MENU = 111,
    IDC_NOTE = 112,
    IDC_BROWSE = 113,
    IDC_PATH = 114,
    IDC_CHILD_AREA = 115,
    IDC_CHILD_USE = 201,
    IDC_CHILD_NAME = 202,
    IDM_ABOUT = 16,
    ID_BLINK_TIMER = 0x11223,
    ID_MENU_FIRST = 10240,
};

inline DialogTemplate ExampleTemplate()
{
    DialogTemplate t(IDD_EXAMPLE, "Example Dialog", 262, 172);
    t.GroupBox(IDC_OPTIONS, "Speed && options", 5, 4, 122, 72);
    t.CheckBox(IDC_ENABLE, "&Enable base address", 12, 16, 110, 10);
    // Group() here and again on the part list brackets the three radio buttons, so that checking
    // one clears the others.
    t.RadioButton(IDC_SLOW, "Slow", 12, 30, 60, 10).Group();
    t.RadioButton(IDC_MEDIUM, "Medium", 12, 42, 60, 10);
    t.RadioButton(IDC_FAST, "Fast", 12, 54, 60, 10);
    t.Static(IDC_STATIC, "Part No:", 134, 8, 34, 8);
    t.ComboList(IDC_PART, 170, 6, 84, 60).Group();
    t.Static(IDC_STATIC, "Base: 0x", 134, 26, 34, 8);
    t.Edit(IDC_BASE, 170, 24, 60, 12);
    t.Spin(IDC_BASE_SPIN, 231, 24, 10, 12);
    t.Static(IDC_STATIC, "Size:", 134, 42, 34, 8);
    t.Edit(IDC_SIZE, 170, 40, 60, 12).ReadOnly();
    t.ColorStatic(IDC_MESSAGE, "Message line", 134, 60, 120, 10);
    t.Image(IDC_LOGO, 5, 82, 60, 30);
    t.IconButton(IDC_MENU, 70, 82, 16, 14);
    t.Static(IDC_NOTE, "Plain static text", 92, 84, 90, 8);
    t.PushButton(IDC_BROWSE, "Browse...", 92, 98, 50, 14);
    // As wide as the child template and 40 high: two children of 18 take 36 and leave 4 for the
    // gap.
    t.ChildFrame(IDC_CHILD_AREA, 188, 80, 70, 40);
    t.Static(IDC_STATIC, "Path:", 5, 124, 22, 8);
    t.Edit(IDC_PATH, 30, 122, 224, 12);
    t.DefPushButton(IDOK, "OK", 146, 152, 50, 14);
    t.PushButton(IDCANCEL, "Cancel", 204, 152, 50, 14);
    return t;
}

inline DialogTemplate ExampleChildTemplate()
{
    DialogTemplate t(IDD_EXAMPLE_CHILD, QString(), 70, 18);
    t.CheckBox(IDC_CHILD_USE, "Use", 0, 2, 28, 10);
    t.Edit(IDC_CHILD_NAME, 30, 0, 40, 12);
    return t;
}

class ExampleChild : public Dialog
{
public:
    explicit ExampleChild(const QString& strName) : Dialog(ExampleChildTemplate()), m_strName(strName)
    {
        On(UiEvent::Clicked, IDC_CHILD_USE, &ExampleChild::OnUse);
    }
    void OnUse() { ++m_nUseClicks; }
    void DoDataExchange(DataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_CHILD_USE, m_bUse);
        DDX_Text(pDX, IDC_CHILD_NAME, m_strName);
    }
    // Runs while the controls can still be read. Nothing here asks how the parent ended, so the
    // exchange does not depend on OK.
    void OnDestroy() override { UpdateData(true); }  // keeps what the user left

    int m_bUse = 0;
    int m_nUseClicks = 0;
    QString m_strName;
};

// Handlers are mapped once, in the constructor, and hold for later runs of the same object. What
// belongs to the window is built anew in OnInitDialog.
class ExampleDialog : public Dialog
{
public:
    ExampleDialog() : Dialog(ExampleTemplate()), m_childA("A"), m_childB("B")
    {
        On(UiEvent::Clicked, IDC_ENABLE, &ExampleDialog::OnEnableClicked);
        On(UiEvent::SelChanged, IDC_PART, &ExampleDialog::OnPartChanged);
        On(UiEvent::TextChanged, IDC_BASE, &ExampleDialog::OnBaseChange);
        OnSpin(IDC_BASE_SPIN, &ExampleDialog::OnBaseSpin);
        On(UiEvent::Clicked, IDC_BROWSE, &ExampleDialog::OnBrowse);
        On(UiEvent::Clicked, IDC_MENU, &ExampleDialog::OnMenuButton);
        On(UiEvent::SetFocus, IDC_PATH, &ExampleDialog::OnPathFocus);
        On(UiEvent::KillFocus, IDC_PATH, &ExampleDialog::OnPathKillFocus);
        On(UiEvent::Timer, ID_BLINK_TIMER, &ExampleDialog::OnBlink);
        On(UiEvent::SysCommand, IDM_ABOUT, &ExampleDialog::OnAbout);
    }

    // Members exchanged with the controls.
    int m_bEnable = 1;
    // Index within the radio group: 0 is Slow, 1 Medium, 2 Fast, and -1 means that no button is
    // checked.
    int m_nSpeed = 1;
    QString m_strPart = "VX31";
    QString m_strBase = "F000";
    QString m_strPath;

    // What the handlers saw.
    int m_nEnableClicks = 0;
    int m_nPartChanges = 0;
    int m_nBaseChanges = 0;
    int m_nMenuChoice = -1;
    QString m_strPathOnLeave;
    QStringList m_focusLog;
    std::vector<bool> m_blinkShown;
    QString m_strImagePath;
    bool m_bAskOnCancel = false;
    // With 0 the spin's own position moves, with 1 it stays; the base text changes in both cases.
    int m_nSpinResult = 0;  // what the spin handler answers
    int m_nAboutCount = 0;

    ExampleChild m_childA;
    ExampleChild m_childB;

    // Counts the text changes of an edit made at run time.
    void MapExtraEdit(int nID, int* pnChanges)
    {
        // The counter is captured as a pointer, so it must live as long as events can arrive. The
        // control need not exist yet.
        MapEvent(UiEvent::TextChanged, nID, nID, [pnChanges](const EventArgs&) { ++*pnChanges; return 0; });
    }

protected:
    bool OnInitDialog() override
    {
        // The list must be filled before the base class loads the members: "VX31" can be selected
        // only once it is an item.
        for (const char* part : {"TQ600", "VX31", "VX36"})
            ComboAddString(IDC_PART, part);
        Dialog::OnInitDialog();
        SpinSetRange(IDC_BASE_SPIN, 0, 0x7FFF);
        SetTextColor(IDC_MESSAGE, QColor(255, 0, 0));
        SetImageFile(IDC_LOGO, m_strImagePath);
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(QColor(0, 96, 192));
        SetButtonIcon(IDC_MENU, icon);
        EnableToolTips(true);
        AppendSystemMenuSeparator();
        AppendSystemMenuItem(IDM_ABOUT, "&About Example...");
        // A is created before B, which makes them children 0 and 1. B sits 20 lower so that the
        // two do not overlap.
        const QRect area = GetDlgItemRect(IDC_CHILD_AREA);
        m_childA.Create(this);
        m_childA.MoveWindow(area.topLeft());
        m_childB.Create(this);
        m_childB.MoveWindow(area.topLeft() + QPoint(0, 20));
        // An empty base loads without a text change, so OnBaseChange cannot be relied on to fill
        // the size field.
        UpdateSize();
        return true;
    }

    void DoDataExchange(DataExchange* pDX) override
    {
        DDX_Check(pDX, IDC_ENABLE, m_bEnable);
        DDX_Radio(pDX, IDC_SLOW, m_nSpeed);
        DDX_CBStringExact(pDX, IDC_PART, m_strPart);
        DDX_Text(pDX, IDC_BASE, m_strBase);
        DDX_Text(pDX, IDC_PATH, m_strPath);
    }

    void OnOK() override
    {
        // Stores first and checks afterwards, so a refused OK has already updated the members.
        UpdateData(true);
        if (m_strBase.isEmpty()) {
            Services().MessageBox("Base address cannot be empty.", "Example", MessageIcon::Error);
            StartBlink();
            return;
        }
        EndDialog(IDOK);
    }

    void OnCancel() override
    {
        // The box appears only when the flag is set, and any answer but Yes keeps the dialog. No
        // exchange runs here, so the members stay as they were.
        if (m_bAskOnCancel
            && Services().MessageBox("Discard changes?", "Example", MessageIcon::Question,
                                     MessageButtons::YesNo) != IDYES)
            return;
        EndDialog(IDCANCEL);
    }

    QString OnToolTipText(int nID) override
    {
        // Shows the member, not the edit's text, so typing does not alter the tip until the next
        // exchange.
        return nID == IDC_PATH ? m_strPath : QString();
    }

private:
    void OnEnableClicked()
    {
        ++m_nEnableClicks;
        EnableDlgItem(IDC_BASE, IsDlgButtonChecked(IDC_ENABLE) != 0);
    }

    void OnPartChanged() { ++m_nPartChanges; }

    // Typing over a digit replaces the next one, so the field keeps its width.
    void OnBaseChange()
    {
        ++m_nBaseChanges;
        int nStart = 0, nCaret = 0;
        // Read before the text is written back, because the position is needed again below. With
        // "F000" and a 7 typed after the F, the text is "F7000" and the caret 2; the 0 at index 2
        // goes, leaving "F700".
        EditGetSel(IDC_BASE, nStart, nCaret);
        const QString strUpper = GetDlgItemText(IDC_BASE).toUpper();
        QString strText = strUpper;
        if (nCaret > 0 && nCaret < strText.size() && IsHexDigit(strText.at(nCaret - 1)))
            strText.remove(nCaret, 1);
        // Writing raises TextChanged again and runs this handler nested, so one key can count as
        // two changes.
        if (strText != GetDlgItemText(IDC_BASE))
            SetDlgItemText(IDC_BASE, strText);
        EditSetSel(IDC_BASE, nCaret, nCaret);
        EditScrollCaret(IDC_BASE);
        UpdateSize();
    }

    // One step is 0x200 bytes, half a unit of the size field: F000 becomes F200. Text that is not
    // hexadecimal counts as 0. The return value decides whether the spin's position follows.
    int OnBaseSpin(int nDelta)
    {
        bool ok = false;
        int nBase = GetDlgItemText(IDC_BASE).toInt(&ok, 16);
        SetDlgItemText(IDC_BASE, QString::number(nBase + nDelta * 0x200, 16).toUpper());
        return m_nSpinResult;
    }

    void OnAbout() { ++m_nAboutCount; }

    void OnBrowse()
    {
        FileDialogRequest request;
        request.bOpen = true;
        request.strDefExt = "bin";
        request.strFileName = GetDlgItemText(IDC_PATH);
        request.strFilter = "Bin/ROM Files(*.bin;*.rom)|*.bin;*.rom|All Files(*.*)|*.*||";
        QString strPath = request.strFileName;
        if (Services().FileDialog(request, strPath) == IDOK)
            SetDlgItemText(IDC_PATH, strPath);
    }

    void OnMenuButton()
    {
        PopupMenu menu;
        PopupMenu& family = menu.AppendSubMenu("Family1");
        family.AppendSubMenu("Small").AppendItem(ID_MENU_FIRST, "CHIP-S1", true);
        family.AppendSubMenu("Large").AppendItem(ID_MENU_FIRST + 1, "CHIP-L1");
        menu.AppendSeparator();
        menu.AppendItem(ID_MENU_FIRST + 2, "CHIP-X");
        // Gives the id of the chosen item, or 0 when the menu is dismissed.
        m_nMenuChoice = TrackPopupMenuUnder(menu, IDC_MENU);
    }

    void OnPathFocus() { m_focusLog.append("SetFocus"); }
    void OnPathKillFocus()
    {
        m_focusLog.append("KillFocus");
        m_strPathOnLeave = GetDlgItemText(IDC_PATH);
    }

    void StartBlink()
    {
        m_nBlink = 5;
        SetTimer(ID_BLINK_TIMER, 200);
    }

    void OnBlink()
    {
        // Starting from 5, five ticks leave 4, 3, 2, 1, 0, so the line is hidden on even values
        // and shown on odd ones. The sixth tick finds 0, stops the timer and counts to -1; -1 % 2
        // is -1, not 0, so the line ends visible.
        if (m_nBlink == 0)
            KillTimer(ID_BLINK_TIMER);
        --m_nBlink;
        ShowDlgItem(IDC_MESSAGE, m_nBlink % 2 != 0);
        m_blinkShown.push_back(IsDlgItemVisible(IDC_MESSAGE));
    }

    void UpdateSize()
    {
        bool ok = false;
        int nBase = GetDlgItemText(IDC_BASE).toInt(&ok, 16);
        // F000 leaves 0x1000 bytes up to 0x10000, shown as "4.0". Empty or non-hexadecimal text
        // gives "Invalid".
        SetDlgItemText(IDC_SIZE, ok ? QString::number((0x10000 - nBase) / 1024.0, 'f', 1) : "Invalid");
    }

    // Knows upper case only, which is enough because OnBaseChange converts the text first.
    static bool IsHexDigit(QChar c)
    {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    }

    int m_nBlink = 0;
};
