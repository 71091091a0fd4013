#pragma once
// The module folder of the template-family tests: ModuleFolderFixture's with
// the bundled chip property data (a plain INI document, which the store
// reads as well as an enciphered one) and settings file, a per-user store of
// the test's own, and the headless platform with a scripted user.

#include "ChipItemRegistry.h"
#include "CustomerName.h"
#include "FormInfo.h"
#include "DialogDriver.h"
#include "I_Kestra.h"
#include "ModuleFolderFixture.h"
#include "QStringPrinter.h"
#include "TestFiles.h"
#include "headless/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class TemplateFamilyFixture : public ModuleFolderFixture
{
protected:
    void SetUp() override
    {
        ModuleFolderFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        WriteFile(ModulePath("ChipProperty.cfg"), ReadFile(QStringLiteral(KESTRA_SOURCE_DIR "/data/ChipProperty.ini")));
        WriteFile(ModulePath("Kestra.ini"), ReadFile(QStringLiteral(KESTRA_SOURCE_DIR "/data/Kestra.ini")));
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

    // A request for chip with the two words, customer fields filled.
    static FormInfo Request(const char* chip, quint32 dwConfig0 = 0xFFFFFFFF, quint32 dwConfig1 = 0xFFFFFFFF)
    {
        FormInfo info;
        info.strPartNo = QString::fromLatin1(chip);
        info.nConfigCount = 2;
        info.dwConfig[0] = dwConfig0;
        info.dwConfig[1] = dwConfig1;
        info.strCustomerName = QStringLiteral("Acme");
        info.strCustomerCode = QStringLiteral("C-17");
        return info;
    }

    // An image file of nSize bytes in the work folder, each byte (i * 7 + nSeed).
    QString MakeImage(const QString& name, int nSize, int nSeed = 1) const
    {
        const QString path = WorkPath(name);
        WriteFile(path, PatternBytes(nSize, nSeed));
        return path;
    }

    // Runs dlg (template nTemplateId) with script as its user and answers
    // whether Run(true) reported it accepted; a dialog the script leaves
    // open is closed with Esc. The script must run.
    bool RunAsUser(I_Kestra& dlg, int nTemplateId, const std::function<void(DialogDriver&)>& script)
    {
        bool bRan = false;
        Ui().OnDialog(nTemplateId, [&](DialogDriver& d) {
            bRan = true;
            script(d);
            if (d.IsOpen())
                d.PressEsc();
        });
        const bool bAccepted = dlg.Run(true);
        EXPECT_TRUE(bRan);
        return bAccepted;
    }

    ScriptedUi& Ui() { return *m_pUi; }
    QStringList MessageBoxes() const { return m_pUi->Transcript().filter(QStringLiteral("MessageBox")); }

    std::unique_ptr<ScriptedUi> m_pUi;
    QTemporaryDir m_settingsDir;
};
