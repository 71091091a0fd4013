// The VX36 family: one configuration word whose options a part may choose
// only where its option mask holds their bits (every other bit stays 1). Its
// form is written by its own fixed layout, not from a template.

#include "ChipFacts.h"
#include "FamilyTables.h"

namespace {

// The option set of each part, in the dialog's part order.
constexpr quint32 kTiming = 0x80A000F6u;  // SPI timing option set
// Differs from kTiming in which rows it opens: it holds the ClockSource bits (0x07000000) and
// ClockFilter (0x10000000), but neither the two timing fields (0xF0) nor 8KProtect (0x4). Both
// sets hold WatchDog, VDEnable, VDIndex and SecurityLock.
constexpr quint32 kClock = 0x97A00002u;   // clock source option set

// Ties a part name to the bits of Config0 that part may choose.
struct PartMask
{
    const char* name;
    quint32 mask;
};

// One table serves three uses: the mask lookup, the check that a part is known, and the list of
// parts in the description. Its order is therefore the order in which the parts are listed, so add
// a new part where the dialog should show it.
constexpr PartMask kParts[] = {
    {"VX36F072", kTiming},  {"VX36H064", kTiming},  {"VX36H16A", kTiming},  {"VX36F072G", kTiming},
    {"VX36S64A", kTiming},  {"VX36C072", kTiming},  {"VX36C072G", kTiming}, {"VX36P072", kTiming},
    {"VX36P072G", kTiming}, {"VX36F065", kClock},   {"VX36F065G", kClock},  {"VX36C065", kClock},
    {"VX36S08A", kTiming},  {"VX36S16A", kTiming},  {"VX36S32A", kTiming},  {"VX36S08B", kTiming},
    {"VX36S16B", kTiming},  {"VX36S32B", kTiming},  {"VX36S64B", kTiming},  {"VX36U08A", kClock},
    {"VX36U16A", kClock},   {"VX36U32A", kClock},   {"VX36U64A", kClock},   {"VX36U128", kClock},
    {"VX36U08B", kClock},   {"VX36U16B", kClock},   {"VX36U32B", kClock},   {"VX36U64B", kClock},
    {"VX36U129", kClock},   {"VX36U130", kClock},
};

// The part's row, compared exactly as the dialog finds it; null when none.
const PartMask* FindPart(const QString& name)
{
    // The comparison minds case and takes the whole name, so "VX36F072" does not match the row
    // "VX36F072G". The pointer returned refers to the constant table and stays valid.
    for (const PartMask& part : kParts)
        if (name == QLatin1String(part.name))
            return &part;
    return nullptr;
}

quint32 VX36OptionMask(const ChipFacts& chip, int word)
{
    const PartMask* part = FindPart(chip.name);
    // An unknown part, or any word but Config0, gets mask 0, meaning no option bits may be chosen.
    // VX36Step adds the refusal for the unknown part.
    return word == 0 && part != nullptr ? part->mask : 0u;
}

// A part outside the table has no options at all; the dialog refuses it.
void VX36Step(const ChipFacts& chip, const OptionValues& values, QList<quint32>* words, OrderIssues* issues)
{
    Q_UNUSED(values);
    Q_UNUSED(words);
    // Only reports; the words stay as they were. The table and the mask already say everything
    // about the bits, so no further encoding is needed here.
    if (FindPart(chip.name) == nullptr)
        issues->append({OrderIssue::Refusal, OrderIssueCode::UnknownChip, QStringLiteral("PartNo is not supported!"),
                        QStringLiteral("PartNo")});
}

// In the erased word every field is all ones, so lists read as their last text: coarse timing
// "delayed 1 half", fine timing "no extra delay". WatchDog and ClockFilter are active high and
// read as on, while 8KProtect, VDEnable and SecurityLock are active low and read as off.
QList<FamilyOption> VX36Options()
{
    // One caption for two lists: the dialog gives the coarse and the fine field the same label.
    const QString timing = QStringLiteral("Coarse & Fine timing control for SPI0 data receiving after power on");
    FamilyOption clock = ListOption("ClockSource", QStringLiteral("Power-on Clock Source Selection"), 1184, 0,
                                    0x07000000u,
                                    {QStringLiteral("External 12MHz/6MHz crystal clock"),
                                     QStringLiteral("Internal RC 24MHz oscillator clock")});
    // The three-bit clock field does not store the list position. The crystal is 1 (0x01000000)
    // and the internal oscillator is 7 (0x07000000), so the fields ListOption filled in are
    // replaced. The remaining patterns of the field match neither choice.
    clock.choices[0].field = 1u << 24;
    clock.choices[1].field = 7u << 24;
    return {
        ListOption("CoarseTiming", timing, 1181, 0, 0x000000C0u,
                   {QStringLiteral("receiving data clock is same as the SPI0_CLK"),
                    QStringLiteral("receiving data clock is delayed 2 half SPI0_CLK"),
                    QStringLiteral("receiving data clock is delayed 3 half SPI0_CLK"),
                    QStringLiteral("receiving data clock is delayed 1 half SPI0_CLK")}),
        ListOption("FineTiming", timing, 1182, 0, 0x00000030u,
                   {QStringLiteral("receiving data clock has extra 7.5ns delay"),
                    QStringLiteral("receiving data clock has extra 5.0ns delay"),
                    QStringLiteral("receiving data clock has extra 2.5ns delay"),
                    QStringLiteral("receiving data clock has no extra delay")}),
        clock,
        RadioOption("VDIndex", QStringLiteral("Voltage Detector Threshold"), 1183, 0, 0x00200000u,
                    {QStringLiteral("2.7v"), QStringLiteral("3.0v")}),
        CheckOption("WatchDog", QStringLiteral("Watchdog Enable"), 1177, 0, 0x80000000u, false),
        CheckOption("8KProtect", QStringLiteral("Protection on 8K Bytes Flash"), 1179, 0, 0x00000004u, true),
        CheckOption("VDEnable", QStringLiteral("Voltage Detector Enable"), 1178, 0, 0x00800000u, true),
        CheckOption("SecurityLock", QStringLiteral("Security Lock"), 1180, 0, 0x00000002u, true, CheckTexts::Locked),
        CheckOption("ClockFilter", QStringLiteral("Clock Filter Enable"), 1061, 0, 0x10000000u, false),
    };
}

} // namespace

// Members not set here keep their defaults, and those carry meaning: no template name, no data
// flash, no LDROM boot test and no added form values.
const FamilyDescription& FamilyVX36()
{
    static const FamilyDescription family = [] {
        FamilyDescription d;
        d.key = QStringLiteral("VX36");
        d.wordCount = 1;
        // Starting from all ones keeps every bit outside a part's mask at 1.
        d.startWords = {0xFFFFFFFFu};
        d.options = VX36Options();
        d.images = {OrderImage::Aprom, OrderImage::SpiFlash};
        d.encodeStep = &VX36Step;
        // Without this hook the whole table would be open to every part, and a kTiming part could
        // choose clock bits it does not have.
        d.optionMask = &VX36OptionMask;
        d.mapWordCount = 2;
        // Copied from the mask table, so the list of parts cannot drift from what FindPart
        // accepts.
        for (const PartMask& part : kParts)
            d.parts << QString::fromLatin1(part.name);
        return d;
    }();
    return family;
}
