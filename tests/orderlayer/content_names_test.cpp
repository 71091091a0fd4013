/*
 * Runs UniqueArchiveName over a table of file names, memory labels and lists of names already
 * taken, and compares the member name it returns with the expected one. Each row brings its own
 * taken list, so the rows do not depend on each other.
 */
#include "ArchiveMemberName.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

namespace {

// The archive's naming rule: names survive extraction on a file system
// that ignores case and refuses Windows' reserved characters.
TEST(UniqueArchiveName, KeepsNamesApartIgnoringCaseAndReplacesRefusedCharacters)
{
    struct Case
    {
        const char* name;
        QString fileName;
        QString label;
        QStringList taken;
        QString expected;
    };
    // In the repeated label row, app(LDROM).bin counts as taken because APP(ldrom).bin differs
    // from it in case alone, so a second label goes in before the extension. The control character
    // literal is split after \x01 because c is a hex digit and would otherwise become part of the
    // escape.
    const std::vector<Case> cases = {
        {"a free name stays", "app.bin", "APROM", {}, "app.bin"},
        {"a taken name gets the label", "app.bin", "LDROM", {"app.bin"}, "app(LDROM).bin"},
        {"case does not make a name free", "APP.BIN", "LDROM", {"app.bin"}, "APP(LDROM).BIN"},
        {"the label repeats until free", "app.bin", "LDROM", {"app.bin", "APP(ldrom).bin"},
         "app(LDROM)(LDROM).bin"},
        {"no extension", "fw", "Data Flash", {"FW"}, "fw(Data Flash)"},
        {"Windows' reserved characters", "a*b?c\\d:e\"f<g>h|i.bin", "APROM", {}, "a_b_c_d_e_f_g_h_i.bin"},
        {"control characters", QStringLiteral("a\tb\x01""c\x7F.bin"), "APROM", {}, "a_b_c_.bin"},
        {"a replaced name can collide too", "a:b.bin", "LDROM", {"A_B.bin"}, "a_b(LDROM).bin"},
        {"other characters stay", QString::fromUtf8("Café #1 (v2).bin"), "APROM", {},
         QString::fromUtf8("Café #1 (v2).bin")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UniqueArchiveName(c.fileName, c.label, c.taken), c.expected);
    }
}

} // namespace
