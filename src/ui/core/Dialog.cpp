/*
 * Runs dialogs on top of a backend window that exists only while the dialog is open. Opening finds
 * the template, has the platform make a DialogHost, and then calls OnInitDialog; closing runs
 * OnDestroy, closes the children and drops the host. Control methods go through that host by id
 * and fall back to a neutral result when the window or the id is absent. User actions come the
 * other way, from the host's Fire functions into DispatchEvent, which picks a mapped handler or
 * the built-in OK and Cancel behaviour.
 */
#include "../Dialog.h"

#include "../PopupMenu.h"
#include "../Services.h"
#include "CompactPath.h"
#include "DialogHost.h"

#include <QImageReader>

#include <algorithm>
#include <optional>
#include <vector>

namespace {
// One mapping from an event and an inclusive id range to a handler; a single control has nFirst
// equal to nLast.
struct EventEntry
{
    UiEvent event;
    int nFirst;
    int nLast;
    Dialog::Handler handler;
};
}

// Settings such as the template, the event map and the tooltip switch outlive a window, while the
// host, the children and the system menu are dropped in CloseWindow. This lets one Dialog object
// be opened again.
struct Dialog::Impl
{
    int nIDTemplate = 0;
    std::optional<DialogTemplate> tmpl;
    Dialog* pParent = nullptr;
    // Non-null exactly while the window is open; the other methods use it as the open flag.
    std::unique_ptr<DialogHost> host;
    Dialog* pOpenParent = nullptr;     // the parent this child was created in
    std::vector<Dialog*> children;     // open child dialogs, creation order
    std::vector<EventEntry> events;
    int nResult = IDCANCEL;
    bool bEnded = false;
    bool bToolTips = false;
    PopupMenu systemMenu;
};

Dialog::Dialog(int nIDTemplate, Dialog* pParent) : d(std::make_unique<Impl>())
{
    d->nIDTemplate = nIDTemplate;
    d->pParent = pParent;
}

// The dialog keeps its own copy of the template, which GetTemplate prefers to a lookup by id.
Dialog::Dialog(const DialogTemplate& tmpl, Dialog* pParent) : Dialog(tmpl.nID, pParent)
{
    d->tmpl = tmpl;
}

// The derived part is already destroyed here, so the virtual OnDestroy reached through CloseWindow
// is the base's empty one. A derived class that needs its own OnDestroy must have its window
// closed before destruction begins.
Dialog::~Dialog()
{
    if (d->host)
        CloseWindow();
}

int Dialog::GetTemplateId() const { return d->nIDTemplate; }

// An open window keeps the template copy its host was made with, so a change made now shows at the
// next opening.
void Dialog::SetTemplate(const DialogTemplate& tmpl)
{
    d->tmpl = tmpl;
    d->nIDTemplate = tmpl.nID;
}

const DialogTemplate* Dialog::GetTemplate() const
{
    return d->tmpl ? &*d->tmpl : FindDialogTemplate(d->nIDTemplate);
}

// The parent given to Create wins over the constructor's one for as long as the child is open.
Dialog* Dialog::GetParent() const { return d->pOpenParent ? d->pOpenParent : d->pParent; }

bool Dialog::Open(DialogHost* pParentHost)
{
    const DialogTemplate* tmpl = GetTemplate();
    // A second opening is refused, since replacing the host would pull the window from under the
    // running dialog.
    if (!tmpl || d->host)
        return false;
    d->host = CurrentPlatform().CreateHost(*this, *tmpl, pParentHost);
    if (!d->host)
        return false;
    // Clears what an earlier run left behind; otherwise a reused dialog would count as ended
    // before it was shown.
    d->bEnded = false;
    d->nResult = IDCANCEL;
    return true;
}

// Returns the code given to EndDialog, or -1 when the dialog has no template, is already open or
// gets no host. The return value of OnInitDialog is not looked at.
int Dialog::DoModal()
{
    if (!Open(nullptr))
        return -1;
    OnInitDialog();
    // OnInitDialog may already have ended it; then the window never shows.
    const int nResult = d->bEnded ? d->nResult : d->host->RunModal();
    // The result was copied beforehand, so an OnDestroy that calls EndDialog no longer changes
    // what the caller gets.
    CloseWindow();
    return nResult;
}

// The parent must be open, because the child's host is made inside the parent's.
bool Dialog::Create(Dialog* pParent)
{
    if (!pParent || !pParent->d->host || !Open(pParent->d->host.get()))
        return false;
    // Both links are set before OnInitDialog, so that GetParent already names the right dialog
    // there and a close from within it unregisters the child properly.
    d->pOpenParent = pParent;
    pParent->d->children.push_back(this);
    OnInitDialog();
    return true;
}

void Dialog::DestroyWindow()
{
    if (d->host)
        CloseWindow();
}

void Dialog::CloseWindow()
{
    // Called first, while the host still answers, so an override can still read its controls.
    OnDestroy();
    // Children go while this window still stands: their widgets live in it.
    std::vector<Dialog*> children = d->children;
    // Newest child first, over a copy: each child's CloseWindow erases itself from d->children,
    // which would upset a loop over the original.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        (*it)->DestroyWindow();
    d->children.clear();
    // Goes before the menu is reset, because the host reads that menu through SystemMenu() for as
    // long as it lives.
    d->host.reset();
    d->systemMenu = PopupMenu();  // it belonged to the window
    if (d->pOpenParent) {
        auto& siblings = d->pOpenParent->d->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        d->pOpenParent = nullptr;
    }
}

bool Dialog::IsOpen() const { return d->host != nullptr; }

// Records the result and tells the host to end its modal run; the window itself is taken down by
// DoModal after RunModal returns. The flag covers a call made before that run has started.
void Dialog::EndDialog(int nResult)
{
    d->nResult = nResult;
    d->bEnded = true;
    if (d->host)
        d->host->EndModal(nResult);
}

// The same DoDataExchange serves both directions, and the flag handed to DataExchange selects
// which one.
bool Dialog::UpdateData(bool bSaveAndValidate)
{
    DataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return true;
}

// An override that does not call this one has to run UpdateData(false) itself if the exchange is
// to take place at opening.
bool Dialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void Dialog::OnOK()
{
    if (UpdateData(true))
        EndDialog(IDOK);
}

void Dialog::OnCancel() { EndDialog(IDCANCEL); }

void Dialog::DoDataExchange(DataExchange*) {}

// An override that does not call this one keeps the timer from handlers mapped with MapEvent.
void Dialog::OnTimer(unsigned nIDEvent)
{
    DispatchEvent({static_cast<int>(nIDEvent), UiEvent::Timer, 0});
}

void Dialog::OnSysCommand(unsigned nID)
{
    DispatchEvent({static_cast<int>(nID), UiEvent::SysCommand, 0});
}

void Dialog::OnDestroy() {}

QString Dialog::OnToolTipText(int) { return QString(); }

// --- window -----------------------------------------------------------------

void Dialog::SetWindowText(const QString& strTitle)
{
    // Without a window the title is dropped, not kept for the next opening.
    if (d->host)
        d->host->SetTitle(strTitle);
}

QString Dialog::GetWindowText() const { return d->host ? d->host->Title() : QString(); }

void Dialog::MoveWindow(QPoint topLeftDu)
{
    if (d->host)
        d->host->MoveTo(topLeftDu);
}

void Dialog::ShowWindow(bool bShow)
{
    if (d->host)
        d->host->Show(bShow);
}

bool Dialog::IsWindowVisible() const { return d->host && d->host->IsShown(); }

// --- controls -----------------------------------------------------------------

#define KESTRA_HOST_OR(nID, fallback)                   \
    if (!d->host || !d->host->Has(nID))                 \
        return fallback;                                \
    DialogHost& host = *d->host

QString Dialog::GetDlgItemText(int nID) const
{
    // Returns from the method itself when the window or control is absent, and otherwise declares
    // the local `host` used below. It therefore has to stand at function level, not as the body of
    // an if.
    KESTRA_HOST_OR(nID, QString());
    return host.Text(nID);
}

void Dialog::SetDlgItemText(int nID, const QString& strText)
{
    // The empty second argument turns the macro's exit into a plain return, as a void method
    // needs.
    KESTRA_HOST_OR(nID, );
    // Writing the text already there raises no event, so a TextChanged handler that sets its own
    // edit to a settled value does not call itself forever.
    if (host.KindOf(nID) == ControlKind::ComboList || host.Text(nID) == strText)
        return;
    host.SetText(nID, strText);
    // The host's primitives raise no events, so the change is announced here, after the new text
    // is in place for the handler to read.
    if (host.KindOf(nID) == ControlKind::Edit)
        DispatchEvent({nID, UiEvent::TextChanged, 0});
}

void Dialog::EnableDlgItem(int nID, bool bEnable)
{
    KESTRA_HOST_OR(nID, );
    host.SetEnabled(nID, bEnable);
}

bool Dialog::IsDlgItemEnabled(int nID) const
{
    KESTRA_HOST_OR(nID, false);
    return host.Enabled(nID);
}

void Dialog::ShowDlgItem(int nID, bool bShow)
{
    KESTRA_HOST_OR(nID, );
    host.SetVisible(nID, bShow);
}

bool Dialog::IsDlgItemVisible(int nID) const
{
    KESTRA_HOST_OR(nID, false);
    return host.Visible(nID);
}

// Read from the template, not from the window. While open, the host's copy is used, as it also
// holds controls added by CreateDlgItem.
QRect Dialog::GetDlgItemRect(int nID) const
{
    const DialogTemplate* tmpl = d->host ? &d->host->Template() : GetTemplate();
    const ControlTemplate* c = tmpl ? tmpl->Find(nID) : nullptr;
    return c ? c->rect : QRect();
}

// The new control lives in the host's template copy only, so it is gone at the next opening. Fails
// when the id is already taken.
bool Dialog::CreateDlgItem(ControlKind kind, int nID, const QRect& rectDu,
                           const QString& strCaption)
{
    if (!d->host)
        return false;
    ControlTemplate c;
    c.nID = nID;
    c.kind = kind;
    c.strCaption = strCaption;
    c.rect = rectDu;
    return d->host->AddControl(c);
}

void Dialog::DestroyDlgItem(int nID)
{
    KESTRA_HOST_OR(nID, );
    host.RemoveControl(nID);
}

void Dialog::GotoDlgCtrl(int nID)
{
    KESTRA_HOST_OR(nID, );
    host.SetFocusTo(nID);
}

int Dialog::GetFocusId() const { return d->host ? d->host->FocusId() : 0; }

void Dialog::CheckDlgButton(int nID, int nCheck)
{
    KESTRA_HOST_OR(nID, );
    ControlKind kind = host.KindOf(nID);
    if (kind != ControlKind::CheckBox && kind != ControlKind::RadioButton)
        return;
    // Checking one radio button clears the rest of its group first; unchecking one leaves the
    // others as they are, so a group can end up with none checked.
    if (kind == ControlKind::RadioButton && nCheck)
        for (int other : host.Template().RadioGroupOf(nID))
            if (other != nID)
                host.SetCheck(other, 0);
    host.SetCheck(nID, nCheck ? 1 : 0);
}

int Dialog::IsDlgButtonChecked(int nID) const
{
    KESTRA_HOST_OR(nID, 0);
    return host.Check(nID);
}

// The index counts from 0 within the group; -1 means that none is checked.
int Dialog::GetCheckedRadioIndex(int nFirstID) const
{
    KESTRA_HOST_OR(nFirstID, -1);
    std::vector<int> group = host.Template().RadioGroup(nFirstID);
    for (size_t i = 0; i < group.size(); ++i)
        if (host.Check(group[i]))
            return static_cast<int>(i);
    return -1;
}

void Dialog::SetCheckedRadioIndex(int nFirstID, int nIndex)
{
    KESTRA_HOST_OR(nFirstID, );
    std::vector<int> group = host.Template().RadioGroup(nFirstID);
    // An index outside the group matches no button, so -1 clears them all.
    for (size_t i = 0; i < group.size(); ++i)
        host.SetCheck(group[i], static_cast<int>(i) == nIndex ? 1 : 0);
}

void Dialog::ComboResetContent(int nID)
{
    KESTRA_HOST_OR(nID, );
    host.SetItems(nID, QStringList());
}

int Dialog::ComboAddString(int nID, const QString& strText)
{
    KESTRA_HOST_OR(nID, -1);
    QStringList items = host.Items(nID);
    // The host can only replace the whole list, so the selection is read before and put back
    // after.
    int nSel = host.CurSel(nID);
    items.append(strText);
    host.SetItems(nID, items);
    host.SetCurSel(nID, nSel);
    return static_cast<int>(items.size()) - 1;
}

int Dialog::ComboGetCount(int nID) const
{
    KESTRA_HOST_OR(nID, 0);
    return static_cast<int>(host.Items(nID).size());
}

QString Dialog::ComboGetLBText(int nID, int nIndex) const
{
    KESTRA_HOST_OR(nID, QString());
    QStringList items = host.Items(nID);
    return nIndex >= 0 && nIndex < items.size() ? items.at(nIndex) : QString();
}

// Compares whole strings without regard to case and returns the first match.
int Dialog::ComboFindStringExact(int nID, const QString& strText) const
{
    KESTRA_HOST_OR(nID, -1);
    QStringList items = host.Items(nID);
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).compare(strText, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Dialog::ComboGetCurSel(int nID) const
{
    KESTRA_HOST_OR(nID, -1);
    return host.CurSel(nID);
}

void Dialog::ComboSetCurSel(int nID, int nIndex)
{
    KESTRA_HOST_OR(nID, );
    // With three items, 2 is kept while 3 becomes -1, no selection.
    if (nIndex < -1 || nIndex >= ComboGetCount(nID))
        nIndex = -1;
    host.SetCurSel(nID, nIndex);
}

int Dialog::ComboSelectStringExact(int nID, const QString& strText)
{
    int nIndex = ComboFindStringExact(nID, strText);
    // Without a match the old selection stays, and the caller sees -1.
    if (nIndex >= 0)
        ComboSetCurSel(nID, nIndex);
    return nIndex;
}

QString Dialog::ComboGetSelectedText(int nID) const
{
    // With nothing selected the index is -1, for which ComboGetLBText gives a null string.
    return ComboGetLBText(nID, ComboGetCurSel(nID));
}

void Dialog::EditSetReadOnly(int nID, bool bReadOnly)
{
    KESTRA_HOST_OR(nID, );
    host.SetReadOnly(nID, bReadOnly);
}

bool Dialog::EditIsReadOnly(int nID) const
{
    KESTRA_HOST_OR(nID, false);
    return host.ReadOnly(nID);
}

void Dialog::EditGetSel(int nID, int& nStart, int& nEnd) const
{
    // Set before the check, so the caller's variables hold defined values even when the control is
    // absent.
    nStart = nEnd = 0;
    KESTRA_HOST_OR(nID, );
    host.GetSel(nID, nStart, nEnd);
}

void Dialog::EditSetSel(int nID, int nStart, int nEnd)
{
    KESTRA_HOST_OR(nID, );
    int nLength = static_cast<int>(host.Text(nID).size());
    // A negative end means the end of the text: for five characters, 0 and -1 select 0 to 5.
    if (nEnd < 0 || nEnd > nLength)
        nEnd = nLength;
    nStart = std::clamp(nStart, 0, nLength);
    host.SetSel(nID, nStart, nEnd);
}

void Dialog::EditScrollCaret(int nID)
{
    KESTRA_HOST_OR(nID, );
    host.ScrollCaret(nID);
}

void Dialog::SpinSetRange(int nID, int nLower, int nUpper)
{
    KESTRA_HOST_OR(nID, );
    host.SetSpinRange(nID, nLower, nUpper);
}

void Dialog::SpinGetRange(int nID, int& nLower, int& nUpper) const
{
    nLower = nUpper = 0;
    KESTRA_HOST_OR(nID, );
    host.GetSpinRange(nID, nLower, nUpper);
}

void Dialog::SpinSetPos(int nID, int nPos)
{
    KESTRA_HOST_OR(nID, );
    int nLower = 0, nUpper = 0;
    host.GetSpinRange(nID, nLower, nUpper);
    // The range may run downwards, but std::clamp needs its lower bound first. With a range of 100
    // to 0, a position of 120 becomes 100.
    host.SetSpinPos(nID, std::clamp(nPos, std::min(nLower, nUpper), std::max(nLower, nUpper)));
}

int Dialog::SpinGetPos(int nID) const
{
    KESTRA_HOST_OR(nID, 0);
    return host.SpinPos(nID);
}

QString Dialog::CompactPathToFit(int nID, const QString& strPath) const
{
    KESTRA_HOST_OR(nID, strPath);
    return CompactPath(strPath, host.TextRoom(nID),
                       [&host, nID](const QString& s) { return host.TextWidth(nID, s); });
}

void Dialog::SetTextColor(int nID, const QColor& color)
{
    KESTRA_HOST_OR(nID, );
    host.SetTextColor(nID, color);
}

QColor Dialog::GetTextColor(int nID) const
{
    KESTRA_HOST_OR(nID, QColor());
    return host.TextColor(nID);
}

bool Dialog::SetImageFile(int nID, const QString& strPngPath)
{
    KESTRA_HOST_OR(nID, false);
    const QImage image = ReadPngFile(strPngPath);
    // A file that could not be read gives a null image, which is handed to the control as well;
    // the result tells the caller.
    host.SetImage(nID, image);
    return !image.isNull();
}

QImage ReadPngFile(const QString& strPath)
{
    QImageReader reader(strPath, "png");
    // Otherwise the reader asks every image plugin whether it reads the
    // file too, which loads each of them (and their libraries) at start-up.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void Dialog::SetButtonIcon(int nID, const QImage& icon)
{
    KESTRA_HOST_OR(nID, );
    host.SetIcon(nID, icon);
}

#undef KESTRA_HOST_OR

void Dialog::SetTimer(unsigned nIDEvent, unsigned nElapseMs)
{
    if (d->host)
        d->host->StartTimer(nIDEvent, nElapseMs);
}

void Dialog::KillTimer(unsigned nIDEvent)
{
    if (d->host)
        d->host->StopTimer(nIDEvent);
}

void Dialog::EnableToolTips(bool bEnable) { d->bToolTips = bEnable; }
bool Dialog::ToolTipsEnabled() const { return d->bToolTips; }

QString Dialog::QueryToolTip(int nID)
{
    return d->bToolTips ? OnToolTipText(nID) : QString();
}

// Returns the chosen command id, or 0 when the control is absent. Nothing is dispatched, so the
// caller has to act on the id.
int Dialog::TrackPopupMenuUnder(const PopupMenu& menu, int nIDControl)
{
    if (!d->host || !d->host->Has(nIDControl))
        return 0;
    return Services().TrackPopupMenu(menu, d->host->ControlScreenBottomLeft(nIDControl));
}

int Dialog::TrackPopupMenuAt(const PopupMenu& menu, QPoint screenPos)
{
    return Services().TrackPopupMenu(menu, screenPos);
}

// Needs an open window and lasts only as long as it does, so entries have to be added anew at each
// opening, for instance in OnInitDialog.
void Dialog::AppendSystemMenuItem(int nID, const QString& strText)
{
    if (!d->host)
        return;
    d->systemMenu.AppendItem(nID, strText);
    d->host->SystemMenuChanged();
}

void Dialog::AppendSystemMenuSeparator()
{
    if (!d->host)
        return;
    d->systemMenu.AppendSeparator();
    d->host->SystemMenuChanged();
}

// Takes the same path as a click, without checking that such a control exists or is enabled; IDOK
// without a handler thus reaches OnOK.
void Dialog::SendCommand(int nID) { DispatchEvent({nID, UiEvent::Clicked, 0}); }

// --- event map ------------------------------------------------------------------

void Dialog::MapEvent(UiEvent event, int nFirstID, int nLastID, Handler handler)
{
    d->events.push_back({event, nFirstID, nLastID, std::move(handler)});
}

// Searches from the newest entry back, so a later mapping overrides an earlier one that covers the
// same id, and only one handler runs. Its result goes back to the caller; FireSpin takes non-zero
// as a refusal.
int Dialog::DispatchEvent(const EventArgs& args)
{
    for (auto it = d->events.rbegin(); it != d->events.rend(); ++it)
        if (it->event == args.event && args.nID >= it->nFirst && args.nID <= it->nLast) {
            // Adding entries can reallocate the vector and destroy the function object while it is
            // running, hence the copy.
            Handler handler = it->handler;  // the handler may add entries
            return handler(args);
        }
    // Reached only when no entry matched: a handler mapped to IDOK or IDCANCEL replaces the
    // default and must call OnOK or OnCancel itself to keep it.
    if (args.event == UiEvent::Clicked && args.nID == IDOK)
        OnOK();
    else if (args.event == UiEvent::Clicked && args.nID == IDCANCEL)
        OnCancel();
    return 0;
}

// --- the backends' entry points ---------------------------------------------------

ControlKind DialogHost::KindOf(int nID) const
{
    const ControlTemplate* c = m_tmpl.Find(nID);
    // An unknown id also reads as Static; Has tells the two apart.
    return c ? c->kind : ControlKind::Static;
}

bool DialogHost::AddControl(const ControlTemplate& control)
{
    if (Has(control.nID))
        return false;
    // Entered before CreateItem, so that lookups by id already find the control while the backend
    // builds it.
    m_tmpl.controls.push_back(control);
    CreateItem(control);
    return true;
}

void DialogHost::RemoveControl(int nID)
{
    if (!Has(nID))
        return;
    // The backend goes first, while the template still describes the control.
    DestroyItem(nID);
    auto& controls = m_tmpl.controls;
    controls.erase(std::remove_if(controls.begin(), controls.end(),
                                  [nID](const ControlTemplate& c) { return c.nID == nID; }),
                   controls.end());
}

const PopupMenu& DialogHost::SystemMenu() const { return m_dlg.d->systemMenu; }

void DialogHost::FireTimer(unsigned nIDEvent) { m_dlg.OnTimer(nIDEvent); }

void DialogHost::FireSysCommand(int nID)
{
    if (SystemMenu().FindCommand(nID))
        m_dlg.OnSysCommand(static_cast<unsigned>(nID));
}

void DialogHost::FireSpin(int nID, int nDelta)
{
    // The handler may have removed the control, so it is looked up again before the position is
    // touched.
    if (Fire(nID, UiEvent::SpinDelta, nDelta) != 0 || !Has(nID))
        return;
    int nLower = 0, nUpper = 0;
    GetSpinRange(nID, nLower, nUpper);
    // At 10 in a range of 0 to 10, a delta of +1 gives 11 and is held at 10.
    SetSpinPos(nID, std::clamp(SpinPos(nID) + nDelta, std::min(nLower, nUpper),
                               std::max(nLower, nUpper)));
}

int DialogHost::Fire(int nID, UiEvent event, int nDelta)
{
    return m_dlg.DispatchEvent({nID, event, nDelta});
}
