// The VX48 family: boot selection, brown-out detector, LDROM control (the one
// option that is on when its bit is 1), security lock and data flash.

#include "FamilyTables.h"

namespace {

// The last name in each call is an option key from the table below, so renaming a key there means
// renaming it here. DataFlash and its base address are not added here.
void VX48FormValues(const Order& order, const OptionValues& values, FormValueList* formValues)
{
    Q_UNUSED(order);
    const FamilyDescription& family = FamilyVX48();
    AddChoiceText(family, values, "OptBoot", "Boot", formValues);
    AddChoiceText(family, values, "OptBodEnable", "BodEnable", formValues);
    AddChoiceText(family, values, "OptLdromControl", "LDROMControl", formValues);
    AddChoiceText(family, values, "OptSecurityLock", "SecurityLock", formValues);
}

} // namespace

const FamilyDescription& FamilyVX48()
{
    // Built once, on the first call, and kept for the life of the process, so callers may hold the
    // reference. The lambda only takes the address of VX48FormValues; calling that function in
    // here would re-enter this unfinished static.
    static const FamilyDescription family = [] {
        FamilyDescription d;
        d.key = QStringLiteral("VX48");
        d.templateName = QStringLiteral("FormVX48");
        d.wordCount = 2;
        // With all bits of word 0 set, the active-low options start off and LDROM Control starts
        // on.
        d.startWords = {0xFFFFFFFFu, 0u};
        d.options = {
            ListOption("Boot", QStringLiteral("Chip Boot Selection:"), 26003, 0, 0x00000080u,
                       {QStringLiteral("LDROM"), QStringLiteral("APROM")}),
            CheckOption("BodEnable", QStringLiteral("BOD Enable"), 26018, 0, 0x00800000u, true),
            CheckOption("DataFlash", QStringLiteral("Data Flash"), 26017, 0, 0x00000001u, true),
            CheckOption("SecurityLock", QStringLiteral("Security Lock"), 26016, 0, 0x00000002u, true,
                        CheckTexts::Locked),
            CheckOption("LDROMControl", QStringLiteral("LDROM Control"), 26023, 0, 0x00000004u, false),
            HexOption("DataFlashBaseAddr", QStringLiteral("Base Address: 0x"), 26054, 1, 0x000FFC00u, "DataFlash"),
        };
        // 0x000FFC00 repeats the mask of DataFlashBaseAddr above, so the two must change together.
        d.dataFlash = TemplateDataFlash(1024, 0x000FFC00u, 0u, 0x000FFFFFu);
        d.images = {OrderImage::Aprom, OrderImage::Ldrom, OrderImage::DataFlash, OrderImage::SpiFlash};
        d.bootsFromLdrom = &BootBitClear;
        d.addFormValues = &VX48FormValues;
        return d;
    }();
    return family;
}
