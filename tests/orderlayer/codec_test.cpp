// The options codec on its own: what it refuses or adjusts and the words it
// still makes then, and what Decode says of words no dialog makes.

#include "ChipItemRegistry.h"
#include "OrderCodec.h"
#include "ChipFacts.h"
#include "ModuleFolderFixture.h"
#include "QStringPrinter.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Gives the codec tests real chip data: the project's chip property file is copied into the
// fixture's module folder under the name the lookup expects, and the registry is reset around each
// test so that chips are looked up in that copy.
class CodecTest : public ModuleFolderFixture
{
protected:
    void SetUp() override
    {
        ModuleFolderFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before files are written into the folder.
        if (HasFatalFailure())
            return;
        WriteFile(ModulePath(QStringLiteral("ChipProperty.cfg")),
                  ReadFile(QStringLiteral(KESTRA_SOURCE_DIR "/data/ChipProperty.ini")));
        // Must follow the writing of the file, so that nothing held from an earlier test is used
        // in place of it.
        ResetChipItemRegistryForTesting();
    }

    void TearDown() override
    {
        // Reset before the base class takes its folder down, so that no registry state from this
        // folder reaches the next test.
        ResetChipItemRegistryForTesting();
        ModuleFolderFixture::TearDown();
    }

    static ChipFacts Facts(const char* name)
    {
        ChipFacts facts;
        QString error;
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value;
        // the loader's own message is printed on failure.
        EXPECT_TRUE(LoadChipFacts(QString::fromLatin1(name), &facts, &error)) << error.toStdString();
        return facts;
    }
};

} // namespace

TEST_F(CodecTest, RefusalsAndAdjustmentsNameTheirOptionAndKeepTheRestOfTheWords)
{
    using Code = OrderIssueCode;
    // The expected words show what a refused value leaves behind. An unknown BodVoltage keeps its
    // default bits while LVREnable=1 still clears bit 27, turning 0xFFFFFF7F into 0xF7FFFF7F. The
    // refused base "0x8000" leaves the default 0xFFE00, which lies past the 64 KB APROM and so
    // raises the second issue. A base past the APROM is refused yet still encoded, except on TQ60,
    // where 0x7F000 is clamped to 0x20000 with a warning and stored as 0xFFF20000.
    const struct
    {
        const char* name;
        const char* chip;
        OptionValues values;
        OrderIssue::Severity severity;
        Code code;
        // The option key the issue must name, in its proper spelling even where the values give it
        // in another case.
        const char* field;
        const char* textHas;  // a part of the message
        QList<quint32> words; // what Encode still makes
        int count = 1;        // issues in all (a refused base leaves the default's past the APROM)
    } cases[] = {
        {"unknown key", "VX31A64D", {{"BodLevel", "4.6V"}}, OrderIssue::Refusal, Code::OptionValue, "BodLevel",
         "Unknown option \"BodLevel\"", {0xFFFFFF7Fu, 0x000FFFFFu}},
        {"unknown value: the option stays at its default", "VX31A64D",
         {{"BodVoltage", "5.0V"}, {"LVREnable", "1"}}, OrderIssue::Refusal, Code::OptionValue, "BodVoltage", "4.2V",
         {0xF7FFFF7Fu, 0x000FFFFFu}},
        {"a check takes 0 or 1 only", "VX48G128", {{"BodEnable", "yes"}}, OrderIssue::Refusal, Code::OptionValue,
         "BodEnable", "one of: 0, 1", {0xFFFFFF7Fu, 0x000FFFFFu}},
        {"a key given twice (in any case)", "VX31A64D", {{"BodVoltage", "2.0V"}, {"bodvoltage", "2.1V"}},
         OrderIssue::Refusal, Code::OptionValue, "BodVoltage", "given twice", {0xFCBFFF7Fu, 0x000FFFFFu}},
        {"a base that is no hexadecimal number", "VX31A64D", {{"DataFlash", "1"}, {"DataFlashBaseAddr", "0x8000"}},
         OrderIssue::Refusal, Code::OptionValue, "DataFlashBaseAddr", "hexadecimal", {0xFFFFFF7Eu, 0x000FFE00u}, 2},
        {"an option the part does not offer", "VX36F072", {{"ClockFilter", "1"}}, OrderIssue::Refusal,
         Code::OptionValue, "ClockFilter", "VX36F072", {0xFFFFFFFFu}},
        {"power-down without the watchdog", "TQ600A16", {{"WatchDogPowerDown", "1"}}, OrderIssue::Refusal,
         Code::OptionDependency, "WatchDogPowerDown", "WatchDog=1", {0xFFFFFF7Fu, 0xFFFFFFFFu}},
        {"VX43 base with bit 20 past a 64 KB APROM", "VX43E64A", {{"DataFlash", "1"}, {"DataFlashBaseAddr", "10F000"}},
         OrderIssue::Refusal, Code::DataFlashRule, "DataFlashBaseAddr", "base address: 0x10F000.",
         {0xFFFFFF7Eu, 0x0010F000u}},
        {"VX43 base with bit 20 past a 256 KB APROM", "VX43F256C", {{"DataFlash", "1"}, {"DataFlashBaseAddr", "10F000"}},
         OrderIssue::Refusal, Code::DataFlashRule, "DataFlashBaseAddr", "0x10F000", {0xFFFFFF7Eu, 0x0010F000u}},
        {"VX31 base past the APROM", "VX31A64D", {{"DataFlash", "1"}, {"DataFlashBaseAddr", "10200"}},
         OrderIssue::Refusal, Code::DataFlashRule, "DataFlashBaseAddr", "0x10200", {0xFFFFFF7Eu, 0x00010200u}},
        {"data flash on with the default base (past the APROM)", "VX48G128", {{"DataFlash", "1"}},
         OrderIssue::Refusal, Code::DataFlashRule, "DataFlashBaseAddr", "0xFFC00", {0xFFFFFF7Eu, 0x000FFC00u}},
        {"TQ60 base past the APROM: clamped to its end", "TQ600B128",
         {{"DataFlash", "1"}, {"DataFlashBaseAddr", "7F000"}}, OrderIssue::Warning, Code::ValueAdjusted,
         "DataFlashBaseAddr", "using base address: 0x20000", {0xFFFFFF7Eu, 0xFFF20000u}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ChipFacts chip = Facts(c.chip);
        OrderIssues issues;
        // Encode returns words even when it refuses a value, so issues and words are both checked
        // for each case.
        const QList<quint32> words = Encode(*FindFamily(chip.family), chip, c.values, &issues);
        // ASSERT, because issues[0] is read next. On a mismatch the message shows the first issue
        // beyond the expected count; value() gives an empty one if there are too few.
        ASSERT_EQ(issues.size(), c.count) << issues.value(c.count).text.toStdString();
        EXPECT_EQ(issues[0].severity, c.severity);
        EXPECT_EQ(issues[0].code, c.code);
        EXPECT_EQ(issues[0].field, QString::fromLatin1(c.field));
        EXPECT_TRUE(issues[0].text.contains(QString::fromLatin1(c.textHas))) << issues[0].text.toStdString();
        EXPECT_EQ(words, c.words);
    }
}

// The words of every base the chip can hold stay the dialog's: up to the
// APROM's end, low bits dropped, case ignored.
TEST_F(CodecTest, BasesInsideTheAprom)
{
    // The limit is inclusive: 0x10000 is exactly the end of a 64 KB APROM and passes. Low bits are
    // cut off to the chip's step, so 0x3FF becomes 0x200 on VX31A64D and 0x1FFF becomes 0x1000 on
    // TQ600A16, whose upper twelve bits stay set, giving 0xFFF01000.
    const struct
    {
        const char* chip;
        const char* base;
        quint32 config1;
    } cases[] = {
        {"VX43E64A", "F000", 0x0000F000u},  {"VX43E64A", "10000", 0x00010000u}, {"VX43E64A", "1ff", 0x00000000u},
        {"VX31A64D", "3ff", 0x00000200u},   {"VX48G128", "12345", 0x00012000u}, {"TQ600A16", "4000", 0xFFF04000u},
        {"TQ600A16", "1FFF", 0xFFF01000u},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.chip) + " " + c.base);
        const ChipFacts chip = Facts(c.chip);
        OrderIssues issues;
        const QList<quint32> words = Encode(*FindFamily(chip.family), chip,
                                            {{"DataFlash", "1"}, {"DataFlashBaseAddr", c.base}}, &issues);
        // An accepted base must raise no issue at all, not even a warning that low bits were
        // dropped.
        EXPECT_TRUE(issues.isEmpty()) << issues.value(0).text.toStdString();
        EXPECT_EQ(words.value(1), c.config1);
    }
}

// Bits that belong to no option and are not at their fixed value are named;
// a field that names no value leaves its option out.
TEST_F(CodecTest, DecodeNamesWhatNoOptionExplains)
{
    const struct
    {
        const char* name;
        const char* chip;
        QList<quint32> words;
        // One mask per word, with a bit set where the word departs from what the options explain.
        // 0x7FFFFF7F against the usual 0xFFFFFF7F gives 0x80000000; with data flash off, a Config1
        // of 0 against 0x000FFFFF gives all twenty low bits.
        QList<quint32> outside;
        const char* absent;  // an option the words name no value for; null: none
    } cases[] = {
        {"default words", "VX31A64D", {0xFFFFFF7Fu, 0x000FFFFFu}, {0u, 0u}, nullptr},
        {"reserved bit 31 cleared", "VX31A64D", {0x7FFFFF7Fu, 0x000FFFFFu}, {0x80000000u, 0u}, nullptr},
        {"data flash off but Config1 not its off value", "VX31A64D", {0xFFFFFF7Fu, 0u}, {0u, 0x000FFFFFu}, nullptr},
        {"data flash on: bits outside the base", "VX48G128", {0xFFFFFF7Eu, 0x00012001u}, {0u, 0x00000001u}, nullptr},
        {"TQ60 reserved bit 5", "TQ600A16", {0xFFFFFF5Fu, 0xFFFFFFFFu}, {0x20u, 0u}, nullptr},
        {"VX36 bit of an option the part lacks", "VX36F072", {0xEFFFFFFFu}, {0x10000000u}, nullptr},
        {"VX36 clock source 3 names no value", "VX36F065", {0xFBFFFFFFu}, {0u}, "ClockSource"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ChipFacts chip = Facts(c.chip);
        const FamilyDescription& family = *FindFamily(chip.family);
        QList<quint32> outside;
        // Decode reports through the returned values and the masks, not through issues. In the
        // ClockSource case the cleared bit 26 belongs to an option, so the mask stays 0 and only
        // the missing key shows that the field names no value.
        const OptionValues values = Decode(family, chip, c.words, &outside);
        EXPECT_EQ(outside, c.outside);
        if (c.absent != nullptr)
        {
            EXPECT_FALSE(values.contains(QString::fromLatin1(c.absent)));
        }
    }
}

// TQ60's watchdog pair as the dialog reads it: any pattern but off and
// on-with-power-down is on without power-down.
TEST_F(CodecTest, TQ60WatchdogPatterns)
{
    // Bits 31 and 30 and bits 4 and 3 make up the pattern. With all four set the watchdog is off;
    // with only 31 and 30 cleared it is on with power-down. Clearing 31, 4 and 3, as in
    // 0x7FFFFF67, or bit 30 alone, as in 0xBFFFFF7F, reads as on without power-down.
    const struct
    {
        quint32 config0;
        const char* watchdog;
        const char* powerDown;
    } cases[] = {
        {0xFFFFFF7Fu, "0", "0"},
        {0x7FFFFF67u, "1", "0"},
        {0x3FFFFF7Fu, "1", "1"},
        {0xBFFFFF7Fu, "1", "0"},
    };
    const ChipFacts chip = Facts("TQ600A16");
    for (const auto& c : cases)
    {
        // The trace prints the word in decimal, not in the hexadecimal form of the table.
        SCOPED_TRACE(c.config0);
        // The mask argument is left out, as only the two option values matter here.
        const OptionValues values = Decode(*FindFamily(chip.family), chip, {c.config0, 0xFFFFFFFFu});
        EXPECT_EQ(values.value(QStringLiteral("WatchDog")), QString::fromLatin1(c.watchdog));
        EXPECT_EQ(values.value(QStringLiteral("WatchDogPowerDown")), QString::fromLatin1(c.powerDown));
    }
}
