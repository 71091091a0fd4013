#pragma once

#include "DialogTemplate.h"

#include <QRect>

class Dialog;

// A plain child window: a control made at run time inside an open dialog,
// over a rectangle in the dialog's units. Repainting, and passing an
// invalidated area up to the parent, is the framework's business here.
class C_ZyWnd
{
public:
    C_ZyWnd() = default;
    virtual ~C_ZyWnd();
    C_ZyWnd(const C_ZyWnd&) = delete;
    C_ZyWnd& operator=(const C_ZyWnd&) = delete;

    // Makes the visible child window; nonzero on success.
    virtual int Create(Dialog* pParent, const QRect& rectDu, int nID);
    // Takes the window down; the object stays with its owner.
    virtual void Destroy();

    bool IsCreated() const { return m_pParent != nullptr; }
    int GetDlgCtrlID() const { return m_nID; }
    Dialog* GetParent() const { return m_pParent; }

protected:
    // The kind of control the window is made of.
    virtual ControlKind WindowKind() const { return ControlKind::Static; }

private:
    Dialog* m_pParent = nullptr;
    int m_nID = 0;
};
