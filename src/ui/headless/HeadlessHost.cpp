/*
 * Runs dialogs without a window: the host keeps each control's state in memory, and the driver
 * plays the user on it. A driver action checks that the control can be reached, moves the focus,
 * changes the state and then fires the event, so handlers read the new state. Handlers run inside
 * these calls and may disable controls or end the dialog, which is why checks are repeated after
 * events. Child hosts form a tree whose outermost host holds the one focus for all of them. A
 * modal run is a script working through the driver, with no event loop.
 */
#include "HeadlessHost.h"

#include "HeadlessPlatform.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {
// Labels and spin controls are left out: they are no tab stops, and a click does not move the
// focus to them.
bool TakesFocus(ControlKind kind)
{
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::Edit:
    case ControlKind::ComboList:
    case ControlKind::IconButton:
        return true;
    default:
        return false;
    }
}
}

HeadlessHost::HeadlessHost(HeadlessPlatform& platform, Dialog& dlg, const DialogTemplate& tmpl,
                           HeadlessHost* pParent)
    : DialogHost(dlg, tmpl), m_platform(platform), m_pParent(pParent), m_driver(*this)
{
    m_strTitle = tmpl.strCaption;
    for (const ControlTemplate& c : tmpl.controls)
        InitControl(c);
    if (m_pParent) {
        // A child only joins its parent's list. The focus belongs to the outermost host, so a
        // child being built must not take it.
        m_pParent->m_children.push_back(this);
        return;
    }
    // As a window that has just opened: the first control that takes the
    // focus holds it, silently.
    for (const ControlTemplate& c : tmpl.controls)
        if (TakesFocus(c.kind) && c.bVisible && !c.bDisabled) {
            m_pFocusHost = this;
            m_nFocusId = c.nID;
            break;
        }
}

HeadlessHost::~HeadlessHost()
{
    // The platform knows timers by this host's pointer, so they have to go before the host does.
    m_platform.StopTimers(this);
    // Finding the root walks the parent pointers, so a parent must outlive its children.
    HeadlessHost& root = Root();
    if (root.m_pFocusHost == this) {
        root.m_pFocusHost = nullptr;
        root.m_nFocusId = 0;
    }
    if (m_pParent) {
        auto& siblings = m_pParent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void HeadlessHost::InitControl(const ControlTemplate& c)
{
    Control& s = m_controls[c.nID];
    s.bVisible = c.bVisible;
    s.bEnabled = !c.bDisabled;
    s.bReadOnly = c.bReadOnly;
    // The text of an edit or combo is its content, not its caption, so both start empty.
    if (c.kind != ControlKind::Edit && c.kind != ControlKind::ComboList)
        s.strText = c.strCaption;
}

// Forgets the control's state and clears the focus if it was there, without firing KillFocus.
// Afterwards reads of the id give the defaults.
void HeadlessHost::DestroyItem(int nID)
{
    m_controls.erase(nID);
    HeadlessHost& root = Root();
    if (root.m_pFocusHost == this && root.m_nFocusId == nID) {
        root.m_pFocusHost = nullptr;
        root.m_nFocusId = 0;
    }
}

HeadlessHost& HeadlessHost::Root()
{
    HeadlessHost* h = this;
    while (h->m_pParent)
        h = h->m_pParent;
    return *h;
}

const HeadlessHost& HeadlessHost::Root() const
{
    const HeadlessHost* h = this;
    while (h->m_pParent)
        h = h->m_pParent;
    return *h;
}

// For reading: an unknown id gives a shared default state and adds no entry. Writers use M, which
// creates the entry.
const HeadlessHost::Control& HeadlessHost::C(int nID) const
{
    static const Control none;
    auto it = m_controls.find(nID);
    return it == m_controls.end() ? none : it->second;
}

HeadlessHost::Control& HeadlessHost::M(int nID)
{
    return m_controls[nID];
}

QString HeadlessHost::Text(int nID) const
{
    // A combo's text comes from its selection, so an index outside the list, such as -1 for no
    // selection, reads as empty.
    if (KindOf(nID) == ControlKind::ComboList) {
        const Control& c = C(nID);
        return c.nCurSel >= 0 && c.nCurSel < c.items.size() ? c.items.at(c.nCurSel) : QString();
    }
    return C(nID).strText;
}

void HeadlessHost::SetText(int nID, const QString& strText)
{
    Control& c = M(nID);
    c.strText = strText;
    // As a line edit does: the caret goes to the end, nothing selected.
    c.nSelStart = c.nSelEnd = static_cast<int>(strText.size());
}

void HeadlessHost::SetItems(int nID, const QStringList& items)
{
    Control& c = M(nID);
    c.items = items;
    // The old index could point at a different item in the new list, so the selection is dropped.
    c.nCurSel = -1;
}

void HeadlessHost::GetSel(int nID, int& nStart, int& nEnd) const
{
    // A selection made backwards reads in text order, as a line edit's does.
    nStart = std::min(C(nID).nSelStart, C(nID).nSelEnd);
    nEnd = std::max(C(nID).nSelStart, C(nID).nSelEnd);
}

void HeadlessHost::SetSel(int nID, int nStart, int nEnd)
{
    Control& c = M(nID);
    c.nSelStart = nStart;
    c.nSelEnd = nEnd;
}

void HeadlessHost::SetSpinRange(int nID, int nLower, int nUpper)
{
    Control& c = M(nID);
    c.nSpinLower = nLower;
    c.nSpinUpper = nUpper;
}

void HeadlessHost::GetSpinRange(int nID, int& nLower, int& nUpper) const
{
    nLower = C(nID).nSpinLower;
    nUpper = C(nID).nSpinUpper;
}

// Every character counts as 4 units whatever the control, so layout results do not depend on
// installed fonts: "abc" is 12 wide.
int HeadlessHost::TextWidth(int, const QString& strText) const
{
    return 4 * static_cast<int>(strText.size());
}

int HeadlessHost::TextRoom(int nID) const
{
    const ControlTemplate* c = Template().Find(nID);
    // Keeps 4 units back from the width: a control 50 wide has room for 46, which by TextWidth is
    // 11 characters. Narrow controls and unknown ids give 0, never less.
    return c ? std::max(0, c->rect.width() - 4) : 0;
}

// A null image is stored too and so clears the picture; the result tells whether there is one to
// show.
bool HeadlessHost::SetImage(int nID, const QImage& image)
{
    M(nID).image = image;
    return !image.isNull();
}

void HeadlessHost::SetFocusTo(int nID)
{
    if (!Has(nID))
        return;
    HeadlessHost& root = Root();
    if (root.m_pFocusHost == this && root.m_nFocusId == nID)
        return;
    HeadlessHost* pOldHost = root.m_pFocusHost;
    int nOldId = root.m_nFocusId;
    // The new focus is recorded before any event, so a KillFocus handler that asks for the focus
    // already sees the new control.
    root.m_pFocusHost = this;
    root.m_nFocusId = nID;
    // Focus events are the edits' notifications.
    if (pOldHost && pOldHost->KindOf(nOldId) == ControlKind::Edit)
        pOldHost->Fire(nOldId, UiEvent::KillFocus);
    // The KillFocus handler may have moved the focus on; SetFocus is then not fired for a control
    // that no longer holds it.
    if (KindOf(nID) == ControlKind::Edit && root.m_pFocusHost == this && root.m_nFocusId == nID)
        Fire(nID, UiEvent::SetFocus);
}

// Lists the controls Tab can reach, in order. Own controls keep template order; each shown child's
// chain is slotted in before the first focusable control whose top lies below the child's. With
// controls at 10 and 30 and a child at 20, the order is 10, child, 30. The stable sort keeps
// children at the same height in the order they were added.
std::vector<std::pair<HeadlessHost*, int>> HeadlessHost::TabChain()
{
    std::vector<HeadlessHost*> children = m_children;
    std::stable_sort(children.begin(), children.end(),
                     [](const HeadlessHost* a, const HeadlessHost* b) { return a->m_pos.y() < b->m_pos.y(); });
    std::vector<std::pair<HeadlessHost*, int>> chain;
    auto next = children.begin();
    auto addChildrenAbove = [&](int nTop) {
        for (; next != children.end() && (*next)->m_pos.y() < nTop; ++next)
            if ((*next)->m_bShown)
                for (const auto& item : (*next)->TabChain())
                    chain.push_back(item);
    };
    for (const ControlTemplate& c : Template().controls) {
        if (!TakesFocus(c.kind))
            continue;
        // Called before the state check, so a disabled or hidden control still marks where the
        // children above it belong.
        addChildrenAbove(c.rect.top());
        const Control& state = C(c.nID);
        if (state.bEnabled && state.bVisible)
            chain.emplace_back(this, c.nID);
    }
    // Children below the last focusable control go at the end.
    addChildrenAbove(std::numeric_limits<int>::max());
    return chain;
}

// Gives 0 when the focus is in another host of the tree as well as when there is none.
int HeadlessHost::FocusId() const
{
    const HeadlessHost& root = Root();
    return root.m_pFocusHost == this ? root.m_nFocusId : 0;
}

QPoint HeadlessHost::ControlScreenBottomLeft(int nID) const
{
    // Headless windows sit at the screen origin and measure in dialog units.
    QPoint origin = m_pos;
    for (const HeadlessHost* h = m_pParent; h; h = h->m_pParent)
        origin += h->m_pos;
    const ControlTemplate* c = Template().Find(nID);
    // QRect::bottom() is the last row inside, so one more gives the row under the control. In a
    // child at (10,20) of a parent at the origin, a control at left 5, top 5, height 14 has bottom
    // 18, which gives (15,39).
    return c ? origin + QPoint(c->rect.left(), c->rect.bottom() + 1) : origin;
}

void HeadlessHost::StartTimer(unsigned nIDEvent, unsigned nElapseMs)
{
    m_platform.StartTimer(this, nIDEvent, nElapseMs);
}

void HeadlessHost::StopTimer(unsigned nIDEvent) { m_platform.StopTimer(this, nIDEvent); }

// Returns once the script is through and the dialog has ended. The result is read after that,
// because the script, the cancel or the forced close may each set it.
int HeadlessHost::RunModal()
{
    const int nID = Template().nID;
    m_platform.queues.RunDialogScript(nID, m_strTitle, m_driver, [this] { FireCancel(); },
                                      [this] { EndModal(IDCANCEL); });
    m_platform.queues.NoteDialogClosed(nID, m_nResult);
    return m_nResult;
}

// Only marks the end and stores the result; the host lives on, and the code that called this
// continues. A later call replaces the result.
void HeadlessHost::EndModal(int nResult)
{
    m_bEnded = true;
    m_nResult = nResult;
}

// --- the driver -------------------------------------------------------------------

Dialog& HeadlessDriver::Dlg() { return m_host.Dlg(); }

// Only the outermost host ends, so a child's driver has to ask there. The cast holds because a
// headless host takes only a headless host as its parent.
bool HeadlessDriver::IsOpen() const
{
    const DialogHost* h = &m_host;
    while (h->ParentHost())
        h = h->ParentHost();
    return !static_cast<const HeadlessHost*>(h)->IsEnded();
}

// The test for simulated input: a user cannot act on a control that is missing, disabled, hidden
// or on a page that is not shown.
bool HeadlessDriver::Reachable(int nID) const
{
    return IsOpen() && m_host.Has(nID) && m_host.C(nID).bEnabled && m_host.C(nID).bVisible
           && m_host.IsShown();
}

void HeadlessDriver::Click(int nID)
{
    if (!Reachable(nID))
        return;
    ControlKind kind = m_host.KindOf(nID);
    if (TakesFocus(kind))
        m_host.UserFocus(nID);
    if (!Reachable(nID))  // a focus handler may have changed the dialog
        return;
    switch (kind) {
    case ControlKind::CheckBox:
        // Set before Clicked fires, so the handler reads the new state. A nonzero check value of
        // any kind turns to 0.
        m_host.SetCheck(nID, m_host.Check(nID) ? 0 : 1);
        break;
    case ControlKind::RadioButton:
        // Picking one button clears the rest of its group, with a single Clicked for the one
        // picked.
        for (int other : m_host.Template().RadioGroupOf(nID))
            m_host.SetCheck(other, other == nID ? 1 : 0);
        break;
    case ControlKind::PushButton:
    case ControlKind::IconButton:
        break;
    default:
        // Other kinds, edits and combos among them, may have taken the focus above but send no
        // Clicked.
        return;
    }
    m_host.UserFire(nID, UiEvent::Clicked);
}

// Types one character at a time with a TextChanged after each, as from a keyboard. Typing stops
// midway if a handler closes the dialog or makes the edit unreachable or read-only.
void HeadlessDriver::Type(int nID, const QString& strText)
{
    if (!Reachable(nID) || m_host.KindOf(nID) != ControlKind::Edit)
        return;
    m_host.UserFocus(nID);
    for (QChar ch : strText) {
        if (!Reachable(nID) || m_host.ReadOnly(nID))
            return;
        // Fetched anew for each character, as the last handler may have changed text or selection.
        // The character replaces the selection: "abcd" with 1 to 3 selected and "x" typed becomes
        // "axd", caret at 2.
        HeadlessHost::Control& c = m_host.M(nID);
        int nStart = std::min(c.nSelStart, c.nSelEnd);
        int nEnd = std::max(c.nSelStart, c.nSelEnd);
        c.strText = c.strText.left(nStart) + ch + c.strText.mid(nEnd);
        c.nSelStart = c.nSelEnd = nStart + 1;
        m_host.UserFire(nID, UiEvent::TextChanged);
    }
}

void HeadlessDriver::Backspace(int nID, int nCount)
{
    if (!Reachable(nID) || m_host.KindOf(nID) != ControlKind::Edit)
        return;
    m_host.UserFocus(nID);
    for (int i = 0; i < nCount; ++i) {
        if (!Reachable(nID) || m_host.ReadOnly(nID))
            return;
        HeadlessHost::Control& c = m_host.M(nID);
        int nStart = std::min(c.nSelStart, c.nSelEnd);
        int nEnd = std::max(c.nSelStart, c.nSelEnd);
        // A selection goes with one press, otherwise the character before the caret does. "abcd"
        // with 1 to 3 selected and two presses becomes "ad", then "d". A press at the very start
        // changes nothing and fires no event.
        if (nStart == nEnd) {
            if (nStart == 0)
                continue;
            --nStart;
        }
        c.strText.remove(nStart, nEnd - nStart);
        c.nSelStart = c.nSelEnd = nStart;
        m_host.UserFire(nID, UiEvent::TextChanged);
    }
}

void HeadlessDriver::SelectAll(int nID)
{
    if (!Reachable(nID) || m_host.KindOf(nID) != ControlKind::Edit)
        return;
    m_host.UserFocus(nID);
    // The focus handler may have closed the dialog or disabled the edit.
    if (Reachable(nID))
        m_host.SetSel(nID, 0, static_cast<int>(m_host.Text(nID).size()));
}

void HeadlessDriver::SelectText(int nID, int nStart, int nEnd)
{
    if (!Reachable(nID) || m_host.KindOf(nID) != ControlKind::Edit)
        return;
    m_host.UserFocus(nID);
    m_host.Dlg().EditSetSel(nID, nStart, nEnd);
}

// Takes the first item with exactly this text. An unknown item is ignored before the focus moves,
// so nothing changes at all. SelChanged fires even if the item was selected already.
void HeadlessDriver::Select(int nID, const QString& strItem)
{
    if (!Reachable(nID) || m_host.KindOf(nID) != ControlKind::ComboList)
        return;
    int nIndex = static_cast<int>(m_host.Items(nID).indexOf(strItem));
    if (nIndex < 0)
        return;
    m_host.UserFocus(nID);
    if (!Reachable(nID))
        return;
    m_host.SetCurSel(nID, nIndex);
    m_host.UserFire(nID, UiEvent::SelChanged);
}

void HeadlessDriver::Spin(int nID, int nDelta)
{
    if (!Reachable(nID) || m_host.KindOf(nID) != ControlKind::Spin || nDelta == 0)
        return;
    // Only the direction of nDelta counts: 5 and 1 both make one step up.
    m_host.UserSpin(nID, nDelta > 0 ? 1 : -1);
}

void HeadlessDriver::Focus(int nID)
{
    if (Reachable(nID) && TakesFocus(m_host.KindOf(nID)))
        m_host.UserFocus(nID);
}

void HeadlessDriver::PressEnter()
{
    if (!IsOpen())
        return;
    int nFocus = m_host.FocusId();
    // A focused push button in this host wins over the default button, as in a real dialog.
    if (nFocus && m_host.KindOf(nFocus) == ControlKind::PushButton) {
        Click(nFocus);
        return;
    }
    for (const ControlTemplate& c : m_host.Template().controls)
        if (c.bDefaultButton && c.kind == ControlKind::PushButton) {
            // Only the first default button is tried; if it is disabled, Click ignores it and
            // Enter does nothing.
            Click(c.nID);
            return;
        }
}

void HeadlessDriver::PressEsc()
{
    if (IsOpen())
        m_host.UserCancel();
}

void HeadlessDriver::CloseWindow()
{
    if (IsOpen())
        m_host.UserCancel();
}

// Moves through the chain of the whole tree, whichever host's driver is asked, so Tab can pass
// from a page to its parent and back.
void HeadlessDriver::PressTab()
{
    if (!IsOpen())
        return;
    HeadlessHost* root = &m_host;
    while (root->ParentHost())
        root = static_cast<HeadlessHost*>(root->ParentHost());
    const auto chain = root->TabChain();
    if (chain.empty())
        return;
    size_t i = 0;
    // The id is tested too because FocusId gives 0 for no focus, which a control with id 0 would
    // otherwise match.
    while (i < chain.size() && !(chain[i].first->FocusId() == chain[i].second && chain[i].second))
        ++i;
    // After the last control the modulo wraps round: in a chain of 3, index 2 leads to 0. If the
    // focus is nowhere in the chain, Tab goes to its first control.
    const auto& target = i < chain.size() ? chain[(i + 1) % chain.size()] : chain.front();
    target.first->UserFocus(target.second);
}

namespace {
// The letter after the single "&" of a caption, upper case; none when none.
QChar MnemonicOf(const QString& strCaption)
{
    for (int i = 0; i + 1 < strCaption.size(); ++i) {
        if (strCaption.at(i) != QLatin1Char('&'))
            continue;
        if (strCaption.at(i + 1) != QLatin1Char('&'))
            return strCaption.at(i + 1).toUpper();
        // A doubled "&" is a literal one, so both are skipped: "R&&D &Save" gives S. The loop
        // stops one short of the end, so a final "&" marks nothing.
        ++i;
    }
    return QChar();
}
}

// "Alt+" and a letter is matched against caption mnemonics, anything else against the controls'
// shortcuts, both without regard to case. The first enabled and visible match takes the key,
// parents being searched before their children.
void HeadlessDriver::PressKey(const QString& strKey)
{
    if (!IsOpen())
        return;
    HeadlessHost* root = &m_host;
    while (root->ParentHost())
        root = static_cast<HeadlessHost*>(root->ParentHost());
    const bool bAlt = strKey.startsWith(QLatin1String("Alt+"), Qt::CaseInsensitive);
    const QString strLetter = bAlt ? strKey.mid(4).toUpper() : QString();
    std::vector<std::pair<HeadlessHost*, const ControlTemplate*>> controls;
    std::function<void(HeadlessHost*)> collect = [&](HeadlessHost* h) {
        for (const ControlTemplate& c : h->Template().controls)
            controls.emplace_back(h, &c);
        for (HeadlessHost* child : h->Children())
            collect(child);
    };
    collect(root);
    for (size_t i = 0; i < controls.size(); ++i) {
        auto [h, c] = controls[i];
        const QString strCaption = h->Text(c->nID);
        // Exactly one letter must follow "Alt+": "Alt+s" looks for S, while "Alt+F4" leaves "F4"
        // and matches nothing.
        const bool bMatch = bAlt ? strLetter.size() == 1 && MnemonicOf(strCaption) == strLetter.at(0)
                                 : c->strShortcut.compare(strKey, Qt::CaseInsensitive) == 0;
        if (!bMatch || !h->C(c->nID).bEnabled || !h->C(c->nID).bVisible)
            continue;
        if (c->kind == ControlKind::Static) {
            // A label hands its mnemonic to the next control that takes the focus.
            for (size_t j = i + 1; j < controls.size(); ++j)
                if (controls[j].first == h && TakesFocus(controls[j].second->kind)) {
                    h->Driver().Focus(controls[j].second->nID);
                    return;
                }
            // With no focusable control after the label in its own host, the search goes on, as
            // another control may have the same letter.
            continue;
        }
        // These take the focus to be typed in or chosen from; for the others the key acts as a
        // click.
        if (c->kind == ControlKind::Edit || c->kind == ControlKind::ComboList)
            h->Driver().Focus(c->nID);
        else
            h->Driver().Click(c->nID);
        return;
    }
}

QString HeadlessDriver::HoverToolTip(int nID)
{
    // A disabled control still shows its tip, so only visibility is asked for here.
    if (!IsOpen() || !m_host.Has(nID) || !m_host.Visible(nID))
        return QString();
    return m_host.Dlg().QueryToolTip(nID);
}

void HeadlessDriver::SystemCommand(int nID)
{
    if (IsOpen())
        m_host.UserSysCommand(nID);
}

QStringList HeadlessDriver::SystemMenuItems() const
{
    QStringList items;
    // Top level only: a submenu appears as its title, without its items.
    for (const PopupMenu::Item& item : m_host.SystemMenu().Items())
        items.append(item.kind == PopupMenu::Item::Separator ? QStringLiteral("-") : item.strText);
    return items;
}

QString HeadlessDriver::Title() const { return m_host.Title(); }
QString HeadlessDriver::Text(int nID) const
{
    // What the screen shows: a caption without its mnemonic mark.
    const ControlKind kind = m_host.KindOf(nID);
    const QString strText = m_host.Text(nID);
    return kind == ControlKind::Edit || kind == ControlKind::ComboList ? strText : VisibleCaption(strText);
}
bool HeadlessDriver::IsChecked(int nID) const { return m_host.Check(nID) != 0; }
// Asking Has first makes an id the dialog lacks read as disabled.
bool HeadlessDriver::IsEnabled(int nID) const { return m_host.Has(nID) && m_host.Enabled(nID); }
bool HeadlessDriver::IsVisible(int nID) const
{
    return m_host.Has(nID) && m_host.Visible(nID) && m_host.IsShown();
}
bool HeadlessDriver::IsReadOnly(int nID) const { return m_host.ReadOnly(nID); }
QStringList HeadlessDriver::Items(int nID) const { return m_host.Items(nID); }
QString HeadlessDriver::SelectedItem(int nID) const
{
    return m_host.KindOf(nID) == ControlKind::ComboList ? m_host.Text(nID) : QString();
}
// The end as it was set, not the larger offset: a selection made from 5 back to 2 has its caret at
// 2.
int HeadlessDriver::Caret(int nID) const { return m_host.C(nID).nSelEnd; }
QColor HeadlessDriver::TextColor(int nID) const { return m_host.TextColor(nID); }
int HeadlessDriver::FocusId() const { return m_host.FocusId(); }
int HeadlessDriver::ChildCount() const { return static_cast<int>(m_host.Children().size()); }
// Children are numbered in the order they were built, and the numbers move up when an earlier one
// is destroyed.
DialogDriver& HeadlessDriver::Child(int nIndex) { return m_host.Children().at(nIndex)->Driver(); }
