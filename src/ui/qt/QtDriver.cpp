/*
 * Plays the user on real Qt widgets by sending them clicks, keys and help events. An action first
 * asks Reachable or KeyTarget for a widget, which also activates the window, and does nothing when
 * the dialog has ended or the control can't be used. Handlers run inside these calls and may
 * disable or remove the control, so longer actions look it up again between steps. The queries at
 * the end read through the host and leave focus and activation alone.
 */
#include "QtHost.h"

#include "QtMenus.h"
#include "SpinArrows.h"

#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QAbstractButton>
#include <QKeySequence>
#include <QTest>

Dialog& QtDriver::Dlg() { return m_host.Dlg(); }

QWidget* QtDriver::Window() const { return m_host.Window(); }

bool QtDriver::IsOpen() const
{
    // A child dialog is open as long as its top-level dialog is, so the ended flag is read at the
    // top of the parent chain.
    const DialogHost* h = &m_host;
    while (h->ParentHost())
        h = h->ParentHost();
    return !static_cast<const QtHost*>(h)->IsEnded();
}

void QtDriver::Activate() const
{
    // setFocus gives a widget real keyboard focus only in the active window, so this comes before
    // any focus move or key.
    QWidget* window = Window()->window();
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

QWidget* QtDriver::Reachable(int nID) const
{
    // Null covers an unknown id, a disabled or hidden control and an ended dialog alike, so
    // callers need a single test.
    QWidget* w = m_host.Widget(nID);
    if (!IsOpen() || !w || !w->isEnabled() || !w->isVisible())
        return nullptr;
    Activate();
    return w;
}

void QtDriver::Click(int nID)
{
    QWidget* w = Reachable(nID);
    // A null or non-button widget both end here, since qobject_cast passes null through.
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b)
        return;
    // A mouse click moves the focus before the button reports.
    if (b->focusPolicy() & Qt::ClickFocus)
        b->setFocus(Qt::MouseFocusReason);
    // The focus move may have run handlers. Comparing pointers also catches a control that was
    // destroyed and created again under the same id.
    if (Reachable(nID) == b)
        b->click();
}

void QtDriver::Type(int nID, const QString& strText)
{
    auto* e = qobject_cast<QLineEdit*>(Reachable(nID));
    if (!e)
        return;
    e->setFocus(Qt::MouseFocusReason);
    // Key by key, as typed: a handler may disable the field half way.
    for (QChar ch : strText) {
        if (!Reachable(nID))
            return;
        QTest::keyClicks(e, QString(ch));
    }
}

void QtDriver::Backspace(int nID, int nCount)
{
    auto* e = qobject_cast<QLineEdit*>(Reachable(nID));
    if (!e)
        return;
    e->setFocus(Qt::MouseFocusReason);
    // The count is an upper limit: the loop ends early once a handler makes the field unreachable.
    for (int i = 0; i < nCount && Reachable(nID); ++i)
        QTest::keyClick(e, Qt::Key_Backspace);
}

void QtDriver::SelectAll(int nID)
{
    auto* e = qobject_cast<QLineEdit*>(Reachable(nID));
    if (!e)
        return;
    e->setFocus(Qt::MouseFocusReason);
    if (Reachable(nID))
        QTest::keySequence(e, QKeySequence::SelectAll);
}

void QtDriver::SelectText(int nID, int nStart, int nEnd)
{
    auto* e = qobject_cast<QLineEdit*>(Reachable(nID));
    if (!e)
        return;
    e->setFocus(Qt::MouseFocusReason);
    // Goes through the dialog's own call rather than keys, so the offsets mean the same as in
    // dialog code.
    Dlg().EditSetSel(nID, nStart, nEnd);
}

void QtDriver::Select(int nID, const QString& strItem)
{
    auto* cb = qobject_cast<QComboBox*>(Reachable(nID));
    if (!cb)
        return;
    // The match is exact and case-sensitive; an unknown item leaves both focus and selection as
    // they were.
    int nIndex = cb->findText(strItem, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nIndex < 0)
        return;
    cb->setFocus(Qt::MouseFocusReason);
    if (!Reachable(nID))
        return;
    // What the combo does when the user picks from its list.
    cb->setCurrentIndex(nIndex);
    // setCurrentIndex does not emit activated, and the host raises SelChanged from that signal
    // alone, so it is emitted by hand.
    emit cb->activated(nIndex);
}

void QtDriver::Spin(int nID, int nDelta)
{
    // The size of nDelta is ignored: 5 gives one click on the up arrow, -5 one on the down arrow.
    auto* s = dynamic_cast<SpinArrows*>(Reachable(nID));
    if (!s || nDelta == 0)
        return;
    (nDelta > 0 ? s->pUp : s->pDown)->click();
}

void QtDriver::Focus(int nID)
{
    QWidget* w = Reachable(nID);
    if (w && (w->focusPolicy() & Qt::TabFocus))
        w->setFocus(Qt::TabFocusReason);
}

QWidget* QtDriver::KeyTarget() const
{
    if (!IsOpen())
        return nullptr;
    Activate();
    // Keys go to the focused widget; without one in this window the top-level window gets them, so
    // Esc still reaches the dialog.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != Window()->window())
        target = Window()->window();
    return target;
}

void QtDriver::PressEnter()
{
    if (QWidget* target = KeyTarget())
        QTest::keyClick(target, Qt::Key_Return);
}

void QtDriver::PressEsc()
{
    if (QWidget* target = KeyTarget())
        QTest::keyClick(target, Qt::Key_Escape);
}

void QtDriver::PressTab()
{
    if (QWidget* target = KeyTarget())
        QTest::keyClick(target, Qt::Key_Tab);
}

void QtDriver::PressKey(const QString& strKey)
{
    QWidget* target = KeyTarget();
    const QKeySequence keys(strKey);
    if (!target || keys.isEmpty())
        return;
    // A sequence can hold several combinations and just the first is pressed: "Ctrl+K, Ctrl+C"
    // sends Ctrl+K.
    const QKeyCombination key = keys[0];
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
}

void QtDriver::CloseWindow()
{
    // Closing ends up in the dialog's reject, which takes the cancel path, so the dialog may stay
    // open.
    if (IsOpen())
        Window()->window()->close();
}

QString QtDriver::HoverToolTip(int nID)
{
    QWidget* w = m_host.Widget(nID);
    // Being disabled does not matter here: a greyed control can still show a tip.
    if (!IsOpen() || !w || !w->isVisible())
        return QString();
    // Cleared first so that an old tip can't be returned. sendEvent is synchronous, and the host's
    // event filter has stored the new text by the time it returns.
    m_host.strLastToolTip.clear();
    QPoint local(w->width() / 2, w->height() / 2);
    QHelpEvent help(QEvent::ToolTip, local, w->mapToGlobal(local));
    QApplication::sendEvent(w, &help);
    return m_host.strLastToolTip;
}

void QtDriver::SystemCommand(int nID)
{
    QMenu* menu = m_host.WindowMenu();
    QAction* a = IsOpen() && menu ? FindQtMenuAction(*menu, nID) : nullptr;
    if (a && a->isEnabled())
        a->trigger();
}

QStringList QtDriver::SystemMenuItems() const
{
    QStringList items;
    if (QMenu* menu = m_host.WindowMenu())
        for (QAction* a : menu->actions())
            items.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return items;
}

QString QtDriver::Title() const { return m_host.Title(); }
QString QtDriver::Text(int nID) const
{
    // What the screen shows: a caption without its mnemonic mark.
    const ControlKind kind = m_host.KindOf(nID);
    const QString strText = m_host.Text(nID);
    return kind == ControlKind::Edit || kind == ControlKind::ComboList ? strText : VisibleCaption(strText);
}
bool QtDriver::IsChecked(int nID) const { return m_host.Check(nID) != 0; }
bool QtDriver::IsEnabled(int nID) const
{
    QWidget* w = m_host.Widget(nID);
    return w && w->isEnabled();
}
bool QtDriver::IsVisible(int nID) const
{
    QWidget* w = m_host.Widget(nID);
    return w && w->isVisible();
}
bool QtDriver::IsReadOnly(int nID) const { return m_host.ReadOnly(nID); }
QStringList QtDriver::Items(int nID) const { return m_host.Items(nID); }
QString QtDriver::SelectedItem(int nID) const
{
    // Limited to lists, because Text returns a caption or content for other kinds.
    return m_host.KindOf(nID) == ControlKind::ComboList ? m_host.Text(nID) : QString();
}
int QtDriver::Caret(int nID) const
{
    auto* e = qobject_cast<QLineEdit*>(m_host.Widget(nID));
    return e ? e->cursorPosition() : 0;
}
QColor QtDriver::TextColor(int nID) const { return m_host.TextColor(nID); }
int QtDriver::FocusId() const { return m_host.FocusId(); }
int QtDriver::ChildCount() const { return static_cast<int>(m_host.Children().size()); }
DialogDriver& QtDriver::Child(int nIndex) { return m_host.Children().at(nIndex)->Driver(); }
