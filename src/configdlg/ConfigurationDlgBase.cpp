/*
 * Turns a form request or a saved profile into two configuration words, lets the user edit them
 * through bound controls, and produces the order on OK. The constructors check or size the images;
 * Prepare then builds the bindings and presets words and members, and must have run before the
 * dialog is shown or the words are read. Each change goes through Recompute: controls to members,
 * members to words, words back to members and controls. The words, the bindings and m_strLastError
 * are shared by these steps, and a non-empty m_strLastError keeps OK from ordering.
 */
#include "ConfigurationDlgBase.h"

#include "ChipDefaults.h"
#include "ChipItemRegistry.h"
#include "DialogOrder.h"
#include "FormInfo.h"
#include "HexConverters.h"
#include "ItemProperty.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "OrderContent.h"
#include "PathHelpers.h"
#include "Services.h"
#include "VarCheck.h"
#include "VarCombo.h"
#include "VarString.h"
#include "ZyLog.h"

#include <QMap>

#include <charconv>
#include <memory>

namespace {

const char* const kLogSource = "ConfigurationDlgBase";
const QColor kMessageColour(255, 0, 0);  // RGB(255, 0, 0): the classic 0x0000FF

// Pads to eight digits, 0xFF giving "0x000000FF"; ConfigToMembers relies on the prefix being two
// characters long.
QString Hex8(quint32 dwValue)
{
    return QString::asprintf("0x%08X", dwValue);
}

void LogError(const QString& strText, int nLine)
{
    ZyLog().LogAt(strText, ZYLOG_ERROR, kLogSource, nLine);
}

// Chip lists per library folder and family key, for the life of the process.
QMap<QString, QStringList>& ChipListCache()
{
    // Looking up a new key inserts an empty list, which FamilyChipList then fills in place.
    static QMap<QString, QStringList> cache;
    return cache;
}

// The table of the family key; an empty one (no options) for a key the
// order layer does not know, so the dialog opens without bindings.
const FamilyDescription& DescriptionOf(const TemplateFamily& family)
{
    // Static, so that the returned reference stays valid after the call.
    static const FamilyDescription none;
    const FamilyDescription* pDescription = FindFamily(QString::fromLatin1(family.pszKey));
    return pDescription != nullptr ? *pDescription : none;
}




// No prefix and no padding, the form the base address edit holds: 0x1F000 gives "1F000".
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
    // 1/1024 is a power of two, so the product is exact and only to_chars rounds: 4096 gives
    // "4.0". No terminator is written, hence the explicit length below.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, nBytes * (1.0 / 1024),
                                      std::chars_format::fixed, 1);
    return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

// Sets a flag for the life of a scope.
class FlagScope
{
public:
    // The old value is put back rather than false, so a scope nested in another on the same flag
    // does not end the outer one early.
    explicit FlagScope(bool& bFlag) : m_bFlag(bFlag), m_bOld(bFlag) { m_bFlag = true; }
    ~FlagScope() { m_bFlag = m_bOld; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    // Refers to the caller's flag, which must outlive the scope.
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
    // "1F000" becoming "1AF000" with the caret at 2 counts: taking out index 1 gives the old text
    // back.
    return nCaret > 0 && strAfter.size() == strBefore.size() + 1
           && QString(strAfter).remove(nCaret - 1, 1) == strBefore;
}

// strText upper-cased with every character that is no hexadecimal digit
// taken out; *pRefused gets those, *pCaret moves back by those before it.
QString HexDigitsOnly(const QString& strText, QString* pRefused, int* pCaret)
{
    QString strDigits;
    // The original caret is kept for the comparison, since *pCaret moves during the loop: "1g2"
    // with the caret at 2 gives "12" and a caret of 1.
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


// Construction goes on after a failed check, and the template is still set; it is Prepare that
// stops when an error text stands.
C_ConfigurationDlgBase::C_ConfigurationDlgBase(const TemplateFamily& family, FormInfo* pFormInfo)
    : C_KestraDlgBase(pFormInfo, family.nDialogId), m_family(family), m_description(DescriptionOf(family))
{
    MapDataFlashEvents();
    CheckRequest(pFormInfo);
    if (family.makeTemplate != nullptr)
        SetTemplate(family.makeTemplate());
    MapFlowEvents();
}

C_ConfigurationDlgBase::C_ConfigurationDlgBase(const TemplateFamily& family, const QString& strPartNo,
                                               const QString& strProfileFile)
    : C_KestraDlgBase(strPartNo, strProfileFile, family.nDialogId), m_family(family),
      m_description(DescriptionOf(family))
{
    MapDataFlashEvents();
    // No image is loaded here, yet the data flash a profile places must still
    // fit the chip: the APROM limit is the chip's own.
    I_ItemProperty* pChip = GetChipItem(strPartNo);
    // bFound tells a missing property from a size of 0; without the property the limit keeps its
    // initial value.
    int bFound = 0;
    const quint32 dwApromSize = pChip != nullptr ? pChip->TryGetUInt(QStringLiteral("ApRomSize"), &bFound) : 0u;
    if (bFound)
        m_imgAprom.nSizeLimit = static_cast<qint32>(dwApromSize);
    if (family.makeTemplate != nullptr)
        SetTemplate(family.makeTemplate());
    MapFlowEvents();
}

C_ConfigurationDlgBase::~C_ConfigurationDlgBase() = default;

// The base edit has two handlers: one tidies the text at each change, the other takes the finished
// address into the words when the focus leaves.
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
    // The cast drops Fail's result, so that the message and the return fit in one statement.
    if (pFormInfo == nullptr)
        return void(Fail(QStringLiteral("pFormInfo is NULL1"), __LINE__));

    const QString& strChip = pFormInfo->strPartNo;
    I_ItemProperty* pChip = GetChipItem(strChip);
    if (pChip == nullptr || !pChip->IsValid())
        return void(Fail(QStringLiteral("Fail to load chip info %1").arg(strChip), __LINE__));

    // The request must bring one word for each default the chip lists; the list is fetched for its
    // length alone.
    int nDefaultCount = 0;
    pChip->GetStringList(QStringLiteral("DefaultCfg"), &nDefaultCount);
    if (pFormInfo->nConfigCount != nDefaultCount)
        return void(Fail(QStringLiteral("Number of config for %1 must be %2.").arg(strChip).arg(nDefaultCount),
                         __LINE__));

    // Data flash is carved out of the APROM space, so it shares APROM's limit.
    const quint32 dwApromSize = pChip->GetUInt(QStringLiteral("ApRomSize"));
    // The chain stops at the first image that fails, so later ones are not loaded and the
    // request's texts are not taken.
    if (!LoadRequestImage(OrderImage::Aprom, m_imgAprom, pFormInfo->strApromFile, dwApromSize,
                          QStringLiteral("APROM Error: "), __LINE__)
        || !LoadRequestImage(OrderImage::DataFlash, m_imgDataFlash, pFormInfo->strDataFlashFile, dwApromSize,
                             QStringLiteral("Data flash Error: "), __LINE__)
        || !LoadRequestImage(OrderImage::Ldrom, m_imgLdrom, pFormInfo->strLdromFile,
                             pChip->GetUInt(QStringLiteral("LdRomSize")), QStringLiteral("LDROM Error: "), __LINE__))
        return;

    if (pChip->GetBool(QStringLiteral("HasEmbeddedSPIF")))
    {
        // The property gives the flash size in bits.
        const qint32 nSpiBits = static_cast<qint32>(pChip->GetUInt(QStringLiteral("EmbeddedSPIFSize")));
        // A flash of 4194304 bits gives a limit of 524288 bytes.
        const quint32 dwSpiLimit = static_cast<quint32>(nSpiBits / 8);
        if (!LoadRequestImage(OrderImage::SpiFlash, m_imgSpiFlash, pFormInfo->strSpiFlashFile, dwSpiLimit,
                              QStringLiteral("SPI Flash Error: "), __LINE__))
            return;
    }
    TakeRequestTexts(*pFormInfo);
}

// Runs its work once, however often Run and GetConfigs call it. A request that failed its check
// gets no bindings and no preset; profile mode goes on even with an error text. The closing
// ConfigToMembers fills the members and display texts from the preset words.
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

// A profile stores member values, so the words are computed from them; PresetFromRequest starts
// from words instead.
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

// Rounds the image size up to the next multiple of the alignment. With an alignment of 2048, 5000
// bytes give (5000 + 2047) / 2048 = 3 pages, so 6144; an exact 4096 stays 4096 and an empty image
// gives 0. The alignment must not be 0.
quint32 C_ConfigurationDlgBase::DataFlashBaseAboveAprom() const
{
    const qint32 nAlign = GetDataFlashAlignment();
    const qint32 nImageSize = static_cast<qint32>(m_imgAprom.nSize);
    return static_cast<quint32>((nImageSize + nAlign - 1) / nAlign * nAlign);
}

// Moves values between controls and bound members, in the direction pDX carries.
void C_ConfigurationDlgBase::ExchangeBindings(DataExchange* pDX)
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

// Calls the given conversion on each binding in the order they were added. A failure does not stop
// the rest; it is logged when pszLogAs names the step and is silent when that is null.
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

// InitControls fills the combo lists first, so that the recompute has entries to select from. The
// controls do not hold the preset yet, so nothing is read from them here, and the cross-check is
// left out.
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
    // The chosen path goes back to the caller only when there is a request to carry it.
    if (Request() != nullptr)
        Request()->strFormFilePath = m_strFormFilePath;
    EndWithResult(KestraResultFormProduced, true);
}

void C_ConfigurationDlgBase::OnCancel()
{
    EndWithResult(KestraResultCancelled, false);
}

void C_ConfigurationDlgBase::OnOptionChanged()
{
    Recompute(true, true);
}

// Passes the values through the words and back, so the controls end up showing what the words can
// hold, not what was typed. With bFromControls false the members are taken as they stand; bAfter
// adds the cross-check that follows a user's change.
void C_ConfigurationDlgBase::Recompute(bool bFromControls, bool bAfter)
{
    // Writing the controls below can raise change events that lead back here; the flag ends such a
    // nested call, and OnBaseAddressChange reads it too.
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

// Shows the room from the base to the end of APROM in kilobytes. With 0x20000 bytes of APROM, base
// 0x1F000 leaves 0x1000 and shows "4.0".
void C_ConfigurationDlgBase::UpdateDataFlashGroup()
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
    // A base beyond APROM wraps in the unsigned subtraction and turns negative in the cast:
    // 0x20000 - 0x21000 gives -0x1000, shown as "Invalid". OnDataFlashSpin looks for that very
    // text.
    const qint32 nSize = static_cast<qint32>(static_cast<quint32>(ApromSize()) - dwBase);
    if (nSize < 0)
        SetDlgItemText(IDC_DATAFLASH_SIZE, QStringLiteral("Invalid"));
    else
        SetDlgItemText(IDC_DATAFLASH_SIZE, KilobyteText(nSize));
}

// Checking the box places the data flash right above the APROM image.
void C_ConfigurationDlgBase::OnDataFlashCheck()
{
    // The base goes into the edit before the recompute, which reads it back from there.
    if (IsDlgButtonChecked(IDC_DATAFLASH_CHECK))
        SetBaseText(HexText(DataFlashBaseAboveAprom()));
    OnOptionChanged();
}

// A base the dialog sets itself: no edit of the user's is pending after it,
// and no note about one stands.
void C_ConfigurationDlgBase::SetBaseText(const QString& strText)
{
    // While this flag is up, OnBaseAddressChange just records the new text for its next
    // comparison.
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
    // The division drops a part page. Going below zero wraps: no steps and a delta of -1 give
    // 0xFFFFFFFF, which times 0x800 reads as -0x800 and is refused below.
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
    // Size and base move against each other because the data flash ends where APROM ends.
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
    // The last text is recorded before any early return, so that the next change is compared with
    // what the edit really held, even after a rewrite by the dialog.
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
    // Typing 2 at the start of "1F000" gives "21F000" with the caret at 1; taking out index 1
    // leaves "2F000". At the end of the text there is no digit to overwrite, so the text grows.
    if (IsOneCharacterTyped(strBefore, strText, nCaret) && IsUpperHexDigit(strText[nCaret - 1].toUpper())
        && nCaret < strText.size())
        strText.remove(nCaret, 1);
    QString strRefused;
    const QString strDigits = HexDigitsOnly(strText, &strRefused, &nCaret);
    // Rewritten only when something differs, such as a lower-case or refused character. The whole
    // text is replaced, so the caret is set again at its corrected place.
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
    // The words are left alone until FinishBaseEdit; only the shown size and the enabling of
    // controls follow each keystroke.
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
    // Without a pending edit this leaves the note and the unseen mark of an earlier edit as they
    // are.
    if (!m_bBaseEdited)
        return false;
    m_bBaseEdited = false;
    // Read before the recompute, which replaces the text in the edit.
    const QString strTyped = GetDlgItemText(IDC_DATAFLASH_BASE);
    OnOptionChanged();
    const QString strShown = GetDlgItemText(IDC_DATAFLASH_BASE);
    // Compared as numbers, so a mere difference in leading zeros is no change. With 0x800-byte
    // pages, 1F123 comes back as 1F000 and is reported.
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
    // Kept until BaseChangedUnseen takes it, because the edit may have been finished by the focus
    // moving to OK.
    m_bBaseChangeUnseen = bChanged;
    ShowBaseNote();
    return bChanged;
}

// Finishes an edit that is still pending, then returns the mark and clears it. A rounded base
// therefore holds up OK once, and the next OK goes on if nothing else changed.
bool C_ConfigurationDlgBase::BaseChangedUnseen()
{
    FinishBaseEdit();
    const bool bUnseen = m_bBaseChangeUnseen;
    m_bBaseChangeUnseen = false;
    return bUnseen;
}


QString ChecksumText(const RomImage& image)
{
    // Only the low 16 bits are shown: a byte sum of 0x12345 gives "0x2345".
    return QString::asprintf("0x%04X", ByteSum(image) & 0xFFFFu);
}

// The first match wins; -1 means there is none.
int IndexIgnoringCase(const QStringList& items, const QString& strText)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(strText, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Lists the available chips that belong to the family, in the order of the property file. That
// order matters, since PresetFromRequest takes a chip's position as its part index.
QStringList C_ConfigurationDlgBase::FamilyChipList(const QString& strFamilyKey)
{
    const QString strFolder = ModuleFolder();
    // A reference into the cache, so appending below fills the cached entry. The newline keeps
    // folder and key apart. An empty list does not count as cached and is read again at the next
    // call.
    QStringList& chips = ChipListCache()[strFolder + QLatin1Char('\n') + strFamilyKey];
    if (!chips.isEmpty())
        return chips;
    const QString strRootName = KestraAppConfig(strFolder);
    C_ItemProperty root(strRootName, JoinPath(strFolder, {QStringLiteral("ChipProperty.cfg")}));
    int nCount = 0;
    const QString* pNames = root.GetStringList(QStringLiteral("AvailableChips"), &nCount);
    for (int i = 0; i < nCount; ++i)
    {
        I_ItemProperty* pChip = GetChipItem(pNames[i]);
        if (pChip != nullptr && pChip->IsA(strFamilyKey))
            chips << pNames[i];
    }
    return chips;
}

// The timer is mapped like a control, with its id in place of a control id.
void C_ConfigurationDlgBase::MapFlowEvents()
{
    On(UiEvent::Clicked, IDC_FORM_FILE_OPEN, &C_ConfigurationDlgBase::OnOpen);
    On(UiEvent::TextChanged, IDC_FORM_FILE_PATH, &C_ConfigurationDlgBase::OnFormFileEdit);
    On(UiEvent::Clicked, IDC_BACK, &C_ConfigurationDlgBase::OnBack);
    On(UiEvent::Timer, int(kBlinkTimer), &C_ConfigurationDlgBase::OnBlinkTimer);
}

// Every option control a binding stands for recomputes on the user's change.
// "Data Flash" keeps the base's own handler, which recomputes too.
void C_ConfigurationDlgBase::MapOptionEvents()
{
    // Needs the bindings in place, so InitControls calls it rather than the constructor.
    const DialogTemplate* pTemplate = GetTemplate();
    for (const auto& pVar : m_vecVarControls)
    {
        const int nID = int(pVar->GetControlId());
        switch (pVar->GetVarType())
        {
        case I_VarControl::VarTypeCheck:
            if (nID != IDC_DATAFLASH_CHECK)
                On(UiEvent::Clicked, nID, &C_ConfigurationDlgBase::OnOptionChanged);
            break;
        case I_VarControl::VarTypeCombo:
            On(UiEvent::SelChanged, nID, &C_ConfigurationDlgBase::OnOptionChanged);
            break;
        case I_VarControl::VarTypeRadio:
            // A radio binding carries a single id for its whole group, so the template supplies
            // the buttons, and each gets the handler.
            if (pTemplate != nullptr)
                for (int nButton : pTemplate->RadioGroup(nID))
                    On(UiEvent::Clicked, nButton, &C_ConfigurationDlgBase::OnOptionChanged);
            break;
        // Text bindings get no handler here: the base edit has its own, and the customer fields
        // stand for no bits of the words.
        default:
            break;
        }
    }
}

// Gives an empty location outside profile mode or without a profile file; otherwise the key with
// its default.
C_VarProfileLocation C_ConfigurationDlgBase::ProfileKey(const char* pszKey, const QString& strDefault) const
{
    if (!IsProfileMode() || ProfileFile().isEmpty())
        return {};
    return C_VarProfileLocation(ProfileFile(), QString::fromLatin1(pszKey), strDefault);
}

// Null for a key the family's table lacks. That is logged, and the Bind methods then leave the
// option out instead of failing.
const FamilyOption* C_ConfigurationDlgBase::Row(const char* pszKey) const
{
    const FamilyOption* pRow = m_description.Option(QString::fromLatin1(pszKey));
    if (pRow == nullptr)
        LogError(QStringLiteral("No option %1 in the table of %2.").arg(QLatin1String(pszKey), m_description.key),
                 __LINE__);
    return pRow;
}

// Any index but 0 selects the second word. The bindings keep this pointer into the dialog, so they
// must not outlive it.
quint32* C_ConfigurationDlgBase::WordOf(const FamilyOption& row)
{
    return row.word == 0 ? &m_dwConfig0 : &m_dwConfig1;
}

void C_ConfigurationDlgBase::BindCheck(const char* pszKey, int* pMember)
{
    const FamilyOption* pRow = Row(pszKey);
    if (pRow == nullptr)
        return;
    // Checked clears the bits of an active-low option.
    const OptionChoice* pChecked = pRow->ChoiceOf(QStringLiteral("1"));
    const bool bInvert = pChecked != nullptr && pChecked->field == 0;
    m_vecVarControls.push_back(std::make_unique<C_VarCheck>(pRow->controlId, pMember, WordOf(*pRow), pRow->mask,
                                                            bInvert, ProfileKey(pszKey)));
}

void C_ConfigurationDlgBase::BindList(const char* pszKey, QString* pMember, const QString& strProfileDefault)
{
    const FamilyOption* pRow = Row(pszKey);
    if (pRow == nullptr)
        return;
    QStringList items;
    for (const OptionChoice& choice : pRow->choices)
        items << choice.text;
    // A null default means the first choice; an empty but non-null one is taken as given. Without
    // any choices, value(0) yields an empty text.
    const QString strDefault = strProfileDefault.isNull() ? items.value(0) : strProfileDefault;
    m_vecVarControls.push_back(std::make_unique<C_VarCombo>(pRow->controlId, pMember, items, WordOf(*pRow),
                                                            pRow->mask, ProfileKey(pszKey, strDefault)));
}

// Chooses between plain positions and a value table by comparing each button's field value with
// its index. With mask 0x300, fields 0x000, 0x100, 0x200 become 0, 1, 2 and match their positions;
// fields 0x300, 0x100 become 3, 1 and need the table.
void C_ConfigurationDlgBase::BindRadio(const char* pszKey, int* pMember)
{
    const FamilyOption* pRow = Row(pszKey);
    if (pRow == nullptr)
        return;
    const int nShift = MaskShift(pRow->mask);
    std::vector<int> values;
    bool bPositions = true;
    int nErased = 0;
    for (int i = 0; i < pRow->choices.size(); ++i)
    {
        const int nValue = int(pRow->choices[i].field >> nShift);
        values.push_back(nValue);
        bPositions = bPositions && nValue == i;
        // The choice with every mask bit set, as in an erased word, is the profile default; if
        // none has them all, the first button is.
        if (pRow->choices[i].field == pRow->mask)
            nErased = i;
    }
    m_vecVarControls.push_back(std::make_unique<C_VarRadio>(
        pRow->controlId, pMember, WordOf(*pRow), pRow->mask,
        bPositions ? VarRadioMapping() : VarRadioTable(std::move(values)),
        ProfileKey(pszKey, QString::number(nErased))));
}

void C_ConfigurationDlgBase::AddCustomerFields()
{
    // The null word pointer marks a field that has no bits in the configuration.
    m_vecVarControls.push_back(std::make_unique<C_VarString>(IDC_CUSTOMER_NAME, &m_strCustomerName, nullptr,
                                                             ProfileKey("CustomerName")));
    m_vecVarControls.push_back(std::make_unique<C_VarString>(IDC_CUSTOMER_CODE, &m_strCustomerCode, nullptr,
                                                             ProfileKey("CustomerCode", QStringLiteral("0000"))));
}

void C_ConfigurationDlgBase::AddPartList()
{
    // Bound to the part index with a full mask, not to a configuration word, so choosing a part
    // sets no option bits.
    m_vecVarControls.push_back(std::make_unique<C_VarCombo>(IDC_PART_LIST, &m_strPartListText,
                                                            FamilyChipList(QString::fromLatin1(m_family.pszKey)),
                                                            &m_dwPartIndex, 0xFFFFFFFFu,
                                                            ProfileKey("PartNo", m_strPartNo)));
}

void C_ConfigurationDlgBase::AddBaseAddress()
{
    const FamilyOption* pRow = Row("DataFlashBaseAddr");
    if (pRow == nullptr)
        return;
    auto pBase = std::make_unique<C_VarString>(pRow->controlId, &m_strDataFlashBase, WordOf(*pRow),
                                               ProfileKey("DataFlashBaseAddr", QStringLiteral("0")));
    // Both directions use the row's mask, so bits outside it are lost on the way through the word.
    // The converters are set before the move, after which pBase is empty.
    pBase->SetConverters(HexToWordConverter(pRow->mask), HexToTextConverter(pRow->mask));
    m_vecVarControls.push_back(std::move(pBase));
}

// Reads the control itself, not a bound member. With the box checked, 0xFFFFFFFF and bits 1 give
// 0xFFFFFFFE.
quint32 C_ConfigurationDlgBase::ClearedIfChecked(quint32 dwWord, int nID, quint32 dwBits) const
{
    return IsDlgButtonChecked(nID) ? (dwWord & ~dwBits) : dwWord;
}

void C_ConfigurationDlgBase::PresetFromRequest()
{
    m_dwConfig0 = Request()->dwConfig[0];
    m_dwConfig1 = Request()->dwConfig[1];
    const QStringList chips = FamilyChipList(QString::fromLatin1(m_family.pszKey));
    // A part that is not in the list gets index 0.
    m_dwPartIndex = quint32(qMax(IndexIgnoringCase(chips, m_strPartNo), 0));

    // A data flash image chosen in the application switches data flash on,
    // right above the APROM image, unless the words are the user's own: they
    // place a base and are not the chip's untouched defaults (words handed
    // back by "Back" stand).
    const bool bErasedBase = (m_dwConfig1 & 0x000FFFFFu) == 0;
    // Bit 0 of the first word is active low: set means data flash is off. A request that already
    // has it on keeps its base.
    if (!Request()->strDataFlashFile.isEmpty() && (m_dwConfig0 & 1u) != 0 && (bErasedBase || AreChipDefaultWords()))
    {
        m_dwConfig0 &= ~1u;
        // The defaults' base field gives way whole (VX43's bit 20 too).
        if (!bErasedBase)
            m_dwConfig1 &= ~(0x000FFFFFu | m_family.dwBaseMask);
        // The OR gives the right base only because the field is 0 by now, either from the start or
        // cleared just above.
        m_dwConfig1 |= DataFlashBaseAboveAprom();
    }
}

// Facts that cannot be loaded count as a mismatch, so a base in the words is then treated as the
// user's own.
bool C_ConfigurationDlgBase::AreChipDefaultWords() const
{
    ChipFacts chip;
    QString strError;
    if (!LoadChipFacts(m_strPartNo, &chip, &strError))
        return false;
    // value() gives 0 for a missing entry, which could match a zero word; the size test rules that
    // out.
    return chip.defaultWords.value(0) == m_dwConfig0 && chip.defaultWords.value(1) == m_dwConfig1
           && chip.defaultWords.size() >= 2;
}

// Builds both words afresh from the members: start values first, then the bindings, then the
// family's own step. The order matters, as the off value replaces the whole second word whatever
// was put in it, and the verdict has to judge the final words. An earlier m_strLastError is
// overwritten, also by an empty text.
void C_ConfigurationDlgBase::MembersToConfig()
{
    m_dwConfig0 = 0xFFFFFFFFu;
    m_dwConfig1 = m_family.dwConfig1Start;
    VarsToConfig(m_family.bLogBindingFailures);
    FamilyStep();
    if (m_nDataFlashEnable == 0)
        m_dwConfig1 = m_family.dwConfig1Off;
    m_strLastError = DataFlashVerdict();
}

// An empty text means that the data flash settings fit. Otherwise it is the message that blocks
// OK.
QString C_ConfigurationDlgBase::DataFlashVerdict() const
{
    if (m_nDataFlashEnable == 0)
    {
        if (m_imgDataFlash.data.isEmpty())
            return QString();
        return QStringLiteral("You have selected data flash file but didn't enable data flash function. "
                              "Please enable data flash function or go back to previous page to unselect "
                              "data flash file.");
    }
    // The base binding keeps only its mask bits, so base is a multiple of
    // the alignment.
    const quint64 nBase = m_dwConfig1 & 0x000FFFFFu;
    // Summed in 64 bits, so it cannot wrap. With 0x20000 bytes of APROM and base 0x1F000, a file
    // of 0x1000 bytes just fits and 0x1001 does not.
    if (nBase + m_imgDataFlash.nSize > quint64(quint32(ApromSize())))
        return QString::asprintf("The size of data flash file is too large to merged to APROM using base "
                                 "address: 0x%X.", unsigned(nBase));
    // A base equal to the image size is allowed, as the image's last byte lies one below it.
    if (nBase < m_imgAprom.nSize)
        return QString::asprintf("The Data Flash content will be overlay with APROM content using base "
                                 "address: 0x%X.", unsigned(nBase));
    return QString();
}

// Fills the bound members from the words, then the display texts, between two hooks for the
// family.
void C_ConfigurationDlgBase::ConfigToMembers()
{
    BeforeConfigToMembers();
    ConfigToVars(m_family.bLogBindingFailures);
    m_strConfig0Text = Hex8(m_dwConfig0);
    if (m_nDataFlashEnable == 0 && m_family.bFixedTextsWhenOff)
    {
        m_strConfig1Text = Hex8(m_family.dwConfig1Off);
        // Comes after the bindings and replaces the base they set. An off value of 0xFFFFFFFF
        // shows as "FFFFFFFF", without the prefix.
        m_strDataFlashBase = Hex8(m_family.dwConfig1Off).mid(2);
    }
    else
    {
        m_strConfig1Text = Hex8(m_dwConfig1);
    }
    m_strApromSum = ChecksumText(m_imgAprom);
    m_strLdromSum = ChecksumText(m_imgLdrom);
    m_strDataFlashSum = ChecksumText(m_imgDataFlash);
    m_strSpiFlashSum = ChecksumText(m_imgSpiFlash);
    AfterConfigToMembers();
}

void C_ConfigurationDlgBase::DoDataExchange(DataExchange* pDX)
{
    ExchangeBindings(pDX);
    DDX_Text(pDX, IDC_FORM_FILE_PATH, m_strFormFilePath);
    // The form file path above travels both ways; what follows is written to the dialog only.
    if (pDX->m_bSaveAndValidate)
        return;
    // Display only: never read back.
    QString strMessageLine = MessageLineText();
    const std::pair<int, QString*> displays[] = {
        {m_family.nConfig0Text, &m_strConfig0Text}, {m_family.nConfig1Text, &m_strConfig1Text},
        {m_family.nApromSum, &m_strApromSum},       {m_family.nLdromSum, &m_strLdromSum},
        {m_family.nDataFlashSum, &m_strDataFlashSum}, {m_family.nSpiFlashSum, &m_strSpiFlashSum},
        {IDC_MESSAGE_LINE, &strMessageLine},
    };
    // A control id of 0 means that the family's dialog has no such display.
    for (const auto& [nID, pText] : displays)
        if (nID != 0)
            DDX_Text(pDX, nID, *pText);
}

void C_ConfigurationDlgBase::InitControls()
{
    for (const auto& pVar : m_vecVarControls)
    {
        if (pVar->GetVarType() != I_VarControl::VarTypeCombo)
            continue;
        const int nID = int(pVar->GetControlId());
        ComboResetContent(nID);
        // The type test above is what makes this cast valid.
        for (const QString& strItem : static_cast<const C_VarCombo&>(*pVar).Items())
            ComboAddString(nID, strItem);
    }
    SetTextColor(IDC_MESSAGE_LINE, kMessageColour);
    // Only the member is set; the recompute that follows in OnInitDialog brings it to the edit.
    m_strFormFilePath = RememberedFormFilePath(QString::fromLatin1(m_family.pszKey));
    if (m_family.bTitleFromPartNo)
        SetWindowText(QStringLiteral("%1 From File Generator").arg(m_strPartNo.left(4)));
    MapOptionEvents();
}

// The order counts: the locked controls come last, so for them the read-only state overrides what
// the data flash group has just set.
void C_ConfigurationDlgBase::UpdateControlState()
{
    UpdateDataFlashGroup();
    if (m_family.bPartList)
        EnableDlgItem(IDC_PART_LIST, false);
    for (int nID : m_family.lockedControls)
        EnableDlgItem(nID, m_bReadOnly == 0);
}

// Compares the first word with a second computation of it and shows both when they differ, as in
// "0xFFFFFFFE <=> 0xFFFFFFFF". Recompute's guard is still up while this runs.
void C_ConfigurationDlgBase::AfterRecompute()
{
    const quint32 dwRecomputed = CrossCheckConfig0();
    if (dwRecomputed != m_dwConfig0)
        Services().MessageBox(QStringLiteral("%1 <=> %2").arg(Hex8(dwRecomputed), Hex8(m_dwConfig0)));
}

// Works without a shown dialog, since it prepares the words itself. Exactly two entries are
// written, even when nCount is larger.
bool C_ConfigurationDlgBase::GetConfigs(quint32* pConfigs, int nCount)
{
    Prepare();
    if (nCount < 2 || pConfigs == nullptr)
    {
        m_strLastError = QStringLiteral("Need at least 2 configs. %1 passed in.").arg(nCount);
        LogError(m_strLastError, __LINE__);
        return false;
    }
    pConfigs[0] = m_dwConfig0;
    pConfigs[1] = m_dwConfig1;
    return true;
}

// ---------------------------------------------------------------------------
// Message line

void C_ConfigurationDlgBase::StartBlink(const QString& strMessage)
{
    SetDlgItemText(IDC_MESSAGE_LINE, strMessage);
    // Starting again during a blink sets the count back, so the new message gets its full run.
    m_nBlinkCounter = 5;
    SetTimer(kBlinkTimer, kBlinkPeriodMs);
}

// Hidden, shown, hidden, shown, hidden, and shown again as the timer stops.
void C_ConfigurationDlgBase::OnBlinkTimer()
{
    // The counter runs 4, 3, 2, 1, 0 and then -1, and odd values show the line. The tick that
    // finds 0 stops the timer and still goes on to -1, whose remainder is -1, so the text stays
    // visible.
    if (m_nBlinkCounter == 0)
        KillTimer(kBlinkTimer);
    --m_nBlinkCounter;
    ShowDlgItem(IDC_MESSAGE_LINE, m_nBlinkCounter % 2 != 0);
}

// ---------------------------------------------------------------------------
// Form file location, Back

void C_ConfigurationDlgBase::OnOpen()
{
    BrowseFormFile(true);
}

void C_ConfigurationDlgBase::OnFormFileEdit()
{
    m_strFormFilePath = GetDlgItemText(IDC_FORM_FILE_PATH);
}

// A failure is only logged as a warning and does not affect the order or the dialog's result.
void C_ConfigurationDlgBase::RememberFormFile()
{
    if (!RememberFormFilePath(QString::fromLatin1(m_family.pszKey), m_strFormFilePath))
        ZyLog().LogAt(QStringLiteral("Cannot keep the form file location of %1.").arg(QLatin1String(m_family.pszKey)),
                      ZYLOG_WARNING, kLogSource, __LINE__);
}

void C_ConfigurationDlgBase::OnBack()
{
    // Picks up the customer fields, which have no change handler and may be newer in the controls
    // than in the members.
    UpdateData(true);
    if (FormInfo* pInfo = Request())
    {
        pInfo->strCustomerCode = m_strCustomerCode;
        pInfo->strCustomerName = m_strCustomerName;
        pInfo->dwConfig[0] = m_dwConfig0;
        pInfo->dwConfig[1] = m_dwConfig1;
    }
    RememberFormFile();
    EndWithResult(KestraResultBack, m_family.bBackAccepted);
}

// ---------------------------------------------------------------------------
// OK

QString C_ConfigurationDlgBase::MessageLineText() const
{
    // An error outranks the note about the base, which shows again once the error is gone.
    return m_strLastError.isEmpty() ? m_strBaseNote : m_strLastError;
}

void C_ConfigurationDlgBase::ShowBaseNote()
{
    SetDlgItemText(IDC_MESSAGE_LINE, MessageLineText());
}

// True only when the order was written; each false leaves the dialog open. It settles a pending
// base edit, recomputes, saves the profile values, and then has the order produced.
bool C_ConfigurationDlgBase::AcceptOk()
{
    // A base the edit's end changed is shown before anything is ordered.
    if (BaseChangedUnseen())
    {
        StartBlink(m_strBaseNote);
        return false;
    }
    OnOptionChanged();
    if (m_strLastError.isEmpty())
    {
        UpdateData(true);
        MembersToConfig();
        SaveVarProfiles();
    }
    // Tested again because MembersToConfig has just set the verdict anew.
    if (!m_strLastError.isEmpty())
    {
        StartBlink(m_strLastError);
        return false;
    }
    m_strFormFilePath = GetDlgItemText(IDC_FORM_FILE_PATH);
    DialogOrder order(TemplateOrderStyle(), LogSource());
    // The path is remembered at one of two moments: from inside Produce through this callback, or
    // below, after the files are written.
    if (m_family.bRememberBeforeFolderCheck)
        order.onAccepted = [this] { RememberFormFile(); };
    QString strMessageLine;
    switch (order.Produce(MakeOrder(), &strMessageLine))
    {
    case DialogOrderResult::Written:
        break;
    case DialogOrderResult::MessageLine:
        StartBlink(strMessageLine);
        return false;
    // The remaining results put no text on the message line.
    default:
        return false;
    }
    if (!m_family.bRememberBeforeFolderCheck)
        RememberFormFile();
    return true;
}

const DialogOrderStyle& C_ConfigurationDlgBase::TemplateOrderStyle()
{
    // Built at the first call and shared by all dialogs of this class.
    static const DialogOrderStyle style = [] {
        DialogOrderStyle s;
        s.refusalIcon = MessageIcon::Error;
        s.logRefusals = true;
        s.canceledText = QStringLiteral("Processing Canceled!");
        s.canceledIcon = MessageIcon::None;
        s.savedText = QStringLiteral("%1 was saved.");
        s.packFailedText = QStringLiteral("Fail to pack the images into %1.");
        s.packFailedIcon = MessageIcon::Error;
        s.logPackFailed = true;
        s.formFailureIcon = MessageIcon::Information;
        return s;
    }();
    return style;
}

// Collects the chip facts, images, texts and words as the members hold them, so a recompute must
// come first for the latest edits to count.
Order C_ConfigurationDlgBase::MakeOrder() const
{
    Order order;
    QString strError;
    // A failure is logged and the order is still returned, without the facts that could not be
    // loaded.
    if (!LoadChipFacts(m_strPartNo, &order.chip, &strError))
        LogError(strError, __LINE__);
    // A pointer to the dialog's own description, so the order must not be used after the dialog is
    // gone.
    order.family = &m_description;
    order.Image(OrderImage::Aprom) = m_imgAprom;
    order.Image(OrderImage::Ldrom) = m_imgLdrom;
    order.Image(OrderImage::DataFlash) = m_imgDataFlash;
    order.Image(OrderImage::SpiFlash) = m_imgSpiFlash;
    order.customerName = m_strCustomerName;
    order.customerCode = m_strCustomerCode;
    order.words = {m_dwConfig0, m_dwConfig1};
    order.paths = OrderPaths::ForForm(m_strFormFilePath);
    return order;
}

QList<QPair<QString, QString>> C_ConfigurationDlgBase::FormValues() const
{
    // Uses the same MakeOrder as OK does, so the form values and the produced order come from the
    // same members.
    return TemplateFormValues(MakeOrder());
}
