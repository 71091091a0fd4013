/*
 * Holds a text colour and hands it to the attached dialog control; a colour set before Attach is
 * kept and applied then.
 */
#include "ColorStaticST.h"

#include "Dialog.h"

const QColor CColorStaticST::kDefaultTextColor(0, 0, 0);
const QColor CColorStaticST::kDefaultBkColor(240, 240, 240);

void CColorStaticST::Attach(Dialog* pDlg, int nID)
{
    m_pDlg = pDlg;
    m_nID = nID;
    if (m_pDlg)
        m_pDlg->SetTextColor(m_nID, m_textColor);
}

void CColorStaticST::SetTextColor(const QColor& color)
{
    m_textColor = color;
    if (m_pDlg)
        m_pDlg->SetTextColor(m_nID, color);
}
