/*
 * Lets the user choose the options of a VX36 part and turns them into one configuration word and a
 * form file. The option table behind Description() drives both directions: MembersToConfig()
 * builds the word from the members, ConfigToMembers() reads the members back from the word. A
 * request dialog starts from the request's word and images, a profile dialog from stored choices.
 * A changed option in the open dialog runs through both conversions, and OK packs the word, maps
 * and images into an order for DialogOrder. These steps share the members, so the controls must be
 * read into them first.
 */
#include "ConfigurationDlgVX36F072.h"

#include "ChipFacts.h"
#include "ChipItemRegistry.h"
#include "DialogOrder.h"
#include "FamilyDescription.h"
#include "FormInfo.h"
#include "IniProfile.h"
#include "ItemProperty.h"
#include "Order.h"
#include "PathHelpers.h"
#include "Services.h"
#include "ZyLog.h"

#include <QFileInfo>

namespace {

// The option table refers to its controls by these numbers, and to the radio group by its first
// button, IDC_VD_27V. A number changed here must change in the table too, or the option no longer
// finds its member.
enum : int
{
    IDC_PART_NO = 1103,
    IDC_COARSE_TIMING = 1181,
    IDC_FINE_TIMING = 1182,
    IDC_CLOCK_SOURCE = 1184,
    IDC_VD_27V = 1183,
    IDC_VD_30V = 1190,
    IDC_WATCHDOG = 1177,
    IDC_VD_ENABLE = 1178,
    IDC_8K_PROTECT = 1179,
    IDC_SECURITY_LOCK = 1180,
    IDC_CLOCK_FILTER = 1061,
    IDC_CONFIG0_TEXT = 1192,
    IDC_MAP0_TEXT = 1130,
    IDC_MAP2_TEXT = 1131,
    IDC_APROM_CHECKSUM = 1129,
    IDC_SPI_CHECKSUM_LABEL = 26028,
    IDC_SPI_CHECKSUM = 1132,
    IDC_TIMING_GROUP = 1185,
    IDC_CLOCK_GROUP = 1194,
    IDC_VD_GROUP = 1188,
    IDC_INFO_GROUP = 1193,
    IDC_FORM_FILE_GROUP = 26200,  // widens with the window; no code addresses it
};

const QString kProfileSection = QStringLiteral("GenformWizard");

QString Word(quint32 value) { return QString::asprintf("0x%08X", static_cast<unsigned>(value)); }
// Pads to six digits but does not cut: 0x1A2B shows as 0x001A2B, and a sum above 0xFFFFFF takes
// more digits.
QString Sum(quint32 value) { return QString::asprintf("0x%06X", static_cast<unsigned>(value)); }

// The Config0 bits the part may choose; 0 for a part the table does not know.
quint32 OptionMaskOf(const QString& strPartNo)
{
    ChipFacts part;
    part.name = strPartNo;
    const FamilyDescription& family = C_ConfigurationDlgVX36F072::Description();
    // Only the part name is filled in, so the mask function gets no other chip fact. A mask of 0
    // makes MembersToConfig() pass over each option and UpdateControlState() disable them, the
    // security lock excepted.
    return family.optionMask != nullptr ? family.optionMask(part, 0) : 0u;
}

// The choice named exactly value (the lists hold the texts as shown).
const OptionChoice* ExactChoice(const FamilyOption& option, const QString& value)
{
    // Compares with value, not text, and case counts. ConfigToMembers() stores the text of a list
    // choice, so for lists the two strings must be equal, or the next recompute would not find the
    // choice again.
    for (const OptionChoice& choice : option.choices)
        if (choice.value == value)
            return &choice;
    return nullptr;
}

// The choice the option's bits of word select; null when they name none.
const OptionChoice* ChoiceInWord(const FamilyOption& option, quint32 word)
{
    // field holds the bits in place, not shifted down: with a mask of 0x30 the word 0xFFFFFFDF
    // gives 0x10, which is compared as it is.
    for (const OptionChoice& choice : option.choices)
        if ((word & option.mask) == choice.field)
            return &choice;
    return nullptr;
}

QStringList ChoiceTexts(const char* pszKey)
{
    QStringList texts;
    if (const FamilyOption* option = C_ConfigurationDlgVX36F072::Description().Option(QLatin1String(pszKey)))
        for (const OptionChoice& choice : option->choices)
            texts << choice.text;
    return texts;
}

bool IsClockSource(const FamilyOption& option)
{
    return option.controlId == IDC_CLOCK_SOURCE;
}

} // namespace

// ---------------------------------------------------------------------------
// Tables

const FamilyDescription& C_ConfigurationDlgVX36F072::Description()
{
    // The lookup runs once and its result is dereferenced at once, so a family must be registered
    // under kFamilyKey before the first call.
    static const FamilyDescription& family = *FindFamily(QLatin1String(kFamilyKey));
    return family;
}

const QStringList& C_ConfigurationDlgVX36F072::CoarseTimingTexts()
{
    static const QStringList texts = ChoiceTexts("CoarseTiming");
    return texts;
}

const QStringList& C_ConfigurationDlgVX36F072::FineTimingTexts()
{
    static const QStringList texts = ChoiceTexts("FineTiming");
    return texts;
}

const QStringList& C_ConfigurationDlgVX36F072::ClockSourceTexts()
{
    static const QStringList texts = ChoiceTexts("ClockSource");
    return texts;
}

DialogTemplate C_ConfigurationDlgVX36F072::Template()
{
    DialogTemplate t(kTemplateId, QStringLiteral("VX36 Form File Generator"), 302, 383);
    // Wider for long form file paths: the frames, the full-width fields and
    // the path grow, "Open" and the buttons move along.
    t.bResizableX = true;
    // Order: customer fields, options, read-outs, form file, buttons.
    t.Static(IDC_STATIC, QStringLiteral("&Part No:"), 10, 12, 62, 8);
    t.ComboList(IDC_PART_NO, 76, 10, 120, 120).Group();
    t.Static(IDC_STATIC, QStringLiteral("&Customer:"), 10, 29, 62, 8);
    t.Edit(IDC_CUSTOMER_NAME, 76, 27, 216, 12).Group().StretchX();
    t.Static(IDC_STATIC, QStringLiteral("C&ustomer Code:"), 10, 46, 62, 8);
    t.Edit(IDC_CUSTOMER_CODE, 76, 44, 80, 12).Group();

    t.GroupBox(IDC_TIMING_GROUP,
               QStringLiteral("Coarse && Fine timing control for SPI0 data receiving after power on"), 7, 64,
               288, 50)
        .StretchX();
    t.ComboList(IDC_COARSE_TIMING, 15, 77, 272, 80).Group().StretchX();
    t.ComboList(IDC_FINE_TIMING, 15, 94, 272, 80).Group().StretchX();

    t.GroupBox(IDC_CLOCK_GROUP, QStringLiteral("Power-on Clock Source Selection"), 7, 120, 288, 33).StretchX();
    t.ComboList(IDC_CLOCK_SOURCE, 15, 133, 272, 60).Group().StretchX();

    t.GroupBox(IDC_VD_GROUP, QStringLiteral("Voltage Detector Threshold"), 7, 159, 288, 29).StretchX();
    // Only the first button opens a group, and the check box after the second opens the next one,
    // so the two form one radio group. Its value is the position of the checked button: 0 for
    // 2.7v, 1 for 3.0v.
    t.RadioButton(IDC_VD_27V, QStringLiteral("&2.7v"), 15, 172, 60, 10).Group();
    t.RadioButton(IDC_VD_30V, QStringLiteral("&3.0v"), 152, 172, 60, 10);

    t.CheckBox(IDC_CLOCK_FILTER, QStringLiteral("Clock &Filter Enable"), 15, 196, 130, 10).Group();
    t.CheckBox(IDC_WATCHDOG, QStringLiteral("&Watchdog Enable"), 152, 196, 130, 10).Group();
    t.CheckBox(IDC_8K_PROTECT, QStringLiteral("Protection on &8K Bytes Flash"), 15, 211, 130, 10).Group();
    t.CheckBox(IDC_VD_ENABLE, QStringLiteral("&Voltage Detector Enable"), 152, 211, 130, 10).Group();
    t.CheckBox(IDC_SECURITY_LOCK, QStringLiteral("&Security Lock"), 15, 226, 130, 10).Group();

    // MAP 2 is never shown; its row stays last so no gap opens between the others.
    t.GroupBox(IDC_INFO_GROUP, QStringLiteral("Configuration && Binary Information"), 7, 244, 288, 50).StretchX();
    t.Static(IDC_STATIC, QStringLiteral("Config:"), 15, 257, 40, 8);
    t.Static(IDC_CONFIG0_TEXT, QString(), 58, 257, 80, 8);
    t.Static(IDC_STATIC, QStringLiteral("MAP 0:"), 15, 269, 40, 8);
    t.Static(IDC_MAP0_TEXT, QString(), 58, 269, 80, 8);
    t.Static(IDC_STATIC, QStringLiteral("MAP 2:"), 15, 281, 40, 8).Hidden();
    t.Static(IDC_MAP2_TEXT, QString(), 58, 281, 80, 8).Hidden();
    t.Static(IDC_STATIC, QStringLiteral("APROM CheckSum:"), 152, 257, 76, 8);
    t.Static(IDC_APROM_CHECKSUM, QString(), 230, 257, 60, 8);
    t.Static(IDC_SPI_CHECKSUM_LABEL, QStringLiteral("SPI Flash CheckSum:"), 152, 269, 76, 8);
    t.Static(IDC_SPI_CHECKSUM, QString(), 230, 269, 60, 8);

    t.GroupBox(IDC_FORM_FILE_GROUP, QStringLiteral("Form File"), 7, 302, 288, 34).StretchX();
    t.Edit(IDC_FORM_FILE_PATH, 15, 316, 218, 13).Group().StretchX();
    t.PushButton(IDC_FORM_FILE_OPEN, QStringLiteral("&Open"), 239, 315, 50, 14).Group().FollowRight();

    t.DefPushButton(IDOK, QStringLiteral("OK"), 186, 360, 50, 14).Group().FollowRight();
    t.PushButton(IDCANCEL, QStringLiteral("Cancel"), 242, 360, 50, 14).FollowRight();
    return t;
}

// ---------------------------------------------------------------------------
// Construction

C_ConfigurationDlgVX36F072::C_ConfigurationDlgVX36F072(FormInfo* pFormInfo)
    : C_KestraDlgBase(pFormInfo, kTemplateId)
{
    MapEvents();
    CheckRequest(pFormInfo);
}

C_ConfigurationDlgVX36F072::C_ConfigurationDlgVX36F072(const QString& strPartNo, const QString& strProfileFile)
    : C_KestraDlgBase(strPartNo, strProfileFile, kTemplateId)
{
    // The round trip through the word tidies the loaded values. For options the part has, a check
    // box stored as 5 becomes 1, and a radio position of 7 becomes that of the first choice.
    // ConfigToMembers() also fills the read-outs, so it is needed even when the profile holds
    // nothing unusual.
    MapEvents();
    LoadProfile();
    MembersToConfig();
    ConfigToMembers();
}

C_ConfigurationDlgVX36F072::~C_ConfigurationDlgVX36F072() = default;

void C_ConfigurationDlgVX36F072::MapEvents()
{
    SetTemplate(Template());
    for (int nID : {IDC_COARSE_TIMING, IDC_FINE_TIMING, IDC_PART_NO, IDC_CLOCK_SOURCE})
        On(UiEvent::SelChanged, nID, &C_ConfigurationDlgVX36F072::OnOptionChanged);
    for (int nID : {IDC_VD_27V, IDC_VD_30V, IDC_WATCHDOG, IDC_8K_PROTECT, IDC_VD_ENABLE, IDC_SECURITY_LOCK,
                    IDC_CLOCK_FILTER})
        On(UiEvent::Clicked, nID, &C_ConfigurationDlgVX36F072::OnOptionChanged);
    On(UiEvent::Clicked, IDC_FORM_FILE_OPEN, &C_ConfigurationDlgVX36F072::OnBrowseFormFile);
}

// Checks the word counts, then the APROM file, then the SPI flash image, and gives up at the first
// fault, so a refused request may have only some of its words taken over. ConfigToMembers() comes
// last because the checksums are summed from the images loaded before it.
void C_ConfigurationDlgVX36F072::CheckRequest(FormInfo* pFormInfo)
{
    if (pFormInfo == nullptr)
    {
        Fail(QStringLiteral("pFormInfo is NULL1"), __LINE__);
        return;
    }
    const FormInfo& info = *pFormInfo;
    // One word is enough and further ones are ignored; the check has to stand before dwConfig[0]
    // is read. The map check below does the same for two words.
    if (info.nConfigCount < 1)
    {
        Fail(QStringLiteral("For VX36 chip series, 1 config should be given instead of %1").arg(info.nConfigCount),
             __LINE__);
        return;
    }
    m_dwConfig0 = info.dwConfig[0];
    if (info.nMapCount < 2)
    {
        Fail(QStringLiteral("For VX36 chip series, 2 map should be given instead of %1").arg(info.nMapCount),
             __LINE__);
        return;
    }
    m_dwMap0 = info.dwMap[0];
    m_dwMap2 = info.dwMap[1];

    I_ItemProperty* pItem = GetChipItem(info.strPartNo);
    const quint32 nApromLimit = pItem->GetUInt(QStringLiteral("ApRomSize"));
    m_strApromFile = info.strApromFile;
    bool bApromLoaded = false;
    if (IsConvertedFile(m_strApromFile))
    {
        // Its size is known only once it is laid out, and its faults stop the request.
        if (!LoadRequestImage(OrderImage::Aprom, m_imgAprom, m_strApromFile, nApromLimit,
                              QStringLiteral("APROM Error: "), __LINE__))
            return;
        bApromLoaded = true;
    }
    else
    {
        const QFileInfo apromFile(m_strApromFile);
        // A missing file or an empty path counts as 0 bytes and passes the limit check, so its
        // failure shows only in LoadLimited(). A file of exactly the limit passes too. The limit
        // is in bytes: 65536 appears in the message as 64KB.
        const quint64 nApromSize =
            (!m_strApromFile.isEmpty() && apromFile.isFile()) ? quint64(apromFile.size()) : 0;
        if (nApromSize > nApromLimit)
        {
            Fail(QStringLiteral("The size of APROM file cannot be large than %1KB for %2.")
                     .arg(nApromLimit / 1024)
                     .arg(info.strPartNo),
                 __LINE__);
            return;
        }
        // A failed APROM load keeps its message in the record; the OK flow shows it.
        bApromLoaded = LoadLimited(m_imgAprom, m_strApromFile, nApromLimit) != 0;
    }
    // When the APROM image did not load, the SPI flash image is not tried. For a chip without
    // embedded SPI flash the request's SPI file is ignored without an error.
    if (bApromLoaded && pItem->GetBool(QStringLiteral("HasEmbeddedSPIF")))
    {
        // The chip property holds the SPI flash size in bits. An SPI image
        // that cannot be taken would silently drop out of the order, so it
        // stops the request as it does for the template families.
        const quint32 nSpiLimit = pItem->GetUInt(QStringLiteral("EmbeddedSPIFSize")) / 8;
        if (!LoadRequestImage(OrderImage::SpiFlash, m_imgSpiFlash, info.strSpiFlashFile, nSpiLimit,
                              QStringLiteral("SPI Flash Error: "), __LINE__))
            return;
    }
    TakeRequestTexts(info);
    ConfigToMembers();
}

void C_ConfigurationDlgVX36F072::LoadProfile()
{
    const QString& file = ProfileFile();
    const auto text = [&](const char* key, const QString& strDefault) {
        return ProfileGetString(kProfileSection, QLatin1String(key), strDefault, file, 256);
    };
    const auto number = [&](const char* key) { return ProfileGetInt(kProfileSection, QLatin1String(key), 0, file); };
    // Without a stored path the form goes next to the profile and is named after the part: a
    // profile in /forms for part ABC gives /forms/ABC.frm.
    const QString strDefaultForm = JoinPath(QFileInfo(file).absolutePath(), {m_strPartNo + QStringLiteral(".frm")});
    m_strFormFilePath = text("FrmFilePath", strDefaultForm);
    m_strCustomerName = text("CustomerName", QString());
    m_strCustomerCode = text("CustomerCode", QStringLiteral("0000"));
    // The timing lists need at least four texts, since the fourth is their default; the clock
    // source defaults to the first. A stored text that names no choice is kept here and dealt with
    // in MembersToConfig().
    m_strCoarseTiming = text("CoarseTiming", CoarseTimingTexts().at(3));
    m_strFineTiming = text("FineTiming", FineTimingTexts().at(3));
    m_strClockSource = text("ClockSource", ClockSourceTexts().at(0));
    // A missing number reads as 0, which is the first voltage button and, for a check box, off.
    m_nVDIndex = number("VDIndex");
    m_bWatchDog = number("WatchDog");
    m_b8KProtect = number("8KProtect");
    m_bVDEnable = number("VDEnable");
    m_bSecurityLock = number("SecurityLock");
    m_bClockFilter = number("ClockFilter");
}

// Writes the keys LoadProfile() reads; a key changed in one must change in the other, or the
// choice is lost at the next start. It stores the members, not the word, so UpdateData(true) must
// have brought them up to date.
void C_ConfigurationDlgVX36F072::SaveProfile()
{
    const QString& file = ProfileFile();
    const auto text = [&](const char* key, const QString& value) {
        ProfileWriteString(kProfileSection, QLatin1String(key), value, file);
    };
    const auto number = [&](const char* key, int value) { text(key, QString::number(value)); };
    text("FrmFilePath", m_strFormFilePath);
    text("CustomerName", m_strCustomerName);
    text("CustomerCode", m_strCustomerCode);
    text("CoarseTiming", m_strCoarseTiming);
    text("FineTiming", m_strFineTiming);
    text("ClockSource", m_strClockSource);
    number("VDIndex", m_nVDIndex);
    number("WatchDog", m_bWatchDog);
    number("8KProtect", m_b8KProtect);
    number("VDEnable", m_bVDEnable);
    number("SecurityLock", m_bSecurityLock);
    number("ClockFilter", m_bClockFilter);
}

// ---------------------------------------------------------------------------
// I_Kestra

bool C_ConfigurationDlgVX36F072::Run(bool bShowDialog)
{
    if (!bShowDialog)
        return false;
    const bool bOk = DoModal() == IDOK;
    // OnOK() ends the dialog only after the form file is written, so IDOK stands for a produced
    // form.
    m_nResultCode = bOk ? KestraResultFormProduced : KestraResultCancelled;
    return bOk;
}

// Gives the word as last computed, or as the request brought it. A count other than 1 or a null
// array is refused, and nothing is written to pConfigs.
bool C_ConfigurationDlgVX36F072::GetConfigs(quint32* pConfigs, int nCount)
{
    if (nCount != 1 || pConfigs == nullptr)
    {
        m_strLastError = QStringLiteral("Config array size should be 1. But %1 was given.").arg(nCount);
        return false;
    }
    pConfigs[0] = m_dwConfig0;
    return true;
}

// ---------------------------------------------------------------------------
// Words and members

bool C_ConfigurationDlgVX36F072::HasEmbeddedSpiFlash() const
{
    return GetChipItem(m_strPartNo)->GetBool(QStringLiteral("HasEmbeddedSPIF")) != 0;
}

// Finds the member through the option's control id and returns null for an option that is not one
// of the three lists; callers then try NumberMember(). A new list or check box in the option table
// needs a row in one of the two functions, otherwise its value reads as empty and its bits stay at
// the start word's.
QString* C_ConfigurationDlgVX36F072::TextMember(const FamilyOption& option)
{
    static const std::pair<int, QString C_ConfigurationDlgVX36F072::*> members[] = {
        {IDC_COARSE_TIMING, &C_ConfigurationDlgVX36F072::m_strCoarseTiming},
        {IDC_FINE_TIMING, &C_ConfigurationDlgVX36F072::m_strFineTiming},
        {IDC_CLOCK_SOURCE, &C_ConfigurationDlgVX36F072::m_strClockSource},
    };
    for (const auto& [nID, member] : members)
        if (nID == option.controlId)
            return &(this->*member);
    return nullptr;
}

int* C_ConfigurationDlgVX36F072::NumberMember(const FamilyOption& option)
{
    static const std::pair<int, int C_ConfigurationDlgVX36F072::*> members[] = {
        {IDC_VD_27V, &C_ConfigurationDlgVX36F072::m_nVDIndex},
        {IDC_WATCHDOG, &C_ConfigurationDlgVX36F072::m_bWatchDog},
        {IDC_8K_PROTECT, &C_ConfigurationDlgVX36F072::m_b8KProtect},
        {IDC_VD_ENABLE, &C_ConfigurationDlgVX36F072::m_bVDEnable},
        {IDC_SECURITY_LOCK, &C_ConfigurationDlgVX36F072::m_bSecurityLock},
        {IDC_CLOCK_FILTER, &C_ConfigurationDlgVX36F072::m_bClockFilter},
    };
    for (const auto& [nID, member] : members)
        if (nID == option.controlId)
            return &(this->*member);
    return nullptr;
}

QString C_ConfigurationDlgVX36F072::MemberValue(const FamilyOption& option)
{
    if (const QString* pText = TextMember(option))
        return *pText;
    const int* pNumber = NumberMember(option);
    if (pNumber == nullptr)
        return QString();
    // A check box is on for any number but 0 (a profile may hold another).
    if (option.kind == OptionKind::Check)
        return *pNumber != 0 ? QStringLiteral("1") : QStringLiteral("0");
    // A radio position goes out as it is, so -1, no button checked, becomes "-1", which
    // MembersToConfig() treats as the first choice when no choice has that value.
    return QString::number(*pNumber);
}

void C_ConfigurationDlgVX36F072::MembersToConfig()
{
    // An unsupported part leaves m_dwConfig0 as it was, so the word a request brought survives
    // unchanged.
    if (!Description().parts.contains(m_strPartNo))
    {
        m_strLastError = QStringLiteral("PartNo is not supported!");
        ZyLog().LogAt(m_strLastError, ZYLOG_ERROR, LogSource(), __LINE__);
        return;
    }
    const quint32 dwMask = OptionMaskOf(m_strPartNo);
    // Each run starts from the family's start word, not from m_dwConfig0. Bits that belong to no
    // option, and options outside the part's mask, therefore fall back to the start word as soon
    // as the user changes an option or presses OK.
    quint32 dwWord = Description().startWords.value(0, 0xFFFFFFFFu);
    for (const FamilyOption& option : Description().options)
    {
        if ((dwMask & option.mask) == 0)
            continue;
        const QString strValue = MemberValue(option);
        const OptionChoice* pChoice = ExactChoice(option, strValue);
        // A radio position that names no button reads as the first.
        if (pChoice == nullptr && option.kind == OptionKind::Radio && !option.choices.isEmpty())
            pChoice = &option.choices.first();
        // The field is cleared before the choice goes in: with a mask of 0x30 and a field of 0x20,
        // 0xFFFFFFFF becomes 0xFFFFFFCF and then 0xFFFFFFEF.
        if (pChoice != nullptr)
            dwWord = (dwWord & ~option.mask) | pChoice->field;
        else if (IsClockSource(option))
        {
            // No source at all: the form refuses such a word.
            dwWord &= ~option.mask;
            ZyLog().LogAt(QStringLiteral("Clock source info \"%1\"incorrect.").arg(strValue), ZYLOG_ERROR,
                          LogSource(), __LINE__);
        }
        // A timing text that names no value leaves its field erased.
    }
    m_dwConfig0 = dwWord;
}

void C_ConfigurationDlgVX36F072::ConfigToMembers()
{
    // Every option is read, also outside the part's mask, so the profile
    // keeps what the word says.
    for (const FamilyOption& option : Description().options)
    {
        const OptionChoice* pChoice = ChoiceInWord(option, m_dwConfig0);
        if (pChoice == nullptr)
        {
            // Only the clock source has bit patterns that name nothing; its
            // text stays as it was.
            if (IsClockSource(option))
                ZyLog().LogAt(QStringLiteral("Clock source config incorrect."), ZYLOG_ERROR, LogSource(), __LINE__);
            continue;
        }
        if (QString* pText = TextMember(option))
            *pText = pChoice->text;
        else if (int* pNumber = NumberMember(option))
            *pNumber = pChoice->value.toInt();
    }

    m_strMap0 = Word(m_dwMap0);
    m_strMap2 = Word(m_dwMap2);
    m_strApromChecksum = Sum(ByteSum(m_imgAprom));
    m_strSpiChecksum = HasEmbeddedSpiFlash() ? Sum(ByteSum(m_imgSpiFlash)) : QString();
    m_strConfig0 = Word(m_dwConfig0);
}

// ---------------------------------------------------------------------------
// The open dialog

void C_ConfigurationDlgVX36F072::DoDataExchange(DataExchange* pDX)
{
    // Serves both directions: UpdateData(true) copies controls to members, UpdateData(false)
    // members to controls. It does not touch m_dwConfig0, so after reading the controls the word
    // is out of date until MembersToConfig() runs.
    Dialog::DoDataExchange(pDX);
    // The part is fixed by the request (its combo is never enabled): it is
    // shown, never read back, so a part outside the table keeps its name.
    if (!pDX->m_bSaveAndValidate)
        DDX_CBStringExact(pDX, IDC_PART_NO, m_strPartNo);
    DDX_Text(pDX, IDC_CUSTOMER_NAME, m_strCustomerName);
    DDX_Text(pDX, IDC_CUSTOMER_CODE, m_strCustomerCode);
    DDX_CBStringExact(pDX, IDC_COARSE_TIMING, m_strCoarseTiming);
    DDX_CBStringExact(pDX, IDC_FINE_TIMING, m_strFineTiming);
    DDX_CBStringExact(pDX, IDC_CLOCK_SOURCE, m_strClockSource);
    DDX_Radio(pDX, IDC_VD_27V, m_nVDIndex);
    DDX_Check(pDX, IDC_WATCHDOG, m_bWatchDog);
    DDX_Check(pDX, IDC_8K_PROTECT, m_b8KProtect);
    DDX_Check(pDX, IDC_VD_ENABLE, m_bVDEnable);
    DDX_Check(pDX, IDC_SECURITY_LOCK, m_bSecurityLock);
    DDX_Check(pDX, IDC_CLOCK_FILTER, m_bClockFilter);
    DDX_Text(pDX, IDC_CONFIG0_TEXT, m_strConfig0);
    DDX_Text(pDX, IDC_MAP0_TEXT, m_strMap0);
    DDX_Text(pDX, IDC_MAP2_TEXT, m_strMap2);
    DDX_Text(pDX, IDC_APROM_CHECKSUM, m_strApromChecksum);
    DDX_Text(pDX, IDC_SPI_CHECKSUM, m_strSpiChecksum);
    DDX_Text(pDX, IDC_FORM_FILE_PATH, m_strFormFilePath);
}

bool C_ConfigurationDlgVX36F072::OnInitDialog()
{
    m_strFormFilePath = RememberedFormFilePath(QLatin1String(kFamilyKey));
    Dialog::OnInitDialog();
    // The lists are filled before UpdateData(false), since a text can be selected only in a list
    // that holds it. UpdateControlState() comes after both, because it takes the part from the
    // combo's selection.
    for (const QString& strPart : Description().parts)
        ComboAddString(IDC_PART_NO, strPart);
    for (const FamilyOption& option : Description().options)
        if (option.kind == OptionKind::List)
            for (const OptionChoice& choice : option.choices)
                ComboAddString(option.controlId, choice.text);
    ApplyCustomerEditable(this);
    UpdateData(false);
    UpdateControlState();
    return true;
}

void C_ConfigurationDlgVX36F072::UpdateControlState()
{
    EnableDlgItem(IDC_PART_NO, false);
    const quint32 dwMask = OptionMaskOf(ComboGetSelectedText(IDC_PART_NO));
    for (const FamilyOption& option : Description().options)
    {
        // The security lock stays the user's whatever the part or delivery.
        if (option.controlId == IDC_SECURITY_LOCK)
            continue;
        const bool bEnable = m_bReadOnly == 0 && (dwMask & option.mask) != 0;
        EnableDlgItem(option.controlId, bEnable);
        // The option carries only the first button's id, so the second button has to be switched
        // along with it here.
        if (option.controlId == IDC_VD_27V)
            EnableDlgItem(IDC_VD_30V, bEnable);
    }
    EnableUnlessReadOnly({IDC_CUSTOMER_NAME, IDC_CUSTOMER_CODE});
    const bool bSpi = HasEmbeddedSpiFlash();
    ShowDlgItem(IDC_SPI_CHECKSUM_LABEL, bSpi);
    ShowDlgItem(IDC_SPI_CHECKSUM, bSpi);
}

void C_ConfigurationDlgVX36F072::OnOptionChanged()
{
    // The order matters: the controls are read, the word is built, the members are read back from
    // it, and the controls then show the result. Reading the word back before rebuilding it would
    // undo the change the user just made.
    UpdateData(true);
    MembersToConfig();
    ConfigToMembers();
    UpdateData(false);
    UpdateControlState();
}

void C_ConfigurationDlgVX36F072::OnBrowseFormFile()
{
    BrowseFormFile(false);
}

// ---------------------------------------------------------------------------
// OK

void C_ConfigurationDlgVX36F072::OnOK()
{
    // Reading the controls again brings in the customer fields and the form path, which have no
    // change handler. The word is then rebuilt, because MakeOrder() takes it from m_dwConfig0.
    UpdateData(true);
    MembersToConfig();
    const Order order = MakeOrder();
    if (IsProfileMode())
    {
        // The profile keeps the user's choices once the customer fields are
        // given, even when the rest of the order is refused.
        const OrderIssues issues = Validate(order);
        // Only an empty customer name or code as the first refusal prevents saving; another
        // refusal, or none, lets it go ahead. Saving comes before Produce(), because a result
        // other than Written leaves this method early.
        const OrderIssue* pRefusal = FirstRefusal(issues);
        if (pRefusal == nullptr
            || (pRefusal->code != OrderIssueCode::CustomerNameEmpty && pRefusal->code != OrderIssueCode::CustomerCodeEmpty))
            SaveProfile();
    }
    QString strMessageLine;  // VX36 has no data flash rules
    // Anything but a written form keeps the dialog open with the user's entries, and the path is
    // remembered only after success.
    if (DialogOrder(OrderStyle(), LogSource()).Produce(order, &strMessageLine) != DialogOrderResult::Written)
        return;
    RememberFormFilePath(QLatin1String(kFamilyKey), m_strFormFilePath);
    if (Request() != nullptr)
        Request()->strFormFilePath = m_strFormFilePath;
    EndWithResult(KestraResultFormProduced, true);
}

Order C_ConfigurationDlgVX36F072::MakeOrder() const
{
    Order order;
    QString strError;
    // A failed lookup is logged and the order goes on. The name, the SPI flash flag and the map
    // words are set after the call, so they replace whatever it filled in for them.
    if (!LoadChipFacts(m_strPartNo, &order.chip, &strError))
        ZyLog().LogAt(strError, ZYLOG_ERROR, LogSource(), __LINE__);
    order.chip.name = m_strPartNo;
    order.chip.hasSpiFlash = HasEmbeddedSpiFlash();
    // The form gives the map words the request brought.
    order.chip.mapWords = {m_dwMap0, m_dwMap2};
    order.family = &Description();
    order.Image(OrderImage::Aprom) = m_imgAprom;
    order.Image(OrderImage::SpiFlash) = m_imgSpiFlash;
    order.customerName = m_strCustomerName;
    order.customerCode = m_strCustomerCode;
    order.words = {m_dwConfig0};
    order.paths = OrderPaths::ForForm(m_strFormFilePath);
    return order;
}

const DialogOrderStyle& C_ConfigurationDlgVX36F072::OrderStyle()
{
    static const DialogOrderStyle style = [] {
        DialogOrderStyle s;
        s.refusalIcon = MessageIcon::None;
        s.canceledText = QStringLiteral("Process canceled.");
        s.canceledIcon = MessageIcon::Error;
        s.logCanceled = true;
        s.savedText = QStringLiteral("Form file was saved to %1.");
        s.packFailedText = QStringLiteral("Fail to pack files into 7-zip format(%1)");
        s.packFailedIcon = MessageIcon::None;
        s.formFailureIcon = MessageIcon::None;
        // The form is made before anything is asked, as it always was here.
        s.composeBeforeQuestions = true;
        s.formFailureText = [](const QString& strReason) {
            // strReason goes in last because each arg() call replaces the lowest numbered
            // placeholder left in the text; a "%1" inside the reason would be taken for one if
            // another arg() followed.
            return QStringLiteral("Fail to generate form file.(%1:%2)\n%3")
                .arg(QLatin1String("ConfigurationDlgVX36F072"))
                .arg(__LINE__)
                .arg(strReason);
        };
        return s;
    }();
    return style;
}
