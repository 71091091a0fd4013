#include "ConfigurationDlgBase.h"

#include "ChipDefaults.h"
#include "ChipItemRegistry.h"
#include "CustomerName.h"
#include "FormInfo.h"
#include "ItemProperty.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "ZyLog.h"

#include <cstdio>

namespace {

const char* const kLogSource = "ConfigurationDlgBase";

QString HexText(quint32 dwValue)
{
    return QString::number(dwValue, 16).toUpper();
}

// "%.1f" as the C library rounds it (2.25 -> "2.2"); Qt's own formatter
// would round such a tie away from zero.
QString KilobyteText(qint32 nBytes)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", nBytes * (1.0 / 1024));
    return QString::fromLatin1(buffer);
}

bool IsUpperHexDigit(QChar ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F');
}

} // namespace

C_ConfigurationDlgBase::C_ConfigurationDlgBase(FormInfo* pFormInfo, int nIDTemplate)
    : Dialog(nIDTemplate), m_pFormInfo(pFormInfo)
{
    MapDataFlashEvents();
    CheckRequest(pFormInfo);
}

C_ConfigurationDlgBase::C_ConfigurationDlgBase(const QString& strPartNo, int nIDTemplate)
    : Dialog(nIDTemplate), m_strPartNo(strPartNo)
{
    MapDataFlashEvents();
}

C_ConfigurationDlgBase::~C_ConfigurationDlgBase() = default;

void C_ConfigurationDlgBase::MapDataFlashEvents()
{
    On(UiEvent::TextChanged, IDC_DATAFLASH_BASE, &C_ConfigurationDlgBase::OnBaseAddressChange);
    OnSpin(IDC_DATAFLASH_SPIN, &C_ConfigurationDlgBase::OnDataFlashSpin);
    On(UiEvent::Clicked, IDC_DATAFLASH_CHECK, &C_ConfigurationDlgBase::OnDataFlashCheck);
}

void C_ConfigurationDlgBase::Fail(const QString& strMessage, int nLine)
{
    m_strLastError = strMessage;
    ZyLog().LogAt(strMessage, ZYLOG_ERROR, kLogSource, nLine);
}

// The first failure ends the check; the request's texts are taken only when
// everything fits.
void C_ConfigurationDlgBase::CheckRequest(FormInfo* pFormInfo)
{
    if (pFormInfo == nullptr)
        return Fail(QStringLiteral("pFormInfo is NULL1"), __LINE__);

    const QString& strChip = pFormInfo->strPartNo;
    I_ItemProperty* pChip = GetChipItem(strChip);
    if (pChip == nullptr || !pChip->IsValid())
        return Fail(QStringLiteral("Fail to load chip info %1").arg(strChip), __LINE__);

    int nDefaultCount = 0;
    pChip->GetStringList(QStringLiteral("DefaultCfg"), &nDefaultCount);
    if (pFormInfo->nConfigCount != nDefaultCount)
        return Fail(QStringLiteral("Number of config for %1 must be %2.").arg(strChip).arg(nDefaultCount),
                    __LINE__);

    // Data flash is carved out of the APROM space, so it shares APROM's limit.
    const quint32 dwApromSize = pChip->GetUInt(QStringLiteral("ApRomSize"));
    if (!LoadLimited(m_imgAprom, pFormInfo->strApromFile, dwApromSize))
        return Fail(QStringLiteral("APROM Error: ") + m_imgAprom.strError, __LINE__);
    if (!LoadLimited(m_imgDataFlash, pFormInfo->strDataFlashFile, dwApromSize))
        return Fail(QStringLiteral("Data flash Error: ") + m_imgDataFlash.strError, __LINE__);
    if (!LoadLimited(m_imgLdrom, pFormInfo->strLdromFile, pChip->GetUInt(QStringLiteral("LdRomSize"))))
        return Fail(QStringLiteral("LDROM Error: ") + m_imgLdrom.strError, __LINE__);

    if (pChip->GetBool(QStringLiteral("HasEmbeddedSPIF")))
    {
        // The property gives the flash size in bits.
        const qint32 nSpiBits = static_cast<qint32>(pChip->GetUInt(QStringLiteral("EmbeddedSPIFSize")));
        const quint32 dwSpiLimit = static_cast<quint32>(nSpiBits / 8);
        if (!LoadLimited(m_imgSpiFlash, pFormInfo->strSpiFlashFile, dwSpiLimit))
            return Fail(QStringLiteral("SPI Flash Error: ") + m_imgSpiFlash.strError, __LINE__);
    }

    m_strPartNo = pFormInfo->strPartNo;
    m_strCustomerName = pFormInfo->strCustomerName;
    m_strCustomerCode = pFormInfo->strCustomerCode;
    m_strFormFilePath = pFormInfo->strFormFilePath;
    m_bReadOnly = pFormInfo->bReadOnly;
}

void C_ConfigurationDlgBase::Release()
{
    delete this;
}

bool C_ConfigurationDlgBase::Run(bool bShowDialog)
{
    if (bShowDialog)
        return DoModal() == IDOK;
    return m_strLastError.isEmpty();
}

const QString& C_ConfigurationDlgBase::GetErrorText() const
{
    return m_strLastError;
}

int C_ConfigurationDlgBase::GetResult() const
{
    return m_nResultCode;
}

void C_ConfigurationDlgBase::ApplyCustomerEditable(Dialog* pDlg)
{
    if (pDlg == nullptr)
        return;
    bool bEditable = true;
    if (!GetCustomerName().isEmpty())
        bEditable = KestraCustomerEditable(ModuleFolder()) != 0;
    pDlg->EditSetReadOnly(IDC_CUSTOMER_NAME, !bEditable);
}

void C_ConfigurationDlgBase::DoDataExchange(DataExchange* pDX)
{
    Dialog::DoDataExchange(pDX);
    for (const auto& pVar : m_vecVarControls)
        DDX_VarControl(pDX, pVar.get());
    m_spinDataFlash = IDC_DATAFLASH_SPIN;
}

void C_ConfigurationDlgBase::VarsToConfig(bool bLogFailures)
{
    RunVarStep(&I_VarControl::MemberToConfig, bLogFailures ? "member to config" : nullptr);
}

void C_ConfigurationDlgBase::ConfigToVars(bool bLogFailures)
{
    RunVarStep(&I_VarControl::ConfigToMember, bLogFailures ? "config to member" : nullptr);
}

void C_ConfigurationDlgBase::RunVarStep(bool (I_VarControl::*pfnStep)(), const char* pszLogAs)
{
    for (const auto& pVar : m_vecVarControls)
        if (!(pVar.get()->*pfnStep)() && pszLogAs != nullptr)
            ZYLOG_AT(ZYLOG_ERROR, kLogSource,
                     QStringLiteral("Error convert %1. ID:%2l, VarType:%3")
                         .arg(QLatin1String(pszLogAs))
                         .arg(pVar->GetControlId())
                         .arg(pVar->GetVarType()));
}

void C_ConfigurationDlgBase::LoadVarProfiles()
{
    for (const auto& pVar : m_vecVarControls)
        pVar->LoadProfile();
}

void C_ConfigurationDlgBase::SaveVarProfiles()
{
    for (const auto& pVar : m_vecVarControls)
        pVar->SaveProfile();
}

bool C_ConfigurationDlgBase::OnInitDialog()
{
    const bool bResult = Dialog::OnInitDialog();
    SpinSetRange(m_spinDataFlash, 0, 0x7FFF);
    return bResult;
}

void C_ConfigurationDlgBase::OnOK()
{
    if (m_pFormInfo != nullptr)
        m_pFormInfo->strFormFilePath = m_strFormFilePath;
    EndDialog(IDOK);
}

void C_ConfigurationDlgBase::UpdateControlState()
{
    const bool bChecked = IsDlgButtonChecked(IDC_DATAFLASH_CHECK) != 0;
    EnableDlgItem(IDC_DATAFLASH_SPIN, bChecked);
    EnableDlgItem(IDC_DATAFLASH_BASE, bChecked);
    if (!bChecked)
    {
        SetDlgItemText(IDC_DATAFLASH_SIZE, QStringLiteral("0"));
        return;
    }
    const quint32 dwBase = ParseHexWord(GetDlgItemText(IDC_DATAFLASH_BASE));
    const qint32 nSize = static_cast<qint32>(static_cast<quint32>(ApromSize()) - dwBase);
    if (nSize < 0)
        SetDlgItemText(IDC_DATAFLASH_SIZE, QStringLiteral("Invalid"));
    else
        SetDlgItemText(IDC_DATAFLASH_SIZE, KilobyteText(nSize));
}

// Checking the box places the data flash right above the APROM image.
void C_ConfigurationDlgBase::OnDataFlashCheck()
{
    if (IsDlgButtonChecked(IDC_DATAFLASH_CHECK))
    {
        const qint32 nAlign = GetDataFlashAlignment();
        const qint32 nImageSize = static_cast<qint32>(m_imgAprom.nSize);
        const qint32 nBase = (nImageSize + nAlign - 1) / nAlign * nAlign;
        SetDlgItemText(IDC_DATAFLASH_BASE, HexText(static_cast<quint32>(nBase)));
    }
    OnOptionChanged();
}

// Steps the data flash size by the alignment; the base follows from it. The
// spin's own position is never used.
int C_ConfigurationDlgBase::OnDataFlashSpin(int nDelta)
{
    const quint32 dwAprom = static_cast<quint32>(ApromSize());
    const quint32 dwBase = ParseHexWord(GetDlgItemText(IDC_DATAFLASH_BASE));
    qint32 nRemaining = static_cast<qint32>(dwAprom - dwBase);
    if (nRemaining < 0)
        nRemaining = 0;
    const quint32 dwAlign = static_cast<quint32>(GetDataFlashAlignment());
    const quint32 dwSteps = static_cast<quint32>(nRemaining) / dwAlign + static_cast<quint32>(nDelta);
    const qint32 nNewSize = static_cast<qint32>(dwAlign * dwSteps);
    if (nNewSize < 0 || nNewSize > ApromSize())
    {
        // An out-of-range base can be brought back by a spin: size 0.
        if (GetDlgItemText(IDC_DATAFLASH_SIZE) == QLatin1String("Invalid"))
            SetDlgItemText(IDC_DATAFLASH_BASE, HexText(dwAprom));
        return 0;
    }
    SetDlgItemText(IDC_DATAFLASH_BASE, HexText(dwAprom - static_cast<quint32>(nNewSize)));
    return 0;
}

// The base address edit types in overwrite mode: a hex digit replaces the
// digit after it, so the field keeps its width.
void C_ConfigurationDlgBase::OnBaseAddressChange()
{
    int nStart = 0;
    int nCaret = 0;
    EditGetSel(IDC_DATAFLASH_BASE, nStart, nCaret);
    const QString strUpper = GetDlgItemText(IDC_DATAFLASH_BASE).toUpper();
    QString strResult = strUpper;
    if (nCaret > 0 && nCaret < strResult.size() && IsUpperHexDigit(strResult[nCaret - 1]))
        strResult.remove(nCaret, 1);
    if (strResult != strUpper)
        SetDlgItemText(IDC_DATAFLASH_BASE, strResult);
    EditSetSel(IDC_DATAFLASH_BASE, nCaret, nCaret);
    EditScrollCaret(IDC_DATAFLASH_BASE);
    OnOptionChanged();
}
