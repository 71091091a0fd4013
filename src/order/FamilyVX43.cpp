// The VX43 family: VX31's options (with the hysteresis texts "OFF", "ON" and
// a base address field of bits 9-20) and five more of Config0, three of them
// in lists the dialog keeps hidden.

#include "FamilyTables.h"

namespace {

// Shared by PWRSPD and PWRSP, two separate single-bit fields with the same two meanings. The first
// text belongs to a clear bit, the second to a set one.
QStringList CorePowerTexts()
{
    return {QStringLiteral("The supply of core power is immediately switched to LDO for Normal mode when wakeup "
                           "from STOP mode"),
            QStringLiteral("The supply of core power is still from LDO for STOP mode when wakeup from STOP mode. "
                           "Wait for a while, switches to LDO for Normal mode")};
}

QList<FamilyOption> VX43Options()
{
    // VX31's rows come first and the five new ones follow, which fixes the binding order. The new
    // rows are all lists, so the position is the stored value: "70us" is position 2 of RSTDEB and
    // gives 0x200 in bits 8 and 9.
    QList<FamilyOption> options = VX31Options({QStringLiteral("OFF"), QStringLiteral("ON")}, 0x001FFE00u);
    options += {
        // "afer" is the chip maker's spelling; kept as their documents have it.
        ListOption("WDTCK", QStringLiteral("Watchdog after configuration"), 26062, 0, 0x80000000u,
                   {QStringLiteral("WDT_EN disabled after configuration"),
                    QStringLiteral("WDT_EN enabled afer configuration")}),
        ListOption("RSTDEB", QStringLiteral("Reset debounce time"), 26063, 0, 0x00000300u,
                   {QStringLiteral("Reset debounce time: 17.5us"), QStringLiteral("Reset debounce time: 35us"),
                    QStringLiteral("Reset debounce time: 70us"), QStringLiteral("Reset debounce time: 140us")}),
        ListOption("PWRSPD", QStringLiteral("Core power after wake-up from STOP"), 26064, 0, 0x00000008u,
                   CorePowerTexts()),
        ListOption("PORDIS", QStringLiteral("Power-on reset"), 26066, 0, 0x00000010u,
                   {QStringLiteral("The chip doesn\u2019t reset except GPIO when POR active again"),
                    QStringLiteral("The entire chip doesn\u2019t reset when POR active again")}),
        ListOption("PWRSP", QStringLiteral("Core power after wake-up from STOP (second)"), 26067, 0, 0x00000004u,
                   CorePowerTexts()),
    };
    // The dialog never shows these three: the customer cannot change them.
    for (FamilyOption& option : options)
        if (option.key == QLatin1String("PWRSPD") || option.key == QLatin1String("PORDIS")
            || option.key == QLatin1String("PWRSP"))
            option.fixed = true;
    // The fixed rows stay in the table, so their bits can still be named when a word is read and
    // their texts still reach the form.
    return options;
}

void VX43FormValues(const Order& order, const OptionValues& values, FormValueList* formValues)
{
    Q_UNUSED(order);
    const FamilyDescription& family = FamilyVX43();
    // Passing this family and not VX31 makes the shared keys resolve to VX43's own rows, so
    // hysteresis reads "ON" and not "ON(60mV)".
    AddVX31FormValues(family, values, formValues);
    AddChoiceText(family, values, "OptWatchdog", "WDTCK", formValues);
    AddChoiceText(family, values, "OptResetDebounce", "RSTDEB", formValues);
    // Fixed options are printed as well, although the customer cannot change them.
    AddChoiceText(family, values, "OptCorePower", "PWRSPD", formValues);
    AddChoiceText(family, values, "OptPowerOnReset", "PORDIS", formValues);
    AddChoiceText(family, values, "OptCorePower2", "PWRSP", formValues);
}

} // namespace

const FamilyDescription& FamilyVX43()
{
    static const FamilyDescription family = [] {
        // Starts as a full copy of VX31, so the word count, start words, images and LDROM test
        // come from there. A change to any of those in FamilyVX31 changes this family too;
        // whatever differs must be set again below.
        FamilyDescription d = FamilyVX31();
        d.key = QStringLiteral("VX43");
        d.templateName = QStringLiteral("FormVX43");
        d.options = VX43Options();
        // Has to be rebuilt because the base field is one bit wider than VX31's, and Config1 with
        // data flash off is all ones instead of 0x000FFFFF. Keep the mask equal to the one given
        // in VX43Options.
        d.dataFlash = TemplateDataFlash(512, 0x001FFE00u, 0u, 0xFFFFFFFFu);
        // Replaces the copied hook, which would look texts up in VX31 and leave out the five added
        // options.
        d.addFormValues = &VX43FormValues;
        d.formCustomerCodeChip = true;
        return d;
    }();
    return family;
}
