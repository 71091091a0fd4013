#pragma once

#include "ConfigurationDlgBase.h"

// A minimal family dialog for driving C_ConfigurationDlgBase in tests: the
// data flash group, the customer edits, the form file edit and OK/Cancel,
// with words of its own and an OK that only checks them. Config0 bit 0 clear means data flash on; the
// base address edit is bound to Config1, with the hexadecimal converters when
// the test asks for them (the text then shows eight digits, as the families'
// does) and as plain text otherwise (the text then stays as typed). Failing
// bindings are logged, as the most careful family does.
class C_TestFamilyDlg : public C_ConfigurationDlgBase
{
public:
    static constexpr int kTemplateId = 29901;
    static constexpr quint32 kBaseMask = 0x000FFE00;

    struct Options
    {
        int nAlignment = 512;
        bool bHexBaseBinding = false;
    };

    C_TestFamilyDlg(FormInfo* pFormInfo, const Options& options);
    C_TestFamilyDlg(const QString& strPartNo, const Options& options);

    // Registers the template; every test that opens the dialog calls it.
    static void RegisterTemplate();

    bool GetConfigs(quint32* pConfigs, int nCount) override;

    // What the dialog opens with, for tests that start from a given state
    // (prepares the dialog first).
    void Preset(bool bDataFlash, const QString& strBase);

    // How many times the words were computed from the members: once per
    // recompute cycle.
    int OptionChangedCount() const { return m_nOptionChanged; }
    const RomImage& Aprom() const { return m_imgAprom; }
    const RomImage& DataFlash() const { return m_imgDataFlash; }
    const RomImage& Ldrom() const { return m_imgLdrom; }
    const RomImage& SpiFlash() const { return m_imgSpiFlash; }
    const QString& PartNo() const { return m_strPartNo; }
    const QString& CustomerName() const { return m_strCustomerName; }
    const QString& CustomerCode() const { return m_strCustomerCode; }
    const QString& FormFilePath() const { return m_strFormFilePath; }
    void SetFormFilePath(const QString& strPath) { m_strFormFilePath = strPath; }
    qint32 ReadOnly() const { return m_bReadOnly; }
    qint32 ChipApromSize() const { return ApromSize(); }
    quint32 Config1() const { return m_dwConfig1; }

    // For tests that add bindings of their own to the family's list.
    std::vector<std::unique_ptr<I_VarControl>>& Bindings() { return m_vecVarControls; }
    using C_ConfigurationDlgBase::ConfigToVars;
    using C_ConfigurationDlgBase::LoadVarProfiles;
    using C_ConfigurationDlgBase::SaveVarProfiles;
    using C_ConfigurationDlgBase::VarsToConfig;

protected:
    void BuildBindings() override;
    void PresetFromRequest() override;
    void MembersToConfig() override;
    void ConfigToMembers() override;
    int GetDataFlashAlignment() const override { return m_options.nAlignment; }
    // The form file location stays as the test set it.
    void InitControls() override {}
    bool AcceptOk() override;

private:

    Options m_options;
    quint32 m_dwConfig0 = 0xFFFFFFFF;
    quint32 m_dwConfig1 = 0xFFFFFFFF;
    int m_nDataFlashEnable = 0;
    int m_nOptionChanged = 0;
};
