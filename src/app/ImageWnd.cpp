/*
 * Creates the window first, because the picture is loaded into that window's control.
 */
#include "ImageWnd.h"

#include "Dialog.h"

int C_ImageWnd::Create(Dialog* pParent, const QRect& rectDu, int nID)
{
    if (!C_ZyWnd::Create(pParent, rectDu, nID))
        return 0;
    return GetParent()->SetImageFile(GetDlgCtrlID(), m_strImagePath) ? 1 : 0;
}
