/*
 * Creates and removes one dialog item through its parent, with m_pParent doubling as the mark that
 * the item exists.
 */
#include "ZyWnd.h"

#include "Dialog.h"

// During destruction this runs C_ZyWnd's own Destroy, not an override in a derived class.
C_ZyWnd::~C_ZyWnd() { Destroy(); }

int C_ZyWnd::Create(Dialog* pParent, const QRect& rectDu, int nID)
{
    if (!pParent || IsCreated() || !pParent->CreateDlgItem(WindowKind(), nID, rectDu))
        return 0;
    m_pParent = pParent;
    m_nID = nID;
    return 1;
}

void C_ZyWnd::Destroy()
{
    if (!m_pParent)
        return;
    // The window may already have gone with its dialog.
    if (m_pParent->IsOpen())
        m_pParent->DestroyDlgItem(m_nID);
    m_pParent = nullptr;
    m_nID = 0;
}
