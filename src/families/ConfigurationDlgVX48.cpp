#include "ConfigurationDlgVX48.h"

#include "DialogTemplate.h"

namespace {

enum : int
{
    IDD_VX48 = 26003,
    IDC_SECURITY_LOCK = 26016,
    IDC_BOD_ENABLE = 26018,
    IDC_CONFIG0_TEXT = 26019,
    IDC_CONFIG1_TEXT = 26020,
    IDC_LDROM_CONTROL = 26023,
    IDC_APROM_SUM = 26024,
    IDC_LDROM_SUM = 1130,
    IDC_DATAFLASH_SUM = 1131,
    IDC_SPIFLASH_SUM = 1132,
    // Frames that widen with the window; no code addresses them.
    IDC_INFO_GROUP = 26200,
    IDC_FORM_FILE_GROUP = 26201,
    IDC_MESSAGE_GROUP = 26202,
};

constexpr quint32 kBodBit = 1u << 23;
constexpr quint32 kLdromControlBit = 1u << 2;
constexpr quint32 kBootBit = 1u << 7;
constexpr quint32 kSecurityLockBit = 1u << 1;
constexpr quint32 kDataFlashBit = 1u << 0;

// The grid of template 26003, in dialog units: two label/field column
// pairs that every row keeps to, from the top rows to the groups below.
namespace grid {
constexpr int kWidth = 330;
constexpr int kMargin = 7;
constexpr int kRight = kWidth - kMargin;
constexpr int kIndent = kMargin + 8;        // inside the framed groups
constexpr int kLabelWidth = 58;             // "Part No:", "Customer:"
constexpr int kFieldX = kMargin + kLabelWidth + 2;
constexpr int kFieldEnd = kFieldX + 100;
constexpr int kPairX = kFieldEnd + 10;      // the second label/field pair
constexpr int kPairLabelWidth = 76;         // "Chip Boot Selection:"
constexpr int kPairFieldX = kPairX + kPairLabelWidth + 2;
constexpr int kFieldRow = 16;               // rows of edits and lists
constexpr int kTextRow = 12;                // rows of read-only texts
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kGap = 6;                     // between framed groups
} // namespace grid

// The two label/field pairs of one top row: left a label and an edit or
// list, right the same.
struct TopRow
{
    const char* pszLeftLabel;
    int nLeftField;
    const char* pszRightLabel;
    int nRightField;
    bool bLists;
};

void AddTopRow(DialogTemplate& t, const TopRow& row, int y)
{
    using namespace grid;
    auto field = [&](int nID, int x, int cx) -> ControlTemplate& {
        return row.bLists ? t.ComboList(nID, x, y, cx, 80) : t.Edit(nID, x, y, cx, 12);
    };
    t.Static(IDC_STATIC, QString::fromLatin1(row.pszLeftLabel), kMargin, y + 2, kLabelWidth, 8);
    field(row.nLeftField, kFieldX, kFieldEnd - kFieldX).Group();
    t.Static(IDC_STATIC, QString::fromLatin1(row.pszRightLabel), kPairX, y + 2, kPairLabelWidth, 8);
    field(row.nRightField, kPairFieldX, kRight - kPairFieldX).Group().StretchX();
}

// The option rows: three check boxes on the grid's columns, then "Data
// Flash" with its base address (first pair) and size (second pair).
int AddOptions(DialogTemplate& t, int y)
{
    using namespace grid;
    const struct
    {
        int nID;
        const char* pszCaption;
        int x;
    } checks[] = {
        {IDC_BOD_ENABLE, "BOD &Enable", kMargin},
        {IDC_LDROM_CONTROL, "&LDROM Control", kFieldX},
        {IDC_SECURITY_LOCK, "&Security Lock", kPairX},
    };
    // Each box ends before the next column starts.
    for (const auto& check : checks)
        t.CheckBox(check.nID, QString::fromLatin1(check.pszCaption), check.x, y + 1, check.x == kMargin ? kLabelWidth : 80,
                   10)
            .Group();
    y += kFieldRow;

    t.CheckBox(IDC_DATAFLASH_CHECK, QStringLiteral("&Data Flash"), kMargin, y + 1, kLabelWidth, 10).Group();
    t.Static(IDC_STATIC, QStringLiteral("Base &Address: 0x"), kFieldX, y + 2, 58, 8);
    t.Edit(IDC_DATAFLASH_BASE, kFieldEnd - 40, y, 40, 12).Group();
    t.Static(IDC_STATIC, QStringLiteral("Data Flash Size:"), kPairX, y + 2, kPairLabelWidth, 8);
    t.Edit(IDC_DATAFLASH_SIZE, kPairFieldX, y, 34, 12).ReadOnly().Group();
    t.Spin(IDC_DATAFLASH_SPIN, kPairFieldX + 34, y, 10, 12);
    t.Static(IDC_STATIC, QStringLiteral("KB"), kPairFieldX + 48, y + 2, 14, 8);
    return y + kFieldRow;
}

// "Configuration && Binary Information": the words under the first pair,
// the four checksums under the second, each a label and its text.
int AddInformation(DialogTemplate& t, int y)
{
    using namespace grid;
    struct Line
    {
        const char* pszLabel;
        int nID;
        const char* pszPlaceholder;
    };
    const Line words[] = {
        {"Config0:", IDC_CONFIG0_TEXT, "0x12345678"},
        {"Config1:", IDC_CONFIG1_TEXT, "0x12345678"},
    };
    const Line sums[] = {
        {"APROM CheckSum:", IDC_APROM_SUM, "0x8888"},
        {"LDROM CheckSum:", IDC_LDROM_SUM, "0x8888"},
        {"Data Flash CheckSum:", IDC_DATAFLASH_SUM, "0x8888"},
        {"SPI Flash CheckSum:", IDC_SPIFLASH_SUM, "0x8888"},
    };
    const int nHeight = 4 * kTextRow + 18;
    t.GroupBox(IDC_INFO_GROUP, QStringLiteral("Configuration && Binary Information"), kMargin, y, kRight - kMargin,
               nHeight)
        .StretchX();
    auto column = [&](const auto& lines, int xLabel, int xText) {
        int yLine = y + 14;
        for (const Line& line : lines)
        {
            t.Static(IDC_STATIC, QString::fromLatin1(line.pszLabel), xLabel, yLine, xText - xLabel - 2, 8);
            t.Static(line.nID, QString::fromLatin1(line.pszPlaceholder), xText, yLine, 50, 8);
            yLine += kTextRow;
        }
    };
    column(words, kIndent, kFieldX);
    column(sums, kPairX, kPairFieldX);
    return y + nHeight + kGap;
}

// "Form File", "Message" and the buttons at the bottom right.
int AddFormFileAndMessage(DialogTemplate& t, int y)
{
    using namespace grid;
    const int nInner = kRight - kMargin;
    t.GroupBox(IDC_FORM_FILE_GROUP, QStringLiteral("Form File"), kMargin, y, nInner, 32).StretchX();
    t.PushButton(IDC_FORM_FILE_OPEN, QStringLiteral("&Open"), kIndent, y + 12, 44, kButtonHeight).Group();
    t.Edit(IDC_FORM_FILE_PATH, kFieldX, y + 13, kRight - 8 - kFieldX, 12).Group().StretchX();
    y += 32 + kGap;
    // Room for two lines: the longest data flash message wraps once.
    t.GroupBox(IDC_MESSAGE_GROUP, QStringLiteral("Message"), kMargin, y, nInner, 38).StretchX();
    t.ColorStatic(IDC_MESSAGE_LINE, QString(), kIndent, y + 12, nInner - 16, 20).StretchX();
    y += 38 + 8;
    t.PushButton(IDC_BACK, QStringLiteral("&Back"), kRight - 2 * kButtonWidth - 4, y, kButtonWidth, kButtonHeight)
        .Group()
        .FollowRight();
    t.DefPushButton(IDOK, QStringLiteral("OK"), kRight - kButtonWidth, y, kButtonWidth, kButtonHeight).FollowRight();
    return y + kButtonHeight + kMargin;
}

DialogTemplate VX48Template()
{
    using namespace grid;
    DialogTemplate t(IDD_VX48, QStringLiteral("VX48 Form File Generator"), kWidth, 0);
    // Wider for long form file paths: the frames, the right-hand fields, the
    // path and the message grow, the buttons move along.
    t.bResizableX = true;
    int y = kMargin;
    // The part list is never enabled, so its label has no mnemonic.
    AddTopRow(t, {"Part No:", IDC_PART_LIST, "Chip Boo&t Selection:", IDC_BOOT_LIST, true}, y);
    y += kFieldRow;
    AddTopRow(t, {"&Customer:", IDC_CUSTOMER_NAME, "C&ustomer Code:", IDC_CUSTOMER_CODE, false}, y);
    y += kFieldRow + 4;
    y = AddOptions(t, y) + 4;
    y = AddInformation(t, y);
    t.nHeight = AddFormFileAndMessage(t, y);
    return t;
}

} // namespace

const TemplateFamily& C_ConfigurationDlgVX48::FamilyRow()
{
    static const TemplateFamily family = {
        "VX48", "FormVX48", IDD_VX48, &VX48Template, 1024, 0x000FFC00u, 0u, 0x000FFFFFu,
        // The words, then the checksums of APROM, LDROM, data flash, SPI flash.
        IDC_CONFIG0_TEXT, IDC_CONFIG1_TEXT,
        IDC_APROM_SUM, IDC_LDROM_SUM, IDC_DATAFLASH_SUM, IDC_SPIFLASH_SUM,
        {FormImage::Aprom, FormImage::Ldrom, FormImage::DataFlash, FormImage::SpiFlash},
        // "Security Lock" is left enabled also in a read-only request.
        {IDC_BOOT_LIST, IDC_CUSTOMER_CODE, IDC_CUSTOMER_NAME, IDC_BOD_ENABLE, IDC_DATAFLASH_CHECK, IDC_LDROM_CONTROL},
        /*bPartList*/ true, /*bTitleFromPartNo*/ false, /*bFixedTextsWhenOff*/ true, /*bSpiFlash*/ true,
        /*bCustomerCodeChip*/ false, /*bLogBindingFailures*/ true, /*bRememberBeforeFolderCheck*/ true,
        /*bBackAccepted*/ false,
    };
    return family;
}

C_ConfigurationDlgVX48::C_ConfigurationDlgVX48(FormInfo* pFormInfo)
    : C_ConfigurationDlgBase(FamilyRow(), pFormInfo)
{
}

C_ConfigurationDlgVX48::C_ConfigurationDlgVX48(const QString& strPartNo, const QString& strProfileFile)
    : C_ConfigurationDlgBase(FamilyRow(), strPartNo, strProfileFile)
{
}

void C_ConfigurationDlgVX48::BuildBindings()
{
    AddCustomerFields();
    AddPartList();
    BindList("Boot", &m_strBoot, QStringLiteral("LDROM"));
    BindCheck("BodEnable", &m_nBodEnable);
    BindCheck("DataFlash", &m_nDataFlashEnable);
    BindCheck("SecurityLock", &m_nSecurityLock);
    BindCheck("LDROMControl", &m_nLdromControl);
    AddBaseAddress();
}

// Config0 from the controls alone, independently of the bindings.
quint32 C_ConfigurationDlgVX48::CrossCheckConfig0()
{
    quint32 dwWord = ClearedIfChecked(0xFFFFFFFFu, IDC_BOD_ENABLE, kBodBit);
    if (!IsDlgButtonChecked(IDC_LDROM_CONTROL))
        dwWord &= ~kLdromControlBit;
    dwWord = ClearedIfChecked(dwWord, IDC_DATAFLASH_CHECK, kDataFlashBit);
    if (ComboGetSelectedText(IDC_BOOT_LIST).compare(QLatin1String("LDROM"), Qt::CaseInsensitive) == 0)
        dwWord &= ~kBootBit;
    return ClearedIfChecked(dwWord, IDC_SECURITY_LOCK, kSecurityLockBit);
}

