#pragma once

#include "DialogTemplate.h"
#include "KestraUiExport.h"
#include "UiTypes.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Dialog;
class DialogHost;
class PopupMenu;

// Direction and target of one data exchange, handed to DoDataExchange.
class KESTRA_UI_EXPORT DataExchange
{
public:
    DataExchange(Dialog* pDlgWnd, bool bSaveAndValidate)
        : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}

    Dialog* m_pDlgWnd;
    bool m_bSaveAndValidate;  // true: controls to members; false: members to controls
};

// Check box state (0 unchecked, 1 checked) <-> int.
KESTRA_UI_EXPORT void DDX_Check(DataExchange* pDX, int nIDC, int& value);
// Edit or static text <-> string. Writing the text a control already holds
// changes nothing and raises no event.
KESTRA_UI_EXPORT void DDX_Text(DataExchange* pDX, int nIDC, QString& value);
// Drop-down list: selected text (empty when none) <-> string. Loading selects
// the item equal to the string ignoring case; an empty string clears the
// selection; a string that is no item leaves the selection as it is.
KESTRA_UI_EXPORT void DDX_CBStringExact(DataExchange* pDX, int nIDC, QString& value);
// Radio group that begins at nIDC <-> index of the checked button, -1 when
// none is checked. Loading -1 unchecks the whole group.
KESTRA_UI_EXPORT void DDX_Radio(DataExchange* pDX, int nIDC, int& value);

// The dialog base. A dialog is a template plus a class that maps control ids
// and events to member handlers; all control access goes by id, so the same
// class runs on the Qt backend and on the headless backend.
//
// Control operations on a dialog that is not open, or on an id the template
// does not hold, do nothing and read as empty/0/false.
// A PNG file's image; null when the file is missing or not a readable PNG.
KESTRA_UI_EXPORT QImage ReadPngFile(const QString& strPath);

class KESTRA_UI_EXPORT Dialog
{
public:
    using Handler = std::function<int(const EventArgs&)>;

    // The template comes from the register (RegisterDialogTemplate) when the
    // dialog opens, unless SetTemplate gave one.
    explicit Dialog(int nIDTemplate, Dialog* pParent = nullptr);
    explicit Dialog(const DialogTemplate& tmpl, Dialog* pParent = nullptr);
    virtual ~Dialog();

    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    int GetTemplateId() const;
    void SetTemplate(const DialogTemplate& tmpl);
    // The template in use, or null when its id is not registered.
    const DialogTemplate* GetTemplate() const;
    Dialog* GetParent() const;

    // Runs the dialog modally; returns the code given to EndDialog, IDCANCEL
    // for Esc / the close button, or -1 when the dialog could not be created.
    virtual int DoModal();
    // Creates this dialog as a child window inside an open parent, at the
    // parent's origin and visible; OnInitDialog runs before it returns.
    bool Create(Dialog* pParent);
    // Closes a child dialog (OnDestroy runs first). Open children close with
    // their parent.
    void DestroyWindow();
    bool IsOpen() const;

    void EndDialog(int nResult);
    // Runs DoDataExchange in the given direction.
    bool UpdateData(bool bSaveAndValidate = true);

    // The window.
    void SetWindowText(const QString& strTitle);
    QString GetWindowText() const;
    // Child dialogs: top-left corner in the parent's dialog units.
    void MoveWindow(QPoint topLeftDu);
    void ShowWindow(bool bShow);
    bool IsWindowVisible() const;

    // Any control.
    QString GetDlgItemText(int nID) const;
    void SetDlgItemText(int nID, const QString& strText);
    void EnableDlgItem(int nID, bool bEnable);
    bool IsDlgItemEnabled(int nID) const;
    void ShowDlgItem(int nID, bool bShow);
    bool IsDlgItemVisible(int nID) const;
    // Rectangle in this dialog's units, as placed by the template (or by
    // CreateDlgItem).
    QRect GetDlgItemRect(int nID) const;
    // Makes a control in the open dialog, visible and enabled, over a
    // rectangle in dialog units; it then behaves as one of the template and
    // goes with the window. False when the dialog is not open or the id is
    // already in use.
    bool CreateDlgItem(ControlKind kind, int nID, const QRect& rectDu,
                       const QString& strCaption = QString());
    // Removes a control made by CreateDlgItem or the template.
    void DestroyDlgItem(int nID);
    void GotoDlgCtrl(int nID);
    // Id of the control that holds the focus, 0 when none.
    int GetFocusId() const;

    // Check boxes and radio buttons: 0 unchecked, 1 checked. Checking a radio
    // button unchecks the others of its group. No click event is raised.
    void CheckDlgButton(int nID, int nCheck);
    int IsDlgButtonChecked(int nID) const;
    // Index of the checked button in the group that begins at nFirstID, -1 if none.
    int GetCheckedRadioIndex(int nFirstID) const;
    // Checks the button at nIndex of the group at nFirstID; -1 unchecks all.
    void SetCheckedRadioIndex(int nFirstID, int nIndex);

    // Drop-down list combos. No selection event is raised by these.
    void ComboResetContent(int nID);
    int ComboAddString(int nID, const QString& strText);
    int ComboGetCount(int nID) const;
    QString ComboGetLBText(int nID, int nIndex) const;
    // Index of the item equal to strText ignoring case, -1 when there is none.
    int ComboFindStringExact(int nID, const QString& strText) const;
    int ComboGetCurSel(int nID) const;
    void ComboSetCurSel(int nID, int nIndex);  // -1 clears the selection
    // Selects the item equal to strText ignoring case; returns its index or -1
    // (selection unchanged).
    int ComboSelectStringExact(int nID, const QString& strText);
    // The selected item's text, empty when nothing is selected.
    QString ComboGetSelectedText(int nID) const;

    // Edits. Positions count UTF-16 code units; the caret is the selection's end.
    void EditSetReadOnly(int nID, bool bReadOnly);
    bool EditIsReadOnly(int nID) const;
    void EditGetSel(int nID, int& nStart, int& nEnd) const;
    void EditSetSel(int nID, int nStart, int nEnd);  // nEnd -1: to the end
    void EditScrollCaret(int nID);

    // Spins. A press reports its delta first; unless the handler returns
    // non-zero the position then moves by the delta, kept within the range.
    // Presses at either end of the range are reported all the same.
    void SpinSetRange(int nID, int nLower, int nUpper);
    void SpinGetRange(int nID, int& nLower, int& nUpper) const;
    void SpinSetPos(int nID, int nPos);  // kept within the range
    int SpinGetPos(int nID) const;

    // strPath as it fits the width of the control in its font: unchanged when
    // it fits (or the dialog is not open), else with "..." in place of as
    // much of its folder part as needed, the file name kept whole while it
    // fits on its own.
    QString CompactPathToFit(int nID, const QString& strPath) const;

    // Coloured statics.
    void SetTextColor(int nID, const QColor& color);
    QColor GetTextColor(int nID) const;

    // Image windows: false (and an empty window) when the file is unreadable.
    bool SetImageFile(int nID, const QString& strPngPath);
    // Icon buttons.
    void SetButtonIcon(int nID, const QImage& icon);

    // Timers by id; setting an existing id restarts it with the new period.
    void SetTimer(unsigned nIDEvent, unsigned nElapseMs);
    void KillTimer(unsigned nIDEvent);

    // Tool tips: when enabled, a control's tip is what OnToolTipText returns.
    void EnableToolTips(bool bEnable = true);
    bool ToolTipsEnabled() const;

    // Pop-up menus: below a control (its bottom-left corner) or at a screen
    // point. Returns the chosen command id, 0 when dismissed.
    int TrackPopupMenuUnder(const PopupMenu& menu, int nIDControl);
    int TrackPopupMenuAt(const PopupMenu& menu, QPoint screenPos);

    // The window menu of an open top-level dialog (typically filled in
    // OnInitDialog; it goes with the window). On the Qt backend it opens on a
    // right click on the dialog's free area. A chosen entry reaches
    // OnSysCommand.
    void AppendSystemMenuItem(int nID, const QString& strText);
    void AppendSystemMenuSeparator();

    // Delivers a command (a menu choice, a button) to the event map as Clicked.
    void SendCommand(int nID);

    // Called by the backends when a control reports an event. Returns the
    // handler's result (spin delta: the notification result), 0 when unmapped.
    int DispatchEvent(const EventArgs& args);
    // Called by the backends for a tool-tip request.
    QString QueryToolTip(int nID);

protected:
    // Default: UpdateData(false). Return value as the classic one (true: let
    // the framework set the focus).
    virtual bool OnInitDialog();
    // Default: UpdateData(true), then EndDialog(IDOK).
    virtual void OnOK();
    // Default: EndDialog(IDCANCEL). Esc and the window's close button come here.
    virtual void OnCancel();
    virtual void DoDataExchange(DataExchange* pDX);
    // Default: dispatches UiEvent::Timer with the timer id through the event map.
    virtual void OnTimer(unsigned nIDEvent);
    // Default: dispatches UiEvent::SysCommand with the command id.
    virtual void OnSysCommand(unsigned nID);
    // Runs while the controls still exist, just before the window goes.
    virtual void OnDestroy();
    // The tool-tip text of a control; empty: no tip.
    virtual QString OnToolTipText(int nIDControl);

    // The event map. A later entry for the same (id, event) wins over an
    // earlier one, so a derived class, whose constructor runs after its base's,
    // overrides the base's entries.
    void MapEvent(UiEvent event, int nFirstID, int nLastID, Handler handler);

    // void Handler()
    template <class T>
    void On(UiEvent event, int nID, void (T::*pfn)())
    {
        T* self = static_cast<T*>(this);
        MapEvent(event, nID, nID, [self, pfn](const EventArgs&) { (self->*pfn)(); return 0; });
    }
    // void Handler(int id), for an id range (commands of a menu, a timer range)
    template <class T>
    void OnRange(UiEvent event, int nFirstID, int nLastID, void (T::*pfn)(int))
    {
        T* self = static_cast<T*>(this);
        MapEvent(event, nFirstID, nLastID,
                 [self, pfn](const EventArgs& a) { (self->*pfn)(a.nID); return 0; });
    }
    // int Handler(int delta): the spin's delta notification and its result.
    template <class T>
    void OnSpin(int nID, int (T::*pfn)(int))
    {
        T* self = static_cast<T*>(this);
        MapEvent(UiEvent::SpinDelta, nID, nID,
                 [self, pfn](const EventArgs& a) { return (self->*pfn)(a.nDelta); });
    }

private:
    friend class DialogHost;
    struct Impl;
    std::unique_ptr<Impl> d;

    bool Open(DialogHost* pParentHost);
    void CloseWindow();
};
