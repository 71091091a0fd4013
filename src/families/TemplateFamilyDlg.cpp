/*
 * Runs the configuration dialogs that differ by a TemplateFamily row and a few virtual steps: the
 * options become two configuration words, and OK turns these and the ROM images into an order form
 * with a 7z archive beside it. Bindings in m_vecVarControls tie option controls to members and to
 * bits of a word; MembersToConfig builds the words from them, and ConfigToMembers leads back to
 * members and display texts. The bindings must exist before InitControls, which fills the lists
 * and maps the option events. The data flash verdict goes into m_strLastError, which the message
 * line shows and which stops OK while it is not empty. AcceptOk then checks the input, asks its
 * questions and calls ProduceOrder, which commits the archive last.
 */
#include "TemplateFamilyDlg.h"

#include "ArchiveReplacement.h"
#include "ChipItemRegistry.h"
#include "CodeGenEngine.h"
#include "FilePack.h"
#include "FormInfo.h"
#include "ItemProperty.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "ArchiveMemberName.h"
#include "PathHelpers.h"
#include "ConfirmPreflight.h"
#include "Services.h"
#include "VarCheck.h"
#include "VarCombo.h"
#include "VarString.h"
#include "HexConverters.h"
#include "ZyLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <memory>

namespace {

const char* const kLogSource = "ConfigurationDlgBase";
const QColor kMessageColour(255, 0, 0);  // RGB(255, 0, 0): the classic 0x0000FF

QString Hex8(quint32 dwValue)
{
    return QString::asprintf("0x%08X", dwValue);
}

// The caller passes its own __LINE__, since the macro used in here would log this helper's line
// for every error.
void LogError(const QString& strText, int nLine)
{
    ZyLog().LogAt(strText, ZYLOG_ERROR, kLogSource, nLine);
}

// An error box whose text also goes to the log.
void ShowLoggedError(const QString& strText, MessageIcon icon, int nLine)
{
    LogError(strText, nLine);
    Services().MessageBox(strText, QString(), icon);
}

// The label goes both to the pack and to UniqueArchiveName in FormValues, so the two agree on the
// names inside the archive.
QString ImageLabel(FormImage image)
{
    switch (image)
    {
    case FormImage::Aprom:
        return QStringLiteral("APROM");
    case FormImage::DataFlash:
        return QStringLiteral("Data Flash");
    case FormImage::Ldrom:
        return QStringLiteral("LDROM");
    case FormImage::SpiFlash:
        return QStringLiteral("SPI Flash");
    }
    return QString();
}

// The form file path with its extension replaced by ".7z" (appended when the
// name has none).
QString ArchivePathOf(const QString& strFormPath)
{
    QString strFolder;
    QString strName;
    QString strExt;
    SplitPath(strFormPath, &strFolder, &strName, &strExt);
    // The extension is cut off by length from the end, so folder and base name stay as typed:
    // "order.txt" has 9 characters, loses 4 and becomes "order.7z".
    return strFormPath.left(strFormPath.size() - strExt.size()) + QStringLiteral(".7z");
}

// Chip lists per library folder and family key, for the life of the process.
QMap<QString, QStringList>& ChipListCache()
{
    // No lock guards the map, so callers must stay on one thread.
    static QMap<QString, QStringList> cache;
    return cache;
}

} // namespace

QString ChecksumText(const RomImage& image)
{
    // Just the low 16 bits of the byte sum are shown: a sum of 0x12345 gives "0x2345".
    return QString::asprintf("0x%04X", ByteSum(image) & 0xFFFFu);
}

QString EnabledText(int nOn)
{
    return nOn ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
}

QString LockedText(int nLocked)
{
    return nLocked ? QStringLiteral("Locked") : QStringLiteral("Unlocked");
}

// The first match wins; -1 means no match, and callers must handle it before using the result as
// an index.
int IndexIgnoringCase(const QStringList& items, const QString& strText)
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].compare(strText, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString Crc32Text(const RomImage& image)
{
    // An empty image gets a fixed 0x00000000 without a CRC run, so an image that was not chosen
    // reads as zero in the form.
    return Hex8(image.data.isEmpty() ? 0u : Crc32(image));
}

QStringList C_TemplateFamilyDlg::FamilyChipList(const QString& strFamilyKey)
{
    const QString strFolder = ModuleFolder();
    // The line break keeps folder and key apart, so that "a" with "bc" and "ab" with "c" cannot
    // share an entry. The reference points into the cache, so filling the list below also stores
    // it.
    QStringList& chips = ChipListCache()[strFolder + QLatin1Char('\n') + strFamilyKey];
    // An empty list does not count as cached: if no chip was found, the next call reads the
    // properties again.
    if (!chips.isEmpty())
        return chips;
    const QString strRootName = KestraAppConfig(strFolder);
    C_ItemProperty root(strRootName, JoinPath(strFolder, {QStringLiteral("ChipProperty.cfg")}));
    int nCount = 0;
    const QString* pNames = root.GetStringList(QStringLiteral("AvailableChips"), &nCount);
    for (int i = 0; i < nCount; ++i)
    {
        I_ItemProperty* pChip = GetChipItem(pNames[i]);
        // Names without a chip item are skipped. The list keeps the order of AvailableChips, which
        // matters because the part list is bound to an index into it.
        if (pChip != nullptr && pChip->IsA(strFamilyKey))
            chips << pNames[i];
    }
    return chips;
}

C_TemplateFamilyDlg::C_TemplateFamilyDlg(const TemplateFamily& family, FormInfo* pFormInfo)
    : C_ConfigurationDlgBase(pFormInfo, family.nDialogId), m_family(family)
{
    SetTemplate(family.makeTemplate());
    // Only the fixed controls are mapped here. The option controls are found through the bindings
    // and are mapped later, in InitControls.
    MapFlowEvents();
}

C_TemplateFamilyDlg::C_TemplateFamilyDlg(const TemplateFamily& family, const QString& strPartNo,
                                         const QString& strProfileFile)
    : C_ConfigurationDlgBase(strPartNo, strProfileFile, family.nDialogId), m_family(family)
{
    SetTemplate(family.makeTemplate());
    MapFlowEvents();
}

void C_TemplateFamilyDlg::MapFlowEvents()
{
    On(UiEvent::Clicked, IDC_FORM_FILE_OPEN, &C_TemplateFamilyDlg::OnOpen);
    On(UiEvent::TextChanged, IDC_FORM_FILE_PATH, &C_TemplateFamilyDlg::OnFormFileEdit);
    On(UiEvent::Clicked, IDC_BACK, &C_TemplateFamilyDlg::OnBack);
    On(UiEvent::Timer, int(kBlinkTimer), &C_TemplateFamilyDlg::OnBlinkTimer);
}

// Every option control a binding stands for recomputes on the user's change.
// "Data Flash" keeps the base's own handler, which recomputes too.
void C_TemplateFamilyDlg::MapOptionEvents()
{
    const DialogTemplate* pTemplate = GetTemplate();
    for (const auto& pVar : m_vecVarControls)
    {
        const int nID = int(pVar->GetControlId());
        switch (pVar->GetVarType())
        {
        case I_VarControl::VarTypeCheck:
            // A second handler here would recompute twice for one click.
            if (nID != IDC_DATAFLASH_CHECK)
                On(UiEvent::Clicked, nID, &C_TemplateFamilyDlg::OnOptionChanged);
            break;
        case I_VarControl::VarTypeCombo:
            On(UiEvent::SelChanged, nID, &C_TemplateFamilyDlg::OnOptionChanged);
            break;
        // The binding carries one control ID for the whole group, while a click comes from a
        // single button, so each button of the group gets the handler.
        case I_VarControl::VarTypeRadio:
            if (pTemplate != nullptr)
                for (int nButton : pTemplate->RadioGroup(nID))
                    On(UiEvent::Clicked, nButton, &C_TemplateFamilyDlg::OnOptionChanged);
            break;
        // Text bindings, such as the customer fields and the base address, get no handler here.
        default:
            break;
        }
    }
}

C_VarProfileLocation C_TemplateFamilyDlg::ProfileKey(const char* pszKey, const QString& strDefault) const
{
    // Without a profile file the location is empty, so in request mode the bindings carry no
    // profile key and the default given here goes unused.
    if (!IsProfileMode() || ProfileFile().isEmpty())
        return {};
    return C_VarProfileLocation(ProfileFile(), QString::fromLatin1(pszKey), strDefault);
}

// The binding works through the addresses of the member and the word, so both must live as long as
// the dialog; the same holds for the lists, radio groups and texts below.
void C_TemplateFamilyDlg::AddCheck(int nID, int* pMember, quint32* pWord, quint32 dwMask, bool bInvert,
                                   const char* pszKey)
{
    m_vecVarControls.push_back(std::make_unique<C_VarCheck>(nID, pMember, pWord, dwMask, bInvert, ProfileKey(pszKey)));
}

void C_TemplateFamilyDlg::AddList(int nID, QString* pMember, const QStringList& items, quint32* pWord,
                                  quint32 dwMask, const char* pszKey, const QString& strDefault)
{
    m_vecVarControls.push_back(
        std::make_unique<C_VarCombo>(nID, pMember, items, pWord, dwMask, ProfileKey(pszKey, strDefault)));
}

void C_TemplateFamilyDlg::AddRadio(int nID, int* pMember, quint32* pWord, quint32 dwMask, VarRadioMapping mapping,
                                   const char* pszKey, int nDefault)
{
    // The profile default is text, so the default number is converted; it is a value of the
    // member, not a bit pattern of the word.
    m_vecVarControls.push_back(std::make_unique<C_VarRadio>(nID, pMember, pWord, dwMask, std::move(mapping),
                                                            ProfileKey(pszKey, QString::number(nDefault))));
}

void C_TemplateFamilyDlg::AddCustomerFields()
{
    // The null word marks a field that has no bits in either configuration word; it lives in its
    // member and its profile key alone.
    m_vecVarControls.push_back(std::make_unique<C_VarString>(IDC_CUSTOMER_NAME, &m_strCustomerName, nullptr,
                                                             ProfileKey("CustomerName")));
    m_vecVarControls.push_back(std::make_unique<C_VarString>(IDC_CUSTOMER_CODE, &m_strCustomerCode, nullptr,
                                                             ProfileKey("CustomerCode", QStringLiteral("0000"))));
}

void C_TemplateFamilyDlg::AddPartList()
{
    // The list is bound to m_dwPartIndex with a full mask instead of a configuration word, so the
    // choice of part never disturbs Config0 or Config1.
    AddList(IDC_PART_LIST, &m_strPartListText, FamilyChipList(QString::fromLatin1(m_family.pszKey)),
            &m_dwPartIndex, 0xFFFFFFFFu, "PartNo", m_strPartNo);
}

void C_TemplateFamilyDlg::AddBootList()
{
    // The item order is the bit value: "LDROM" is 0 and "APROM" is 1 in bit 7. Swapping the texts
    // would turn the boot choice round.
    AddList(IDC_BOOT_LIST, &m_strBoot, {QStringLiteral("LDROM"), QStringLiteral("APROM")}, &m_dwConfig0,
            0x00000080u, "Boot", QStringLiteral("LDROM"));
}

void C_TemplateFamilyDlg::AddBaseAddress()
{
    auto pBase = std::make_unique<C_VarString>(IDC_DATAFLASH_BASE, &m_strDataFlashBase, &m_dwConfig1,
                                               ProfileKey("DataFlashBaseAddr", QStringLiteral("0")));
    // Both directions use the family's mask, so text and word stay in step. With the mask
    // 0x000FFC00, a typed 12345 keeps 0x12000, the next lower 1 KB step.
    pBase->SetConverters(HexToWordConverter(m_family.dwBaseMask), HexToTextConverter(m_family.dwBaseMask));
    m_vecVarControls.push_back(std::move(pBase));
}

// For options that are on when their bit is 0. A checked box with bit 23 turns 0xFFFFFFFF into
// 0xFF7FFFFF; an unchecked one leaves the word as it came, so the caller must start from a word
// with the bit set.
quint32 C_TemplateFamilyDlg::ClearedIfChecked(quint32 dwWord, int nID, quint32 dwBits) const
{
    return IsDlgButtonChecked(nID) ? (dwWord & ~dwBits) : dwWord;
}

// Needs a request, so it is for request mode; the words are taken first because the data flash
// preset below tests them.
void C_TemplateFamilyDlg::PresetFromRequest()
{
    m_dwConfig0 = Request()->dwConfig[0];
    m_dwConfig1 = Request()->dwConfig[1];
    const QStringList chips = FamilyChipList(QString::fromLatin1(m_family.pszKey));
    // A part missing from the list gives -1, which is raised to 0, the first entry, before the
    // cast to an unsigned index.
    m_dwPartIndex = quint32(qMax(IndexIgnoringCase(chips, m_strPartNo), 0));

    // A data flash image chosen in the application switches data flash on,
    // right above the APROM image, unless the words already place it.
    if (!Request()->strDataFlashFile.isEmpty() && (m_dwConfig0 & 1u) != 0 && (m_dwConfig1 & 0x000FFFFFu) == 0)
    {
        // Bit 0 is active low, so clearing it switches data flash on.
        m_dwConfig0 &= ~1u;
        // OR is enough to set the base, since the condition above has just found bits 0-19 to be
        // zero; the higher bits of the request's word are kept.
        m_dwConfig1 |= DataFlashBaseAboveAprom();
    }
}

void C_TemplateFamilyDlg::MembersToConfig()
{
    // Both words are rebuilt from fixed start values, not from their last state, so a Config0 bit
    // that no binding or family step touches stays 1 and nothing is left over from an earlier
    // choice.
    m_dwConfig0 = 0xFFFFFFFFu;
    m_dwConfig1 = m_family.dwConfig1Start;
    VarsToConfig(m_family.bLogBindingFailures);
    // Comes after the bindings, so a family can adjust their result, but before the off value,
    // which replaces whatever Config1 holds while data flash is off.
    FamilyStep();
    if (m_nDataFlashEnable == 0)
        m_dwConfig1 = m_family.dwConfig1Off;
    // The verdict reads m_dwConfig1, so it must come after the last change to the word. An empty
    // result also clears the message of an earlier recompute.
    m_strLastError = DataFlashVerdict();
}

// Returns the refusal as text, or an empty string when the data flash settings fit the images.
// Even while data flash is off, a chosen image is refused, since it would have no place in the
// chip.
QString C_TemplateFamilyDlg::DataFlashVerdict() const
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
    // The sum is made in 64 bits so it cannot wrap. With an APROM of 0x10000 bytes and base
    // 0xE000, an image of 0x2000 bytes ends exactly at the limit and passes; one byte more is
    // refused.
    if (nBase + m_imgDataFlash.nSize > quint64(quint32(ApromSize())))
        return QString::asprintf("The size of data flash file is too large to merged to APROM using base "
                                 "address: 0x%X.", unsigned(nBase));
    // An APROM image may end right at the base: 0xE000 bytes with base 0xE000 do not overlap, as
    // the last byte is at 0xDFFF.
    if (nBase < m_imgAprom.nSize)
        return QString::asprintf("The Data Flash content will be overlay with APROM content using base "
                                 "address: 0x%X.", unsigned(nBase));
    return QString();
}

void C_TemplateFamilyDlg::ConfigToMembers()
{
    BeforeConfigToMembers();
    // Must run before the test below, which reads m_nDataFlashEnable as the bindings have just set
    // it.
    ConfigToVars(m_family.bLogBindingFailures);
    m_strConfig0Text = Hex8(m_dwConfig0);
    if (m_nDataFlashEnable == 0 && m_family.bFixedTextsWhenOff)
    {
        m_strConfig1Text = Hex8(m_family.dwConfig1Off);
        // Replaces the text the base binding has just produced. The off word 0x000FFFFF shows as
        // "000FFFFF", since the "0x" stands in the label before the field.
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

void C_TemplateFamilyDlg::DoDataExchange(DataExchange* pDX)
{
    C_ConfigurationDlgBase::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FORM_FILE_PATH, m_strFormFilePath);
    // The form file path above travels both ways; the rest goes to the screen only.
    if (pDX->m_bSaveAndValidate)
        return;
    // Display only: never read back.
    const std::pair<int, QString*> displays[] = {
        {m_family.nConfig0Text, &m_strConfig0Text}, {m_family.nConfig1Text, &m_strConfig1Text},
        {m_family.nApromSum, &m_strApromSum},       {m_family.nLdromSum, &m_strLdromSum},
        {m_family.nDataFlashSum, &m_strDataFlashSum}, {m_family.nSpiFlashSum, &m_strSpiFlashSum},
        {IDC_MESSAGE_LINE, &m_strLastError},
    };
    // An ID of 0 in the family row means the dialog has no such control, so it is passed over.
    for (const auto& [nID, pText] : displays)
        if (nID != 0)
            DDX_Text(pDX, nID, *pText);
}

void C_TemplateFamilyDlg::InitControls()
{
    for (const auto& pVar : m_vecVarControls)
    {
        if (pVar->GetVarType() != I_VarControl::VarTypeCombo)
            continue;
        const int nID = int(pVar->GetControlId());
        ComboResetContent(nID);
        // The cast relies on VarTypeCombo being reported by C_VarCombo alone; a new binding class
        // that reports this type must derive from it.
        for (const QString& strItem : static_cast<const C_VarCombo&>(*pVar).Items())
            ComboAddString(nID, strItem);
    }
    SetTextColor(IDC_MESSAGE_LINE, kMessageColour);
    // Looked up under the family key, the same one RememberFormFile stores it with, so each family
    // has its own last location.
    m_strFormFilePath = RememberedFormFilePath(QString::fromLatin1(m_family.pszKey));
    if (m_family.bTitleFromPartNo)
        SetWindowText(QStringLiteral("%1 From File Generator").arg(m_strPartNo.left(4)));
    MapOptionEvents();
}

void C_TemplateFamilyDlg::UpdateControlState()
{
    // The base goes first so that the family's rules below have the last word on these controls.
    C_ConfigurationDlgBase::UpdateControlState();
    if (m_family.bPartList)
        EnableDlgItem(IDC_PART_LIST, false);
    // This call also enables: outside a read-only request, a control listed here is switched on
    // even if the base has just disabled it.
    for (int nID : m_family.lockedControls)
        EnableDlgItem(nID, m_bReadOnly == 0);
}

void C_TemplateFamilyDlg::AfterRecompute()
{
    // The word is derived a second time from the controls, apart from the bindings. A difference
    // shows both words, such as "0xFFFFFFFE <=> 0xFFFFFFFF", and changes nothing: m_dwConfig0
    // stays the word in use.
    const quint32 dwRecomputed = CrossCheckConfig0();
    if (dwRecomputed != m_dwConfig0)
        Services().MessageBox(QStringLiteral("%1 <=> %2").arg(Hex8(dwRecomputed), Hex8(m_dwConfig0)));
}

bool C_TemplateFamilyDlg::GetConfigs(quint32* pConfigs, int nCount)
{
    // Runs before the arguments are looked at, so the preparation happens even for a call that is
    // then refused.
    Prepare();
    if (nCount < 2 || pConfigs == nullptr)
    {
        m_strLastError = QStringLiteral("Need at least 2 configs. %1 passed in.").arg(nCount);
        LogError(m_strLastError, __LINE__);
        return false;
    }
    // Exactly two words are written, however large nCount is.
    pConfigs[0] = m_dwConfig0;
    pConfigs[1] = m_dwConfig1;
    return true;
}

// ---------------------------------------------------------------------------
// Message line

void C_TemplateFamilyDlg::StartBlink(const QString& strMessage)
{
    SetDlgItemText(IDC_MESSAGE_LINE, strMessage);
    // Setting the counter anew lets a second refusal during a blink start over with the full
    // sequence.
    m_nBlinkCounter = 5;
    SetTimer(kBlinkTimer, kBlinkPeriodMs);
}

// Hidden, shown, hidden, shown, hidden, and shown again as the timer stops.
void C_TemplateFamilyDlg::OnBlinkTimer()
{
    // There is no return after stopping the timer: this last pass takes the counter from 0 to -1,
    // and -1 % 2 is -1 in C++, not 0, so the line ends up visible.
    if (m_nBlinkCounter == 0)
        KillTimer(kBlinkTimer);
    --m_nBlinkCounter;
    ShowDlgItem(IDC_MESSAGE_LINE, m_nBlinkCounter % 2 != 0);
}

// ---------------------------------------------------------------------------
// Form file location, Back

void C_TemplateFamilyDlg::OnOpen()
{
    BrowseFormFile(true);
}

void C_TemplateFamilyDlg::OnFormFileEdit()
{
    // Keeps the member in step with the edit; otherwise the next exchange towards the controls
    // would put the old path back over what was typed.
    m_strFormFilePath = GetDlgItemText(IDC_FORM_FILE_PATH);
}

void C_TemplateFamilyDlg::RememberFormFile()
{
    // A location that cannot be stored is logged as a warning and nothing more; neither Back nor
    // OK fails because of it.
    if (!RememberFormFilePath(QString::fromLatin1(m_family.pszKey), m_strFormFilePath))
        ZyLog().LogAt(QStringLiteral("Cannot keep the form file location of %1.").arg(QLatin1String(m_family.pszKey)),
                      ZYLOG_WARNING, kLogSource, __LINE__);
}

void C_TemplateFamilyDlg::OnBack()
{
    // Fetches the customer fields from the controls before they are copied to the request. Nothing
    // is checked here, so unfinished input can be taken back too.
    UpdateData(true);
    // In profile mode there is no request and so nothing to hand back; the form file location is
    // kept all the same.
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

bool C_TemplateFamilyDlg::AcceptOk()
{
    // Recomputes first, so the verdict tested next belongs to the controls as they are now and not
    // to the last event.
    OnOptionChanged();
    if (m_strLastError.isEmpty())
    {
        UpdateData(true);
        MembersToConfig();
        // The profile is saved before the customer fields and the form location are checked, so
        // the options are kept even when the order is refused further down.
        SaveVarProfiles();
    }
    // Tested again because MembersToConfig has set the verdict anew since the first test.
    if (!m_strLastError.isEmpty())
    {
        StartBlink(m_strLastError);
        return false;
    }
    if (!CheckOrderInput())
        return false;
    // Asked before anything is packed, so a "no" costs no work and leaves no order files; a folder
    // that CheckOrderInput has created stays.
    if (!ConfirmPreflight(PreflightWarnings({&m_imgAprom, &m_imgLdrom, &m_imgDataFlash, &m_imgSpiFlash},
                                            BootsFromLdrom(), m_family.nAlignment)))
        return false;
    if (!ProduceOrder(ArchivePathOf(m_strFormFilePath)))
        return false;
    // In these families the location is kept only once an order has been produced, so a refused or
    // failed one does not replace the last good location.
    if (!m_family.bRememberBeforeFolderCheck)
        RememberFormFile();
    return true;
}

// The customer fields, the form file location, its folder and an archive
// already there; every refusal leaves the dialog as it is.
bool C_TemplateFamilyDlg::CheckOrderInput()
{
    if (m_strCustomerName.isEmpty())
        return ShowLoggedError(QStringLiteral("Customer name cannot be empty."), MessageIcon::Error, __LINE__), false;
    if (m_strCustomerCode.isEmpty())
        return ShowLoggedError(QStringLiteral("Customer code cannot be empty."), MessageIcon::Error, __LINE__), false;
    // Read straight from the edit, so the checks below and the files written later use the path
    // that is on the screen.
    m_strFormFilePath = GetDlgItemText(IDC_FORM_FILE_PATH);
    if (m_strFormFilePath.isEmpty())
        return ShowLoggedError(QStringLiteral("Please choose the form file location."), MessageIcon::Error, __LINE__),
               false;
    // A form named "order.7z" would have itself as its archive path, and one of the two files
    // would replace the other.
    if (!CheckFormIsNotItsArchive(m_strFormFilePath))
        return false;
    if (m_family.bRememberBeforeFolderCheck)
        RememberFormFile();

    // A bare file name is resolved against the current directory, so there is always a folder to
    // test.
    const QString strFolder = QFileInfo(m_strFormFilePath).absolutePath();
    if (!QFileInfo(strFolder).isDir())
    {
        if (Services().MessageBox(QStringLiteral("Folder %1 didn't exist. Create it?").arg(strFolder), QString(),
                                  MessageIcon::Question, MessageButtons::YesNo) != IDYES)
            return Services().MessageBox(QStringLiteral("Abort"), QString(), MessageIcon::Information), false;
        // mkdir makes the last level only: if the parent of the folder is missing as well, it
        // fails and the order is refused.
        if (!QDir().mkdir(strFolder))
            return ShowLoggedError(QStringLiteral("Fail to create folder %1. Abort!").arg(strFolder),
                                   MessageIcon::Information, __LINE__),
                   false;
    }

    const QString strArchive = ArchivePathOf(m_strFormFilePath);
    // Looked for after the folder step, as an archive can exist only in a folder that does.
    if (QFileInfo::exists(strArchive))
    {
        // The old archive stays until the pack has written the new one whole
        // over it, so a failed pack still leaves the user's old order.
        if (Services().MessageBox(QStringLiteral("File %1 already exists. Overwrite it?").arg(strArchive), QString(),
                                  MessageIcon::Question, MessageButtons::YesNo) != IDYES)
            return Services().MessageBox(QStringLiteral("Processing Canceled!")), false;
    }
    return true;
}

const RomImage& C_TemplateFamilyDlg::Image(FormImage image) const
{
    switch (image)
    {
    case FormImage::Aprom:
        return m_imgAprom;
    case FormImage::DataFlash:
        return m_imgDataFlash;
    case FormImage::Ldrom:
        return m_imgLdrom;
    case FormImage::SpiFlash:
        // Leaves the switch for the return below, which gives every path a valid reference, even
        // one with an unlisted value.
        break;
    }
    return m_imgSpiFlash;
}

// Packs the images beside strArchive, renders the form, and only then puts
// the new archive in place: a form that cannot be made leaves the archive
// that was there (and the form, which form production keeps or removes
// whole), so the order is either complete or as it was.
bool C_TemplateFamilyDlg::ProduceOrder(const QString& strArchive)
{
    C_FilePack pack;  // its staged copies go with it, whatever happens
    // FormValues walks the same order and skips the same empty images; the two loops must change
    // together, or the form would name files the archive does not hold.
    for (FormImage image : m_family.imageOrder)
    {
        if (Image(image).data.isEmpty())
            continue;
        if (!pack.AddImage(Image(image), ImageLabel(image)))
        {
            Services().MessageBox(pack.GetErrorText(), QString(), MessageIcon::Error);
            return false;
        }
    }
    // Profile mode has no images: there is nothing to archive, and 7zr
    // cannot make an empty archive.
    const bool bArchive = !pack.GetStagedFiles().isEmpty();
    ArchiveReplacement archive(strArchive);  // an archive not committed goes with it
    const QString strPackFailed = QStringLiteral("Fail to pack the images into %1.").arg(strArchive);
    if (bArchive && !pack.PackBeside(archive))
    {
        ShowLoggedError(strPackFailed, MessageIcon::Error, __LINE__);
        return false;
    }
    // Rendered while the new archive is still uncommitted, so leaving here drops that archive and
    // keeps the one already in place.
    if (!RenderForm())
        return false;
    // Receives the detailed reason for the log; the user sees the general packing message instead.
    QString strReason;
    if (!bArchive || archive.Commit(&strReason))
        return true;
    // A form whose images are not beside it is no order.
    LogError(strReason, __LINE__);
    // A failed removal is only logged, since the packing error shown next is what the user has to
    // act on.
    if (!QFile::remove(m_strFormFilePath))
        LogError(QStringLiteral("Fail to delete file %1.").arg(m_strFormFilePath), __LINE__);
    ShowLoggedError(strPackFailed, MessageIcon::Error, __LINE__);
    return false;
}

bool C_TemplateFamilyDlg::RenderForm()
{
    CodeGenHandle engine = LoadCodeGenEngine();
    if (!engine)
    {
        ShowLoggedError(QStringLiteral("Fail to create code gen engine."), MessageIcon::Error, __LINE__);
        return false;
    }
    I_CodeGenTable* pTable = engine.Engine()->NewTable();
    // The temporary list lives until the loop ends, so the strings stay valid during each SetValue
    // call. utf16() gives zero-terminated 16-bit units, the same width as char16_t.
    for (const auto& [strKey, strValue] : FormValues())
        pTable->SetValue(reinterpret_cast<const char16_t*>(strKey.utf16()),
                         reinterpret_cast<const char16_t*>(strValue.utf16()));
    engine.Engine()->AddTable(u"ChipConfig", pTable);
    if (!GenerateFormFile(engine.Engine(), m_strFormFilePath, QString::fromLatin1(m_family.pszTemplateName)))
    {
        LogError(QStringLiteral("Fail to generate form file"), __LINE__);
        return false;
    }
    return true;
}

QList<QPair<QString, QString>> C_TemplateFamilyDlg::FormValues() const
{
    const bool bSpi = m_family.bSpiFlash;
    FormValueList values;
    // Every value stays on its line of the form, whatever the user typed or
    // the image's file is called.
    auto add = [&values](const char* pszKey, const QString& strValue) {
        values.append({QString::fromLatin1(pszKey), OnOneLine(strValue)});
    };
    // The words go in as the texts on display, so with data flash off a family with fixed texts
    // prints its off value for Config1. The checksums below are computed afresh from the images.
    add("Config0", m_strConfig0Text);
    add("Config1", m_strConfig1Text);
    add("PartNo", m_strPartNo);
    if (m_family.bCustomerCodeChip)
    {
        const QString* pCode = GetChipItem(m_strPartNo)->GetString(QStringLiteral("CustomerCodeChip"));
        // A part without a code of its own is entered under its part number, so the value is never
        // missing.
        add("CustomerCodeChip", pCode != nullptr ? *pCode : m_strPartNo);
    }
    add("CustomerCode", m_strCustomerCode);
    add("CustomerName", m_strCustomerName);
    add("ApRomFile", m_imgAprom.strPath);
    add("LdRomFile", m_imgLdrom.strPath);
    if (bSpi)
        add("SpiFlashFile", m_imgSpiFlash.strPath);
    add("DataFlashFile", m_imgDataFlash.strPath);
    add("CheckSum_Aprom", ChecksumText(m_imgAprom));
    add("CheckSum_Ldrom", ChecksumText(m_imgLdrom));
    if (bSpi)
        add("CheckSum_SpiFlash", ChecksumText(m_imgSpiFlash));
    add("CheckSum_DataFlash", ChecksumText(m_imgDataFlash));
    add("CRC32_Aprom", Crc32Text(m_imgAprom));
    add("CRC32_Ldrom", Crc32Text(m_imgLdrom));
    if (bSpi)
        add("CRC32_SpiFlash", Crc32Text(m_imgSpiFlash));
    add("CRC32_DataFlash", Crc32Text(m_imgDataFlash));

    // Each image under the name the archive holds it by (the pack's rule).
    QString archiveNames[4];
    // Holds the names given so far: if two images are both called "a.bin", the second is made
    // different from the first. The position in the order therefore decides which one keeps its
    // name.
    QStringList taken;
    for (FormImage image : m_family.imageOrder)
    {
        if (Image(image).data.isEmpty())
            continue;
        QString strFileName;
        SplitPath(Image(image).strPath, nullptr, &strFileName);
        // The enum value is the index, so the four images must keep the values 0 to 3. An image
        // that was skipped leaves its archive name empty.
        archiveNames[int(image)] = UniqueArchiveName(strFileName, ImageLabel(image), taken);
        taken << archiveNames[int(image)];
    }
    add("ApRomArchiveName", archiveNames[int(FormImage::Aprom)]);
    add("LdRomArchiveName", archiveNames[int(FormImage::Ldrom)]);
    if (bSpi)
        add("SpiFlashArchiveName", archiveNames[int(FormImage::SpiFlash)]);
    add("DataFlashArchiveName", archiveNames[int(FormImage::DataFlash)]);

    // The data flash in words: where it starts and how large it is.
    const quint32 dwBase = m_dwConfig1 & 0x000FFFFFu;
    // Signed 64-bit, so a base beyond the end of the APROM gives a negative size, which prints as
    // "-", instead of a huge number.
    const qint64 nSize = qint64(quint32(ApromSize())) - qint64(dwBase);
    add("OptDataFlash", EnabledText(m_nDataFlashEnable));
    add("OptDataFlashBase", m_nDataFlashEnable ? Hex8(dwBase) : QStringLiteral("-"));
    // An APROM of 0x10000 bytes with base 0xE000 leaves 8192 bytes, printed as "8.0 KB".
    add("OptDataFlashSize", m_nDataFlashEnable && nSize >= 0
                                ? QStringLiteral("%1 KB").arg(QString::number(double(nSize) / 1024, 'f', 1))
                                : QStringLiteral("-"));
    // Last, so the family's own values follow the shared ones in the table.
    AddFamilyValues(values);
    return values;
}
