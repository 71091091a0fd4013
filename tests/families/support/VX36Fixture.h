#pragma once
// The module folder of the VX36 tests: ModuleFolderFixture's with a plain
// chip property file of VX36 fixture chips and the fixture clause file, and
// the headless platform active for each test.

#include "ChipItemRegistry.h"
#include "CustomerName.h"
#include "ModuleFolderFixture.h"
#include "QStringPrinter.h"
#include "TestFiles.h"
#include "headless/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

class VX36Fixture : public ModuleFolderFixture
{
protected:
    // Two families as in the bundled data: F065 parts inherit from VX36.
    static constexpr const char* kChipProperty =
        "[VX36]\nApRomSize=73728\nHasEmbeddedSPIF=0\nIsOTP=0\n"
        "DefaultCfg={0xFFFFFFFF}\nDefaultMap={0xFFFFFFFF, 0xFFFFFFFF}\n"
        "[F065]\nISA=[VX36]\nApRomSize=65536\n"
        "[VX36F072]\nISA=[VX36]\n"
        "[VX36C072]\nISA=[VX36]\nIsOTP=1\n"
        "[VX36S32A]\nISA=[VX36]\nHasEmbeddedSPIF=1\nEmbeddedSPIFSize=32768\n"
        "[VX36F065]\nISA=[F065]\n"
        "[VX36U16A]\nISA=[F065]\nHasEmbeddedSPIF=1\nEmbeddedSPIFSize=32768\n"
        "[VX36H064]\nISA=[VX36]\nApRomSize=70000\n"
        "[VX36ODD]\nISA=[VX36]\n";

    void SetUp() override
    {
        ModuleFolderFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The per-user store of this test alone (tests run side by side).
        ASSERT_TRUE(m_settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        WriteFile(ModulePath("ChipProperty.cfg"), kChipProperty);
        WriteFile(ModulePath("VX36Clauses.txt"), Fixture("clauses.txt"));
        ResetChipItemRegistryForTesting();
        ResetCustomerNameCacheForTesting();
        m_pUi = std::make_unique<ScriptedUi>();
    }

    void TearDown() override
    {
        m_pUi.reset();
        ResetChipItemRegistryForTesting();
        ResetCustomerNameCacheForTesting();
        ModuleFolderFixture::TearDown();
    }

    static QByteArray Fixture(const char* name)
    {
        return ReadFile(QStringLiteral(KESTRA_SOURCE_DIR "/tests/families/fixtures/") + QLatin1String(name));
    }

    // An image file of nSize bytes in the work folder, each byte (i * 7 + 1).
    QString MakeImage(const QString& name, int nSize) const
    {
        const QString path = WorkPath(name);
        WriteFile(path, PatternBytes(nSize));
        return path;
    }

    ScriptedUi& Ui() { return *m_pUi; }

    std::unique_ptr<ScriptedUi> m_pUi;
    QTemporaryDir m_settingsDir;
};
