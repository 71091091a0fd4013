#include "ConfigurationDlgVX36F072.h"

#include "FilePack.h"

#include "ChipItemRegistry.h"
#include "FilePack.h"
#include "KestraLib.h"
#include "FormInfo.h"
#include "IniProfile.h"
#include "ItemProperty.h"
#include "PathHelpers.h"
#include "ConfirmPreflight.h"
#include "Services.h"
#include "VX36RequestForm.h"
#include "ZyLog.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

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

// Config0 fields.
constexpr quint32 kCoarseBits = 0x000000C0u;
constexpr quint32 kFineBits = 0x00000030u;
constexpr quint32 kClockBits = 0x07000000u;
constexpr quint32 kThresholdBit = 0x00200000u;
constexpr quint32 kWatchdogBit = 0x80000000u;
constexpr quint32 kDetectorBit = 0x00800000u;
constexpr quint32 kProtect8KBit = 0x00000004u;
constexpr quint32 kSecurityLockBit = 0x00000002u;
constexpr quint32 kClockFilterBit = 0x10000000u;
constexpr quint32 kClockCrystal = 1;
constexpr quint32 kClockInternalRc = 7;

const QString kProfileSection = QStringLiteral("GenformWizard");

QString Word(quint32 value) { return QString::asprintf("0x%08X", static_cast<unsigned>(value)); }
QString Sum(quint32 value) { return QString::asprintf("0x%06X", static_cast<unsigned>(value)); }

// A field of the word: cleared, then set from value when it has one.
void PutField(quint32& word, quint32 bits, int shift, int value)
{
    if (value < 0)
        return;  // no valid choice: the field stays erased (all ones)
    word &= ~bits;
    word |= (quint32(value) << shift) & bits;
}

void PutFlag(quint32& word, quint32 bit, bool bSet)
{
    word = bSet ? (word | bit) : (word & ~bit);
}

// P with its extension (if any) replaced.
QString WithExtension(const QString& strPath, const QString& strExt)
{
    QString folder, name;
    SplitPath(strPath, &folder, &name, nullptr);
    return folder + name + strExt;
}

QString FileNameOf(const QString& strPath)
{
    QString nameWithExt;
    SplitPath(strPath, nullptr, &nameWithExt);
    return nameWithExt;
}

} // namespace

// ---------------------------------------------------------------------------
// Tables

const QList<C_ConfigurationDlgVX36F072::Part>& C_ConfigurationDlgVX36F072::Parts()
{
    constexpr quint32 kTiming = 0x80A000F6u;  // SPI timing option set
    constexpr quint32 kClock = 0x97A00002u;   // clock source option set
    static const QList<Part> parts = {
        {"VX36F072", kTiming},  {"VX36H064", kTiming},  {"VX36H16A", kTiming},  {"VX36F072G", kTiming},
        {"VX36S64A", kTiming},  {"VX36C072", kTiming},  {"VX36C072G", kTiming}, {"VX36P072", kTiming},
        {"VX36P072G", kTiming}, {"VX36F065", kClock},   {"VX36F065G", kClock},  {"VX36C065", kClock},
        {"VX36S08A", kTiming},  {"VX36S16A", kTiming},  {"VX36S32A", kTiming},  {"VX36S08B", kTiming},
        {"VX36S16B", kTiming},  {"VX36S32B", kTiming},  {"VX36S64B", kTiming},  {"VX36U08A", kClock},
        {"VX36U16A", kClock},   {"VX36U32A", kClock},   {"VX36U64A", kClock},   {"VX36U128", kClock},
        {"VX36U08B", kClock},   {"VX36U16B", kClock},   {"VX36U32B", kClock},   {"VX36U64B", kClock},
        {"VX36U129", kClock},   {"VX36U130", kClock},
    };
    return parts;
}

const C_ConfigurationDlgVX36F072::Part* C_ConfigurationDlgVX36F072::FindPart(const QString& strPartNo)
{
    for (const Part& part : Parts())
        if (strPartNo == QLatin1String(part.pszName))
            return &part;
    return nullptr;
}

const QStringList& C_ConfigurationDlgVX36F072::CoarseTimingTexts()
{
    static const QStringList texts = {
        QStringLiteral("receiving data clock is same as the SPI0_CLK"),
        QStringLiteral("receiving data clock is delayed 2 half SPI0_CLK"),
        QStringLiteral("receiving data clock is delayed 3 half SPI0_CLK"),
        QStringLiteral("receiving data clock is delayed 1 half SPI0_CLK"),
    };
    return texts;
}

const QStringList& C_ConfigurationDlgVX36F072::FineTimingTexts()
{
    static const QStringList texts = {
        QStringLiteral("receiving data clock has extra 7.5ns delay"),
        QStringLiteral("receiving data clock has extra 5.0ns delay"),
        QStringLiteral("receiving data clock has extra 2.5ns delay"),
        QStringLiteral("receiving data clock has no extra delay"),
    };
    return texts;
}

const QStringList& C_ConfigurationDlgVX36F072::ClockSourceTexts()
{
    static const QStringList texts = {
        QStringLiteral("External 12MHz/6MHz crystal clock"),
        QStringLiteral("Internal RC 24MHz oscillator clock"),
    };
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

void C_ConfigurationDlgVX36F072::CheckRequest(FormInfo* pFormInfo)
{
    if (pFormInfo == nullptr)
    {
        Fail(QStringLiteral("pFormInfo is NULL1"), __LINE__);
        return;
    }
    const FormInfo& info = *pFormInfo;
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
    const QFileInfo apromFile(m_strApromFile);
    const quint64 nApromSize = (!m_strApromFile.isEmpty() && apromFile.isFile()) ? quint64(apromFile.size()) : 0;
    if (nApromSize > nApromLimit)
    {
        Fail(QStringLiteral("The size of APROM file cannot be large than %1KB for %2.")
                 .arg(nApromLimit / 1024)
                 .arg(info.strPartNo),
             __LINE__);
        return;
    }
    // A failed APROM load keeps its message in the record; the OK flow shows it.
    if (LoadLimited(m_imgAprom, m_strApromFile, nApromLimit) && pItem->GetBool(QStringLiteral("HasEmbeddedSPIF")))
    {
        // The chip property holds the SPI flash size in bits. An SPI image
        // that cannot be taken would silently drop out of the order, so it
        // stops the request as it does for the template families.
        const quint32 nSpiLimit = pItem->GetUInt(QStringLiteral("EmbeddedSPIFSize")) / 8;
        if (!LoadRequestImage(m_imgSpiFlash, info.strSpiFlashFile, nSpiLimit, QStringLiteral("SPI Flash Error: "),
                              __LINE__))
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
    const QString strDefaultForm = JoinPath(QFileInfo(file).absolutePath(), {m_strPartNo + QStringLiteral(".frm")});
    m_strFormFilePath = text("FrmFilePath", strDefaultForm);
    m_strCustomerName = text("CustomerName", QString());
    m_strCustomerCode = text("CustomerCode", QStringLiteral("0000"));
    m_strCoarseTiming = text("CoarseTiming", CoarseTimingTexts().at(3));
    m_strFineTiming = text("FineTiming", FineTimingTexts().at(3));
    m_strClockSource = text("ClockSource", ClockSourceTexts().at(0));
    m_nVDIndex = number("VDIndex");
    m_bWatchDog = number("WatchDog");
    m_b8KProtect = number("8KProtect");
    m_bVDEnable = number("VDEnable");
    m_bSecurityLock = number("SecurityLock");
    m_bClockFilter = number("ClockFilter");
}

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
    m_nResultCode = bOk ? KestraResultFormProduced : KestraResultCancelled;
    return bOk;
}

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

void C_ConfigurationDlgVX36F072::MembersToConfig()
{
    const Part* pPart = FindPart(m_strPartNo);
    if (pPart == nullptr)
    {
        m_strLastError = QStringLiteral("PartNo is not supported!");
        ZyLog().LogAt(m_strLastError, ZYLOG_ERROR, LogSource(), __LINE__);
        return;
    }
    const quint32 dwMask = pPart->dwOptionMask;
    quint32 dwWord = 0xFFFFFFFFu;
    if (dwMask & kCoarseBits)
        PutField(dwWord, kCoarseBits, 6, CoarseTimingTexts().indexOf(m_strCoarseTiming));
    if (dwMask & kFineBits)
        PutField(dwWord, kFineBits, 4, FineTimingTexts().indexOf(m_strFineTiming));
    if (dwMask & kThresholdBit)
        PutFlag(dwWord, kThresholdBit, m_nVDIndex == 1);
    if (dwMask & kWatchdogBit)
        PutFlag(dwWord, kWatchdogBit, m_bWatchDog != 0);
    if (dwMask & kClockFilterBit)
        PutFlag(dwWord, kClockFilterBit, m_bClockFilter != 0);
    if (dwMask & kDetectorBit)
        PutFlag(dwWord, kDetectorBit, m_bVDEnable == 0);
    if (dwMask & kProtect8KBit)
        PutFlag(dwWord, kProtect8KBit, m_b8KProtect == 0);
    if (dwMask & kSecurityLockBit)
        PutFlag(dwWord, kSecurityLockBit, m_bSecurityLock == 0);
    if (dwMask & kClockBits)
    {
        dwWord &= ~kClockBits;
        const int nClock = ClockSourceTexts().indexOf(m_strClockSource);
        if (nClock == 0)
            dwWord |= kClockCrystal << 24;
        else if (nClock == 1)
            dwWord |= kClockInternalRc << 24;
        else
            ZyLog().LogAt(QStringLiteral("Clock source info \"%1\"incorrect.").arg(m_strClockSource), ZYLOG_ERROR,
                          LogSource(), __LINE__);
    }
    m_dwConfig0 = dwWord;
}

void C_ConfigurationDlgVX36F072::ConfigToMembers()
{
    const quint32 w = m_dwConfig0;
    m_strCoarseTiming = CoarseTimingTexts().at(int((w & kCoarseBits) >> 6));
    m_strFineTiming = FineTimingTexts().at(int((w & kFineBits) >> 4));
    m_nVDIndex = (w & kThresholdBit) ? 1 : 0;
    m_bWatchDog = (w & kWatchdogBit) ? 1 : 0;
    m_b8KProtect = (w & kProtect8KBit) ? 0 : 1;
    m_bVDEnable = (w & kDetectorBit) ? 0 : 1;
    m_bSecurityLock = (w & kSecurityLockBit) ? 0 : 1;
    m_bClockFilter = (w & kClockFilterBit) ? 1 : 0;
    const quint32 dwClock = (w & kClockBits) >> 24;
    if (dwClock == kClockCrystal)
        m_strClockSource = ClockSourceTexts().at(0);
    else if (dwClock == kClockInternalRc)
        m_strClockSource = ClockSourceTexts().at(1);
    else
        ZyLog().LogAt(QStringLiteral("Clock source config incorrect."), ZYLOG_ERROR, LogSource(), __LINE__);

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
    for (const Part& part : Parts())
        ComboAddString(IDC_PART_NO, QLatin1String(part.pszName));
    for (const QString& text : CoarseTimingTexts())
        ComboAddString(IDC_COARSE_TIMING, text);
    for (const QString& text : FineTimingTexts())
        ComboAddString(IDC_FINE_TIMING, text);
    for (const QString& text : ClockSourceTexts())
        ComboAddString(IDC_CLOCK_SOURCE, text);
    ApplyCustomerEditable(this);
    UpdateData(false);
    UpdateControlState();
    return true;
}

void C_ConfigurationDlgVX36F072::UpdateControlState()
{
    EnableDlgItem(IDC_PART_NO, false);
    const Part* pPart = FindPart(ComboGetSelectedText(IDC_PART_NO));
    const quint32 dwMask = pPart != nullptr ? pPart->dwOptionMask : 0;
    const auto enable = [&](int nID, quint32 dwBits) { EnableDlgItem(nID, m_bReadOnly == 0 && (dwMask & dwBits) != 0); };
    enable(IDC_COARSE_TIMING, kCoarseBits);
    enable(IDC_FINE_TIMING, kFineBits);
    enable(IDC_CLOCK_SOURCE, kClockBits);
    enable(IDC_VD_27V, kThresholdBit);
    enable(IDC_VD_30V, kThresholdBit);
    enable(IDC_WATCHDOG, kWatchdogBit);
    enable(IDC_VD_ENABLE, kDetectorBit);
    enable(IDC_8K_PROTECT, kProtect8KBit);
    enable(IDC_CLOCK_FILTER, kClockFilterBit);
    EnableUnlessReadOnly({IDC_CUSTOMER_NAME, IDC_CUSTOMER_CODE});
    const bool bSpi = HasEmbeddedSpiFlash();
    ShowDlgItem(IDC_SPI_CHECKSUM_LABEL, bSpi);
    ShowDlgItem(IDC_SPI_CHECKSUM, bSpi);
}

void C_ConfigurationDlgVX36F072::OnOptionChanged()
{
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
    UpdateData(true);
    MembersToConfig();
    if (m_strCustomerName.isEmpty())
    {
        Services().MessageBox(QStringLiteral("Customer name cannot be empty!"));
        return;
    }
    if (m_strCustomerCode.isEmpty())
    {
        Services().MessageBox(QStringLiteral("Customer code cannot be empty!"));
        return;
    }
    const QString strFormPath = GetDlgItemText(IDC_FORM_FILE_PATH);
    if (IsProfileMode())
        SaveProfile();
    if (m_strFormFilePath.isEmpty())
    {
        Services().MessageBox(QStringLiteral("Form file location should be specified!"));
        return;
    }
    if (!CheckFormIsNotItsArchive(strFormPath) || !EnsureFormFolder(strFormPath, LogSource()) || !ProduceOrder(strFormPath))
        return;

    Services().MessageBox(QStringLiteral("Form file was saved to %1.").arg(strFormPath), QString(),
                          MessageIcon::Information);
    RememberFormFilePath(QLatin1String(kFamilyKey), strFormPath);
    if (Request() != nullptr)
        Request()->strFormFilePath = strFormPath;
    EndWithResult(KestraResultFormProduced, true);
}

bool C_ConfigurationDlgVX36F072::ComposeForm(const QString& strFormPath, QByteArray* pText, QString* pReason)
{
    VX36Clauses clauses;
    if (!LoadVX36Clauses(VX36ClauseFilePath(), &clauses, pReason))
        return false;
    VX36FormData data;
    data.dwConfig0 = m_dwConfig0;
    data.dwApromSum = ByteSum(m_imgAprom);
    data.dwSpiSum = ByteSum(m_imgSpiFlash);
    data.dwMap0 = m_dwMap0;
    data.dwMap2 = m_dwMap2;
    data.strFormPath = strFormPath;
    data.strPartNo = m_strPartNo;
    data.strCustomerName = m_strCustomerName;
    data.strCustomerCode = m_strCustomerCode;
    I_ItemProperty* pItem = GetChipItem(m_strPartNo);
    const bool bHasSpi = pItem->GetBool(QStringLiteral("HasEmbeddedSPIF")) != 0;
    if (pItem->IsA(QStringLiteral("F065")))
    {
        data.bWithSpiFlash = bHasSpi;
        return ComposeRequestFormF065(data, clauses, pText, pReason);
    }
    data.bWithSpiFlash = bHasSpi && !m_imgSpiFlash.data.isEmpty();
    return ComposeRequestFormF072(data, pItem->GetBool(QStringLiteral("IsOTP")) != 0, clauses, pText, pReason);
}

void C_ConfigurationDlgVX36F072::ShowFormFailure(const QString& strReason, int nLine)
{
    ZyLog().LogAt(strReason, ZYLOG_ERROR, LogSource(), nLine);
    Services().MessageBox(QStringLiteral("Fail to generate form file.(%1:%2)\n%3")
                              .arg(QLatin1String(LogSource()))
                              .arg(nLine)
                              .arg(strReason));
}

// The images go under the names the archive holds into the pack's private
// folder, so nothing beside the form is created, replaced or removed.
bool C_ConfigurationDlgVX36F072::StageImages(C_FilePack& staging, const QString& strFormPath)
{
    const QString strBinName = FileNameOf(WithExtension(strFormPath, QStringLiteral(".bin")));
    if (m_imgAprom.data.isEmpty())
    {
        Services().MessageBox(m_imgAprom.strError.isEmpty() ? QStringLiteral("There is no APROM image to save.")
                                                            : m_imgAprom.strError);
        return false;
    }
    if (!staging.AddImageAs(m_imgAprom, strBinName)
        || (HasEmbeddedSpiFlash() && !m_imgSpiFlash.data.isEmpty()
            && !staging.AddImageAs(m_imgSpiFlash, AddFileNameSuffix(strBinName, QStringLiteral("_SPIFlash")))))
    {
        Services().MessageBox(staging.GetErrorText());
        return false;
    }
    return true;
}

bool C_ConfigurationDlgVX36F072::MayReplaceArchive(const QString& strArchive)
{
    if (!QFileInfo::exists(strArchive))
        return true;
    const QString strQuestion = QStringLiteral("File %1 already exists. Overwrite it?").arg(strArchive);
    if (Services().MessageBox(strQuestion, QString(), MessageIcon::Question, MessageButtons::YesNo) == IDYES)
        return true;  // the pack replaces it only once the new archive is complete
    const QString strCanceled = QStringLiteral("Process canceled.");
    Services().MessageBox(strCanceled, QString(), MessageIcon::Error);
    ZyLog().LogAt(strCanceled, ZYLOG_ERROR, LogSource(), __LINE__);
    return false;
}

bool C_ConfigurationDlgVX36F072::ProduceOrder(const QString& strFormPath)
{
    // The form text waits in a temporary file beside the form and is renamed
    // over it last, once the archive is complete; every way out before that
    // discards it, so a failed press leaves nothing new on disk.
    QByteArray text;
    QString strReason;
    if (!ComposeForm(strFormPath, &text, &strReason))
    {
        ShowFormFailure(strReason, __LINE__);
        return false;
    }
    QSaveFile form(strFormPath);
    if (!form.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || form.write(text) != text.size())
    {
        ShowFormFailure(QStringLiteral("Cannot write %1: %2").arg(strFormPath, form.errorString()), __LINE__);
        return false;
    }

    const QString strArchive = WithExtension(strFormPath, QStringLiteral(".7z"));
    if (!MayReplaceArchive(strArchive)
        || !ConfirmPreflight(PreflightWarnings({&m_imgAprom, nullptr, nullptr, &m_imgSpiFlash}, false, 0)))
        return false;
    // Staged only now, right before the pack: a staged image may share the
    // user's file, which must not change while a question is open.
    C_FilePack staging;
    if (!StageImages(staging, strFormPath))
        return false;
    if (!PackWithArchiver(staging.GetStagedFiles(), strArchive, LogSource()))
    {
        Services().MessageBox(QStringLiteral("Fail to pack files into 7-zip format(%1)").arg(strArchive));
        return false;
    }
    if (!form.commit())
    {
        // An archive without its form is no order: this press's archive goes too.
        QFile::remove(strArchive);
        ShowFormFailure(QStringLiteral("Cannot write %1: %2").arg(strFormPath, form.errorString()), __LINE__);
        return false;
    }
    return true;
}
