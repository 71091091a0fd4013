/*
 * Supplies what the bindings share: the mask arithmetic that locates a field in its word, and the
 * transfer of a member to and from the profile. LoadProfile and SaveProfile pick the integer or
 * text overload by which member pointer is set, and the location ignores the call when it names no
 * file.
 */
#include "VarControl.h"

#include "IniProfile.h"

namespace
{
// The profile text buffer of the configuration-only run: 255 characters and
// the terminator.
constexpr int kProfileTextChars = 256;
} // namespace

int MaskShift(quint32 dwMask)
{
    // Without a set bit the loop below would never end. For 0xC0 it shifts six times and gives 6.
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
    // Each round clears the lowest set bit, so 0xC0 becomes 0x80 and then 0, which counts two.
    for (; dwMask != 0; dwMask &= dwMask - 1)
        ++nBits;
    return nBits;
}

C_VarProfileLocation::C_VarProfileLocation(const QString& strFile, const QString& strKey,
                                           const QString& strDefault)
    : m_strFile(strFile), m_strSection(QStringLiteral("GenformWizard")), m_strKey(strKey),
      m_strDefault(strDefault)
{
}

void C_VarProfileLocation::Load(int* pMember) const
{
    if (IsSet())
        *pMember = ProfileGetInt(m_strSection, m_strKey, m_strDefault.toInt(), m_strFile);
}

void C_VarProfileLocation::Save(const int* pMember) const
{
    if (IsSet())
        ProfileWriteString(m_strSection, m_strKey, QString::number(*pMember), m_strFile);
}

void C_VarProfileLocation::Load(QString* pMember) const
{
    if (IsSet())
        *pMember = ProfileGetString(m_strSection, m_strKey, m_strDefault, m_strFile, kProfileTextChars);
}

void C_VarProfileLocation::Save(const QString* pMember) const
{
    if (IsSet())
        ProfileWriteString(m_strSection, m_strKey, *pMember, m_strFile);
}

bool C_VarControlBase::LoadProfile()
{
    if (m_pIntMember != nullptr)
        m_profile.Load(m_pIntMember);
    else
        m_profile.Load(m_pStringMember);
    // True even when the location is unset and the member kept its value.
    return true;
}

bool C_VarControlBase::SaveProfile()
{
    if (m_pIntMember != nullptr)
        m_profile.Save(m_pIntMember);
    else
        m_profile.Save(m_pStringMember);
    return true;
}

void DDX_VarControl(DataExchange* pDX, I_VarControl* pVar)
{
    if (pVar != nullptr)
        pVar->Exchange(pDX);
}
