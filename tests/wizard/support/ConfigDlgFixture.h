#pragma once
// The module folder of the configuration dialog tests: ModuleFolderFixture's
// with a plain chip property file of a few fixture chips. The headless
// platform is active for each test, so nothing is ever shown on a screen.

#include "ChipItemRegistry.h"
#include "CustomerName.h"
#include "ModuleFolderFixture.h"
#include "TestFiles.h"
#include "TestFamilyDlg.h"
#include "headless/ScriptedUi.h"

#include <gtest/gtest.h>

#include <memory>

class ConfigDlgFixture : public ModuleFolderFixture
{
protected:
    static constexpr const char* kChipProperty =
        "; Fixture chips: APROM 64 KB, LDROM 4 KB, two configuration words.\n"
        "[TQ600]\n"
        "ApRomSize=0x10000\nLdRomSize=0x1000\nDefaultCfg={0xFFFFFF7F, 0xFFFFFFFF}\n"
        "[SPICHIP]\n"
        "ApRomSize=0x10000\nLdRomSize=0x1000\nDefaultCfg={0xFFFFFF7F, 0xFFFFFFFF}\n"
        "HasEmbeddedSPIF=1\nEmbeddedSPIFSize=8388608\n"
        "[NOSPI]\n"
        "ApRomSize=0x10000\nLdRomSize=0x1000\nDefaultCfg={0xFFFFFF7F, 0xFFFFFFFF}\n"
        "HasEmbeddedSPIF=0\nEmbeddedSPIFSize=8388608\n";

    void SetUp() override
    {
        ModuleFolderFixture::SetUp();
        if (HasFatalFailure())
            return;
        WriteFile(ModulePath("ChipProperty.cfg"), kChipProperty);
        ResetChipItemRegistryForTesting();
        ResetCustomerNameCacheForTesting();
        C_TestFamilyDlg::RegisterTemplate();
        m_pUi = std::make_unique<ScriptedUi>();
    }

    void TearDown() override
    {
        m_pUi.reset();
        ResetChipItemRegistryForTesting();
        ResetCustomerNameCacheForTesting();
        ModuleFolderFixture::TearDown();
    }

    // An image file of nSize bytes in the work folder.
    QString MakeImage(const QString& name, int nSize) const
    {
        const QString path = WorkPath(name);
        WriteFile(path, PatternBytes(nSize));
        return path;
    }

    ScriptedUi& Ui() { return *m_pUi; }

    std::unique_ptr<ScriptedUi> m_pUi;
};
