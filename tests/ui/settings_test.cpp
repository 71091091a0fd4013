// The per-user store: Corvane/<module>, sections as groups. The test
// programs run with HOME and XDG_CONFIG_HOME inside the build folder.

#include "Settings.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(UserSettings, StringsAndIntegersBySection)
{
    UserSettings settings("KestraUiSettingsTest");
    // Start clean: a null text removes an entry of either kind.
    for (const char* entry : {"LastSelectChip", "APROMEnable", "SPI FlashLastAccess"})
        settings.WriteProfileString("Kestra", entry, QString());
    EXPECT_EQ(settings.GetProfileString("Kestra", "LastSelectChip", "none"), "none");
    EXPECT_EQ(settings.GetProfileInt("Kestra", "APROMEnable", 7), 7);

    ASSERT_TRUE(settings.WriteProfileString("Kestra", "LastSelectChip", "VX31 ünïcode"));
    ASSERT_TRUE(settings.WriteProfileInt("Kestra", "APROMEnable", 1));
    ASSERT_TRUE(settings.WriteProfileString("VX36", "LastSelectChip", "other section"));
    ASSERT_TRUE(settings.WriteProfileString("Kestra", "SPI FlashLastAccess", ""));

    UserSettings again("KestraUiSettingsTest");
    EXPECT_EQ(again.GetProfileString("Kestra", "LastSelectChip"), "VX31 ünïcode");
    EXPECT_EQ(again.GetProfileString("VX36", "LastSelectChip"), "other section");
    EXPECT_EQ(again.GetProfileInt("Kestra", "APROMEnable", 0), 1);
    EXPECT_EQ(again.GetProfileString("Kestra", "SPI FlashLastAccess", "default"), "")
        << "an empty text is a value, not a missing entry";
    EXPECT_EQ(again.GetProfileInt("Kestra", "LastSelectChip", 5), 5) << "text is no integer";

    const QString strFile = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                            + "/Corvane/KestraUiSettingsTest.conf";
    EXPECT_TRUE(QFile::exists(strFile)) << qPrintable(strFile);
    EXPECT_TRUE(strFile.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")) ||
                qEnvironmentVariable("XDG_CONFIG_HOME").isEmpty());
}
