/*
 * Stores a radio group's checked index in a masked field, directly or through a mapping. A mapping
 * only runs from index to value, so reading the field back tries the indexes in turn until one
 * maps to the stored value.
 */
#include "VarRadio.h"

#include "Dialog.h"

VarRadioMapping VarRadioTable(std::vector<int> values)
{
    // The table moves into the closure, so the mapping owns its values and does not depend on the
    // caller's vector.
    return [values = std::move(values)](int nIndex) {
        return (nIndex >= 0 && nIndex < int(values.size())) ? values[size_t(nIndex)] : -1;
    };
}

C_VarRadio::C_VarRadio(unsigned int nControlId, int* pMember, quint32* pConfig, quint32 dwMask,
                       VarRadioMapping mapping, const C_VarProfileLocation& profile)
    : C_VarControlBase(nControlId, VarTypeRadio, pMember, nullptr, profile),
      m_pConfig(pConfig), m_dwMask(dwMask), m_nShift(MaskShift(dwMask)),
      m_nBitCount(MaskBitCount(dwMask)), m_mapping(std::move(mapping))
{
}

bool C_VarRadio::MemberToConfig()
{
    const int nIndex = *GetIntMember();
    // The field's width sets the limit even with a mapping: three mask bits allow indexes 0 to 7.
    if (nIndex < 0 || nIndex > IndexLimit())
        return false;
    const int nValue = m_mapping ? m_mapping(nIndex) : nIndex;
    if (nValue < 0)
        return false;
    // Kept to the mask so that a mapped value too large for the field cannot
    // reach the neighbouring options.
    *m_pConfig = (*m_pConfig & ~m_dwMask) | ((quint32(nValue) << m_nShift) & m_dwMask);
    return true;
}

bool C_VarRadio::ConfigToMember()
{
    const quint32 dwValue = (*m_pConfig & m_dwMask) >> m_nShift;
    if (!m_mapping)
    {
        *GetIntMember() = int(dwValue);
        return true;
    }
    // With mask 0xC0 and values {1, 3, 0, 2}, a field of 0x80 reads as 2 and is found at index 3.
    // When two indexes share a value, the lower one wins.
    for (qint64 nIndex = 0; nIndex <= IndexLimit(); ++nIndex)
    {
        const int nValue = m_mapping(int(nIndex));
        if (nValue >= 0 && quint32(nValue) == dwValue)
        {
            *GetIntMember() = int(nIndex);
            break;
        }
    }
    return true;
}



void C_VarRadio::Exchange(DataExchange* pDX)
{
    DDX_Radio(pDX, int(GetControlId()), *GetIntMember());
}
