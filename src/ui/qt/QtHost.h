#pragma once

#include "../DialogDriver.h"
#include "../core/DialogHost.h"

#include <QPointer>

#include <map>
#include <vector>

class QButtonGroup;
class QAction;
class QDialog;
class QMenu;
class QTimer;
class QWidget;
class QtHost;
class QtPlatform;

// The user's hands on a Qt dialog: real widgets receive the clicks and keys.
class QtDriver : public DialogDriver
{
public:
    explicit QtDriver(QtHost& host) : m_host(host) {}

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

    QWidget* Window() const;

private:
    QWidget* Reachable(int nID) const;
    // Keyboard focus only moves inside the active window.
    void Activate() const;
    // Keys go to the focused control of the window, else to the window.
    QWidget* KeyTarget() const;
    QtHost& m_host;
};

class QtHost : public DialogHost
{
public:
    QtHost(QtPlatform& platform, Dialog& dlg, const DialogTemplate& tmpl, QtHost* pParent);
    ~QtHost() override;

    QString Text(int nID) const override;
    void SetText(int nID, const QString& strText) override;
    bool Enabled(int nID) const override;
    void SetEnabled(int nID, bool bEnable) override;
    bool Visible(int nID) const override;
    void SetVisible(int nID, bool bShow) override;
    int Check(int nID) const override;
    void SetCheck(int nID, int nCheck) override;
    QStringList Items(int nID) const override;
    void SetItems(int nID, const QStringList& items) override;
    int CurSel(int nID) const override;
    void SetCurSel(int nID, int nIndex) override;
    void GetSel(int nID, int& nStart, int& nEnd) const override;
    void SetSel(int nID, int nStart, int nEnd) override;
    void ScrollCaret(int nID) override;
    bool ReadOnly(int nID) const override;
    void SetReadOnly(int nID, bool bReadOnly) override;
    void SetSpinRange(int nID, int nLower, int nUpper) override;
    void GetSpinRange(int nID, int& nLower, int& nUpper) const override;
    int SpinPos(int nID) const override;
    void SetSpinPos(int nID, int nPos) override;
    // In pixels of the control's font and text area.
    int TextWidth(int nID, const QString& strText) const override;
    int TextRoom(int nID) const override;
    QColor TextColor(int nID) const override;
    void SetTextColor(int nID, const QColor& color) override;
    bool SetImage(int nID, const QImage& image) override;
    void SetIcon(int nID, const QImage& icon) override;
    void SetFocusTo(int nID) override;
    int FocusId() const override;
    QPoint ControlScreenBottomLeft(int nID) const override;

    QString Title() const override;
    void SetTitle(const QString& strTitle) override;
    void MoveTo(QPoint topLeftDu) override;
    void Show(bool bShow) override;
    bool IsShown() const override;

    void StartTimer(unsigned nIDEvent, unsigned nElapseMs) override;
    void StopTimer(unsigned nIDEvent) override;

    int RunModal() override;
    void EndModal(int nResult) override;
    DialogHost* ParentHost() const override { return m_pParent; }
    DialogDriver& Driver() override { return m_driver; }
    void SystemMenuChanged() override;

    QWidget* Widget(int nID) const;
    QWidget* Window() const { return m_pWindow; }
    bool IsEnded() const { return m_bEnded; }
    std::vector<QtHost*>& Children() { return m_children; }
    // Paths of user actions and Qt's own notifications into the dialog.
    void UserFire(int nID, UiEvent event, int nDelta = 0) { Fire(nID, event, nDelta); }
    void UserCancel() { FireCancel(); }
    // The window menu, null while the dialog has none.
    QMenu* WindowMenu() const { return m_pSystemMenu; }
    int IdOf(const QWidget* pWidget) const;
    // Moves and widens the controls (and widens the child dialogs) as the
    // template says, for a window dx pixels wider than its template.
    void FollowWidth(int nExtraWidth);
    // Sets the window's tab order: the template's order, each child dialog's
    // controls before the first control below the child's top.
    void ApplyTabOrder();
    // The tip text last shown for a tool-tip request, empty when none was.
    QString strLastToolTip;

protected:
    void CreateItem(const ControlTemplate& control) override;
    void DestroyItem(int nID) override;

private:
    void Build();
    // Makes, places and registers the widget of one control of the template.
    QWidget* AddWidget(const ControlTemplate& c);
    QWidget* CreateControl(const ControlTemplate& c);
    // The radio group a new radio button joins: the one of the radio button
    // before it in the template, unless it starts a group of its own.
    QButtonGroup* RadioGroupFor(const ControlTemplate& c);
    QRect ToPixels(const QRect& du) const;
    QButtonGroup* GroupOf(int nID) const;
    void CollectTabChain(std::vector<QWidget*>& chain) const;
    // Labels with a mnemonic focus the next control that takes the focus.
    void SetLabelBuddies();

    QtPlatform& m_platform;
    QtHost* m_pParent;
    QPointer<QWidget> m_pWindow;    // QDialog when top-level, a plain widget for a child
    QDialog* m_pDialog = nullptr;   // m_pWindow as a dialog, null for a child
    std::map<int, QWidget*> m_widgets;
    std::map<int, QRect> m_baseGeometry;  // pixels, as the template places them
    std::map<int, bool> m_visible;  // each control's own visibility, shown or not
    std::map<int, QButtonGroup*> m_groups;  // radio id -> its group
    std::map<unsigned, QTimer*> m_timers;
    QObject* m_pFilter = nullptr;
    QMenu* m_pSystemMenu = nullptr;  // owned by the window
    std::vector<QtHost*> m_children;
    QtDriver m_driver;
    QString m_strTitle;
    bool m_bEnded = false;
    int m_nResult = IDCANCEL;
};
