/*
 * Passes an edit's text to and from a configuration word through converters set after
 * construction. A conversion that lacks its converter or the word changes nothing and still
 * reports success.
 */
#include "VarString.h"

#include "Dialog.h"

C_VarString::C_VarString(unsigned int nControlId, QString* pMember, quint32* pConfig,
                         const C_VarProfileLocation& profile)
    : C_VarControlBase(nControlId, VarTypeString, nullptr, pMember, profile), m_pConfig(pConfig)
{
}

void C_VarString::SetConverters(VarToWordConverter toWord, VarToTextConverter toText)
{
    // Both are replaced together, so passing only one drops the other.
    m_toWord = std::move(toWord);
    m_toText = std::move(toText);
}

bool C_VarString::MemberToConfig()
{
    // No mask is applied here: the result replaces the whole word, so the converter must carry
    // over bits it does not own.
    if (m_toWord && m_pConfig != nullptr)
        *m_pConfig = m_toWord(*GetStringMember(), *m_pConfig);
    return true;
}

bool C_VarString::ConfigToMember()
{
    if (m_toText && m_pConfig != nullptr)
        *GetStringMember() = m_toText(*m_pConfig);
    return true;
}



void C_VarString::Exchange(DataExchange* pDX)
{
    DDX_Text(pDX, int(GetControlId()), *GetStringMember());
}
