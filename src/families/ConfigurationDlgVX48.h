#pragma once

#include "ConfigurationDlgBase.h"

// The VX48 family dialog (template 26003, "VX48 Form File Generator").
//
// Config0, active low unless said: bit 0 data flash (26017), bit 1 security
// lock (26016), bit 2 LDROM control (26023; the one option that is on when
// its bit is 1), bit 7 boot (26003: 0 "LDROM", 1 "APROM"), bit 23 brown-out
// detector (26018); every other bit stays 1. Config1: the data flash base in
// bits 10-19 (1 KB steps) while data flash is on, else 0x000FFFFF.
//
// Where it departs from the other template families: the form file location
// is kept as soon as the form file edit is found not empty, before the
// folder check; the images are packed APROM, LDROM, Data Flash, SPI Flash;
// a binding that cannot convert is logged; Back ends the dialog as
// cancelled; the value table has no "CustomerCodeChip"; the title stays the
// template's.
//
// Profile keys (section "GenformWizard"): "CustomerName", "CustomerCode",
// "PartNo", "Boot", "BodEnable", "DataFlash", "SecurityLock",
// "LDROMControl", "DataFlashBaseAddr".
//
// Form template "FormVX48". Value-table keys it adds after the shared ones
// (data/templates/README.md): "OptBoot", "OptBodEnable", "OptLdromControl",
// "OptSecurityLock".
class C_ConfigurationDlgVX48 : public C_ConfigurationDlgBase
{
public:
    explicit C_ConfigurationDlgVX48(FormInfo* pFormInfo);
    C_ConfigurationDlgVX48(const QString& strPartNo, const QString& strProfileFile);

    static const TemplateFamily& FamilyRow();

protected:
    void BuildBindings() override;
    quint32 CrossCheckConfig0() override;
    bool BootsFromLdrom() const override { return (m_dwConfig0 & 0x80u) == 0; }  // bit 7: 0 "LDROM"

    int m_nBodEnable = 0;
    int m_nSecurityLock = 0;
    int m_nLdromControl = 0;
};
