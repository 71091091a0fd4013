#pragma once

#include "ConfigurationDlgVX31.h"

// The VX43 family dialog (template 26005, "VX43 Form File Generator"): the
// VX31 dialog with five more Config0 options and its own Config1 rules.
//
// Config0 adds to VX31's bits (with the hysteresis texts "OFF", "ON"):
// bit 31 watchdog after configuration (26062), bits 8-9 reset debounce
// time (26063), and three options the customer cannot change, kept in lists
// without the visible style that carry their bits from the request or the
// profile: bit 3 core power after wake-up (26064), bit 4 power-on reset
// (26066), bit 2 core power, second (26067). Config1: the data flash base
// in bits 9-20 while data flash is on, else 0xFFFFFFFF; the data flash
// rules look only at bits 0-19.
//
// Profile keys beyond VX31's: "WDTCK" (watchdog), "RSTDEB" (reset debounce:
// a key of its own, as no other option of the family uses it), "PWRSPD",
// "PORDIS", "PWRSP".
//
// Form template "FormVX43". Value-table keys it adds after VX31's
// (data/templates/README.md): "OptWatchdog", "OptResetDebounce",
// "OptCorePower", "OptPowerOnReset", "OptCorePower2".
class C_ConfigurationDlgVX43 : public C_ConfigurationDlgVX31
{
public:
    explicit C_ConfigurationDlgVX43(FormInfo* pFormInfo);
    C_ConfigurationDlgVX43(const QString& strPartNo, const QString& strProfileFile);

    static const TemplateFamily& FamilyRow();
    static const QStringList& WatchdogTexts();
    static const QStringList& DebounceTexts();
    static const QStringList& CorePowerTexts();
    static const QStringList& PowerOnResetTexts();

protected:
    void BuildBindings() override;
    quint32 CrossCheckConfig0() override;
    QStringList HysteresisTexts() const override;

    QString m_strWatchdog;
    QString m_strDebounce;
    QString m_strCorePower;
    QString m_strPowerOnReset;
    QString m_strCorePower2;
};
