#pragma once

#include "KestraUiExport.h"

// Dialog and message-box answer codes; the values are the classic ones so that
// dialog code compares against IDOK, IDYES, ... as it always has.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum class MessageIcon { None, Information, Error, Question };
enum class MessageButtons { Ok, YesNo };

// What a control reports to its dialog.
enum class UiEvent {
    Clicked,      // buttons, check boxes, radio buttons by the user; menu commands
    TextChanged,  // every change of an edit's text, also one made by the program
    SelChanged,   // a combo selection made by the user (never by the program)
    SetFocus,     // a control gained the keyboard focus
    KillFocus,    // a control lost the keyboard focus
    SpinDelta,    // a spin arrow: delta +1 (up) or -1 (down)
    Timer,        // a dialog timer elapsed; the id is the timer id
    SysCommand    // an entry of the window menu; the id is its command id
};

// One event as it reaches a handler.
struct EventArgs
{
    int nID = 0;              // control id, menu command id or timer id
    UiEvent event = UiEvent::Clicked;
    int nDelta = 0;           // SpinDelta only
};
