#pragma once

// A module folder of the application's own for each test: chip data,
// "Kestra.ini", and a per-user store, all inside a temporary folder, plus a
// wizard double that answers "Next" as the test says.

#include "ChipItemRegistry.h"
#include "CustomerName.h"
#include "FormInfo.h"
#include "I_GenformWizard.h"
#include "ModuleInfo.h"
#include "QStringPrinter.h"
#include "TestFiles.h"
#include "WizardHandle.h"
#include "WizardSource.h"
#include "ZyLog.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>


// Chips for the dialog: VX31A64D has everything but SPI flash, VX31B32F has
// no LDROM, no data flash and no APROM size, VX36S32A has SPI flash only,
// LUMCHIP is made for ACME.
inline const char* kTestChips = R"([AureloKestra]
AvailableChips = {VX31A64D, VX31B32F, VX36S32A, LUMCHIP}
[VX31]
[VX31A64D]
ISA = [VX31]
ApRomSize = 0x10000
LdRomSize = 0x1000
LDROM = 1
HasDataFlash = 1
DefaultCfg = {FFFFFF7F, 0001F000}
MultiLevelMenuGroup = {VX31 Series, VX31A}
[VX31B32F]
ISA = [VX31]
LDROM = 0
HasDataFlash = 0
DefaultCfg = {FFFFFFFE, FFFFFFFF}
MultiLevelMenuGroup = {VX31 Series, VX31B}
[VX36S32A]
ApRomSize = 0x20000
HasEmbeddedSPIF = 1
EmbeddedSPIFSize = 0x8000
DefaultCfg = {FFFFFFFF}
DefaultMap = {00000001, 00000002}
MultiLevelMenuGroup = {VX36 Series, SPI Flash}
[LUMCHIP]
ApRomSize = 0x1000
DedicatedChipFor = {ACME}
MultiLevelMenuGroup = {Custom}
)";

class AppFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid() && m_home.isValid());
        // The store lands in the test's own folder, never in the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
        SetModuleFolderForTesting(m_dir.path());
        ResetChipItemRegistryForTesting();
        ResetCustomerNameCacheForTesting();
        WriteChips(kTestChips);
        WriteKestraIni("[Kestra]\nAppConfig=AureloKestra\nVersion=2.1\nTitle=Order Tool\n");
        // Every level of the module's own section goes to its log file.
        ASSERT_TRUE(WriteTestFile(Path("ZyLog.ini"),
                                  "[" + ModuleName().toUtf8() + "]\nLevel=5\nType=1\n"));
    }
    void TearDown() override
    {
        ResetChipItemRegistryForTesting();
        SetModuleFolderForTesting(QString());
        ResetCustomerNameCacheForTesting();
    }

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    void WriteChips(const char* text) { ASSERT_TRUE(WriteTestFile(Path("ChipProperty.cfg"), text)); }
    void WriteKestraIni(const char* text) { ASSERT_TRUE(WriteTestFile(Path("Kestra.ini"), text)); }
    // An image of n bytes counting up from 0.
    QString WriteImage(const QString& name, int nBytes)
    {
        QByteArray bytes(nBytes, '\0');
        for (int i = 0; i < nBytes; ++i)
            bytes[i] = char(i & 0xFF);
        EXPECT_TRUE(WriteTestFile(Path(name), bytes));
        return Path(name);
    }
    void WriteCustomer(const QString& name)
    {
        ASSERT_TRUE(WriteTestFile(Path("spcust.ver"), MakeCustomerNameFile(name)));
        ResetCustomerNameCacheForTesting();
    }
    QString LogText() const { return QString::fromUtf8(ReadTestFile(Path(ModuleName() + ".log"))); }

    QSettings Store() const { return QSettings("Corvane", "KestraDesk"); }

    QTemporaryDir m_dir;
    QTemporaryDir m_home;
};

// A wizard whose Run does what the test says, and records every request.
class FakeWizard final : public I_GenformWizard
{
public:
    using Behaviour = std::function<int(FormInfo*, QString& strError)>;

    FakeWizard(Behaviour behaviour, std::vector<FormInfo>& requests, int& nReleased)
        : m_behaviour(std::move(behaviour)), m_requests(requests), m_nReleased(nReleased)
    {
    }
    int Reserved(quint32, quint32, quint32, quint32, quint32) override { return 0; }
    void Release() override
    {
        ++m_nReleased;
        delete this;
    }
    int Run(FormInfo* pFormInfo) override
    {
        m_requests.push_back(*pFormInfo);
        return m_behaviour(pFormInfo, m_strError);
    }
    int RunForConfig(const QString&, const QString&, quint32*, int) override { return 0; }
    const QString& GetErrorText() const override { return m_strError; }

private:
    Behaviour m_behaviour;
    std::vector<FormInfo>& m_requests;
    int& m_nReleased;
    QString m_strError;
};

// Hands out one FakeWizard per "Next", each with the next behaviour queued.
class FakeWizardSource : public WizardSource
{
public:
    std::vector<FakeWizard::Behaviour> behaviours;
    std::vector<FormInfo> requests;
    int nOpened = 0;
    int nReleased = 0;
    int nUnloaded = 0;

    std::unique_ptr<WizardHandle> Open(QString*) override
    {
        FakeWizard::Behaviour behaviour = size_t(nOpened) < behaviours.size()
                                              ? behaviours[size_t(nOpened)]
                                              : [](FormInfo*, QString&) { return 1; };
        ++nOpened;
        return std::make_unique<WizardHandle>(new FakeWizard(behaviour, requests, nReleased),
                                              [this] { ++nUnloaded; });
    }
};

// The library's answer until a chip's family dialog exists.
inline int NoFamily(FormInfo*, QString& strError)
{
    strError = QStringLiteral("Fail to create Kestra.");
    return 3;
}
