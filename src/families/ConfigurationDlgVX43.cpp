#include "ConfigurationDlgVX43.h"

#include "DialogTemplate.h"

#include <algorithm>

namespace {

enum : int
{
    IDD_VX43 = 26005,
    IDC_WATCHDOG = 26062,
    IDC_DEBOUNCE = 26063,
    IDC_CORE_POWER = 26064,
    IDC_POWER_ON_RESET = 26066,
    IDC_CORE_POWER2 = 26067,
};

constexpr int kListRow = 16;

DialogTemplate VX43Template()
{
    int y = 0;
    DialogTemplate t = C_ConfigurationDlgVX31::MakeTemplate(IDD_VX43, QStringLiteral("VX43 Form File Generator"),
                                                            2 * kListRow, &y);
    // The two visible lists sit on rows of their own inside the options
    // group, below the data flash fields, each after its label. They go in
    // where those rows are, so Tab reaches them before the form file and OK.
    DialogTemplate rows;
    const int x = 15;
    const int nLabel = 62;
    const int nField = x + nLabel + 2;
    const int cx = t.nWidth - x - nField;
    rows.Static(IDC_STATIC, QStringLiteral("&Watchdog:"), x, y + 2, nLabel, 8);
    rows.ComboList(IDC_WATCHDOG, nField, y, cx, 40).Group().StretchX();
    rows.Static(IDC_STATIC, QStringLiteral("Reset debou&nce:"), x, y + kListRow + 2, nLabel, 8);
    rows.ComboList(IDC_DEBOUNCE, nField, y + kListRow, cx, 64).Group().StretchX();
    auto below = std::find_if(t.controls.begin(), t.controls.end(),
                              [y](const ControlTemplate& c) { return c.rect.top() >= y; });
    t.controls.insert(below, rows.controls.begin(), rows.controls.end());
    // The options the customer cannot change: in the template, never shown.
    for (int nID : {int(IDC_CORE_POWER), int(IDC_POWER_ON_RESET), int(IDC_CORE_POWER2)})
        t.ComboList(nID, t.nWidth - 24, 1, 20, 40).Hidden();
    return t;
}

// Field value order, like every list of the family.
QStringList Texts(std::initializer_list<const char*> texts)
{
    QStringList list;
    for (const char* pszText : texts)
        list << QString::fromUtf8(pszText);
    return list;
}

} // namespace

const TemplateFamily& C_ConfigurationDlgVX43::FamilyRow()
{
    static const TemplateFamily family = [] {
        TemplateFamily row = C_ConfigurationDlgVX31::FamilyRow();
        row.pszKey = "VX43";
        row.pszTemplateName = "FormVX43";
        row.nDialogId = IDD_VX43;
        row.makeTemplate = &VX43Template;
        row.dwBaseMask = 0x001FFE00u;
        row.dwConfig1Off = 0xFFFFFFFFu;
        return row;
    }();
    return family;
}

const QStringList& C_ConfigurationDlgVX43::WatchdogTexts()
{
    // "afer" is the chip maker's spelling; kept as their documents have it.
    static const QStringList texts =
        Texts({"WDT_EN disabled after configuration", "WDT_EN enabled afer configuration"});
    return texts;
}

const QStringList& C_ConfigurationDlgVX43::DebounceTexts()
{
    static const QStringList texts =
        Texts({"Reset debounce time: 17.5us", "Reset debounce time: 35us", "Reset debounce time: 70us",
               "Reset debounce time: 140us"});
    return texts;
}

const QStringList& C_ConfigurationDlgVX43::CorePowerTexts()
{
    static const QStringList texts =
        Texts({"The supply of core power is immediately switched to LDO for Normal mode when wakeup from STOP mode",
               "The supply of core power is still from LDO for STOP mode when wakeup from STOP mode. Wait for a "
               "while, switches to LDO for Normal mode"});
    return texts;
}

const QStringList& C_ConfigurationDlgVX43::PowerOnResetTexts()
{
    static const QStringList texts = Texts({"The chip doesn\u2019t reset except GPIO when POR active again",
                                            "The entire chip doesn\u2019t reset when POR active again"});
    return texts;
}

C_ConfigurationDlgVX43::C_ConfigurationDlgVX43(FormInfo* pFormInfo)
    : C_ConfigurationDlgVX31(FamilyRow(), pFormInfo)
{
}

C_ConfigurationDlgVX43::C_ConfigurationDlgVX43(const QString& strPartNo, const QString& strProfileFile)
    : C_ConfigurationDlgVX31(FamilyRow(), strPartNo, strProfileFile)
{
}

QStringList C_ConfigurationDlgVX43::HysteresisTexts() const
{
    return {QStringLiteral("OFF"), QStringLiteral("ON")};
}

void C_ConfigurationDlgVX43::BuildBindings()
{
    C_ConfigurationDlgVX31::BuildBindings();
    BindList("WDTCK", &m_strWatchdog);
    BindList("RSTDEB", &m_strDebounce);
    BindList("PWRSPD", &m_strCorePower);
    BindList("PORDIS", &m_strPowerOnReset);
    BindList("PWRSP", &m_strCorePower2);
}

// VX31's, plus the two visible lists; the hidden options are not looked at,
// so a request with one of their bits cleared shows the notice.
quint32 C_ConfigurationDlgVX43::CrossCheckConfig0()
{
    quint32 dwWord = C_ConfigurationDlgVX31::CrossCheckConfig0();
    dwWord &= ~0x80000000u;
    if (ComboGetSelectedText(IDC_WATCHDOG) == WatchdogTexts()[1])
        dwWord |= 0x80000000u;
    const int nDebounce = DebounceTexts().indexOf(ComboGetSelectedText(IDC_DEBOUNCE));
    dwWord = (dwWord & ~0x00000300u) | (quint32(qMax(nDebounce, 0)) << 8);
    return dwWord;
}

