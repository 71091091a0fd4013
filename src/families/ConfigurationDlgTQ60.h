#pragma once

#include "TemplateFamilyDlg.h"

#include <array>

// The TQ60 family dialog (template 26004, " TQ60 Request Form Generator"):
// its options are radio groups and check boxes, several radio groups store a
// value that is not the button's position, and the two watchdog check boxes
// are encoded into Config0 by a step of their own. It has no part-number
// list, no SPI flash image, no checksum display and no Config0 cross-check.
//
// Config0, active low unless said: bit 0 data flash (26017), bit 1 security
// lock (26016), bit 2 ICE lock (26056), bits 3, 4, 30, 31 watchdog (26053,
// 26060; see FamilyStep), bits 6-7 boot (26041-26044 store 1, 3, 0, 2),
// bit 10 IO initial state (26047, 26048 store 1, 0), bit 11 GPA8 initial
// state (26049, 26050 store 1, 0), bit 19 brown-out detector (26051), bit 20
// brown-out reset (26052), bits 21-23 brown-out voltage (26031 "3.0V" ...
// 26040 "1.6V" store 7 down to 0), bit 26 clock source (26029 external
// crystal 0, 26030 internal RC 1), bit 27 XT1 pins (26045 GPIO 0, 26046
// crystal pin 1); every other bit stays 1. Config1: 0xFFF00000 plus the data
// flash base in bits 12-19 while data flash is on, else 0xFFFFFFFF.
//
// Profile mode (the wizard's configuration-only run): the dialog is made from
// the part number alone and never reads or writes a profile file. It opens
// on the erased words (Config0 = Config1 = 0xFFFFFFFF) with every control
// showing what they mean, runs the recompute cycle on the user's choices as
// in request mode, and GetConfigs answers the words the controls give: the
// erased ones until the user changes something, never words that were not
// set. Without an image the APROM size is 0, so data flash passes its rules
// only at base 0.
//
// Form template "FormTQ600". Value-table keys it adds after the shared ones
// (data/templates/README.md): "OptClockSource", "OptBrownOutDetector",
// "OptBrownOutReset", "OptBrownOutVoltage", "OptBoot", "OptXt1Pins",
// "OptIoInitialState", "OptGpa8InitialState", "OptWatchdog",
// "OptWatchdogPowerDown", "OptSecurityLock", "OptIceLock".
class C_ConfigurationDlgTQ60 : public C_TemplateFamilyDlg
{
public:
    explicit C_ConfigurationDlgTQ60(FormInfo* pFormInfo);
    // Profile mode: the part number only (see above).
    explicit C_ConfigurationDlgTQ60(const QString& strPartNo);

    static const TemplateFamily& FamilyRow();

protected:
    void BuildBindings() override;
    void PresetFromProfile() override;
    void FamilyStep() override;
    void BeforeConfigToMembers() override;
    void AfterConfigToMembers() override;
    bool BootsFromLdrom() const override { return ((m_dwConfig0 >> 6) & 3u) < 2; }  // 0, 1: LDROM (with IAP)
    void AddFamilyValues(FormValueList& values) const override;
    void DoDataExchange(DataExchange* pDX) override;

private:
    void OnWatchdog();
    void OnWatchdogPowerDown();

    // The checked position of each radio group: clock source, brown-out
    // voltage, boot, XT1 pins, IO initial state, GPA8 initial state.
    std::array<int, 6> m_nRadioPositions = {};
    int m_nBrownOutDetector = 0;
    int m_nBrownOutReset = 0;
    int m_nSecurityLock = 0;
    int m_nIceLock = 0;
    // Not bindings: FamilyStep encodes them, AfterConfigToMembers decodes.
    int m_nWatchdog = 0;
    int m_nWatchdogPowerDown = 0;
};
