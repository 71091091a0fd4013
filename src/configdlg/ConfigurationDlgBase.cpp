#include "ConfigurationDlgBase.h"

#include "ChipDefaults.h"
#include "ChipItemRegistry.h"
#include "FormInfo.h"
#include "ItemProperty.h"
#include "ZyLog.h"

#include <charconv>

namespace {

const char* const kLogSource = "ConfigurationDlgBase";

QString HexText(quint32 dwValue)
{
    return QString::number(dwValue, 16).toUpper();
}

// "%.1f" as the C library rounds it (2.25 -> "2.2"; Qt's own formatter
// would round such a tie away from zero), and always with a point: printf
// follows the desktop's locale once the application has set it ("4,0").
QString KilobyteText(qint32 nBytes)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, nBytes * (1.0 / 1024),
                                      std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// Sets a flag for the life of a scope.
class FlagScope
{
public:
    explicit FlagScope(bool& bFlag) : m_bFlag(bFlag), m_bOld(bFlag) { m_bFlag = true; }
    ~FlagScope() { m_bFlag = m_bOld; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_bFlag;
    bool m_bOld;
};

bool IsUpperHexDigit(QChar ch)
{
    return (ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F');
}

// Whether strAfter is strBefore with one character put in just before
// nCaret: a key typed without a selection.
bool IsOneCharacterTyped(const QString& strBefore, const QString& strAfter, int nCaret)
{
    return nCaret > 0 && strAfter.size() == strBefore.size() + 1
           && QString(strAfter).remove(nCaret - 1, 1) == strBefore;
}

// strText upper-cased with every character that is no hexadecimal digit
// taken out; *pRefused gets those, *pCaret moves back by those before it.
QString HexDigitsOnly(const QString& strText, QString* pRefused, int* pCaret)
{
    QString strDigits;
    const int nCaret = *pCaret;
    for (int i = 0; i < strText.size(); ++i)
    {
        const QChar ch = strText[i].toUpper();
        if (IsUpperHexDigit(ch))
            strDigits += ch;
        else
        {
            *pRefused += strText[i];
            if (i < nCaret)
                --*pCaret;
        }
    }
    return strDigits;
}

} // namespace

C_ConfigurationDlgBase::C_ConfigurationDlgBase(FormInfo* pFormInfo, int nIDTemplate)
    : C_KestraDlgBase(pFormInfo, nIDTemplate)
{
    MapDataFlashEvents();
    CheckRequest(pFormInfo);
}

C_ConfigurationDlgBase::C_ConfigurationDlgBase(const QString& strPartNo, const QString& strProfileFile,
                                               int nIDTemplate)
    : C_KestraDlgBase(strPartNo, strProfileFile, nIDTemplate)
{
    MapDataFlashEvents();
    // No image is loaded here, yet the data flash a profile places must still
    // fit the chip: the APROM limit is the chip's own.
    I_ItemProperty* pChip = GetChipItem(strPartNo);
    int bFound = 0;
    const quint32 dwApromSize = pChip != nullptr ? pChip->TryGetUInt(QStringLiteral("ApRomSize"), &bFound) : 0u;
    if (bFound)
        m_imgAprom.nSizeLimit = static_cast<qint32>(dwApromSize);
}

C_ConfigurationDlgBase::~C_ConfigurationDlgBase() = default;

void C_ConfigurationDlgBase::MapDataFlashEvents()
{
    On(UiEvent::TextChanged, IDC_DATAFLASH_BASE, &C_ConfigurationDlgBase::OnBaseAddressChange);
    On(UiEvent::KillFocus, IDC_DATAFLASH_BASE, &C_ConfigurationDlgBase::OnBaseAddressDone);
    OnSpin(IDC_DATAFLASH_SPIN, &C_ConfigurationDlgBase::OnDataFlashSpin);
    On(UiEvent::Clicked, IDC_DATAFLASH_CHECK, &C_ConfigurationDlgBase::OnDataFlashCheck);
}

// The first failure ends the check; the request's texts are taken only when
// everything fits.
void C_ConfigurationDlgBase::CheckRequest(FormInfo* pFormInfo)
{
    if (pFormInfo == nullptr)
        return void(Fail(QStringLiteral("pFormInfo is NULL1"), __LINE__));

    const QString& strChip = pFormInfo->strPartNo;
    I_ItemProperty* pChip = GetChipItem(strChip);
    if (pChip == nullptr || !pChip->IsValid())
        return void(Fail(QStringLiteral("Fail to load chip info %1").arg(strChip), __LINE__));

    int nDefaultCount = 0;
    pChip->GetStringList(QStringLiteral("DefaultCfg"), &nDefaultCount);
    if (pFormInfo->nConfigCount != nDefaultCount)
        return void(Fail(QStringLiteral("Number of config for %1 must be %2.").arg(strChip).arg(nDefaultCount),
                         __LINE__));

    // Data flash is carved out of the APROM space, so it shares APROM's limit.
    const quint32 dwApromSize = pChip->GetUInt(QStringLiteral("ApRomSize"));
    if (!LoadRequestImage(m_imgAprom, pFormInfo->strApromFile, dwApromSize, QStringLiteral("APROM Error: "),
                          __LINE__)
        || !LoadRequestImage(m_imgDataFlash, pFormInfo->strDataFlashFile, dwApromSize,
                             QStringLiteral("Data flash Error: "), __LINE__)
        || !LoadRequestImage(m_imgLdrom, pFormInfo->strLdromFile, pChip->GetUInt(QStringLiteral("LdRomSize")),
                             QStringLiteral("LDROM Error: "), __LINE__))
        return;

    if (pChip->GetBool(QStringLiteral("HasEmbeddedSPIF")))
    {
        // The property gives the flash size in bits.
        const qint32 nSpiBits = static_cast<qint32>(pChip->GetUInt(QStringLiteral("EmbeddedSPIFSize")));
        const quint32 dwSpiLimit = static_cast<quint32>(nSpiBits / 8);
        if (!LoadRequestImage(m_imgSpiFlash, pFormInfo->strSpiFlashFile, dwSpiLimit,
                              QStringLiteral("SPI Flash Error: "), __LINE__))
            return;
    }
    TakeRequestTexts(*pFormInfo);
}

void C_ConfigurationDlgBase::Prepare()
{
    if (m_bPrepared)
        return;
    m_bPrepared = true;
    if (!IsProfileMode() && !m_strLastError.isEmpty())
        return;
    BuildBindings();
    if (IsProfileMode())
        PresetFromProfile();
    else
        PresetFromRequest();
    ConfigToMembers();
}

void C_ConfigurationDlgBase::PresetFromProfile()
{
    LoadVarProfiles();
    MembersToConfig();
}

bool C_ConfigurationDlgBase::Run(bool bShowDialog)
{
    Prepare();
    return C_KestraDlgBase::Run(bShowDialog);
}

quint32 C_ConfigurationDlgBase::DataFlashBaseAboveAprom() const
{
    const qint32 nAlign = GetDataFlashAlignment();
    const qint32 nImageSize = static_cast<qint32>(m_imgAprom.nSize);
    return static_cast<quint32>((nImageSize + nAlign - 1) / nAlign * nAlign);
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
    SpinSetRange(IDC_DATAFLASH_SPIN, 0, 0x7FFF);
    InitControls();
    ApplyCustomerEditable(this);
    Recompute(false, false);
    return true;
}

void C_ConfigurationDlgBase::OnOK()
{
    if (!AcceptOk())
        return;
    if (Request() != nullptr)
        Request()->strFormFilePath = m_strFormFilePath;
    EndWithResult(KestraResultFormProduced, true);
}

void C_ConfigurationDlgBase::OnCancel()
{
    EndWithResult(KestraResultCancelled, false);
}

bool C_ConfigurationDlgBase::AcceptOk()
{
    UpdateData(true);
    MembersToConfig();
    return m_strLastError.isEmpty();
}

void C_ConfigurationDlgBase::OnOptionChanged()
{
    Recompute(true, true);
}

void C_ConfigurationDlgBase::Recompute(bool bFromControls, bool bAfter)
{
    if (m_bRecomputing)
        return;
    FlagScope recomputing(m_bRecomputing);
    if (bFromControls)
        UpdateData(true);
    MembersToConfig();
    ConfigToMembers();
    UpdateData(false);
    UpdateControlState();
    if (bAfter)
        AfterRecompute();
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
        SetBaseText(HexText(DataFlashBaseAboveAprom()));
    OnOptionChanged();
}

// A base the dialog sets itself: no edit of the user's is pending after it,
// and no note about one stands.
void C_ConfigurationDlgBase::SetBaseText(const QString& strText)
{
    FlagScope rewriting(m_bRewritingBase);
    m_bBaseEdited = false;
    m_strBaseNote.clear();
    SetDlgItemText(IDC_DATAFLASH_BASE, strText);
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
        {
            SetBaseText(HexText(dwAprom));
            OnOptionChanged();
        }
        return 0;
    }
    SetBaseText(HexText(dwAprom - static_cast<quint32>(nNewSize)));
    OnOptionChanged();
    return 0;
}

// The base address is edited as any text: a selection replaced, a paste, a
// deletion are taken as they are; a digit typed without a selection
// overwrites the digit after it, so the field keeps its width. Digits are
// upper-cased; anything else is refused as it is typed and named on the
// message line. The words follow when the edit is finished.
void C_ConfigurationDlgBase::OnBaseAddressChange()
{
    const QString strBefore = m_strBaseBefore;
    m_strBaseBefore = GetDlgItemText(IDC_DATAFLASH_BASE);
    // The recompute's rewrite of the edit, and this handler's own, are no
    // typing.
    if (m_bRecomputing || m_bRewritingBase)
        return;
    int nStart = 0;
    int nCaret = 0;
    EditGetSel(IDC_DATAFLASH_BASE, nStart, nCaret);
    QString strText = m_strBaseBefore;
    if (IsOneCharacterTyped(strBefore, strText, nCaret) && IsUpperHexDigit(strText[nCaret - 1].toUpper())
        && nCaret < strText.size())
        strText.remove(nCaret, 1);
    QString strRefused;
    const QString strDigits = HexDigitsOnly(strText, &strRefused, &nCaret);
    if (strDigits != m_strBaseBefore)
    {
        FlagScope rewriting(m_bRewritingBase);
        SetDlgItemText(IDC_DATAFLASH_BASE, strDigits);
        EditSetSel(IDC_DATAFLASH_BASE, nCaret, nCaret);
        EditScrollCaret(IDC_DATAFLASH_BASE);
    }
    if (!strRefused.isEmpty())
    {
        m_strBaseNote = QStringLiteral("\"%1\" is no hexadecimal digit: the base address takes 0-9 and A-F only.")
                            .arg(strRefused);
        ShowBaseNote();
    }
    m_bBaseEdited = true;
    UpdateControlState();
}

void C_ConfigurationDlgBase::OnBaseAddressDone()
{
    FinishBaseEdit();
}

// The typed base through the words and back: the binding keeps its mask
// bits, so a base between pages goes down to the page it lies in.
bool C_ConfigurationDlgBase::FinishBaseEdit()
{
    if (!m_bBaseEdited)
        return false;
    m_bBaseEdited = false;
    const QString strTyped = GetDlgItemText(IDC_DATAFLASH_BASE);
    OnOptionChanged();
    const QString strShown = GetDlgItemText(IDC_DATAFLASH_BASE);
    const bool bChanged =
        IsDlgButtonChecked(IDC_DATAFLASH_CHECK) != 0 && ParseHexWord(strTyped) != ParseHexWord(strShown);
    if (bChanged)
    {
        m_strBaseNote = QStringLiteral("The base address %1 was rounded to %2: data flash starts on a %3-byte page.")
                            .arg(strTyped.isEmpty() ? QStringLiteral("0") : strTyped, strShown)
                            .arg(GetDataFlashAlignment());
    }
    else
        m_strBaseNote.clear();
    m_bBaseChangeUnseen = bChanged;
    ShowBaseNote();
    return bChanged;
}

bool C_ConfigurationDlgBase::BaseChangedUnseen()
{
    FinishBaseEdit();
    const bool bUnseen = m_bBaseChangeUnseen;
    m_bBaseChangeUnseen = false;
    return bUnseen;
}
