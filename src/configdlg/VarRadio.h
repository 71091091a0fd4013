#pragma once

#include "VarControl.h"

#include <climits>
#include <functional>
#include <vector>

// Maps a radio index (position of the checked button) to the value stored in
// the field. A negative answer means the index has no value.
using VarRadioMapping = std::function<int(int nIndex)>;

// The mapping of a value table: index i gives values[i]; indexes past the
// table have no value.
VarRadioMapping VarRadioTable(std::vector<int> values);

// A radio group whose checked index is stored in the mask bits, directly or
// through a mapping.
class C_VarRadio : public C_VarControlBase
{
public:
    // Only stores what it is given; without a mapping the index is the value.
    C_VarRadio(unsigned int nControlId, int* pMember, quint32* pConfig, quint32 dwMask,
               VarRadioMapping mapping = {}, const C_VarProfileLocation& profile = {});

    // False, word unchanged, when the index is outside the field's range
    // (-1: no button checked) or the mapping has no value for it.
    bool MemberToConfig() override;
    // The first index whose value equals the field; member unchanged when
    // none does.
    bool ConfigToMember() override;
    void Exchange(DataExchange* pDX) override;

private:
    // Highest index the field can hold, kept within int.
    qint64 IndexLimit() const { return qMin<qint64>((qint64(1) << m_nBitCount) - 1, INT_MAX); }

    quint32* m_pConfig;
    quint32 m_dwMask;
    int m_nShift;
    int m_nBitCount;
    VarRadioMapping m_mapping;
};
