/*
 * Lays out the VX31 dialog, describes the family to the base class in one row of constants and
 * control ids, and ties each option to a member and a profile key. The constructors pass that row
 * from FamilyRow() to the base class, which takes the template function from it. BuildBindings()
 * connects controls and members, while CrossCheckConfig0() works out the configuration word a
 * second time straight from the controls. A derived family brings its own row and reuses the
 * layout, with room for extra option rows.
 */
#include "ConfigurationDlgVX31.h"

#include "DialogTemplate.h"

namespace {

// The unnamed namespace keeps these ids private to this source file, so one name may carry
// different numbers: IDC_SECURITY_LOCK is 26000 here and 1180 in the VX36 dialog. Ids used below
// but not listed, such as IDC_BOOT_LIST, come from the included headers.
enum : int
{
    IDD_VX31 = 26002,
    IDC_SECURITY_LOCK = 26000,
    IDC_BOD_VOLTAGE = 26001,
    IDC_BOD_ENABLE = 26004,
    IDC_BOD_RESET = 26005,
    IDC_LVR_ENABLE = 26007,
    IDC_CONFIG0_TEXT = 26010,
    IDC_HYSTERESIS = 26025,
    IDC_CONFIG1_TEXT = 1194,
    IDC_APROM_SUM = 1129,
    IDC_LDROM_SUM = 1130,
    IDC_SPIFLASH_SUM = 1132,
    IDC_DATAFLASH_SUM = 1133,
    // Frames that widen with the window; no code addresses them.
    IDC_OPTIONS_GROUP = 26200,
    IDC_BOD_GROUP = 26201,
    IDC_INFO_GROUP = 26202,
    IDC_FORM_FILE_GROUP = 26203,
    IDC_MESSAGE_GROUP = 26204,
};

// Takes no arguments so that its address fits into the family row; the 0 asks for no extra option
// rows.
DialogTemplate VX31Template()
{
    return C_ConfigurationDlgVX31::MakeTemplate(IDD_VX31, QStringLiteral("VX31 Form File Generator"), 0);
}

// Layout grid, in dialog units: one margin, two label/field column pairs
// at the top, one label column and one field column inside the groups.
constexpr int kMargin = 7;
constexpr int kWidth = 336;
constexpr int kInner = kWidth - 2 * kMargin;  // group width
constexpr int kRow = 16;                      // rows of fields
constexpr int kLine = 12;                     // rows of read-only texts
constexpr int kLeft = kMargin + 8;            // first column inside a group
constexpr int kSecondColumn = kLeft + 122;    // second column of check boxes and texts
constexpr int kOptionField = 236;             // lists inside "Config Options"
constexpr int kOptionFieldWidth = kWidth - kMargin - 8 - kOptionField;

} // namespace

// One cursor, y, runs from the top margin down and places each row, so the height is known only at
// the end. Without extra rows the buttons stand at 325 and the dialog is 325 + 14 + 7 = 346 units
// high; an nExtraOptions of 32 makes it 378.
DialogTemplate C_ConfigurationDlgVX31::MakeTemplate(int nID, const QString& strCaption, int nExtraOptions,
                                                    int* pExtraTop)
{
    DialogTemplate t(nID, strCaption, kWidth, 0);
    // Wider for long form file paths: the frames, the lists that end at the
    // right edge, the path and the message grow, the buttons move along.
    t.bResizableX = true;
    const int nHalf = kMargin + kInner / 2 + 4;  // second column pair at the top
    int y = kMargin;
    // The part list is never enabled, so its label has no mnemonic.
    t.Static(IDC_STATIC, QStringLiteral("Part No:"), kMargin, y + 2, 54, 8);
    t.ComboList(IDC_PART_LIST, kMargin + 56, y, 96, 80).Group();
    t.Static(IDC_STATIC, QStringLiteral("Chip Boo&t Selection:"), nHalf, y + 2, 76, 8);
    t.ComboList(IDC_BOOT_LIST, nHalf + 78, y, kWidth - kMargin - nHalf - 78, 60).Group().StretchX();
    y += kRow;
    t.Static(IDC_STATIC, QStringLiteral("&Customer:"), kMargin, y + 2, 54, 8);
    t.Edit(IDC_CUSTOMER_NAME, kMargin + 56, y, 96, 12).Group();
    t.Static(IDC_STATIC, QStringLiteral("C&ustomer Code:"), nHalf, y + 2, 76, 8);
    t.Edit(IDC_CUSTOMER_CODE, nHalf + 78, y, kWidth - kMargin - nHalf - 78, 12).Group().StretchX();
    y += kRow + 4;

    // "Config Options" holds "BOD Setting", the other options, the data
    // flash fields and the rows a derived family adds.
    const int nOptionsTop = y;
    // The frame is added before its contents, but its height is known only after them. It
    // therefore starts with height 0 and its index is kept; an index stays good while the list of
    // controls grows, where a reference might not.
    const size_t nOptionsGroup = t.controls.size();
    t.GroupBox(IDC_OPTIONS_GROUP, QStringLiteral("Config Options"), kMargin, y, kInner, 0).StretchX();
    y += 12;
    const int nBodTop = y;
    t.GroupBox(IDC_BOD_GROUP, QStringLiteral("BOD Setting"), kMargin + 6, y, kInner - 12, 68).StretchX();
    y += 12;
    t.CheckBox(IDC_BOD_ENABLE, QStringLiteral("BOD &Enable"), kLeft + 6, y, 100, 10).Group();
    t.CheckBox(IDC_BOD_RESET, QStringLiteral("BOD &Reset Enable"), kSecondColumn, y, 100, 10).Group();
    y += kRow;
    t.Static(IDC_STATIC, QStringLiteral("BOD &Voltage:"), kLeft + 6, y + 2, 200, 8);
    t.ComboList(IDC_BOD_VOLTAGE, kOptionField, y, kOptionFieldWidth - 6, 120).Group().StretchX();
    y += kRow;
    t.Static(IDC_STATIC, QStringLiteral("Sets the BOD detect &hysteresis after configuration:"), kLeft + 6, y + 2,
             210, 8);
    t.ComboList(IDC_HYSTERESIS, kOptionField, y, kOptionFieldWidth - 6, 60).Group().StretchX();
    y = nBodTop + 68 + 6;
    t.CheckBox(IDC_LVR_ENABLE, QStringLiteral("&LVR enable"), kLeft, y, 100, 10).Group();
    t.CheckBox(IDC_SECURITY_LOCK, QStringLiteral("&Security Lock"), kSecondColumn, y, 100, 10).Group();
    y += kRow;
    t.CheckBox(IDC_DATAFLASH_CHECK, QStringLiteral("&Data Flash"), kLeft, y + 1, 60, 10).Group();
    t.Static(IDC_STATIC, QStringLiteral("Base &Address: 0x"), kLeft + 64, y + 2, 62, 8);
    t.Edit(IDC_DATAFLASH_BASE, kLeft + 126, y, 44, 12).Group();
    t.Static(IDC_STATIC, QStringLiteral("Data Flash Size:"), kSecondColumn + 56, y + 2, 62, 8);
    t.Edit(IDC_DATAFLASH_SIZE, kSecondColumn + 121, y, 34, 12).ReadOnly().Group();
    t.Spin(IDC_DATAFLASH_SPIN, kSecondColumn + 155, y, 10, 12);
    t.Static(IDC_STATIC, QStringLiteral("KB"), kSecondColumn + 169, y + 2, 14, 8);
    y += kRow;
    // y is now the first free line below the data flash fields, 161 with the present constants. A
    // derived family places its controls from there, within the units skipped next.
    if (pExtraTop != nullptr)
        *pExtraTop = y;
    y += nExtraOptions;
    // Without extra rows this is 161 - 43 + 2 = 120. It must come after nExtraOptions is added, or
    // the frame would end above the extra rows.
    t.controls[nOptionsGroup].rect.setHeight(y - nOptionsTop + 2);
    y += 8;

    // Words and checksums: two label/value columns.
    const int nInfoTop = y;
    t.GroupBox(IDC_INFO_GROUP, QStringLiteral("Configuration && Binary Information"), kMargin, y, kInner,
               4 * kLine + 18)
        .StretchX();
    y += 14;
    const struct
    {
        const char* pszLabel;
        int nID;
        const char* pszPlaceholder;
        int nColumn;
        int nRow;
    } infos[] = {
        {"Config0:", IDC_CONFIG0_TEXT, "0x12345678", 0, 0},
        {"Config1:", IDC_CONFIG1_TEXT, "0x12345678", 0, 1},
        {"APROM CheckSum:", IDC_APROM_SUM, "0x8888", 1, 0},
        {"LDROM CheckSum:", IDC_LDROM_SUM, "0x8888", 1, 1},
        {"Data Flash CheckSum:", IDC_DATAFLASH_SUM, "0x8888", 1, 2},
        {"SPI Flash CheckSum:", IDC_SPIFLASH_SUM, "0x8888", 1, 3},
    };
    for (const auto& info : infos)
    {
        const int x = info.nColumn == 0 ? kLeft : kSecondColumn;
        const int nLabel = info.nColumn == 0 ? 40 : 84;
        const int yRow = y + info.nRow * kLine;
        t.Static(IDC_STATIC, QString::fromLatin1(info.pszLabel), x, yRow, nLabel, 8);
        t.Static(info.nID, QString::fromLatin1(info.pszPlaceholder), x + nLabel + 2, yRow, 56, 8);
    }
    y = nInfoTop + 4 * kLine + 18 + 6;

    t.GroupBox(IDC_FORM_FILE_GROUP, QStringLiteral("Form File"), kMargin, y, kInner, 32).StretchX();
    t.PushButton(IDC_FORM_FILE_OPEN, QStringLiteral("&Open"), kLeft, y + 12, 44, 14).Group();
    t.Edit(IDC_FORM_FILE_PATH, kLeft + 50, y + 13, kInner - 16 - 50, 12).Group().StretchX();
    y += 32 + 6;
    // Two lines: the longest data flash message wraps once.
    t.GroupBox(IDC_MESSAGE_GROUP, QStringLiteral("Message"), kMargin, y, kInner, 38).StretchX();
    t.ColorStatic(IDC_MESSAGE_LINE, QString(), kLeft, y + 12, kInner - 16, 20).StretchX();
    y += 38 + 8;
    t.PushButton(IDC_BACK, QStringLiteral("&Back"), kWidth - kMargin - 2 * 52 - 4, y, 52, 14).Group().FollowRight();
    t.DefPushButton(IDOK, QStringLiteral("OK"), kWidth - kMargin - 52, y, 52, 14).FollowRight();
    t.nHeight = y + 14 + kMargin;
    return t;
}

// Built once on the first call and handed out by reference. The fields are filled by position, so
// two neighbours of the same type, such as the checksum ids, can be swapped without a compiler
// error. 0x000FFE00 covers bits 9 to 19, the base address field of Config1, and 0x000FFFFF is that
// word while data flash is off.
const TemplateFamily& C_ConfigurationDlgVX31::FamilyRow()
{
    static const TemplateFamily family = {
        "VX31", "FormVX31", IDD_VX31, &VX31Template,
        512, 0x000FFE00u, 0u, 0x000FFFFFu,
        IDC_CONFIG0_TEXT, IDC_CONFIG1_TEXT, IDC_APROM_SUM, IDC_LDROM_SUM, IDC_DATAFLASH_SUM, IDC_SPIFLASH_SUM,
        {FormImage::Aprom, FormImage::DataFlash, FormImage::Ldrom, FormImage::SpiFlash},
        {IDC_BOD_VOLTAGE, IDC_BOOT_LIST, IDC_HYSTERESIS, IDC_CUSTOMER_CODE, IDC_CUSTOMER_NAME, IDC_BOD_ENABLE,
         IDC_LVR_ENABLE, IDC_BOD_RESET, IDC_DATAFLASH_CHECK},
        /*bPartList*/ true, /*bTitleFromPartNo*/ true, /*bFixedTextsWhenOff*/ true, /*bSpiFlash*/ true,
        /*bCustomerCodeChip*/ true, /*bLogBindingFailures*/ false, /*bRememberBeforeFolderCheck*/ false,
        /*bBackAccepted*/ true,
    };
    return family;
}

// The position of a text is its code in bits 22-25, so the order is part of the word's format, and
// sixteen entries use up the four bits. The voltage steps are uneven: "2.2V" is 4 and "2.4V" is 5.
const QStringList& C_ConfigurationDlgVX31::BodVoltages()
{
    static const QStringList voltages = {
        QStringLiteral("1.8V"), QStringLiteral("1.9V"), QStringLiteral("2.0V"), QStringLiteral("2.1V"),
        QStringLiteral("2.2V"), QStringLiteral("2.4V"), QStringLiteral("2.6V"), QStringLiteral("2.8V"),
        QStringLiteral("3.0V"), QStringLiteral("3.1V"), QStringLiteral("3.4V"), QStringLiteral("3.6V"),
        QStringLiteral("3.7V"), QStringLiteral("3.9V"), QStringLiteral("4.2V"), QStringLiteral("4.6V")};
    return voltages;
}

// The public constructors only add the VX31 row. A derived family calls the protected ones with
// its own row, so that the base class works with that family's template and ids.
C_ConfigurationDlgVX31::C_ConfigurationDlgVX31(FormInfo* pFormInfo)
    : C_ConfigurationDlgVX31(FamilyRow(), pFormInfo)
{
}

C_ConfigurationDlgVX31::C_ConfigurationDlgVX31(const QString& strPartNo, const QString& strProfileFile)
    : C_ConfigurationDlgVX31(FamilyRow(), strPartNo, strProfileFile)
{
}

C_ConfigurationDlgVX31::C_ConfigurationDlgVX31(const TemplateFamily& family, FormInfo* pFormInfo)
    : C_ConfigurationDlgBase(family, pFormInfo)
{
}

C_ConfigurationDlgVX31::C_ConfigurationDlgVX31(const TemplateFamily& family, const QString& strPartNo,
                                               const QString& strProfileFile)
    : C_ConfigurationDlgBase(family, strPartNo, strProfileFile)
{
}

QStringList C_ConfigurationDlgVX31::HysteresisTexts() const
{
    return {QStringLiteral("OFF"), QStringLiteral("ON(60mV)")};
}

// The quoted names are profile keys, so renaming one cuts it off from profiles already saved. For
// a list the third argument is the text used when the key is missing: "1.8V" stands for voltage
// code 0 and "LDROM" for boot bit 0.
void C_ConfigurationDlgVX31::BuildBindings()
{
    AddCustomerFields();
    BindList("BodVoltage", &m_strBodVoltage, QStringLiteral("1.8V"));
    AddPartList();
    BindList("Boot", &m_strBoot, QStringLiteral("LDROM"));
    BindCheck("BodEnable", &m_nBodEnable);
    BindCheck("BodResetEnable", &m_nBodResetEnable);
    // "0mV" is none of the texts: a profile without the key leaves bit 26 set.
    BindList("BodHysteresis", &m_strHysteresis, QStringLiteral("0mV"));
    BindCheck("DataFlash", &m_nDataFlashEnable);
    BindCheck("SecurityLock", &m_nSecurityLock);
    BindCheck("LVREnable", &m_nLvrEnable);
    AddBaseAddress();
}

// Config0 from the controls alone, independently of the bindings.
quint32 C_ConfigurationDlgVX31::CrossCheckConfig0()
{
    // Starts from all ones because checked options clear their bit and unused bits stay 1. With
    // only BOD and security lock checked, "1.8V", "APROM" and "ON(60mV)", the word goes from
    // 0xFFEFFFFF to 0xFC2FFFFF for the voltage and ends at 0xFC2FFFFD.
    quint32 dwWord = 0xFFFFFFFFu;
    dwWord = ClearedIfChecked(dwWord, IDC_BOD_ENABLE, 1u << 20);
    dwWord = ClearedIfChecked(dwWord, IDC_BOD_RESET, 1u << 21);
    // Only this text clears the bit; another text or no selection leaves it at 1. An override of
    // HysteresisTexts() that renames "OFF" must change this comparison too.
    if (ComboGetSelectedText(IDC_HYSTERESIS).compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        dwWord &= ~(1u << 26);
    // A voltage not in the table counts as the first, "1.8V".
    const int nVoltage = IndexIgnoringCase(BodVoltages(), ComboGetSelectedText(IDC_BOD_VOLTAGE));
    // The field is emptied first, because OR alone cannot turn the starting ones into zeros.
    // "2.4V" has index 5, and 5 << 22 is 0x01400000, so an otherwise untouched word becomes
    // 0xFD7FFFFF.
    dwWord = (dwWord & ~0x03C00000u) | (quint32(qMax(nVoltage, 0)) << 22);
    if (ComboGetSelectedText(IDC_BOOT_LIST).compare(QLatin1String("LDROM"), Qt::CaseInsensitive) == 0)
        dwWord &= ~(1u << 7);
    dwWord = ClearedIfChecked(dwWord, IDC_LVR_ENABLE, 1u << 27);
    dwWord = ClearedIfChecked(dwWord, IDC_DATAFLASH_CHECK, 1u << 0);
    dwWord = ClearedIfChecked(dwWord, IDC_SECURITY_LOCK, 1u << 1);
    return dwWord;
}

