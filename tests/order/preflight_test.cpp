// Pre-flight warnings through kestra-order make: each warning named on
// standard error and in the JSON summary while the order is still written,
// --strict refusing the order with nothing written, and no warning on a
// clean order.

#include "OrderToolFixture.h"

namespace {

struct PreflightCase
{
    const char* pszName;
    const char* pszChip;
    // Image files by flag; the same name twice is the same file. "ff:" makes
    // an erased image of that name.
    QList<QPair<QString, QString>> images;
    const char* pszOptions;    // options file lines; null: none
    bool bStrict;
    int nExit;
    QStringList warnings;      // a piece of each warning, in order
};

void PrintTo(const PreflightCase& c, std::ostream* os) { *os << c.pszName; }

} // namespace

class PreflightTest : public OrderToolTest, public ::testing::WithParamInterface<PreflightCase>
{
};

TEST_P(PreflightTest, MakeNamesTheWarningsAndStrictRefusesThem)
{
    const PreflightCase& c = GetParam();
    ASSERT_TRUE(QDir().mkpath(Work("out")));
    QStringList args = {"make", "--chip", c.pszChip, "--form", Work("out/order.frm"), "--customer", "Acme",
                        "--code", "0042", "--json"};
    for (const auto& [flag, name] : c.images) {
        QString file = name;
        if (file.startsWith("ff:")) {
            file = file.mid(3);
            ASSERT_TRUE(WriteTestFile(Work(file), QByteArray(0x1000, char(0xFF))));
        } else if (!QFile::exists(Work(file))) {
            // Within every memory: LDROM images ("boot", "small") fit 2 KB.
            const bool bSmall = file.startsWith("boot") || file.startsWith("small");
            MakeImage(file, file.startsWith("df") ? 0x300 : bSmall ? 0x700 : 0x1000, int(file.size()));
        }
        args << flag << Work(file);
    }
    if (c.pszOptions != nullptr) {
        ASSERT_TRUE(WriteTestFile(Work("options.ini"), QByteArray("[GenformWizard]\n") + c.pszOptions));
        args << "--options" << Work("options.ini");
    }
    if (c.bStrict)
        args << "--strict";

    const ToolRun run = Tool(args);
    ASSERT_EQ(run.nExit, c.nExit) << run.err.toStdString();
    const QJsonObject summary = QJsonDocument::fromJson(run.out).object();
    const QJsonArray warnings = summary["warnings"].toArray();
    ASSERT_EQ(warnings.size(), c.warnings.size()) << run.err.toStdString();
    for (int i = 0; i < c.warnings.size(); ++i) {
        EXPECT_TRUE(warnings[i].toString().contains(c.warnings[i])) << warnings[i].toString().toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(warnings[i].toString()));
    }
    if (c.warnings.isEmpty()) {
        EXPECT_FALSE(run.err.contains("Continue anyway?")) << run.err.toStdString();
    }
    const bool bWritten = c.nExit == 0;
    for (const char* name : {"order.frm", "order.7z", "order_Readme.txt"})
        EXPECT_EQ(QFile::exists(Work(QStringLiteral("out/") + name)), bWritten) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreflightTest,
    ::testing::Values(
        PreflightCase{"clean", "VX31B32F", {{"--aprom", "app.bin"}, {"--ldrom", "boot.bin"}}, nullptr, false, 0, {}},
        PreflightCase{"clean_strict", "VX31B32F", {{"--aprom", "app.bin"}, {"--ldrom", "boot.bin"}}, nullptr, true, 0, {}},
        PreflightCase{"erased", "VX31B32F", {{"--aprom", "ff:erased.bin"}, {"--ldrom", "boot.bin"}}, nullptr, false, 0,
                      {"holds only 0xFF bytes: it is an erased image."}},
        PreflightCase{"same_file", "VX31B32F", {{"--aprom", "small.bin"}, {"--ldrom", "small.bin"}}, nullptr, false, 0,
                      {"is chosen for APROM and LDROM."}},
        PreflightCase{"boot_from_ldrom", "VX31B32F", {{"--aprom", "app.bin"}}, nullptr, false, 0,
                      {"The chip boots from LDROM, but the order has no LDROM image."}},
        PreflightCase{"boot_from_aprom", "VX31B32F", {{"--aprom", "app.bin"}}, "Boot=APROM\n", false, 0, {}},
        PreflightCase{"data_flash_pages", "VX31B32F", {{"--aprom", "app.bin"}, {"--ldrom", "boot.bin"}, {"--dataflash", "df.bin"}},
                      "DataFlash=1\nDataFlashBaseAddr=00007000\n", false, 0,
                      {"is 768 bytes, not a multiple of the data flash alignment of 512 bytes."}},
        PreflightCase{"strict_refuses", "VX31B32F", {{"--aprom", "app.bin"}}, nullptr, true, 1,
                      {"The chip boots from LDROM"}},
        // A part with an embedded SPI flash is ordered with its SPI image.
        PreflightCase{"vx36_erased", "VX36S32A", {{"--aprom", "ff:erased.bin"}, {"--spiflash", "spi.bin"}}, nullptr, false, 0,
                      {"holds only 0xFF bytes"}},
        PreflightCase{"vx36_strict", "VX36S32A", {{"--aprom", "ff:erased.bin"}, {"--spiflash", "spi.bin"}}, nullptr, true, 1,
                      {"holds only 0xFF bytes"}}),
    [](const ::testing::TestParamInfo<PreflightCase>& info) { return std::string(info.param.pszName); });
