/*
 * Keeps a dialog as plain records in memory and lets a driver act on it as a user would.
 * HeadlessHost maps a control id to a Control record, which the dialog's getters and setters read
 * and write without raising events in the inline ones. The driver sits inside its host and passes
 * user actions through the User forwarders to the Fire calls inherited from DialogHost. Hosts form
 * a tree through a parent pointer and a child list, and the focus is a pair of host and id because
 * an id is looked up within one host.
 */
#pragma once

#include "../DialogDriver.h"
#include "../core/DialogHost.h"

#include <map>
#include <memory>
#include <vector>

class HeadlessPlatform;
class HeadlessHost;

// The user's hands on a headless dialog.
class HeadlessDriver : public DialogDriver
{
public:
    // The host holds this driver as a member, so the reference stays valid for the driver's whole
    // life.
    explicit HeadlessDriver(HeadlessHost& host) : m_host(host) {}

    Dialog& Dlg() override;
    bool IsOpen() const override;
    void Click(int nID) override;
    void Type(int nID, const QString& strText) override;
    void Backspace(int nID, int nCount) override;
    void SelectAll(int nID) override;
    void SelectText(int nID, int nStart, int nEnd) override;
    void Select(int nID, const QString& strItem) override;
    void Spin(int nID, int nDelta) override;
    void Focus(int nID) override;
    void PressEnter() override;
    void PressEsc() override;
    void PressTab() override;
    void PressKey(const QString& strKey) override;
    void CloseWindow() override;
    QString HoverToolTip(int nID) override;
    void SystemCommand(int nID) override;

    QString Title() const override;
    QString Text(int nID) const override;
    bool IsChecked(int nID) const override;
    bool IsEnabled(int nID) const override;
    bool IsVisible(int nID) const override;
    bool IsReadOnly(int nID) const override;
    QStringList Items(int nID) const override;
    QString SelectedItem(int nID) const override;
    int Caret(int nID) const override;
    QColor TextColor(int nID) const override;
    int FocusId() const override;
    QStringList SystemMenuItems() const override;
    int ChildCount() const override;
    DialogDriver& Child(int nIndex) override;

private:
    // A control the user can reach: present, enabled and shown.
    bool Reachable(int nID) const;
    HeadlessHost& m_host;
};

// A dialog as state records, one per control.
class HeadlessHost : public DialogHost
{
public:
    HeadlessHost(HeadlessPlatform& platform, Dialog& dlg, const DialogTemplate& tmpl,
                 HeadlessHost* pParent);
    ~HeadlessHost() override;

    // One record type serves all control kinds; fields that a kind has no use for simply keep
    // their defaults.
    struct Control
    {
        QString strText;
        int nCheck = 0;
        bool bEnabled = true;
        bool bVisible = true;
        bool bReadOnly = false;
        QStringList items;
        // -1 stands for no selected item, the same value a Qt combo reports, so callers can treat
        // both backends alike.
        int nCurSel = -1;
        // Character offsets; equal start and end mean a caret without a selection, as
        // QtHost::GetSel reports it.
        int nSelStart = 0;
        int nSelEnd = 0;
        int nSpinLower = 0;
        int nSpinUpper = 100;
        int nSpinPos = 0;
        QColor textColor = QColor(0, 0, 0);
        QImage image;
    };

    QString Text(int nID) const override;
    void SetText(int nID, const QString& strText) override;
    bool Enabled(int nID) const override { return C(nID).bEnabled; }
    void SetEnabled(int nID, bool b) override { M(nID).bEnabled = b; }
    bool Visible(int nID) const override { return C(nID).bVisible; }
    void SetVisible(int nID, bool b) override { M(nID).bVisible = b; }
    int Check(int nID) const override { return C(nID).nCheck; }
    // Changes this one record, so clearing the other radio buttons of a group takes further calls.
    void SetCheck(int nID, int n) override { M(nID).nCheck = n; }
    QStringList Items(int nID) const override { return C(nID).items; }
    void SetItems(int nID, const QStringList& items) override;
    int CurSel(int nID) const override { return C(nID).nCurSel; }
    // The index is stored without a look at the item list; the caller supplies -1 or an index that
    // exists there.
    void SetCurSel(int nID, int n) override { M(nID).nCurSel = n; }
    void GetSel(int nID, int& nStart, int& nEnd) const override;
    void SetSel(int nID, int nStart, int nEnd) override;
    // Nothing is drawn here, so there is no view to scroll.
    void ScrollCaret(int) override {}
    bool ReadOnly(int nID) const override { return C(nID).bReadOnly; }
    void SetReadOnly(int nID, bool b) override { M(nID).bReadOnly = b; }
    void SetSpinRange(int nID, int nLower, int nUpper) override;
    void GetSpinRange(int nID, int& nLower, int& nUpper) const override;
    int SpinPos(int nID) const override { return C(nID).nSpinPos; }
    void SetSpinPos(int nID, int nPos) override { M(nID).nSpinPos = nPos; }
    // Measured in dialog units: every character is one average character
    // (4 units) wide, and the text area is the control's width less one.
    int TextWidth(int nID, const QString& strText) const override;
    int TextRoom(int nID) const override;
    QColor TextColor(int nID) const override { return C(nID).textColor; }
    void SetTextColor(int nID, const QColor& c) override { M(nID).textColor = c; }
    bool SetImage(int nID, const QImage& image) override;
    // An icon lives in the record's image field; there is no separate icon state.
    void SetIcon(int nID, const QImage& icon) override { M(nID).image = icon; }
    void SetFocusTo(int nID) override;
    int FocusId() const override;
    QPoint ControlScreenBottomLeft(int nID) const override;

    QString Title() const override { return m_strTitle; }
    void SetTitle(const QString& s) override { m_strTitle = s; }
    // The position stays in dialog units, whereas QtHost converts it to pixels before moving its
    // window.
    void MoveTo(QPoint topLeftDu) override { m_pos = topLeftDu; }
    void Show(bool bShow) override { m_bShown = bShow; }
    bool IsShown() const override { return m_bShown; }

    void StartTimer(unsigned nIDEvent, unsigned nElapseMs) override;
    void StopTimer(unsigned nIDEvent) override;

    int RunModal() override;
    void EndModal(int nResult) override;
    DialogHost* ParentHost() const override { return m_pParent; }
    DialogDriver& Driver() override { return m_driver; }

    // The user's actions, as the driver performs them.
    bool IsEnded() const { return m_bEnded; }
    // A user's focus move takes the same route as one the dialog asks for, so both have the same
    // effects.
    void UserFocus(int nID) { SetFocusTo(nID); }
    // The driver is not a DialogHost itself; this and the forwarders below hand its actions to the
    // base class.
    void UserFire(int nID, UiEvent event, int nDelta = 0) { Fire(nID, event, nDelta); }
    void UserCancel() { FireCancel(); }
    void UserSpin(int nID, int nDelta) { FireSpin(nID, nDelta); }
    void UserSysCommand(int nID) { FireSysCommand(nID); }
    // Called by HeadlessPlatform::AdvanceClock when the virtual clock reaches the timer's due
    // time, never by real time passing.
    void TimerElapsed(unsigned nIDEvent) { FireTimer(nIDEvent); }
    const Control& C(int nID) const;
    Control& M(int nID);
    // Hands out the live list, not a copy, so it must not be held across calls that create or
    // destroy child dialogs.
    std::vector<HeadlessHost*>& Children() { return m_children; }
    // Every control that can take the focus now, in tab order, through the
    // child dialogs.
    std::vector<std::pair<HeadlessHost*, int>> TabChain();

protected:
    void CreateItem(const ControlTemplate& control) override { InitControl(control); }
    void DestroyItem(int nID) override;

private:
    void InitControl(const ControlTemplate& control);
    HeadlessHost& Root();
    const HeadlessHost& Root() const;

    HeadlessPlatform& m_platform;
    // Not owned. A null parent marks the top of the tree, where walks up through ParentHost end.
    HeadlessHost* m_pParent;
    // One record per id: controls that share an id also share their state here.
    std::map<int, Control> m_controls;
    // Plain pointers without ownership; a child has to leave this list before it is gone.
    std::vector<HeadlessHost*> m_children;
    HeadlessDriver m_driver;
    QString m_strTitle;
    QPoint m_pos;
    bool m_bShown = true;
    bool m_bEnded = false;
    // Reads as cancelled until another result is stored.
    int m_nResult = IDCANCEL;
    // Focus belongs to the top-level window: (host, control id).
    HeadlessHost* m_pFocusHost = nullptr;
    // Starts at 0, the id QtHost::FocusId also returns when none of its controls has the focus.
    int m_nFocusId = 0;
};
