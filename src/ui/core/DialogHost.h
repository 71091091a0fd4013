#pragma once

#include "../Dialog.h"
#include "../PopupMenu.h"
#include "../DialogTemplate.h"
#include "../Platform.h"
#include "../Services.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <memory>

class DialogDriver;

// The backend's side of one open dialog window: primitive control operations
// by id. Primitives never raise events; the Dialog core raises the events of
// programmatic changes, and the backend raises those of user actions through
// Dialog::DispatchEvent. Ids the template does not hold are ignored.
class DialogHost
{
public:
    DialogHost(Dialog& dlg, const DialogTemplate& tmpl) : m_dlg(dlg), m_tmpl(tmpl) {}
    virtual ~DialogHost() = default;

    Dialog& Dlg() const { return m_dlg; }
    // The dialog's template plus the controls made while it is open.
    const DialogTemplate& Template() const { return m_tmpl; }
    bool Has(int nID) const { return m_tmpl.Find(nID) != nullptr; }
    ControlKind KindOf(int nID) const;

    // Controls made and removed while the window is open.
    bool AddControl(const ControlTemplate& control);
    void RemoveControl(int nID);

    virtual QString Text(int nID) const = 0;
    virtual void SetText(int nID, const QString& strText) = 0;
    virtual bool Enabled(int nID) const = 0;
    virtual void SetEnabled(int nID, bool bEnable) = 0;
    virtual bool Visible(int nID) const = 0;
    virtual void SetVisible(int nID, bool bShow) = 0;
    virtual int Check(int nID) const = 0;
    virtual void SetCheck(int nID, int nCheck) = 0;
    virtual QStringList Items(int nID) const = 0;
    virtual void SetItems(int nID, const QStringList& items) = 0;
    virtual int CurSel(int nID) const = 0;
    virtual void SetCurSel(int nID, int nIndex) = 0;
    virtual void GetSel(int nID, int& nStart, int& nEnd) const = 0;
    virtual void SetSel(int nID, int nStart, int nEnd) = 0;
    virtual void ScrollCaret(int nID) = 0;
    virtual bool ReadOnly(int nID) const = 0;
    virtual void SetReadOnly(int nID, bool bReadOnly) = 0;
    virtual void SetSpinRange(int nID, int nLower, int nUpper) = 0;
    virtual void GetSpinRange(int nID, int& nLower, int& nUpper) const = 0;
    virtual int SpinPos(int nID) const = 0;
    virtual void SetSpinPos(int nID, int nPos) = 0;
    // Width of a text in the control's font, and the width its text area
    // offers, in one unit of the backend's choice.
    virtual int TextWidth(int nID, const QString& strText) const = 0;
    virtual int TextRoom(int nID) const = 0;
    virtual QColor TextColor(int nID) const = 0;
    virtual void SetTextColor(int nID, const QColor& color) = 0;
    virtual bool SetImage(int nID, const QImage& image) = 0;
    virtual void SetIcon(int nID, const QImage& icon) = 0;
    virtual void SetFocusTo(int nID) = 0;
    virtual int FocusId() const = 0;
    // Bottom-left corner of a control in screen coordinates.
    virtual QPoint ControlScreenBottomLeft(int nID) const = 0;

    virtual QString Title() const = 0;
    virtual void SetTitle(const QString& strTitle) = 0;
    virtual void MoveTo(QPoint topLeftDu) = 0;
    virtual void Show(bool bShow) = 0;
    virtual bool IsShown() const = 0;

    virtual void StartTimer(unsigned nIDEvent, unsigned nElapseMs) = 0;
    virtual void StopTimer(unsigned nIDEvent) = 0;

    // Modal run: returns the code given to EndModal.
    virtual int RunModal() = 0;
    virtual void EndModal(int nResult) = 0;
    // A child host of this host for a child dialog.
    virtual DialogHost* ParentHost() const = 0;

    // What a script drives; owned by the host.
    virtual DialogDriver& Driver() = 0;

    // The dialog's window menu changed (SystemMenu() holds it).
    virtual void SystemMenuChanged() {}
    const PopupMenu& SystemMenu() const;

protected:
    // Builds the backend's side of a control made while the window is open,
    // and takes it down again; the template copy already holds it.
    virtual void CreateItem(const ControlTemplate& control) = 0;
    virtual void DestroyItem(int nID) = 0;

    // Paths of the user's actions into the dialog.
    void FireTimer(unsigned nIDEvent);
    int Fire(int nID, UiEvent event, int nDelta = 0);
    // A spin press: the delta goes to the dialog, and unless its handler
    // refuses (non-zero result) the position moves, kept within the range.
    void FireSpin(int nID, int nDelta);
    // A window-menu entry; ignored when the menu has no such command.
    void FireSysCommand(int nID);
    // Esc, the close button: the cancel command.
    void FireCancel() { Fire(IDCANCEL, UiEvent::Clicked); }

private:
    Dialog& m_dlg;
    DialogTemplate m_tmpl;
};

// A backend: makes hosts and offers its services.
class UiPlatform
{
public:
    virtual ~UiPlatform() = default;
    virtual UiBackend Kind() const = 0;
    // A host for a dialog; pParent null for a top-level (modal) dialog.
    virtual std::unique_ptr<DialogHost> CreateHost(Dialog& dlg, const DialogTemplate& tmpl,
                                                   DialogHost* pParent) = 0;
    virtual UiServices& GetServices() = 0;
};

// The process's platform. Install returns the one it replaces; null restores
// the built-in headless platform without a script.
UiPlatform& CurrentPlatform();
UiPlatform* InstallPlatform(UiPlatform* pPlatform);
