// The per-user store: Corvane/<module>, sections as groups. The test
// programs run with HOME and XDG_CONFIG_HOME inside the build folder.

#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// One object holding its store: what it writes it reads back, and what it
// writes is on disk for everyone else.
TEST(UserSettings, AnObjectHoldingItsStoreReadsBackAndSavesItsWrites)
{
    UserSettings settings("KestraUiHeldTest", UserSettings::Hold::ForLife);
    EXPECT_TRUE(settings.Problem().isEmpty());
    ASSERT_TRUE(settings.WriteProfileString("Kestra", "LastSelectChip", QString()));
    EXPECT_EQ(settings.GetProfileString("Kestra", "LastSelectChip", "none"), "none");
    ASSERT_TRUE(settings.WriteProfileString("Kestra", "LastSelectChip", "VX48"));
    ASSERT_TRUE(settings.WriteProfileInt("Kestra", "APROMEnable", 1));
    EXPECT_EQ(settings.GetProfileString("Kestra", "LastSelectChip"), "VX48");
    EXPECT_EQ(settings.GetProfileInt("Kestra", "APROMEnable", 0), 1);

    const UserSettings other("KestraUiHeldTest");
    EXPECT_EQ(other.GetProfileString("Kestra", "LastSelectChip"), "VX48");
    EXPECT_EQ(other.GetProfileInt("Kestra", "APROMEnable", 0), 1);
}

// The store as a link to something that is no regular file (a device, a
// FIFO, a folder): nothing is read from it (a FIFO would block) and nothing
// replaces it; the store says why. The device is a node made in the test's
// own folder, so a store that did replace it replaces nothing of the system.
TEST(UserSettings, AStoreThatIsNoRegularFileIsNeitherReadNorReplaced)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The stores of this test live in its own folder, and later tests get the usual one back.
    struct S_PathGuard {
        ~S_PathGuard()
        {
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        }
    } guard;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());
    const QString folder = home.filePath("Corvane");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray device = QFile::encodeName(home.filePath("null-device"));
    const bool haveDevice = ::mknod(device.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(home.filePath("folder")));

    const struct {
        const char* target;
        mode_t kind;
    } cases[] = {{"null-device", S_IFCHR}, {"fifo", S_IFIFO}, {"folder", S_IFDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Only root may make a device node; elsewhere the other rows still run.
        if (c.kind == S_IFCHR && !haveDevice)
            continue;
        const QString store = folder + "/KestraUiLinkTest.conf";
        QFile::remove(store);
        ASSERT_TRUE(QFile::link(home.filePath(c.target), store));
        // Run where a blocked read would hang the test: a detached thread
        // would outlive it, so a reader still busy after 5 s is a failure.
        for (const UserSettings::Hold hold : {UserSettings::Hold::PerCall, UserSettings::Hold::ForLife}) {
            SCOPED_TRACE(hold == UserSettings::Hold::PerCall ? "per call" : "for life");
            auto done = std::async(std::launch::async, [hold] {
                UserSettings settings("KestraUiLinkTest", hold);
                const bool wrote = settings.WriteProfileString("Kestra", "LastSelectChip", "VX31A64D")
                                   || settings.WriteProfileInt("Kestra", "APROMEnable", 1);
                return std::make_tuple(wrote, settings.GetProfileString("Kestra", "LastSelectChip", "none"),
                                       settings.GetProfileInt("Kestra", "APROMEnable", 7), settings.Problem());
            });
            if (done.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
                ADD_FAILURE() << "the store blocked on its file";
                // Released by a writer that opens and closes the FIFO.
                while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
                    const int fd = ::open(QFile::encodeName(home.filePath("fifo")).constData(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0)
                        ::close(fd);
                }
            }
            const auto [wrote, chip, enable, problem] = done.get();
            EXPECT_FALSE(wrote);
            EXPECT_EQ(chip, "none");
            EXPECT_EQ(enable, 7);
            EXPECT_EQ(problem, QStringLiteral("The settings file %1 is not a regular file; the settings are neither "
                                              "read from it nor saved to it.")
                                   .arg(store));
            struct stat target {};
            ASSERT_EQ(::stat(QFile::encodeName(home.filePath(c.target)).constData(), &target), 0);
            EXPECT_EQ(target.st_mode & S_IFMT, c.kind) << "the link's target was replaced";
            EXPECT_TRUE(QFileInfo(store).isSymLink()) << "the link was replaced";
        }
    }

    // A link to a regular file is written through, and the link stays.
    const QString store = folder + "/KestraUiLinkTest.conf";
    QFile::remove(store);
    ASSERT_TRUE(QFile(home.filePath("real.conf")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(home.filePath("real.conf"), store));
    UserSettings settings("KestraUiLinkTest");
    EXPECT_EQ(QSettings("Corvane", "KestraUiLinkTest").fileName(), store) << "the store's own file";
    EXPECT_TRUE(settings.Problem().isEmpty());
    ASSERT_TRUE(settings.WriteProfileString("Kestra", "LastSelectChip", "VX31A64D"));
    EXPECT_EQ(UserSettings("KestraUiLinkTest").GetProfileString("Kestra", "LastSelectChip"), "VX31A64D");
    EXPECT_TRUE(QFileInfo(store).isSymLink());
}
