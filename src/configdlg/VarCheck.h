#pragma once

#include "VarControl.h"

// A check box over the bits of a mask: checked sets them all, unchecked
// clears them; with the invert flag the other way round.
class C_VarCheck : public C_VarControlBase
{
public:
    // Request mode: no profile location.
    C_VarCheck(unsigned int nControlId, int* pMember, quint32* pConfig, quint32 dwMask, bool bInvert);
    // Profile mode: reads the member from key of section "GenformWizard" of
    // the profile file at once (default 0).
    C_VarCheck(unsigned int nControlId, int* pMember, quint32* pConfig, quint32 dwMask,
               const QString& strProfile, const QString& strKey, bool bInvert);

    bool MemberToConfig() override;
    bool ConfigToMember() override;
    bool LoadProfile() override;
    bool SaveProfile() override;

private:
    quint32* m_pConfig;
    quint32 m_dwMask;
    bool m_bInvert;
    C_VarProfileLocation m_profile;
    int m_nDefault = 0;
};
