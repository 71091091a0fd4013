#include "VarControl.h"

#include "Dialog.h"
#include "IniProfile.h"

namespace
{
// The profile text buffer of the configuration-only run: 255 characters and
// the terminator.
constexpr int kProfileTextChars = 256;
} // namespace

int MaskShift(quint32 dwMask)
{
    if (dwMask == 0)
        return 0;
    int nShift = 0;
    while ((dwMask & 1u) == 0)
    {
        dwMask >>= 1;
        ++nShift;
    }
    return nShift;
}

int MaskBitCount(quint32 dwMask)
{
    int nBits = 0;
    for (; dwMask != 0; dwMask &= dwMask - 1)
        ++nBits;
    return nBits;
}

C_VarProfileLocation::C_VarProfileLocation(const QString& strFile, const QString& strKey)
    : m_strFile(strFile), m_strSection(QStringLiteral("GenformWizard")), m_strKey(strKey)
{
}

void C_VarProfileLocation::Load(int* pMember, int nDefault) const
{
    if (IsSet())
        *pMember = ProfileGetInt(m_strSection, m_strKey, nDefault, m_strFile);
}

void C_VarProfileLocation::Save(const int* pMember) const
{
    if (IsSet())
        ProfileWriteString(m_strSection, m_strKey, QString::number(*pMember), m_strFile);
}

void C_VarProfileLocation::Load(QString* pMember, const QString& strDefault) const
{
    if (IsSet())
        *pMember = ProfileGetString(m_strSection, m_strKey, strDefault, m_strFile, kProfileTextChars);
}

void C_VarProfileLocation::Save(const QString* pMember) const
{
    if (IsSet())
        ProfileWriteString(m_strSection, m_strKey, *pMember, m_strFile);
}

void DDX_VarControl(DataExchange* pDX, I_VarControl* pVar)
{
    if (pVar == nullptr)
        return;
    const int nID = int(pVar->GetControlId());
    switch (pVar->GetVarType())
    {
    case I_VarControl::VarTypeCheck:
        DDX_Check(pDX, nID, *pVar->GetIntMember());
        break;
    case I_VarControl::VarTypeCombo:
        DDX_CBStringExact(pDX, nID, *pVar->GetStringMember());
        break;
    case I_VarControl::VarTypeString:
        DDX_Text(pDX, nID, *pVar->GetStringMember());
        break;
    case I_VarControl::VarTypeRadio:
        DDX_Radio(pDX, nID, *pVar->GetIntMember());
        break;
    default:
        break;
    }
}
