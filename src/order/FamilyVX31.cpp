// The VX31 family: brown-out detector (BOD) and low-voltage reset options.
// VX43 takes these rows and adds its own, as its dialog derives from VX31's.

#include "FamilyTables.h"

namespace {

// The position in this list is the value stored in the four bits 22 to 25, so the sixteen texts
// fill the field exactly. "2.4V" is position 5 and gives 0x01400000. Inserting or sorting entries
// would change the meaning of words already written.
QStringList BodVoltages()
{
    return {QStringLiteral("1.8V"), QStringLiteral("1.9V"), QStringLiteral("2.0V"), QStringLiteral("2.1V"),
            QStringLiteral("2.2V"), QStringLiteral("2.4V"), QStringLiteral("2.6V"), QStringLiteral("2.8V"),
            QStringLiteral("3.0V"), QStringLiteral("3.1V"), QStringLiteral("3.4V"), QStringLiteral("3.6V"),
            QStringLiteral("3.7V"), QStringLiteral("3.9V"), QStringLiteral("4.2V"), QStringLiteral("4.6V")};
}

void VX31FormValues(const Order& order, const OptionValues& values, FormValueList* formValues)
{
    Q_UNUSED(order);
    AddVX31FormValues(FamilyVX31(), values, formValues);
}

} // namespace

// The check boxes are all active low, so an erased word reads as every one of them off. The
// hysteresis field is a single bit, so hysteresisTexts should hold two texts, the one for a clear
// bit first. "LDROM" comes first in the Boot list for the same reason: position 0 leaves bit 7
// clear, which is what BootBitClear tests.
QList<FamilyOption> VX31Options(const QStringList& hysteresisTexts, quint32 baseMask)
{
    return {
        ListOption("BodVoltage", QStringLiteral("BOD Voltage:"), 26001, 0, 0x03C00000u, BodVoltages()),
        ListOption("Boot", QStringLiteral("Chip Boot Selection:"), 26003, 0, 0x00000080u,
                   {QStringLiteral("LDROM"), QStringLiteral("APROM")}),
        CheckOption("BodEnable", QStringLiteral("BOD Enable"), 26004, 0, 0x00100000u, true),
        CheckOption("BodResetEnable", QStringLiteral("BOD Reset Enable"), 26005, 0, 0x00200000u, true),
        ListOption("BodHysteresis", QStringLiteral("Sets the BOD detect hysteresis after configuration:"), 26025, 0,
                   0x04000000u, hysteresisTexts),
        CheckOption("DataFlash", QStringLiteral("Data Flash"), 26017, 0, 0x00000001u, true),
        CheckOption("SecurityLock", QStringLiteral("Security Lock"), 26000, 0, 0x00000002u, true, CheckTexts::Locked),
        CheckOption("LVREnable", QStringLiteral("LVR enable"), 26007, 0, 0x08000000u, true),
        HexOption("DataFlashBaseAddr", QStringLiteral("Base Address: 0x"), 26054, 1, baseMask, "DataFlash"),
    };
}

bool BootBitClear(const QList<quint32>& words)
{
    // An empty word list reads as 0 and therefore as LDROM.
    return (words.value(0) & 0x80u) == 0;
}

// The texts are looked up in the family passed in, so VX43 gets its own hysteresis wording under
// the same form keys. That family must have all the option keys named here.
void AddVX31FormValues(const FamilyDescription& family, const OptionValues& values, FormValueList* formValues)
{
    AddChoiceText(family, values, "OptBoot", "Boot", formValues);
    AddChoiceText(family, values, "OptBodEnable", "BodEnable", formValues);
    AddChoiceText(family, values, "OptBodReset", "BodResetEnable", formValues);
    AddChoiceText(family, values, "OptBodVoltage", "BodVoltage", formValues);
    AddChoiceText(family, values, "OptBodHysteresis", "BodHysteresis", formValues);
    AddChoiceText(family, values, "OptLvr", "LVREnable", formValues);
    AddChoiceText(family, values, "OptSecurityLock", "SecurityLock", formValues);
}

const FamilyDescription& FamilyVX31()
{
    static const FamilyDescription family = [] {
        FamilyDescription d;
        d.key = QStringLiteral("VX31");
        d.templateName = QStringLiteral("FormVX31");
        d.wordCount = 2;
        // Unlike TQ600, Config1 starts at zero, with no upper bits set.
        d.startWords = {0xFFFFFFFFu, 0u};
        d.options = VX31Options({QStringLiteral("OFF"), QStringLiteral("ON(60mV)")}, 0x000FFE00u);
        // The 512-byte step agrees with bit 9, the lowest bit of the mask. The same mask goes to
        // VX31Options above; keep them equal.
        d.dataFlash = TemplateDataFlash(512, 0x000FFE00u, 0u, 0x000FFFFFu);
        // The sequence matters, as it is the archive order: here the data flash comes before
        // LDROM.
        d.images = {OrderImage::Aprom, OrderImage::DataFlash, OrderImage::Ldrom, OrderImage::SpiFlash};
        d.formCustomerCodeChip = true;
        d.bootsFromLdrom = &BootBitClear;
        d.addFormValues = &VX31FormValues;
        return d;
    }();
    return family;
}
