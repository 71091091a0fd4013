#pragma once
// A private module folder for the configuration dialog tests: a plain chip
// property file with a few fixture chips, a "ZyLog.ini" that sends every level
// to a log file there, and a work folder for images and forms. The headless
// platform is active for each test, so nothing is ever shown on a screen.

#include "ChipItemRegistry.h"
#include "CustomerName.h"
#include "ModuleInfo.h"
#include "TestFamilyDlg.h"
#include "headless/ScriptedUi.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

class ConfigDlgFixture : public ::testing::Test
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
        ASSERT_TRUE(m_moduleDir.isValid());
        ASSERT_TRUE(m_workDir.isValid());
        WriteFile(ModulePath("ZyLog.ini"), "[" + ModuleName().toUtf8() + "]\nLevel=5\nType=1\n");
        WriteFile(ModulePath("ChipProperty.cfg"), kChipProperty);
        SetModuleFolderForTesting(m_moduleDir.path());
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
        SetModuleFolderForTesting(QString());
    }

    QString ModulePath(const QString& name) const { return m_moduleDir.filePath(name); }
    QString WorkPath(const QString& name) const { return m_workDir.filePath(name); }

    QString LogText() const
    {
        return QString::fromUtf8(ReadFile(ModulePath(ModuleName() + QStringLiteral(".log"))));
    }

    // An image file of nSize bytes in the work folder.
    QString MakeImage(const QString& name, int nSize) const
    {
        QByteArray bytes(nSize, '\0');
        for (int i = 0; i < nSize; ++i)
            bytes[i] = char(i * 7 + 1);
        const QString path = WorkPath(name);
        WriteFile(path, bytes);
        return path;
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ScriptedUi& Ui() { return *m_pUi; }

    QTemporaryDir m_moduleDir;
    QTemporaryDir m_workDir;
    std::unique_ptr<ScriptedUi> m_pUi;
};
