/*
 * Builds a dialog template out of Qt widgets and translates both ways between control ids and
 * widgets. The constructor creates the window, and Build then adds the controls, frames and label
 * links. User signals become Fire calls to the dialog, while the setters use Qt calls that don't
 * raise those signals, so the dialog doesn't hear its own changes. Child hosts place their windows
 * inside the parent's and take part in its widening and tab order. RunModal blocks until EndModal
 * has stored the result and closed the window.
 */
#include "QtHost.h"

#include "QtPlatform.h"
#include "QtMenus.h"
#include "SpinArrows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QShortcut>
#include <QKeySequence>

#include <algorithm>
#include <limits>

namespace {
// Name of the widget property holding a label's caption with its ampersands, which the displayed
// text may have lost.
const char* const kRawText = "kestraText";

// Statics show "&&" as "&" and drop the single "&" of a mnemonic.
QString DisplayText(const QString& strRaw) { return VisibleCaption(strRaw); }

// The top-level window: Esc and the close button take the dialog's cancel
// path instead of closing the window behind the dialog's back.
class KestraQDialog : public QDialog
{
public:
    explicit KestraQDialog(QtHost& host) : m_host(host) {}
    // Does not call the base class, so the window stays up until the dialog decides to end and
    // EndModal calls done.
    void reject() override { m_host.UserCancel(); }

protected:
    // The window menu opens on the dialog's free area.
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (QMenu* menu = m_host.WindowMenu())
            menu->exec(event->globalPos());
    }

private:
    QtHost& m_host;
};

// Focus changes of the edits and tool-tip requests of every control.
class ControlFilter : public QObject
{
public:
    ControlFilter(QtHost& host, QObject* parent) : QObject(parent), m_host(host) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QWidget* w = qobject_cast<QWidget*>(watched);
        // Widgets missing from the host's map, such as later labels with a shared id, give 0 here.
        int nID = w ? m_host.IdOf(w) : 0;
        if (!w || !m_host.Has(nID))
            return false;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            // Only moves inside the window count, as in the headless backend.
            auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Switching to another window or opening a popup would otherwise look like leaving the
            // field and trigger the dialog's kill-focus handling.
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
                return false;
            if (m_host.KindOf(nID) == ControlKind::Edit)
                m_host.UserFire(nID, event->type() == QEvent::FocusIn ? UiEvent::SetFocus
                                                                     : UiEvent::KillFocus);
            return false;
        }
        case QEvent::ToolTip: {
            auto* help = static_cast<QHelpEvent*>(event);
            // Asked anew on each request, so the tip can follow the dialog's state. It is stored
            // even when empty, for the driver to read.
            QString strTip = m_host.Dlg().QueryToolTip(nID);
            m_host.strLastToolTip = strTip;
            if (strTip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), strTip, w);
            // Handled here; letting it through would let Qt add its own tip handling.
            return true;
        }
        default:
            return false;
        }
    }

private:
    QtHost& m_host;
};

// A window that may be widened tells its host how much wider it is.
class WidthFilter : public QObject
{
public:
    WidthFilter(QtHost& host, int nBaseWidth, QObject* parent)
        : QObject(parent), m_host(host), m_nBaseWidth(nBaseWidth) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Measured against the template width, not the last size: with a base of 300 pixels a
        // window of 340 reports 40, and one of 290 reports 0.
        if (event->type() == QEvent::Resize && watched == m_host.Window())
            m_host.FollowWidth(std::max(0, m_host.Window()->width() - m_nBaseWidth));
        return false;
    }

private:
    QtHost& m_host;
    int m_nBaseWidth;
};

bool TakesTabFocus(const QWidget* w) { return w && (w->focusPolicy() & Qt::TabFocus); }
}

QtHost::QtHost(QtPlatform& platform, Dialog& dlg, const DialogTemplate& tmpl, QtHost* pParent)
    : DialogHost(dlg, tmpl), m_platform(platform), m_pParent(pParent), m_driver(*this)
{
    m_strTitle = tmpl.strCaption;
    // A child needs its parent's window to exist already, and enters the parent's list so that
    // widening, tab order and the driver can find it.
    if (m_pParent) {
        m_pWindow = new QWidget(m_pParent->Window());
        m_pParent->m_children.push_back(this);
    } else {
        m_pDialog = new KestraQDialog(*this);
        m_pDialog->setWindowTitle(m_strTitle);
        m_pWindow = m_pDialog;
    }
    m_pWindow->setObjectName(QStringLiteral("dialog%1").arg(tmpl.nID));
    m_pWindow->setProperty("kestraTemplateId", tmpl.nID);
    // Set before the controls exist: they inherit the font, and a combo's height is taken from a
    // size hint that depends on it.
    m_pWindow->setFont(QtPlatform::DialogFont());
    const QSize size = ToPixels(QRect(0, 0, tmpl.nWidth, tmpl.nHeight)).size();
    if (tmpl.bResizableX) {
        // Wider only: the heights of the rows are the template's.
        m_pWindow->setMinimumSize(size);
        m_pWindow->setMaximumHeight(size.height());
        m_pWindow->resize(size);
        m_pWindow->installEventFilter(new WidthFilter(*this, size.width(), m_pWindow));
    } else {
        m_pWindow->setFixedSize(size);
    }
    // Comes after the window has its font and size, as both feed into the controls.
    Build();
    // A child window appears with its parent, while a top-level one waits for exec.
    if (m_pParent)
        m_pWindow->show();
}

QtHost::~QtHost()
{
    // Stopped first so that no timeout can reach a half-destroyed host.
    for (auto& [id, timer] : m_timers)
        timer->stop();
    if (m_pParent) {
        // The parent must not keep a pointer to this host, or its next widening or tab pass would
        // follow it.
        auto& siblings = m_pParent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // Widgets going away may still report focus changes; they no longer
    // belong to the dialog.
    m_widgets.clear();
    // Takes the controls, timers and filters along, since they have this window as parent.
    delete m_pWindow.data();
}

QRect QtHost::ToPixels(const QRect& du) const
{
    DialogBaseUnits bu = QtPlatform::BaseUnits();
    // Rounds to the nearest pixel by adding half the divisor. With a character width of 6, 51
    // units give (306 + 2) / 4 = 77, where plain division would give 76. Horizontal units are
    // quarters of a character, vertical ones eighths.
    auto px = [](int v, int base, int div) { return (v * base + div / 2) / div; };
    return QRect(px(du.x(), bu.cxChar, 4), px(du.y(), bu.cyChar, 8), px(du.width(), bu.cxChar, 4),
                 px(du.height(), bu.cyChar, 8));
}

void QtHost::Build()
{
    // Must exist before the first AddWidget, which installs it on the new control.
    m_pFilter = new ControlFilter(*this, m_pWindow);
    std::vector<QWidget*> groupBoxes;
    for (const ControlTemplate& c : Template().controls) {
        QWidget* w = AddWidget(c);
        if (c.kind == ControlKind::GroupBox)
            groupBoxes.push_back(w);
    }
    // Frames stay behind the controls they surround.
    for (QWidget* w : groupBoxes)
        w->lower();
    // Needs the complete set of controls, because a label's target comes after it in the template.
    SetLabelBuddies();
}

void QtHost::SetLabelBuddies()
{
    const auto& controls = Template().controls;
    for (size_t i = 0; i < controls.size(); ++i) {
        const ControlTemplate& c = controls[i];
        // A caption that changes when shown contains an ampersand; labels without one need no
        // target.
        if (c.kind != ControlKind::Static || DisplayText(c.strCaption) == c.strCaption)
            continue;
        for (size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* next = Widget(controls[j].nID);
            // Skips to the first later control that Tab can reach, so a label before an image and
            // an edit serves the edit.
            if (!TakesTabFocus(next) || controls[j].kind == ControlKind::Static)
                continue;
            // Labels share one id, so the label is found by its place.
            for (QLabel* l : m_pWindow->findChildren<QLabel*>(QString::number(c.nID), Qt::FindDirectChildrenOnly))
                if (l->property(kRawText).toString() == c.strCaption && !l->buddy()) {
                    // With a buddy QLabel handles the ampersand itself, so the raw caption goes
                    // back in: "&Name" then shows an underlined N, and Alt+N moves to the field.
                    l->setText(c.strCaption);
                    l->setBuddy(next);
                    break;
                }
            // Stops at the first suitable control even when no label was matched, so a mnemonic
            // never jumps to a more distant field.
            break;
        }
    }
}

void QtHost::FollowWidth(int nExtraWidth)
{
    for (const ControlTemplate& c : Template().controls) {
        QWidget* w = Widget(c.nID);
        auto base = m_baseGeometry.find(c.nID);
        if (!w || base == m_baseGeometry.end() || !(c.bStretchX || c.bFollowRight))
            continue;
        // Starts from the stored template geometry, so repeated calls don't add up. With left 200,
        // width 50 and 40 extra pixels, a stretching control becomes 90 wide and a right-following
        // one moves to 240; stretching wins if both are set.
        QRect rect = base->second;
        if (c.bStretchX)
            rect.setWidth(rect.width() + nExtraWidth);
        else
            rect.moveLeft(rect.left() + nExtraWidth);
        w->setGeometry(rect);
    }
    for (QtHost* child : m_children)
        if (child->Template().bResizableX) {
            // The child's own base width is converted afresh, then widened by the same amount and
            // passed down to its controls.
            const int nBase = child->ToPixels(QRect(0, 0, child->Template().nWidth, 0)).width();
            child->Window()->setFixedWidth(nBase + nExtraWidth);
            child->FollowWidth(nExtraWidth);
        }
}

void QtHost::CollectTabChain(std::vector<QWidget*>& chain) const
{
    // Sorted as a copy, since the order of m_children is what the driver's child index refers to.
    std::vector<QtHost*> children = m_children;
    // Stable, so children at the same height keep the order in which they were created.
    std::stable_sort(children.begin(), children.end(),
                     [](QtHost* a, QtHost* b) { return a->Window()->y() < b->Window()->y(); });
    auto next = children.begin();
    // The iterator only moves forward, so each child is inserted once. With controls at 10 and 80
    // and a child at 40, the chain is the first control, the child's controls, then the second
    // control.
    auto addChildrenAbove = [&](int nTop) {
        for (; next != children.end() && (*next)->Window()->y() < nTop; ++next)
            (*next)->CollectTabChain(chain);
    };
    for (const ControlTemplate& c : Template().controls) {
        QWidget* w = Widget(c.nID);
        if (!TakesTabFocus(w) || c.kind == ControlKind::Static)
            continue;
        addChildrenAbove(w->y());
        chain.push_back(w);
    }
    // No position reaches this limit in practice, so it flushes the children below the last
    // control.
    addChildrenAbove(std::numeric_limits<int>::max());
}

void QtHost::ApplyTabOrder()
{
    std::vector<QWidget*> chain;
    CollectTabChain(chain);
    // Links neighbours pairwise; a chain of none or one needs no link.
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QWidget* QtHost::AddWidget(const ControlTemplate& c)
{
    QWidget* w = CreateControl(c);
    w->setObjectName(QString::number(c.nID));
    QRect rect = ToPixels(c.rect);
    // A combo's template height includes its dropped list.
    if (c.kind == ControlKind::ComboList)
        rect.setHeight(std::min(rect.height(), w->sizeHint().height()));
    w->setGeometry(rect);
    // The first control with an id sets the base geometry, matching the widget that the id
    // addresses.
    if (!m_baseGeometry.count(c.nID))
        m_baseGeometry[c.nID] = rect;
    w->setEnabled(!c.bDisabled);
    w->setVisible(c.bVisible);
    w->installEventFilter(m_pFilter);
    if (m_widgets.count(c.nID))
        return w;  // labels share one id; only the first is addressed
    // The wish is recorded apart from the widget, because isVisible is false until the window
    // itself is shown.
    m_visible[c.nID] = c.bVisible;
    m_widgets[c.nID] = w;
    if (c.kind == ControlKind::RadioButton) {
        QButtonGroup* pGroup = RadioGroupFor(c);
        pGroup->addButton(static_cast<QRadioButton*>(w));
        // Remembered for the next radio button to join and for SetCheck to relax.
        m_groups[c.nID] = pGroup;
    }
    return w;
}

QButtonGroup* QtHost::RadioGroupFor(const ControlTemplate& c)
{
    const auto& controls = Template().controls;
    // Position in the template decides the group, so the control is looked up there by id.
    auto it = std::find_if(controls.begin(), controls.end(),
                           [&c](const ControlTemplate& t) { return t.nID == c.nID; });
    // Joins the group of the control just before it unless it starts one itself. For radios A, B
    // and C with bGroup on A and C, A and B share a group and C gets its own; any other kind in
    // between also splits them.
    if (!c.bGroup && it != controls.begin() && std::prev(it)->kind == ControlKind::RadioButton)
        if (QButtonGroup* pGroup = GroupOf(std::prev(it)->nID))
            return pGroup;
    // Owned by the window, so it outlives the removal of single buttons.
    auto* pGroup = new QButtonGroup(m_pWindow);
    pGroup->setExclusive(true);
    return pGroup;
}

void QtHost::CreateItem(const ControlTemplate& control)
{
    AddWidget(control);
}

void QtHost::DestroyItem(int nID)
{
    QWidget* w = Widget(nID);
    // Forgotten first: a widget going away may still report a focus change.
    m_widgets.erase(nID);
    m_baseGeometry.erase(nID);
    m_visible.erase(nID);
    m_groups.erase(nID);
    // An unknown id arrives here as null, and deleting null does nothing.
    delete w;
}

QWidget* QtHost::CreateControl(const ControlTemplate& c)
{
    const int nID = c.nID;
    switch (c.kind) {
    case ControlKind::PushButton: {
        auto* b = new QPushButton(c.strCaption, m_pWindow);
        b->setDefault(c.bDefaultButton);
        // clicked comes from the user or click(), not from setChecked, so SetCheck raises no
        // event. With b as context the connection ends with the button.
        QObject::connect(b, &QPushButton::clicked, b, [this, nID] { UserFire(nID, UiEvent::Clicked); });
        if (!c.strShortcut.isEmpty()) {
            // Its own shortcut, beside the mnemonic of its caption.
            auto* key = new QShortcut(QKeySequence(c.strShortcut), m_pWindow);
            QObject::connect(key, &QShortcut::activated, b, [b] {
                // The shortcut belongs to the window and works wherever the focus is, so the
                // button's state has to be tested here.
                if (b->isEnabled() && b->isVisible())
                    b->click();
            });
        }
        return b;
    }
    case ControlKind::CheckBox: {
        auto* b = new QCheckBox(c.strCaption, m_pWindow);
        QObject::connect(b, &QCheckBox::clicked, b, [this, nID] { UserFire(nID, UiEvent::Clicked); });
        return b;
    }
    case ControlKind::RadioButton: {
        auto* b = new QRadioButton(c.strCaption, m_pWindow);
        // Otherwise Qt would make all radios in this window exclude each other; the button groups
        // do it per group instead.
        b->setAutoExclusive(false);
        QObject::connect(b, &QRadioButton::clicked, b, [this, nID] { UserFire(nID, UiEvent::Clicked); });
        return b;
    }
    case ControlKind::Edit: {
        auto* e = new QLineEdit(m_pWindow);
        e->setReadOnly(c.bReadOnly);
        // textEdited reports user edits and not setText, so texts set by the dialog don't come
        // back as changes.
        QObject::connect(e, &QLineEdit::textEdited, e,
                         [this, nID] { UserFire(nID, UiEvent::TextChanged); });
        return e;
    }
    case ControlKind::ComboList: {
        auto* cb = new QComboBox(m_pWindow);
        cb->setEditable(false);
        // activated reports a user's pick, even of the same item, and stays silent for
        // setCurrentIndex.
        QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), cb,
                         [this, nID] { UserFire(nID, UiEvent::SelChanged); });
        return cb;
    }
    case ControlKind::Static:
    case ControlKind::ColorStatic: {
        auto* l = new QLabel(m_pWindow);
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Kept beside the shown text so that Text can return the caption as the dialog set it.
        l->setProperty(kRawText, c.strCaption);
        l->setText(DisplayText(c.strCaption));
        QPalette pal = l->palette();
        // A fixed black, equal to the headless default, so the system theme does not change what
        // TextColor reports.
        pal.setColor(QPalette::WindowText, QColor(0, 0, 0));
        l->setPalette(pal);
        return l;
    }
    case ControlKind::GroupBox:
        return new QGroupBox(c.strCaption, m_pWindow);
    case ControlKind::Spin: {
        auto* s = new SpinArrows(m_pWindow);
        s->onDelta = [this, nID](int nDelta) { FireSpin(nID, nDelta); };
        return s;
    }
    case ControlKind::Image: {
        auto* l = new QLabel(m_pWindow);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setScaledContents(false);
        return l;
    }
    case ControlKind::IconButton: {
        auto* b = new QToolButton(m_pWindow);
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(false);
        QObject::connect(b, &QToolButton::clicked, b, [this, nID] { UserFire(nID, UiEvent::Clicked); });
        return b;
    }
    // Leaves the switch for the plain frame below, an invisible holder for a place in the layout.
    case ControlKind::ChildFrame:
        break;
    }
    auto* f = new QFrame(m_pWindow);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

QWidget* QtHost::Widget(int nID) const
{
    auto it = m_widgets.find(nID);
    return it == m_widgets.end() ? nullptr : it->second;
}

int QtHost::IdOf(const QWidget* pWidget) const
{
    // A linear search, fine for one dialog's controls; 0 tells callers that the widget is not one
    // of them.
    for (const auto& [id, w] : m_widgets)
        if (w == pWidget)
            return id;
    return 0;
}

QButtonGroup* QtHost::GroupOf(int nID) const
{
    auto it = m_groups.find(nID);
    return it == m_groups.end() ? nullptr : it->second;
}

QString QtHost::Text(int nID) const
{
    QWidget* w = Widget(nID);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    // Without a selection the text is empty, which keeps it apart from any item.
    if (auto* cb = qobject_cast<QComboBox*>(w))
        return cb->currentIndex() >= 0 ? cb->currentText() : QString();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->property(kRawText).toString();
    return QString();
}

void QtHost::SetText(int nID, const QString& strText)
{
    // A combo list has no branch, so its text can't be set this way; its selection goes through
    // SetCurSel.
    QWidget* w = Widget(nID);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(strText);  // textEdited stays silent: the core raises the change
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(strText);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(strText);
    else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setProperty(kRawText, strText);
        // A label with a buddy needs the ampersand to keep its mnemonic; one without would show it
        // literally.
        l->setText(l->buddy() ? strText : DisplayText(strText));
    }
}

bool QtHost::Enabled(int nID) const
{
    QWidget* w = Widget(nID);
    // Relative to the window, so a control still counts as enabled while the whole dialog is
    // disabled from outside.
    return w && w->isEnabledTo(m_pWindow);
}

void QtHost::SetEnabled(int nID, bool bEnable)
{
    if (QWidget* w = Widget(nID))
        w->setEnabled(bEnable);
}

bool QtHost::Visible(int nID) const
{
    // Returns what was asked for, not what is on screen, so the answer is right before the dialog
    // opens.
    auto it = m_visible.find(nID);
    return it != m_visible.end() && it->second;
}

void QtHost::SetVisible(int nID, bool bShow)
{
    if (QWidget* w = Widget(nID)) {
        m_visible[nID] = bShow;
        w->setVisible(bShow);
    }
}

int QtHost::Check(int nID) const
{
    auto* b = qobject_cast<QAbstractButton*>(Widget(nID));
    return b && b->isChecked() ? 1 : 0;
}

void QtHost::SetCheck(int nID, int nCheck)
{
    auto* b = qobject_cast<QAbstractButton*>(Widget(nID));
    if (!b)
        return;
    // An exclusive group refuses to uncheck its checked button.
    QButtonGroup* g = GroupOf(nID);
    // Lifted for the one change and restored after it, which allows a group with no button
    // checked.
    if (g)
        g->setExclusive(false);
    b->setChecked(nCheck != 0);
    if (g)
        g->setExclusive(true);
}

QStringList QtHost::Items(int nID) const
{
    QStringList items;
    if (auto* cb = qobject_cast<QComboBox*>(Widget(nID)))
        for (int i = 0; i < cb->count(); ++i)
            items.append(cb->itemText(i));
    return items;
}

void QtHost::SetItems(int nID, const QStringList& items)
{
    if (auto* cb = qobject_cast<QComboBox*>(Widget(nID))) {
        cb->clear();
        cb->addItems(items);
        // Adding to an empty combo selects its first item by itself; this returns to no selection,
        // as -1 in the headless record.
        cb->setCurrentIndex(-1);
    }
}

int QtHost::CurSel(int nID) const
{
    auto* cb = qobject_cast<QComboBox*>(Widget(nID));
    return cb ? cb->currentIndex() : -1;
}

void QtHost::SetCurSel(int nID, int nIndex)
{
    if (auto* cb = qobject_cast<QComboBox*>(Widget(nID)))
        cb->setCurrentIndex(nIndex);
}

void QtHost::GetSel(int nID, int& nStart, int& nEnd) const
{
    nStart = nEnd = 0;
    auto* e = qobject_cast<QLineEdit*>(Widget(nID));
    if (!e)
        return;
    if (e->hasSelectedText()) {
        nStart = e->selectionStart();
        nEnd = e->selectionEnd();
    } else {
        // Without a selection both ends report the caret; controls other than edits give 0 and 0.
        nStart = nEnd = e->cursorPosition();
    }
}

void QtHost::SetSel(int nID, int nStart, int nEnd)
{
    auto* e = qobject_cast<QLineEdit*>(Widget(nID));
    if (!e)
        return;
    // An empty range is a caret move. Otherwise the second argument is a length: 2 to 5 selects
    // three characters.
    if (nStart == nEnd)
        e->setCursorPosition(nEnd);
    else
        e->setSelection(nStart, nEnd - nStart);  // the cursor ends at nEnd
}

// A selection is left alone, since setting the cursor would drop it.
void QtHost::ScrollCaret(int nID)
{
    // A line edit scrolls to its cursor whenever the cursor is set.
    if (auto* e = qobject_cast<QLineEdit*>(Widget(nID)))
        if (!e->hasSelectedText())
            e->setCursorPosition(e->cursorPosition());
}

bool QtHost::ReadOnly(int nID) const
{
    auto* e = qobject_cast<QLineEdit*>(Widget(nID));
    return e && e->isReadOnly();
}

void QtHost::SetReadOnly(int nID, bool bReadOnly)
{
    if (auto* e = qobject_cast<QLineEdit*>(Widget(nID)))
        e->setReadOnly(bReadOnly);
}

void QtHost::SetSpinRange(int nID, int nLower, int nUpper)
{
    if (auto* s = dynamic_cast<SpinArrows*>(Widget(nID))) {
        // Only the limits change; the current position is not pulled into the new range.
        s->nLower = nLower;
        s->nUpper = nUpper;
    }
}

void QtHost::GetSpinRange(int nID, int& nLower, int& nUpper) const
{
    nLower = nUpper = 0;
    if (auto* s = dynamic_cast<SpinArrows*>(Widget(nID))) {
        nLower = s->nLower;
        nUpper = s->nUpper;
    }
}

int QtHost::SpinPos(int nID) const
{
    auto* s = dynamic_cast<SpinArrows*>(Widget(nID));
    return s ? s->nPos : 0;
}

void QtHost::SetSpinPos(int nID, int nPos)
{
    if (auto* s = dynamic_cast<SpinArrows*>(Widget(nID)))
        s->nPos = nPos;
}

int QtHost::TextWidth(int nID, const QString& strText) const
{
    QWidget* w = Widget(nID);
    // In pixels of the control's own font, the same unit as TextRoom, so the two can be compared.
    return w ? w->fontMetrics().horizontalAdvance(strText) : 0;
}

int QtHost::TextRoom(int nID) const
{
    QWidget* w = Widget(nID);
    auto* e = qobject_cast<QLineEdit*>(w);
    if (!e)
        return w ? w->contentsRect().width() : 0;
    // The area a line edit draws its text in: inside its frame and margins.
    QStyleOptionFrame opt;
    // The option is filled as the line edit does for painting, so the style returns the area
    // really used for text.
    opt.initFrom(e);
    opt.rect = e->rect();
    opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
    opt.state |= QStyle::State_Sunken;
    QRect area = e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e);
    const QMargins margins = e->textMargins();
    const int nInnerMargin = 2;  // what a line edit keeps on each side of its text
    // An area of 100 pixels without text margins leaves 96; very narrow fields give 0 rather than
    // a negative room.
    return std::max(0, area.width() - margins.left() - margins.right() - 2 * nInnerMargin);
}

QColor QtHost::TextColor(int nID) const
{
    QWidget* w = Widget(nID);
    return w ? w->palette().color(QPalette::WindowText) : QColor();
}

void QtHost::SetTextColor(int nID, const QColor& color)
{
    if (QWidget* w = Widget(nID)) {
        // Works on a copy of the palette and sets it back, so the other colours stay.
        QPalette pal = w->palette();
        pal.setColor(QPalette::WindowText, color);
        w->setPalette(pal);
        w->update();
    }
}

bool QtHost::SetImage(int nID, const QImage& image)
{
    auto* l = qobject_cast<QLabel*>(Widget(nID));
    if (!l)
        return false;
    // Natural size at the top-left corner; the label's rectangle clips it.
    l->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    // A null image clears the label and returns false, so the result tells whether a picture is
    // showing.
    return !image.isNull();
}

void QtHost::SetIcon(int nID, const QImage& icon)
{
    if (auto* b = qobject_cast<QAbstractButton*>(Widget(nID)))
        b->setIcon(QIcon(QPixmap::fromImage(icon)));
}

void QtHost::SetFocusTo(int nID)
{
    if (QWidget* w = Widget(nID))
        w->setFocus(Qt::OtherFocusReason);
}

int QtHost::FocusId() const
{
    QWidget* w = QApplication::focusWidget();
    // Focus inside a child dialog shares the window but not this host's map, so it gives 0 here;
    // the child reports it.
    return w && w->window() == m_pWindow->window() ? IdOf(w) : 0;
}

QPoint QtHost::ControlScreenBottomLeft(int nID) const
{
    QWidget* w = Widget(nID);
    // An unknown id falls back to the window's top-left corner, so a menu still opens near the
    // dialog.
    return w ? w->mapToGlobal(QPoint(0, w->height())) : m_pWindow->mapToGlobal(QPoint());
}

QString QtHost::Title() const { return m_pDialog ? m_pDialog->windowTitle() : m_strTitle; }

void QtHost::SetTitle(const QString& strTitle)
{
    m_strTitle = strTitle;
    if (m_pDialog)
        m_pDialog->setWindowTitle(strTitle);
}

void QtHost::MoveTo(QPoint topLeftDu)
{
    // Only a child has a place to be moved to; a top-level window's position is left to the window
    // system.
    if (m_pParent)
        m_pWindow->move(ToPixels(QRect(topLeftDu, QSize(0, 0))).topLeft());
}

void QtHost::Show(bool bShow)
{
    if (m_pParent)
        m_pWindow->setVisible(bShow);
}

// A child not yet on screen because its parent is closed still counts as shown unless hidden
// explicitly; a top-level window must really be visible.
bool QtHost::IsShown() const { return m_pParent ? !m_pWindow->isHidden() : m_pWindow->isVisible(); }

void QtHost::StartTimer(unsigned nIDEvent, unsigned nElapseMs)
{
    // A reference into the map: a new id yields a null entry, filled here and reused by later
    // starts.
    QTimer*& timer = m_timers[nIDEvent];
    if (!timer) {
        timer = new QTimer(m_pWindow);
        QObject::connect(timer, &QTimer::timeout, m_pWindow, [this, nIDEvent] { FireTimer(nIDEvent); });
    }
    // Starting a running timer begins its interval again with the new length.
    timer->start(static_cast<int>(nElapseMs));
}

void QtHost::StopTimer(unsigned nIDEvent)
{
    auto it = m_timers.find(nIDEvent);
    // The timer object stays in the map, ready for another start.
    if (it != m_timers.end())
        it->second->stop();
}

void QtHost::SystemMenuChanged()
{
    if (!m_pDialog)
        return;  // child windows have no window menu
    // Rebuilt as a whole instead of patched, so the menu matches the dialog's current entries; the
    // first time there is nothing to delete.
    delete m_pSystemMenu;
    m_pSystemMenu = new QMenu(m_pDialog);
    BuildQtMenu(*m_pSystemMenu, SystemMenu(), [this](int nID) { FireSysCommand(nID); });
}

int QtHost::RunModal()
{
    if (!m_pDialog)
        return IDCANCEL;
    const int nID = Template().nID;
    // The call is queued before exec blocks and delivered by exec's own event loop.
    if (ScriptQueues* script = m_platform.Script()) {
        // The script acts once the modal loop runs, as a user would.
        QTimer::singleShot(0, m_pDialog, [this, script, nID] {
            QApplication::setActiveWindow(m_pDialog);
            // The script gets two ways out: the cancel path, which the dialog may refuse, and a
            // direct end that does not ask it.
            script->RunDialogScript(nID, Title(), m_driver, [this] { FireCancel(); },
                                    [this] { EndModal(IDCANCEL); });
        });
    }
    // Done this late so that child dialogs made during set-up are part of the chain.
    ApplyTabOrder();
    m_pDialog->exec();
    if (ScriptQueues* script = m_platform.Script())
        script->NoteDialogClosed(nID, m_nResult);
    // The stored value is the dialog's result; the return value of exec is not used.
    return m_nResult;
}

void QtHost::EndModal(int nResult)
{
    // Set before done, so that whatever runs while the window closes already finds the dialog
    // ended and the result in place.
    m_bEnded = true;
    m_nResult = nResult;
    if (m_pDialog)
        m_pDialog->done(nResult);
}
