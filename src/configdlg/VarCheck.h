#pragma once

#include "VarControl.h"

// A check box over the bits of a mask: checked sets them all, unchecked
// clears them; with the invert flag the other way round.
class C_VarCheck : public C_VarControlBase
{
public:
    // Only stores what it is given; the dialog moves values when it needs
    // them. A binding without a profile location is a request-mode one.
    C_VarCheck(unsigned int nControlId, int* pMember, quint32* pConfig, quint32 dwMask, bool bInvert,
               const C_VarProfileLocation& profile = {});

    bool MemberToConfig() override;
    bool ConfigToMember() override;
    void Exchange(DataExchange* pDX) override;

private:
    quint32* m_pConfig;
    quint32 m_dwMask;
    bool m_bInvert;
};
