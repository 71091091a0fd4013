#pragma once

#include "KestraUiExport.h"

#include <QColor>
#include <QString>
#include <QStringList>

class Dialog;

// The user's hands on one open dialog, as a test script sees them. Every
// action goes through the same paths as a person's would: a disabled or
// hidden control ignores it, and the dialog's handlers run before the call
// returns. Readers report what the screen shows.
class KESTRA_UI_EXPORT DialogDriver
{
public:
    virtual ~DialogDriver();

    virtual Dialog& Dlg() = 0;
    virtual bool IsOpen() const = 0;

    // Moves the focus to the control and clicks it (buttons, check boxes,
    // radio buttons). A check box toggles.
    virtual void Click(int nID) = 0;
    // Focuses an edit and types the characters one by one at the caret,
    // replacing a selection; the text-changed event is raised per keystroke.
    virtual void Type(int nID, const QString& strText) = 0;
    // Focuses an edit and presses Backspace nCount times.
    virtual void Backspace(int nID, int nCount = 1) = 0;
    // Focuses an edit and selects its whole text with the select-all key.
    virtual void SelectAll(int nID) = 0;
    // The user selects text in an edit (the caret goes to nEnd).
    virtual void SelectText(int nID, int nStart, int nEnd) = 0;
    // The user picks the combo item with exactly this text.
    virtual void Select(int nID, const QString& strItem) = 0;
    // The user presses a spin arrow: +1 up, -1 down.
    virtual void Spin(int nID, int nDelta) = 0;
    virtual void Focus(int nID) = 0;
    virtual void PressEnter() = 0;
    virtual void PressEsc() = 0;
    // Tab: the focus moves to the next control in tab order.
    virtual void PressTab() = 0;
    // A key of the window, e.g. "F1" or "Alt+P": a button's shortcut, a
    // mnemonic ("Alt+" and the letter after "&" of a caption).
    virtual void PressKey(const QString& strKey) = 0;
    // The window's close button.
    virtual void CloseWindow() = 0;
    // The tip shown when the mouse rests on the control, empty when none.
    virtual QString HoverToolTip(int nID) = 0;
    // The user picks the entry nID of the window menu; nothing happens when
    // the menu has no such enabled entry.
    virtual void SystemCommand(int nID) = 0;

    virtual QString Title() const = 0;
    virtual QString Text(int nID) const = 0;
    virtual bool IsChecked(int nID) const = 0;
    virtual bool IsEnabled(int nID) const = 0;
    virtual bool IsVisible(int nID) const = 0;
    virtual bool IsReadOnly(int nID) const = 0;
    virtual QStringList Items(int nID) const = 0;
    virtual QString SelectedItem(int nID) const = 0;  // empty when none
    virtual int Caret(int nID) const = 0;
    virtual QColor TextColor(int nID) const = 0;
    virtual int FocusId() const = 0;
    // The window menu's entries as shown: their texts, "-" for a separator.
    virtual QStringList SystemMenuItems() const = 0;

    // Child dialogs of this dialog, in creation order.
    virtual int ChildCount() const = 0;
    virtual DialogDriver& Child(int nIndex) = 0;
};
