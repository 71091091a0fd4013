#pragma once

#include "ConfigurationDlgBase.h"

#include <QStringList>

// The VX31 family dialog (template 26002, "VX31 Form File Generator"):
// brown-out detector (BOD) and low-voltage reset options.
//
// Config0, active low unless said: bit 0 data flash (26017), bit 1 security
// lock (26000), bit 7 boot (26003: 0 "LDROM", 1 "APROM"), bit 20 BOD
// (26004), bit 21 BOD reset (26005), bits 22-25 BOD voltage (26001, index in
// BodVoltages()), bit 26 hysteresis (26025: 0 "OFF", 1 "ON(60mV)"), bit 27
// LVR (26007); every other bit stays 1. Config1: the data flash base in bits
// 9-19 while data flash is on, else 0x000FFFFF.
//
// Form template "FormVX31". Value-table keys it adds after the shared ones
// (data/templates/README.md): "OptBoot", "OptBodEnable", "OptBodReset",
// "OptBodVoltage", "OptBodHysteresis", "OptLvr", "OptSecurityLock".
//
// The VX43 dialog is this one with more options: it derives from it.
class C_ConfigurationDlgVX31 : public C_ConfigurationDlgBase
{
public:
    explicit C_ConfigurationDlgVX31(FormInfo* pFormInfo);
    C_ConfigurationDlgVX31(const QString& strPartNo, const QString& strProfileFile);

    static const TemplateFamily& FamilyRow();
    // The 16 BOD voltages in field order, "1.8V" to "4.6V".
    static const QStringList& BodVoltages();
    // The dialog layout shared with VX43: nExtraOptions dialog units of
    // free rows inside "Config Options", below the data flash fields,
    // starting at *pExtraTop (may be null).
    static DialogTemplate MakeTemplate(int nID, const QString& strCaption, int nExtraOptions,
                                       int* pExtraTop = nullptr);

protected:
    C_ConfigurationDlgVX31(const TemplateFamily& family, FormInfo* pFormInfo);
    C_ConfigurationDlgVX31(const TemplateFamily& family, const QString& strPartNo, const QString& strProfileFile);

    void BuildBindings() override;
    quint32 CrossCheckConfig0() override;
    bool BootsFromLdrom() const override { return (m_dwConfig0 & 0x80u) == 0; }  // bit 7: 0 "LDROM"
    // The hysteresis list's two texts, "OFF" first.
    virtual QStringList HysteresisTexts() const;

    QString m_strBodVoltage;
    QString m_strHysteresis;
    int m_nBodEnable = 0;
    int m_nBodResetEnable = 0;
    int m_nSecurityLock = 0;
    int m_nLvrEnable = 0;
};
