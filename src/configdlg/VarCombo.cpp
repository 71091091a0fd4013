/*
 * Turns a drop-down's selected text into its index in the item list and back, through a masked
 * field of the configuration word. Either direction gives up without writing when the text or the
 * index has no counterpart in the list.
 */
#include "VarCombo.h"

#include "Dialog.h"

C_VarCombo::C_VarCombo(unsigned int nControlId, QString* pMember, const QStringList& items,
                       quint32* pConfig, quint32 dwMask, const C_VarProfileLocation& profile)
    : C_VarControlBase(nControlId, VarTypeCombo, nullptr, pMember, profile),
      m_items(items), m_pConfig(pConfig), m_dwMask(dwMask), m_nShift(MaskShift(dwMask))
{
}

bool C_VarCombo::MemberToConfig()
{
    const int nIndex = m_items.indexOf(*GetStringMember());
    if (nIndex < 0)
        return false;
    // Kept to the mask so that an index too large for the field cannot reach
    // the neighbouring options.
    *m_pConfig = (*m_pConfig & ~m_dwMask) | ((quint32(nIndex) << m_nShift) & m_dwMask);
    return true;
}

bool C_VarCombo::ConfigToMember()
{
    const quint32 dwIndex = (*m_pConfig & m_dwMask) >> m_nShift;
    // A two-bit field can read 3 while a list of three items ends at index 2; at() must not be
    // reached with such an index.
    if (dwIndex >= quint32(m_items.size()))
        return false;
    *GetStringMember() = m_items.at(int(dwIndex));
    return true;
}



void C_VarCombo::Exchange(DataExchange* pDX)
{
    DDX_CBStringExact(pDX, int(GetControlId()), *GetStringMember());
}
