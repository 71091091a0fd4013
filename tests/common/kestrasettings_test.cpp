/*
 * Checks that the settings readers, each given a folder, fall back to defaults without a settings
 * file, cut long values, and read the delivered file.
 */
#include "KestraSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(KestraSettings, MissingFileGivesDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_EQ(KestraAppConfig(dir.path()), QStringLiteral("AureloKestra"));
    EXPECT_TRUE(KestraVersion(dir.path()).isEmpty());
    EXPECT_TRUE(KestraTitle(dir.path()).isEmpty());
    EXPECT_EQ(KestraCustomerEditable(dir.path()), 1);
}

TEST(KestraSettings, ValuesAreCutToTheirFieldLengths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(KestraSettingsFile(dir.path()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The values keep 63 of 100, 31 of 40 and 255 of 300 characters. The lower-case section name
    // and the CR LF line ends must be accepted too.
    file.write("[kestra]\r\nAppConfig=" + QByteArray(100, 'a') + "\r\nVersion=" + QByteArray(40, 'v') +
               "\r\nTitle=" + QByteArray(300, 't') + "\r\nCustomerEditable=0\r\n");
    // Flushes the text to disk; the readers open the file by themselves.
    file.close();
    EXPECT_EQ(KestraAppConfig(dir.path()), QString(63, QLatin1Char('a')));
    EXPECT_EQ(KestraVersion(dir.path()), QString(31, QLatin1Char('v')));
    EXPECT_EQ(KestraTitle(dir.path()), QString(255, QLatin1Char('t')));
    EXPECT_EQ(KestraCustomerEditable(dir.path()), 0);
}

TEST(KestraSettings, DeliveredFileIsRead)
{
    const QString folder = QStringLiteral(KESTRA_SOURCE_DIR "/data");
    EXPECT_EQ(KestraAppConfig(folder), QStringLiteral("AureloKestra"));
    EXPECT_EQ(KestraVersion(folder), QStringLiteral("1.0.0"));
    EXPECT_EQ(KestraTitle(folder), QStringLiteral("KestraDesk"));
    EXPECT_EQ(KestraCustomerEditable(folder), 1);
}

}  // namespace
