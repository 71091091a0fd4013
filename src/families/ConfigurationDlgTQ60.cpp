#include "ConfigurationDlgTQ60.h"

#include "ChipItemRegistry.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "ItemProperty.h"

#include <iterator>
#include <memory>
#include <tuple>
#include <vector>

namespace {

enum : int
{
    IDD_TQ60 = 26004,
    IDC_SECURITY_LOCK = 26016,
    IDC_BROWN_OUT_DETECTOR = 26051,
    IDC_BROWN_OUT_RESET = 26052,
    IDC_WATCHDOG = 26053,
    IDC_ICE_LOCK = 26056,
    IDC_CONFIG0_TEXT = 26057,
    IDC_CONFIG1_TEXT = 26058,
    IDC_WATCHDOG_POWER_DOWN = 26060,
    // Frames that widen with the window; no code addresses them.
    IDC_CONFIG_GROUP = 26200,
    IDC_MESSAGE_GROUP = 26201,
    IDC_FORM_FILE_GROUP = 26202,
};

// The watchdog bits of Config0 and what they hold, from the table's rows of
// the two boxes.
struct WatchdogField
{
    quint32 dwBits = 0;
    quint32 dwOff = 0;
    quint32 dwOnWithoutPowerDown = 0;
    quint32 dwOnWithPowerDown = 0;
};

quint32 FieldOf(const FamilyOption& row, const char* pszValue)
{
    const OptionChoice* pChoice = row.ChoiceOf(QString::fromLatin1(pszValue));
    return pChoice != nullptr ? pChoice->field : row.mask;
}

WatchdogField WatchdogFieldOf(const FamilyOption& watchdog, const FamilyOption& powerDown)
{
    return {watchdog.mask, FieldOf(watchdog, "0"), FieldOf(powerDown, "0"), FieldOf(powerDown, "1")};
}

// The two watchdog check boxes share one field: what it holds depends on
// both. Each box is a binding of its own, so it moves to its control and
// keeps its profile key like any check box, and either binding's conversion
// is the whole watchdog step over both members (running it twice is the
// same as once).
class C_VarWatchdogCheck final : public C_VarControlBase
{
public:
    C_VarWatchdogCheck(int nID, int* pMember, quint32* pConfig0, int* pWatchdog, int* pPowerDown,
                       const WatchdogField& field, const C_VarProfileLocation& profile)
        : C_VarControlBase(unsigned(nID), VarTypeCheck, pMember, nullptr, profile),
          m_pConfig0(pConfig0), m_pWatchdog(pWatchdog), m_pPowerDown(pPowerDown), m_field(field)
    {
    }

    bool MemberToConfig() override
    {
        quint32 dwBits = m_field.dwOff;
        if (*m_pWatchdog != 0)
            dwBits = *m_pPowerDown != 0 ? m_field.dwOnWithPowerDown : m_field.dwOnWithoutPowerDown;
        *m_pConfig0 = (*m_pConfig0 & ~m_field.dwBits) | dwBits;
        return true;
    }

    // Any pattern but the two "on" ones and "off" reads as on without
    // power-down.
    bool ConfigToMember() override
    {
        const quint32 dwBits = *m_pConfig0 & m_field.dwBits;
        *m_pWatchdog = dwBits != m_field.dwOff ? 1 : 0;
        *m_pPowerDown = dwBits == m_field.dwOnWithPowerDown ? 1 : 0;
        return true;
    }

    void Exchange(DataExchange* pDX) override { DDX_Check(pDX, int(GetControlId()), *GetIntMember()); }

private:
    quint32* m_pConfig0;
    int* m_pWatchdog;
    int* m_pPowerDown;
    WatchdogField m_field;
};

// One button of a radio option: its caption in the dialog (with its
// mnemonic) and the text the form names the choice with (the captions keep
// the dialog's own spelling).
struct RadioChoice
{
    int nID;
    const char* pszCaption;
    const char* pszFormText;
};

// A radio option of Config0: its group box, buttons in position order, the
// field, what each position stores (empty: the position itself), how many
// buttons share a row, its value-table key and its profile key.
struct RadioOption
{
    const char* pszGroup;
    std::vector<RadioChoice> choices;
    quint32 dwMask;
    std::vector<int> values;
    int nColumns;
    const char* pszFormKey;
    const char* pszProfileKey;
};

// In binding order; the index is the option's slot in m_nRadioPositions.
const std::vector<RadioOption>& RadioOptions()
{
    static const std::vector<RadioOption> options = {
        {"Clock Source Options",
         {{26029, "External Cr&ystal Clock  (4~24MHz)", "External Crystal Clock (4~24MHz)"},
          {26030, "Internal High Speed RC &50MHz Oscillator Clock", "Internal High Speed RC 50MHz Oscillator Clock"}},
         0x04000000u, {}, 1, "OptClockSource", "ClockSource"},
        {"Brown-out Voltage Options",
         {{26031, "&3.0V", "3.0V"}, {26032, "2.&8V", "2.8V"}, {26033, "2..&6V", "2.6V"}, {26034, "2..&4V", "2.4V"},
          {26035, "&2.2V", "2.2V"}, {26036, "2.&0V", "2.0V"}, {26039, "&1.8V", "1.8V"}, {26040, "1.6&V", "1.6V"}},
         0x00E00000u, {7, 6, 5, 4, 3, 2, 1, 0}, 4, "OptBrownOutVoltage", "BodVoltage"},
        {"Boot Option",
         {{26041, "&LDROM", "LDROM"}, {26042, "&APROM", "APROM"}, {26043, "LDROM wit&h IAP", "LDROM with IAP"},
          {26044, "AP&ROM with IAP", "APROM with IAP"}},
         0x000000C0u, {1, 3, 0, 2}, 2, "OptBoot", "BootOption"},
        {"XT1 Pins Multi-function Options",
         {{26045, "Work as &GPIO", "Work as GPIO"},
          {26046, "Work as E&xternal 4~24 MHz Crystal Pin", "Work as External 4~24 MHz Crystal Pin"}},
         0x08000000u, {}, 1, "OptXt1Pins", "Xt1Pins"},
        {"IO Initial State Options",
         {{26047, "Input Tri-state &Mode", "Input Tri-state Mode"},
          {26048, "&Quasi-bidirectional Mode", "Quasi-bidirectional Mode"}},
         0x00000400u, {1, 0}, 1, "OptIoInitialState", "IoInitialState"},
        {"Initial State of GPA8 Options",
         {{26049, "GPA8 follows CIOI&NI", "GPA8 follows CIOINI"},
          {26050, "GPA8 is low a&fter chip powered on or reset", "GPA8 is low after chip powered on or reset"}},
         0x00000800u, {1, 0}, 1, "OptGpa8InitialState", "Gpa8InitialState"},
    };
    return options;
}

enum RadioSlot : size_t
{
    kClockSource,
    kBrownOutVoltage,
    kBoot,
    kXt1Pins,
    kIoInitialState,
    kGpa8InitialState,
};

// ---------------------------------------------------------------------------
// Dialog resource 26004, in dialog units: two columns of option groups under
// the customer fields, then the words, the message line, the form file and
// the buttons across the whole width.

constexpr int kMargin = 7;
constexpr int kColumn = 218;                        // width of a column of groups
constexpr int kGap = 6;                             // between columns and groups
constexpr int kWidth = 2 * kMargin + 2 * kColumn + kGap;
constexpr int kFull = kWidth - 2 * kMargin;         // width of the full-width groups
constexpr int kLeftColumn = kMargin;
constexpr int kRightColumn = kMargin + kColumn + kGap;
constexpr int kIndent = 8;                          // controls inside a group
constexpr int kTitle = 12;                          // group caption to first row
constexpr int kRow = 12;                            // rows of radio buttons
constexpr int kPad = 6;                             // last row to group bottom

// A group box at (x, y) holding the option's buttons in rows of nColumns
// cells of nCell (0: the width shared evenly); answers the y below it, with
// the gap.
int AddRadioGroup(DialogTemplate& t, const RadioOption& option, int x, int y, int nExtraHeight, int nCell = 0)
{
    const int nRows = (int(option.choices.size()) + option.nColumns - 1) / option.nColumns;
    const int nHeight = kTitle + nRows * kRow - 2 + kPad + nExtraHeight;
    t.GroupBox(IDC_STATIC, QString::fromLatin1(option.pszGroup), x, y, kColumn, nHeight);
    if (nCell == 0)
        nCell = (kColumn - 2 * kIndent) / option.nColumns;
    for (size_t i = 0; i < option.choices.size(); ++i)
    {
        const RadioChoice& choice = option.choices[i];
        const int nColumn = int(i) % option.nColumns;
        const int nLine = int(i) / option.nColumns;
        const int nLeft = x + kIndent + nColumn * nCell;
        const int nWidth = qMin(nCell, x + kColumn - kIndent - nLeft) - 2;  // the last cell ends inside the group
        ControlTemplate& button = t.RadioButton(choice.nID, QString::fromLatin1(choice.pszCaption), nLeft,
                                                y + kTitle + nLine * kRow, nWidth, 10);
        if (i == 0)
            button.Group();
    }
    return y + nHeight + kGap;
}

int AddLabelledEdit(DialogTemplate& t, const char* pszLabel, int nID, int x, int y, int nLabel, int nEdit)
{
    t.Static(IDC_STATIC, QString::fromLatin1(pszLabel), x, y + 2, nLabel, 8);
    t.Edit(nID, x + nLabel + 2, y, nEdit, 12).Group();
    return x + nLabel + 2 + nEdit;
}

// Left: clock, brown-out (with its two check boxes), boot, then the loose
// check boxes; right: XT1, IO, GPA8, data flash. Both end at nBottom.
int AddOptionColumns(DialogTemplate& t, int y)
{
    const auto& options = RadioOptions();
    const int nInner = kLeftColumn + kIndent;
    const int nHalf = (kColumn - 2 * kIndent) / 2;
    // The boot buttons and the loose check boxes share a wider first cell,
    // which "Watch Dog Clock Power-down" needs.
    const int nWide = 124;

    int yLeft = AddRadioGroup(t, options[kClockSource], kLeftColumn, y, 0);
    const int nBrownOutChecks = yLeft + kTitle + 2 * kRow + 4;
    yLeft = AddRadioGroup(t, options[kBrownOutVoltage], kLeftColumn, yLeft, 16);
    t.CheckBox(IDC_BROWN_OUT_DETECTOR, QStringLiteral("Brown-out D&etector"), nInner, nBrownOutChecks, nHalf - 2, 10)
        .Group();
    t.CheckBox(IDC_BROWN_OUT_RESET, QStringLiteral("Brown-ou&t Reset"), nInner + nHalf, nBrownOutChecks, nHalf - 2, 10)
        .Group();
    yLeft = AddRadioGroup(t, options[kBoot], kLeftColumn, yLeft, 0, nWide);
    const struct
    {
        int nID;
        const char* pszCaption;
    } looseChecks[] = {
        {IDC_WATCHDOG, "&Watch Dog"},
        {IDC_SECURITY_LOCK, "&Security Lock"},
        {IDC_WATCHDOG_POWER_DOWN, "Watch Dog Clock &Power-down"},
        {IDC_ICE_LOCK, "&ICE Lock"},
    };
    for (size_t i = 0; i < std::size(looseChecks); ++i)
    {
        const int nCell = i % 2 == 0 ? nWide : kColumn - 2 * kIndent - nWide;
        t.CheckBox(looseChecks[i].nID, QString::fromLatin1(looseChecks[i].pszCaption), nInner + int(i % 2) * nWide,
                   yLeft + 3 + int(i / 2) * 14, nCell - 2, 10)
            .Group();
    }
    yLeft += 28;

    int yRight = y;
    for (RadioSlot slot : {kXt1Pins, kIoInitialState, kGpa8InitialState})
        yRight = AddRadioGroup(t, options[slot], kRightColumn, yRight, 0);
    // The data flash group fills the rest of the right column.
    const int nDataFlashHeight = yLeft - yRight;
    t.GroupBox(IDC_STATIC, QStringLiteral("Data Flash Options"), kRightColumn, yRight, kColumn, nDataFlashHeight);
    const int x = kRightColumn + kIndent;
    const int nFields = x + 68;
    const int yFirst = yRight + kTitle;
    t.CheckBox(IDC_DATAFLASH_CHECK, QStringLiteral("&Data Flash"), x, yFirst + 1, 62, 10).Group();
    AddLabelledEdit(t, "&Base Address: 0x", IDC_DATAFLASH_BASE, nFields, yFirst, 62, 48);
    const int nSizeRow = yFirst + 16;
    const int nSizeEnd = AddLabelledEdit(t, "Data Flash Size:", IDC_DATAFLASH_SIZE, nFields, nSizeRow, 62, 36);
    t.controls.back().ReadOnly();
    t.Spin(IDC_DATAFLASH_SPIN, nSizeEnd, nSizeRow, 10, 12);
    t.Static(IDC_STATIC, QStringLiteral("KB"), nSizeEnd + 14, nSizeRow + 2, 14, 8);
    return yLeft;
}

DialogTemplate TQ60Template()
{
    DialogTemplate t(IDD_TQ60, QStringLiteral(" TQ60 Request Form Generator"), kWidth, 0);
    // Wider for long form file paths: the full-width frames, the path and
    // the message grow, the buttons move along; the option columns stay.
    t.bResizableX = true;
    int y = kMargin;
    AddLabelledEdit(t, "&Customer:", IDC_CUSTOMER_NAME, kLeftColumn, y, 50, kColumn - 52);
    AddLabelledEdit(t, "C&ustomer Code:", IDC_CUSTOMER_CODE, kRightColumn, y, 56, kColumn - 58);
    y += 19;
    y = AddOptionColumns(t, y) + kGap;

    t.GroupBox(IDC_CONFIG_GROUP, QStringLiteral("Config Value"), kMargin, y, kFull, 32).StretchX();
    for (const auto& [pszLabel, nID, x] : {std::tuple{"Config 0 :", int(IDC_CONFIG0_TEXT), kLeftColumn + kIndent},
                                           std::tuple{"Config 1:", int(IDC_CONFIG1_TEXT), kRightColumn + kIndent}})
    {
        AddLabelledEdit(t, pszLabel, nID, x, y + kTitle + 1, 40, 64);
        t.controls.back().ReadOnly();
    }
    y += 32 + kGap;

    t.GroupBox(IDC_MESSAGE_GROUP, QStringLiteral("Message"), kMargin, y, kFull, 38).StretchX();
    t.ColorStatic(IDC_MESSAGE_LINE, QString(), kMargin + kIndent, y + kTitle, kFull - 2 * kIndent, 20).StretchX();
    y += 38 + kGap;

    t.GroupBox(IDC_FORM_FILE_GROUP, QStringLiteral("Form File"), kMargin, y, kFull, 32).StretchX();
    t.PushButton(IDC_FORM_FILE_OPEN, QStringLiteral("&Open"), kMargin + kIndent, y + kTitle, 44, 14).Group();
    t.Edit(IDC_FORM_FILE_PATH, kMargin + kIndent + 50, y + kTitle + 1, kFull - 2 * kIndent - 50, 12).Group().StretchX();
    y += 32 + kGap + 2;

    t.PushButton(IDC_BACK, QStringLiteral("Bac&k"), kWidth - kMargin - 2 * 52 - 4, y, 52, 14).Group().FollowRight();
    t.DefPushButton(IDOK, QStringLiteral("OK"), kWidth - kMargin - 52, y, 52, 14).FollowRight();
    t.nHeight = y + 14 + kMargin;
    return t;
}

} // namespace

const TemplateFamily& C_ConfigurationDlgTQ60::FamilyRow()
{
    static const TemplateFamily family = {
        "TQ600", "FormTQ600", IDD_TQ60, &TQ60Template,
        4096, 0x000FF000u, 0xFFF00000u, 0xFFFFFFFFu,
        IDC_CONFIG0_TEXT, IDC_CONFIG1_TEXT, 0, 0, 0, 0,
        {FormImage::Aprom, FormImage::Ldrom, FormImage::DataFlash},
        {},
        /*bPartList*/ false, /*bTitleFromPartNo*/ false, /*bFixedTextsWhenOff*/ false, /*bSpiFlash*/ false,
        /*bCustomerCodeChip*/ false, /*bLogBindingFailures*/ false, /*bRememberBeforeFolderCheck*/ false,
        /*bBackAccepted*/ true,
    };
    return family;
}

C_ConfigurationDlgTQ60::C_ConfigurationDlgTQ60(FormInfo* pFormInfo)
    : C_ConfigurationDlgBase(FamilyRow(), pFormInfo)
{
}

C_ConfigurationDlgTQ60::C_ConfigurationDlgTQ60(const QString& strPartNo, const QString& strProfileFile)
    : C_ConfigurationDlgBase(FamilyRow(), strPartNo, strProfileFile)
{
}

// Every check box is active low, so a missing key (0, unchecked) and a radio
// key's erased position both mean the erased bits.
void C_ConfigurationDlgTQ60::BuildBindings()
{
    AddCustomerFields();
    BindCheck("BodEnable", &m_nBrownOutDetector);
    BindCheck("DataFlash", &m_nDataFlashEnable);
    BindCheck("SecurityLock", &m_nSecurityLock);
    BindCheck("IceLock", &m_nIceLock);
    BindCheck("BodResetEnable", &m_nBrownOutReset);
    const auto& options = RadioOptions();
    for (size_t i = 0; i < options.size(); ++i)
        BindRadio(options[i].pszProfileKey, &m_nRadioPositions[i]);
    AddBaseAddress();
    const FamilyOption* pWatchdog = Row("WatchDog");
    const FamilyOption* pPowerDown = Row("WatchDogPowerDown");
    if (pWatchdog == nullptr || pPowerDown == nullptr)
        return;
    const WatchdogField field = WatchdogFieldOf(*pWatchdog, *pPowerDown);
    for (const auto& [pRow, pMember] : {std::pair{pWatchdog, &m_nWatchdog}, std::pair{pPowerDown, &m_nWatchdogPowerDown}})
        m_vecVarControls.push_back(std::make_unique<C_VarWatchdogCheck>(
            pRow->controlId, pMember, &m_dwConfig0, &m_nWatchdog, &m_nWatchdogPowerDown, field,
            ProfileKey(pRow->key.toLatin1().constData())));
}

// The flow maps every check box binding to the recompute when the dialog
// opens; the watchdog boxes keep their own pairing rule, which recomputes.
void C_ConfigurationDlgTQ60::InitControls()
{
    C_ConfigurationDlgBase::InitControls();
    On(UiEvent::Clicked, IDC_WATCHDOG, &C_ConfigurationDlgTQ60::OnWatchdog);
    On(UiEvent::Clicked, IDC_WATCHDOG_POWER_DOWN, &C_ConfigurationDlgTQ60::OnWatchdogPowerDown);
}

// A base past the chip's APROM becomes the APROM's end (a data flash of
// size 0); data flash off erases Config1.
void C_ConfigurationDlgTQ60::BeforeConfigToMembers()
{
    const quint32 dwApromEnd = quint32(ApromSize());
    if ((m_dwConfig0 & 1u) != 0)
        m_dwConfig1 = 0xFFFFFFFFu;
    else if ((m_dwConfig1 & 0x000FFFFFu) > dwApromEnd)
        m_dwConfig1 = dwApromEnd | 0xFFF00000u;
}

// Power-down never stays on without the watchdog.
void C_ConfigurationDlgTQ60::OnWatchdog()
{
    if (!IsDlgButtonChecked(IDC_WATCHDOG))
        CheckDlgButton(IDC_WATCHDOG_POWER_DOWN, 0);
    OnOptionChanged();
}

void C_ConfigurationDlgTQ60::OnWatchdogPowerDown()
{
    if (IsDlgButtonChecked(IDC_WATCHDOG_POWER_DOWN))
        CheckDlgButton(IDC_WATCHDOG, 1);
    OnOptionChanged();
}

