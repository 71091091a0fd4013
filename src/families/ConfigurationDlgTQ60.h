#pragma once

#include "ConfigurationDlgBase.h"

#include <array>

// The TQ60 family dialog (template 26004, " TQ60 Request Form Generator"):
// its options are radio groups and check boxes, several radio groups store a
// value that is not the button's position, and the two watchdog check boxes
// are encoded into Config0 by a step of their own. It has no part-number
// list, no SPI flash image, no checksum display and no Config0 cross-check.
//
// Config0, active low unless said: bit 0 data flash (26017), bit 1 security
// lock (26016), bit 2 ICE lock (26056), bits 31, 30, 4, 3 watchdog (26053,
// 26060: off 1,1,1,1; on 0,1,0,0; on with power-down 0,0,1,1), bits 6-7
// boot (26041-26044 store 1, 3, 0, 2), bit 10 IO initial state (26047,
// 26048 store 1, 0), bit 11 GPA8 initial state (26049, 26050 store 1, 0),
// bit 19 brown-out detector (26051), bit 20 brown-out reset (26052), bits
// 21-23 brown-out voltage (26031 "3.0V" ... 26040 "1.6V" store 7 down to 0),
// bit 26 clock source (26029 external crystal 0, 26030 internal RC 1), bit 27
// XT1 pins (26045 GPIO 0, 26046 crystal pin 1); every other bit stays 1. Config1: 0xFFF00000 plus the data
// flash base in bits 12-19 while data flash is on, else 0xFFFFFFFF.
//
// Profile mode (the wizard's configuration-only run): as in the other
// template families, every option is loaded from the profile file when the
// dialog is made and saved back on OK, in section "GenformWizard"; a missing
// key gives the erased words' meaning, so a profile without the section gives
// Config0 = Config1 = 0xFFFFFFFF. The recompute cycle then runs on the user's
// choices as in request mode, and GetConfigs answers the words the loaded
// values and the controls give, never words that were not set (a value that
// is no position of its group leaves the group's erased bits). Without an
// image the data flash rules see an APROM size of 0 and pass only at base 0,
// while the Config1 clamp uses the chip's APROM size, so a base the profile
// gives inside the chip reaches GetConfigs as it is.
//
// Profile keys and their defaults: "CustomerName" (empty), "CustomerCode"
// ("0000"); check boxes, 0 or 1, default 0: "BodEnable" (brown-out
// detector), "DataFlash", "SecurityLock", "IceLock", "BodResetEnable"
// (brown-out reset), "WatchDog", "WatchDogPowerDown" (kept only with
// "WatchDog" 1); radio groups, the position of the checked button:
// "ClockSource" (0 external crystal, 1 internal RC; default 1), "BodVoltage"
// (0 "3.0V" ... 7 "1.6V"; default 0), "BootOption" (0 LDROM, 1 APROM, 2
// LDROM with IAP, 3 APROM with IAP; default 1), "Xt1Pins" (0 GPIO, 1 crystal
// pin; default 1), "IoInitialState" (0 tri-state, 1 quasi-bidirectional;
// default 0), "Gpa8InitialState" (0 follows CIOINI, 1 low; default 0);
// "DataFlashBaseAddr" (hexadecimal, default "0").
//
// Form template "FormTQ600". Value-table keys it adds after the shared ones
// (data/templates/README.md): "OptClockSource", "OptBrownOutDetector",
// "OptBrownOutReset", "OptBrownOutVoltage", "OptBoot", "OptXt1Pins",
// "OptIoInitialState", "OptGpa8InitialState", "OptWatchdog",
// "OptWatchdogPowerDown", "OptSecurityLock", "OptIceLock".
class C_ConfigurationDlgTQ60 : public C_ConfigurationDlgBase
{
public:
    explicit C_ConfigurationDlgTQ60(FormInfo* pFormInfo);
    // Profile mode: the part number and the profile file (see above).
    C_ConfigurationDlgTQ60(const QString& strPartNo, const QString& strProfileFile);

    static const TemplateFamily& FamilyRow();

protected:
    void BuildBindings() override;
    void InitControls() override;
    void BeforeConfigToMembers() override;
    bool BootsFromLdrom() const override { return ((m_dwConfig0 >> 6) & 3u) < 2; }  // 0, 1: LDROM (with IAP)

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
    // One field of Config0 for the two: each box's binding runs the step
    // over both.
    int m_nWatchdog = 0;
    int m_nWatchdogPowerDown = 0;
};
