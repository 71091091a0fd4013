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

Dialog& QtDriver::Dlg() { return m_host.Dlg(); }

QWidget* QtDriver::Window() const { return m_host.Window(); }

bool QtDriver::IsOpen() const
{
    const DialogHost* h = &m_host;
    while (h->ParentHost())
        h = h->ParentHost();
    return !static_cast<const QtHost*>(h)->IsEnded();
}

void QtDriver::Activate() const
{
    QWidget* window = Window()->window();
    if (QApplication::activeWindow() != window)
        QApplication::setActiveWindow(window);
}

QWidget* QtDriver::Reachable(int nID) const
{
    QWidget* w = m_host.Widget(nID);
    if (!IsOpen() || !w || !w->isEnabled() || !w->isVisible())
        return nullptr;
    Activate();
    return w;
}

void QtDriver::SendKey(QWidget* pTarget, int nKey, const QString& strText)
{
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, strText);
    QApplication::sendEvent(pTarget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier, strText);
    QApplication::sendEvent(pTarget, &release);
}

void QtDriver::Click(int nID)
{
    QWidget* w = Reachable(nID);
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b)
        return;
    // A mouse click moves the focus before the button reports.
    if (b->focusPolicy() & Qt::ClickFocus)
        b->setFocus(Qt::MouseFocusReason);
    if (Reachable(nID) == b)
        b->click();
}

void QtDriver::Type(int nID, const QString& strText)
{
    auto* e = qobject_cast<QLineEdit*>(Reachable(nID));
    if (!e)
        return;
    e->setFocus(Qt::MouseFocusReason);
    for (QChar ch : strText) {
        if (!Reachable(nID))
            return;
        int nKey = ch.isLetterOrNumber() && ch.unicode() < 0x80 ? int(ch.toUpper().unicode())
                                                                : int(Qt::Key_unknown);
        SendKey(e, nKey, QString(ch));
    }
}

void QtDriver::Backspace(int nID, int nCount)
{
    auto* e = qobject_cast<QLineEdit*>(Reachable(nID));
    if (!e)
        return;
    e->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < nCount && Reachable(nID); ++i)
        SendKey(e, Qt::Key_Backspace, QString());
}

void QtDriver::SelectText(int nID, int nStart, int nEnd)
{
    auto* e = qobject_cast<QLineEdit*>(Reachable(nID));
    if (!e)
        return;
    e->setFocus(Qt::MouseFocusReason);
    Dlg().EditSetSel(nID, nStart, nEnd);
}

void QtDriver::Select(int nID, const QString& strItem)
{
    auto* cb = qobject_cast<QComboBox*>(Reachable(nID));
    if (!cb)
        return;
    int nIndex = cb->findText(strItem, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (nIndex < 0)
        return;
    cb->setFocus(Qt::MouseFocusReason);
    if (!Reachable(nID))
        return;
    // What the combo does when the user picks from its list.
    cb->setCurrentIndex(nIndex);
    emit cb->activated(nIndex);
}

void QtDriver::Spin(int nID, int nDelta)
{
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

void QtDriver::SendKeyToWindow(int nKey, const QString& strText)
{
    if (!IsOpen())
        return;
    Activate();
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != Window()->window())
        target = Window();
    SendKey(target, nKey, strText);
}

void QtDriver::PressEnter() { SendKeyToWindow(Qt::Key_Return, QStringLiteral("\r")); }

void QtDriver::PressEsc() { SendKeyToWindow(Qt::Key_Escape, QString(QChar(0x1b))); }

void QtDriver::CloseWindow()
{
    if (IsOpen())
        Window()->window()->close();
}

QString QtDriver::HoverToolTip(int nID)
{
    QWidget* w = m_host.Widget(nID);
    if (!IsOpen() || !w || !w->isVisible())
        return QString();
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
QString QtDriver::Text(int nID) const { return m_host.Text(nID); }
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
