/*
 * Implements a small dialog family that lets tests drive the shared configuration dialog base
 * without a real chip family. Its bindings link the member variables to two configuration words,
 * and the overrides move values between them in either direction. The template has to be
 * registered before a dialog is opened.
 */
#include "TestFamilyDlg.h"

#include "DialogTemplate.h"
#include "FormInfo.h"
#include "HexConverters.h"
#include "VarCheck.h"
#include "VarString.h"

namespace {

// A family the order layer does not know: no table, no template function
// (the test registers its template), no display texts.
const TemplateFamily& TestFamily()
{
    // The values are positional, so they must follow the order of the fields in TemplateFamily.
    // The object is built on first use and stays valid until the program ends.
    static const TemplateFamily family = {
        "TestFamily", "", C_TestFamilyDlg::kTemplateId, nullptr, 512, C_TestFamilyDlg::kBaseMask, 0xFFFFFFFFu,
        0xFFFFFFFFu, 0, 0, 0, 0, 0, 0, {}, {}, false, false, false, false, false, true, false, false};
    return family;
}

} // namespace

C_TestFamilyDlg::C_TestFamilyDlg(FormInfo* pFormInfo, const Options& options)
    : C_ConfigurationDlgBase(TestFamily(), pFormInfo), m_options(options)
{
}

C_TestFamilyDlg::C_TestFamilyDlg(const QString& strPartNo, const Options& options)
    : C_ConfigurationDlgBase(TestFamily(), strPartNo, QString()), m_options(options)
{
}

// The data flash group alone: OK takes the controls' values and accepts
// when the words hold.
bool C_TestFamilyDlg::AcceptOk()
{
    // The controls must reach the members first, because the words are computed from the members
    // and would otherwise hold the state before the user's edits.
    UpdateData(true);
    MembersToConfig();
    return m_strLastError.isEmpty();
}

void C_TestFamilyDlg::RegisterTemplate()
{
    DialogTemplate tmpl(kTemplateId, QStringLiteral("Test Family"), 220, 120);
    tmpl.Edit(IDC_CUSTOMER_NAME, 80, 7, 120, 12);
    tmpl.Edit(IDC_CUSTOMER_CODE, 80, 22, 120, 12);
    tmpl.CheckBox(IDC_DATAFLASH_CHECK, QStringLiteral("Data Flash"), 7, 40, 60, 10);
    tmpl.Static(IDC_STATIC, QStringLiteral("Base Address: 0x"), 7, 55, 60, 10);
    tmpl.Edit(IDC_DATAFLASH_BASE, 80, 55, 60, 12);
    tmpl.Static(IDC_STATIC, QStringLiteral("Data Flash Size:"), 7, 70, 60, 10);
    tmpl.Edit(IDC_DATAFLASH_SIZE, 80, 70, 40, 12).ReadOnly();
    tmpl.Spin(IDC_DATAFLASH_SPIN, 121, 70, 10, 12);
    tmpl.Static(IDC_STATIC, QStringLiteral("KB"), 135, 70, 20, 10);
    tmpl.Edit(IDC_FORM_FILE_PATH, 7, 85, 200, 12);
    tmpl.DefPushButton(IDOK, QStringLiteral("OK"), 100, 100, 50, 14);
    tmpl.PushButton(IDCANCEL, QStringLiteral("Cancel"), 160, 100, 50, 14);
    RegisterDialogTemplate(tmpl);
}

void C_TestFamilyDlg::PresetFromRequest()
{
    // With fewer than two words in the request, both members keep their initial 0xFFFFFFFF; a
    // single word is not taken over.
    if (Request()->nConfigCount >= 2)
    {
        m_dwConfig0 = Request()->dwConfig[0];
        m_dwConfig1 = Request()->dwConfig[1];
    }
}

void C_TestFamilyDlg::BuildBindings()
{
    m_vecVarControls.emplace_back(new C_VarString(IDC_CUSTOMER_NAME, &m_strCustomerName, nullptr));
    m_vecVarControls.emplace_back(new C_VarString(IDC_CUSTOMER_CODE, &m_strCustomerCode, nullptr));
    // Inverted binding on bit 0: a checked box turns 0xFFFFFFFF into 0xFFFFFFFE.
    m_vecVarControls.emplace_back(new C_VarCheck(IDC_DATAFLASH_CHECK, &m_nDataFlashEnable, &m_dwConfig0, 0x1, true));
    auto* pBase = new C_VarString(IDC_DATAFLASH_BASE, &m_strDataFlashBase, &m_dwConfig1);
    // With the converters, the text 1F2FF stores 0x1F200 in the masked bits and leaves the rest of
    // the word alone. Without them the edit never changes m_dwConfig1.
    if (m_options.bHexBaseBinding)
        pBase->SetConverters(HexToWordConverter(kBaseMask), HexToTextConverter(kBaseMask));
    // The list takes ownership of the raw pointer, so it must not be deleted elsewhere.
    m_vecVarControls.emplace_back(pBase);
}

void C_TestFamilyDlg::Preset(bool bDataFlash, const QString& strBase)
{
    // Preparing comes first so that the values set below are not overwritten by it.
    Prepare();
    m_nDataFlashEnable = bDataFlash ? 1 : 0;
    m_strDataFlashBase = strBase;
    MembersToConfig();
}

bool C_TestFamilyDlg::GetConfigs(quint32* pConfigs, int nCount)
{
    // A refused call writes nothing; a larger nCount still gets only the first two words.
    if (pConfigs == nullptr || nCount < 2)
        return false;
    pConfigs[0] = m_dwConfig0;
    pConfigs[1] = m_dwConfig1;
    return true;
}

void C_TestFamilyDlg::MembersToConfig()
{
    // Calls from Preset and AcceptOk count as well, so tests should compare differences.
    ++m_nOptionChanged;
    VarsToConfig(true);
    m_strLastError.clear();
}

void C_TestFamilyDlg::ConfigToMembers()
{
    ConfigToVars(true);
}
