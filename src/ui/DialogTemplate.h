#pragma once

#include "KestraUiExport.h"

#include <QRect>
#include <QString>

#include <vector>

enum class ControlKind {
    PushButton,    // DefaultButton() makes it the default push button
    CheckBox,
    RadioButton,   // groups start at a control with Group()
    Edit,          // single line
    ComboList,     // drop-down list: the user picks, never types
    Static,
    ColorStatic,   // static text with its own text colour
    GroupBox,
    Spin,          // up/down arrows reporting a delta of +1 / -1
    Image,         // shows a PNG at its natural size, clipped, never scaled
    IconButton,    // small button showing an icon instead of text
    ChildFrame     // empty area that marks where a child dialog goes
};

// One control of a template. The rectangle is in dialog units.
struct KESTRA_UI_EXPORT ControlTemplate
{
    int nID = 0;
    ControlKind kind = ControlKind::Static;
    QString strCaption;
    QRect rect;
    bool bVisible = true;
    bool bDisabled = false;
    bool bGroup = false;          // starts a group (radio buttons, tab order)
    bool bReadOnly = false;       // edits
    bool bDefaultButton = false;  // push buttons
    QString strShortcut;          // push buttons: a key that clicks it, e.g. "F1"
    // When the window is widened: the control grows with it, or moves with
    // its right edge. Neither: it stays where the template puts it.
    bool bStretchX = false;
    bool bFollowRight = false;

    ControlTemplate& Hidden() { bVisible = false; return *this; }
    ControlTemplate& Disabled() { bDisabled = true; return *this; }
    ControlTemplate& Group() { bGroup = true; return *this; }
    ControlTemplate& ReadOnly() { bReadOnly = true; return *this; }
    ControlTemplate& DefaultButton() { bDefaultButton = true; return *this; }
    ControlTemplate& Shortcut(const QString& strKey) { strShortcut = strKey; return *this; }
    ControlTemplate& StretchX() { bStretchX = true; return *this; }
    ControlTemplate& FollowRight() { bFollowRight = true; return *this; }
};

// A dialog described as data: id, caption, size in dialog units and controls
// in tab order (a child dialog's controls come in before the first control
// of its parent that lies below the child's top). A "&" in a caption marks
// the mnemonic; a label's mnemonic focuses the next control that takes the
// focus. Child dialogs have no caption and are placed by their parent.
class KESTRA_UI_EXPORT DialogTemplate
{
public:
    DialogTemplate() = default;
    DialogTemplate(int nID, const QString& strCaption, int nWidth, int nHeight);

    int nID = 0;
    QString strCaption;
    int nWidth = 0;   // dialog units
    int nHeight = 0;  // dialog units
    std::vector<ControlTemplate> controls;
    // A top-level window may be widened (never narrowed below its size); a
    // child dialog then takes the width its parent gains.
    bool bResizableX = false;

    // Appends a control; the reference stays valid until the next Add.
    ControlTemplate& Add(ControlKind kind, int nID, const QString& strCaption,
                         int x, int y, int cx, int cy);

    ControlTemplate& PushButton(int nID, const QString& strCaption, int x, int y, int cx, int cy);
    ControlTemplate& DefPushButton(int nID, const QString& strCaption, int x, int y, int cx, int cy);
    ControlTemplate& CheckBox(int nID, const QString& strCaption, int x, int y, int cx, int cy);
    ControlTemplate& RadioButton(int nID, const QString& strCaption, int x, int y, int cx, int cy);
    ControlTemplate& Edit(int nID, int x, int y, int cx, int cy);
    ControlTemplate& ComboList(int nID, int x, int y, int cx, int cy);
    ControlTemplate& Static(int nID, const QString& strCaption, int x, int y, int cx, int cy);
    ControlTemplate& ColorStatic(int nID, const QString& strCaption, int x, int y, int cx, int cy);
    ControlTemplate& GroupBox(int nID, const QString& strCaption, int x, int y, int cx, int cy);
    ControlTemplate& Spin(int nID, int x, int y, int cx, int cy);
    ControlTemplate& Image(int nID, int x, int y, int cx, int cy);
    ControlTemplate& IconButton(int nID, int x, int y, int cx, int cy);
    ControlTemplate& ChildFrame(int nID, int x, int y, int cx, int cy);

    const ControlTemplate* Find(int nControlID) const;

    // The radio buttons of the group that begins at nFirstID, in template
    // order: nFirstID and the radio buttons after it up to the next control
    // that starts a group or is no radio button.
    std::vector<int> RadioGroup(int nFirstID) const;
    // The radio buttons of the group that holds nID.
    std::vector<int> RadioGroupOf(int nID) const;
};

// Process-wide register of templates, so a dialog can be made from its id as
// its resource would be. Registering an id again replaces the template.
KESTRA_UI_EXPORT void RegisterDialogTemplate(const DialogTemplate& tmpl);
KESTRA_UI_EXPORT const DialogTemplate* FindDialogTemplate(int nID);

// A caption as the window shows it: the "&" of a mnemonic dropped, "&&" as
// "&". Texts that leave the window (a form, a profile) take this form.
KESTRA_UI_EXPORT QString VisibleCaption(const QString& strCaption);

// Id value for controls that are never addressed (labels).
constexpr int IDC_STATIC = -1;
