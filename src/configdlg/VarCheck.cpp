/*
 * Ties a check box to masked bits of a configuration word, with an int member between them:
 * Exchange links control and member, the other two methods link member and word.
 */
#include "VarCheck.h"

#include "Dialog.h"

C_VarCheck::C_VarCheck(unsigned int nControlId, int* pMember, quint32* pConfig, quint32 dwMask, bool bInvert,
                       const C_VarProfileLocation& profile)
    : C_VarControlBase(nControlId, VarTypeCheck, pMember, nullptr, profile),
      m_pConfig(pConfig), m_dwMask(dwMask), m_bInvert(bInvert)
{
}

bool C_VarCheck::MemberToConfig()
{
    const bool bOn = (*GetIntMember() != 0) != m_bInvert;
    if (bOn)
        *m_pConfig |= m_dwMask;
    else
        *m_pConfig &= ~m_dwMask;
    return true;
}

bool C_VarCheck::ConfigToMember()
{
    // Any set bit counts: inverted with mask 0x6, word 0x2 gives member 0, and MemberToConfig then
    // writes 0x6.
    const bool bSet = (*m_pConfig & m_dwMask) != 0;
    *GetIntMember() = (bSet != m_bInvert) ? 1 : 0;
    return true;
}



void C_VarCheck::Exchange(DataExchange* pDX)
{
    DDX_Check(pDX, int(GetControlId()), *GetIntMember());
}
