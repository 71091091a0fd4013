// The TQ60 family ("TQ600"): radio groups and check boxes, several radio
// groups storing a value that is not the button's position, and the two
// watchdog check boxes sharing one field of Config0.

#include "ChipFacts.h"
#include "FamilyTables.h"

namespace {

// The watchdog bits of Config0 (31, 30, 4, 3) and what they hold.
constexpr quint32 kWatchdogBits = 0xC0000018u;
// Bits 4 and 3 set with 31 and 30 clear. All four bits set means the watchdog is off, which is
// also how the erased word 0xFFFFFFFF reads.
constexpr quint32 kWatchdogOnWithPowerDown = 0x00000018u;
constexpr quint32 kWatchdogOnWithoutPowerDown = 0x40000000u;
constexpr quint32 kBaseField = 0x000FFFFFu;

// Rows of the option table in binding order. The mask says which bits a row owns and the choices
// say what they hold. The two watchdog rows are built first because the fields that CheckOption
// gives them must be replaced before they join the list.
QList<FamilyOption> TQ60Options()
{
    FamilyOption powerDown = CheckOption("WatchDogPowerDown", QStringLiteral("Watch Dog Clock Power-down"), 26060, 0,
                                         kWatchdogBits, false);
    // Both watchdog rows claim the same four bits, so plain set or clear cannot express them.
    // Unchecked here still means the watchdog runs, just without power-down, hence 0x40000000 and
    // not the off pattern.
    powerDown.choices[0].field = kWatchdogOnWithoutPowerDown;
    powerDown.choices[1].field = kWatchdogOnWithPowerDown;
    powerDown.requires = QStringLiteral("WatchDog");
    FamilyOption watchdog = CheckOption("WatchDog", QStringLiteral("Watch Dog"), 26053, 0, kWatchdogBits, false);
    // Off is all four bits set. Checked takes the pattern without power-down; the pattern with it
    // belongs to the other row, and TQ60Step picks between them.
    watchdog.choices[0].field = kWatchdogBits;
    watchdog.choices[1].field = kWatchdogOnWithoutPowerDown;
    // Where a radio group gives a last list, it maps button position to stored value. BodVoltage
    // position 2 stores 5, which is 0x00A00000 in bits 21 to 23; BootOption position 0 stores 1,
    // which is 0x40 in bits 6 and 7. Reordering the texts means reordering these numbers too.
    return {
        CheckOption("BodEnable", QStringLiteral("Brown-out Detector"), 26051, 0, 0x00080000u, true),
        CheckOption("DataFlash", QStringLiteral("Data Flash"), 26017, 0, 0x00000001u, true),
        CheckOption("SecurityLock", QStringLiteral("Security Lock"), 26016, 0, 0x00000002u, true, CheckTexts::Locked),
        CheckOption("IceLock", QStringLiteral("ICE Lock"), 26056, 0, 0x00000004u, true, CheckTexts::Locked),
        CheckOption("BodResetEnable", QStringLiteral("Brown-out Reset"), 26052, 0, 0x00100000u, true),
        // The button captions are the dialog's own: two spaces, "2..6V".
        RadioOption("ClockSource", QStringLiteral("Clock Source Options"), 26029, 0, 0x04000000u,
                    {QStringLiteral("External Crystal Clock  (4~24MHz)"),
                     QStringLiteral("Internal High Speed RC 50MHz Oscillator Clock")}),
        RadioOption("BodVoltage", QStringLiteral("Brown-out Voltage Options"), 26031, 0, 0x00E00000u,
                    {QStringLiteral("3.0V"), QStringLiteral("2.8V"), QStringLiteral("2..6V"), QStringLiteral("2..4V"),
                     QStringLiteral("2.2V"), QStringLiteral("2.0V"), QStringLiteral("1.8V"), QStringLiteral("1.6V")},
                    {7, 6, 5, 4, 3, 2, 1, 0}),
        RadioOption("BootOption", QStringLiteral("Boot Option"), 26041, 0, 0x000000C0u,
                    {QStringLiteral("LDROM"), QStringLiteral("APROM"), QStringLiteral("LDROM with IAP"),
                     QStringLiteral("APROM with IAP")},
                    {1, 3, 0, 2}),
        RadioOption("Xt1Pins", QStringLiteral("XT1 Pins Multi-function Options"), 26045, 0, 0x08000000u,
                    {QStringLiteral("Work as GPIO"), QStringLiteral("Work as External 4~24 MHz Crystal Pin")}),
        RadioOption("IoInitialState", QStringLiteral("IO Initial State Options"), 26047, 0, 0x00000400u,
                    {QStringLiteral("Input Tri-state Mode"), QStringLiteral("Quasi-bidirectional Mode")}, {1, 0}),
        RadioOption("Gpa8InitialState", QStringLiteral("Initial State of GPA8 Options"), 26049, 0, 0x00000800u,
                    {QStringLiteral("GPA8 follows CIOINI"), QStringLiteral("GPA8 is low after chip powered on or reset")},
                    {1, 0}),
        HexOption("DataFlashBaseAddr", QStringLiteral("Base Address: 0x"), 26054, 1, 0x000FF000u, "DataFlash"),
        watchdog,
        powerDown,
    };
}

// An absent key gives an empty string and so counts as off; nothing but the exact text "1" is on.
bool IsOn(const OptionValues& values, const char* key)
{
    return values.value(QString::fromLatin1(key)) == QLatin1String("1");
}

// The watchdog pair as one field, then a base past the chip's APROM moved to
// the APROM's end (a data flash of size 0), as the dialog does.
void TQ60Step(const ChipFacts& chip, const OptionValues& values, QList<quint32>* words, OrderIssues* issues)
{
    // Both check boxes are read before any bits are written, because one field has to hold their
    // combined state.
    const bool watchdog = IsOn(values, "WatchDog");
    const bool powerDown = IsOn(values, "WatchDogPowerDown");
    // The refusal does not end the step. The word is still completed, and with the watchdog off
    // the power-down request leaves no trace in it.
    if (powerDown && !watchdog)
        issues->append({OrderIssue::Refusal, OrderIssueCode::OptionDependency,
                        QStringLiteral("Watch Dog Clock Power-down (WatchDogPowerDown=1) needs Watch Dog: "
                                       "give WatchDog=1 as well."),
                        QStringLiteral("WatchDogPowerDown")});
    // Starts from off and clears the whole field before setting it, so whatever the table rows
    // left in these four bits does not matter. From 0xFFFFFFFF, on with power-down gives
    // 0x3FFFFFFF and on without it gives 0x7FFFFFE7.
    quint32 bits = kWatchdogBits;
    if (watchdog)
        bits = powerDown ? kWatchdogOnWithPowerDown : kWatchdogOnWithoutPowerDown;
    (*words)[0] = ((*words)[0] & ~kWatchdogBits) | bits;

    // Needs both words present. The old base is copied out here because the warning below quotes
    // it after the word has been overwritten. Bit 0 of Config0 is active low, so clear means data
    // flash is on; a base equal to the APROM size passes without a warning.
    const quint32 base = (*words)[1] & kBaseField;
    if (((*words)[0] & 1u) == 0 && base > chip.apromSize)
    {
        (*words)[1] = chip.apromSize | 0xFFF00000u;
        // With an APROM of 0x10000 and a base of 0x12000, the word becomes 0xFFF10000 and the
        // texts show 12000 and 10000. The size cannot spill into the upper twelve bits, as it is
        // below a base of at most 20 bits.
        issues->append({OrderIssue::Warning, OrderIssueCode::ValueAdjusted,
                        QStringLiteral("The data flash base address 0x%1 is beyond the APROM of %2; using base "
                                       "address: 0x%3.")
                            .arg(QString::number(base, 16).toUpper(), chip.name,
                                 QString::number(chip.apromSize, 16).toUpper()),
                        QStringLiteral("DataFlashBaseAddr")});
    }
}

// Any pattern but the two "on" ones and "off" reads as on without power-down.
void TQ60Decode(const QList<quint32>& words, OptionValues* values)
{
    // Matching each row on its own would fail here: 0x00000018 equals neither choice of WatchDog,
    // and the off pattern equals neither choice of WatchDogPowerDown. Reading the field once
    // settles both keys. An empty word list reads as 0, so as on without power-down.
    const quint32 bits = words.value(0) & kWatchdogBits;
    values->insert(QStringLiteral("WatchDog"), bits != kWatchdogBits ? QStringLiteral("1") : QStringLiteral("0"));
    values->insert(QStringLiteral("WatchDogPowerDown"),
                   bits == kWatchdogOnWithPowerDown ? QStringLiteral("1") : QStringLiteral("0"));
}

// Tests the stored value, not the button position: LDROM stores 1 and LDROM with IAP stores 0,
// while the APROM choices store 3 and 2. An erased word gives 3, so APROM; an empty list gives 0,
// so LDROM.
bool TQ60BootsFromLdrom(const QList<quint32>& words)
{
    return ((words.value(0) >> 6) & 3u) < 2;  // 0, 1: LDROM (with IAP)
}

// The form names two choices with other texts than the buttons show.
QString FormText(const QString& text)
{
    // These comparisons are exact, double space included. A caption changed in TQ60Options must be
    // changed here as well, or the form gets the button's text.
    if (text == QLatin1String("External Crystal Clock  (4~24MHz)"))
        return QStringLiteral("External Crystal Clock (4~24MHz)");
    if (text == QLatin1String("2..6V"))
        return QStringLiteral("2.6V");
    if (text == QLatin1String("2..4V"))
        return QStringLiteral("2.4V");
    // Every other text passes unchanged, including the "-" that ChoiceText gives when no choice
    // matches.
    return text;
}

// Looks up each row's choice text, passes it through FormText and appends it under the form's key.
// The order of the rows is the order of the appended values.
void TQ60FormValues(const Order& order, const OptionValues& values, FormValueList* formValues)
{
    Q_UNUSED(order);
    const FamilyDescription& family = FamilyTQ60();
    const struct
    {
        const char* formKey;
        const char* key;
    } rows[] = {
        {"OptClockSource", "ClockSource"},       {"OptBrownOutDetector", "BodEnable"},
        {"OptBrownOutReset", "BodResetEnable"},  {"OptBrownOutVoltage", "BodVoltage"},
        {"OptBoot", "BootOption"},               {"OptXt1Pins", "Xt1Pins"},
        {"OptIoInitialState", "IoInitialState"}, {"OptGpa8InitialState", "Gpa8InitialState"},
        {"OptWatchdog", "WatchDog"},             {"OptWatchdogPowerDown", "WatchDogPowerDown"},
        {"OptSecurityLock", "SecurityLock"},     {"OptIceLock", "IceLock"},
    };
    for (const auto& row : rows)
        formValues->append(
            {QString::fromLatin1(row.formKey), FormText(ChoiceText(family, values, QString::fromLatin1(row.key)))});
}

} // namespace

// Built once, on the first call, and kept for the life of the program, so callers may hold the
// reference. The hooks are stored as addresses and not run here, which lets TQ60FormValues call
// this function without recursion.
const FamilyDescription& FamilyTQ60()
{
    static const FamilyDescription family = [] {
        FamilyDescription d;
        d.key = QStringLiteral("TQ600");
        d.templateName = QStringLiteral("FormTQ600");
        d.wordCount = 2;
        // Config1 starts with its upper twelve bits set and the base field zero, the same value
        // the data flash layout below uses as its start. TQ60Step keeps those upper bits when it
        // replaces the base.
        d.startWords = {0xFFFFFFFFu, 0xFFF00000u};
        d.options = TQ60Options();
        // The step of 4096 bytes matches the mask, whose lowest bit is bit 12. Change the two
        // together.
        d.dataFlash = TemplateDataFlash(4096, 0x000FF000u, 0xFFF00000u, 0xFFFFFFFFu);
        d.images = {OrderImage::Aprom, OrderImage::Ldrom, OrderImage::DataFlash};
        d.encodeStep = &TQ60Step;
        d.bootsFromLdrom = &TQ60BootsFromLdrom;
        d.addFormValues = &TQ60FormValues;
        // The counterpart of TQ60Step: what that writes for the watchdog pair, this reads back.
        d.decodeStep = &TQ60Decode;
        return d;
    }();
    return family;
}
