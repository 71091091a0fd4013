#pragma once

// The order tool as a user runs it: build/bin/kestra-order as a child process
// with a home and a temporary folder of the test's own; and the window path
// for the same order: the wizard library loaded as the application loads it,
// its family dialog on the headless backend, filled and answered OK by a
// scripted user, and the application's read-me writer.

#include "ChipDefaults.h"
#include "ChipItemRegistry.h"
#include "CustomerName.h"
#include "Dialog.h"
#include "DialogDriver.h"
#include "FormInfo.h"
#include "I_GenformWizard.h"
#include "I_Kestra.h"
#include "KestraFactory.h"
#include "ModuleInfo.h"
#include "ReadmeFile.h"
#include "TestFiles.h"
#include "WizardHandle.h"
#include "WizardLibrary.h"
#include "headless/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

struct ToolRun
{
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

class OrderToolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid() && m_temp.isValid() && m_home.isValid() && m_extract.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_home.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_home.path());
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        SetModuleFolderForTesting(QStringLiteral(KESTRA_BIN_DIR));
        ResetChipItemRegistryForTesting();
        ResetCustomerNameCacheForTesting();
    }

    void TearDown() override
    {
        SetModuleFolderForTesting(QString());
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }

    QString Work(const QString& name) const { return m_work.filePath(name); }

    // The tool under test: this build's, or another build's named by
    // KESTRA_ORDER_UNDER_TEST (to see a regression test fail on older code).
    static QString ToolPath()
    {
        const QString other = qEnvironmentVariable("KESTRA_ORDER_UNDER_TEST");
        return other.isEmpty() ? QStringLiteral(KESTRA_BIN_DIR "/kestra-order") : other;
    }

    ToolRun Tool(const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
        env.insert("TMPDIR", m_temp.path());
        env.remove("DISPLAY");
        if (!m_programsFirst.isEmpty())
            env.insert("PATH", m_programsFirst + ':' + env.value("PATH"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_work.path());
        p.start(ToolPath(), args);
        p.closeWriteChannel();
        ToolRun run;
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
            return run;
        run.nExit = p.exitCode();
        run.out = p.readAllStandardOutput();
        run.err = p.readAllStandardError();
        return run;
    }

    QJsonObject ToolJson(const QStringList& args, int nExit = 0) const
    {
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.nExit, nExit) << run.err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(run.out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.out.toStdString();
        return doc.object();
    }

    static QByteArray Pattern(int nSize, int nSeed)
    {
        QByteArray bytes(nSize, '\0');
        for (int i = 0; i < nSize; ++i)
            bytes[i] = char((i * 13 + nSeed * 7) ^ (i >> 7));
        return bytes;
    }

    QString MakeImage(const QString& name, int nSize, int nSeed) const
    {
        EXPECT_TRUE(WriteTestFile(Work(name), Pattern(nSize, nSeed)));
        return Work(name);
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QStringList Entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    // The archive's members, extracted afresh, by name.
    QMap<QString, QByteArray> Extract(const QString& archive)
    {
        QDir(m_extract.path()).removeRecursively();
        QDir().mkpath(m_extract.path());
        QProcess archiver;
        archiver.setProcessChannelMode(QProcess::MergedChannels);
        archiver.start(QStandardPaths::findExecutable("7zr"), {"x", "-y", "-bd", "-o" + m_extract.path(), "--", archive});
        archiver.closeWriteChannel();
        EXPECT_TRUE(archiver.waitForFinished(60000));
        EXPECT_EQ(archiver.exitCode(), 0) << archiver.readAll().toStdString();
        QMap<QString, QByteArray> members;
        for (const QString& name : Entries(m_extract.path()))
            members.insert(name, Read(QDir(m_extract.path()).filePath(name)));
        return members;
    }

    // The template id of the chip's family dialog.
    static int DialogIdOf(const QString& chip)
    {
        I_Kestra* pKestra = KestraFactory::CreateKestra(chip, QString());
        const int nId = pKestra ? dynamic_cast<Dialog&>(*pKestra).GetTemplateId() : 0;
        if (pKestra)
            pKestra->Release();
        return nId;
    }

    // Sets one option in the open family dialog as a user would.
    static void SetOption(DialogDriver& d, const QJsonObject& option, const QString& value)
    {
        const int nId = option["control"].toInt();
        const QString kind = option["kind"].toString();
        if (kind == "check") {
            if (d.IsChecked(nId) != (value == "1"))
                d.Click(nId);
        } else if (kind == "list") {
            d.Select(nId, value);
        } else if (kind == "radio") {
            const std::vector<int> group = d.Dlg().GetTemplate()->RadioGroup(nId);
            ASSERT_LT(size_t(value.toInt()), group.size());
            d.Click(group[size_t(value.toInt())]);
        } else if (option.contains("word")) {
            // The base address edit types over its eight digits.
            d.SelectText(nId, 0, 0);
            d.Type(nId, value);
        } else {
            Replace(d, nId, value);
        }
    }

    static void Replace(DialogDriver& d, int nId, const QString& text)
    {
        d.SelectText(nId, 0, int(d.Text(nId).size()));
        if (!d.Text(nId).isEmpty())
            d.Backspace(nId);
        d.Type(nId, text);
    }

    // The window's order: the request the main dialog builds for the chip
    // and images, the family dialog filled by a user who sets each option
    // of options (key, value, in order) with the control the tool names for
    // it, then the customer fields, "Open" and OK; then the read-me. The
    // wizard's result.
    int WindowOrder(const QString& chip, const QStringList& images, const QList<QPair<QString, QString>>& options,
                    const QJsonArray& optionTable, const QString& form)
    {
        WizardLibrary library(QStringLiteral(KESTRA_BIN_DIR "/libAureloKestra.so"));
        QString error;
        std::unique_ptr<WizardHandle> pWizard = library.Open(&error);
        EXPECT_TRUE(pWizard) << error.toStdString();
        if (!pWizard)
            return -1;
        FormInfo info = MakeChipDefaults(GetChipItem(chip));
        info.strPartNo = chip;
        QString* paths[] = {&info.strApromFile, &info.strLdromFile, &info.strDataFlashFile, &info.strSpiFlashFile};
        for (int i = 0; i < 4; ++i)
            *paths[i] = images.value(i);
        ScriptedUi ui;
        ui.OnDialog(DialogIdOf(chip), [&](DialogDriver& d) {
            for (const auto& [key, value] : options)
                for (const QJsonValue& option : optionTable)
                    if (option["key"].toString() == key)
                        SetOption(d, option.toObject(), value);
            Replace(d, 1122, QStringLiteral("Acme Ltd"));
            Replace(d, 1123, QStringLiteral("0042"));
            ui.AnswerFileDialog(form);
            d.Click(1126);
            d.Click(IDOK);
            if (d.IsOpen())
                m_strRefusal = d.Text(26014);
        });
        ui.AnswerMessageBox(IDYES);  // the pre-flight question, when the order raises one
        const int nResult = (*pWizard)->Run(&info);
        m_transcript = ui.Transcript();
        if (!m_strRefusal.isEmpty())
            m_transcript.append(m_strRefusal);
        if (nResult == 0) {
            EXPECT_TRUE(WriteReadme(info.strFormFilePath, nullptr, &error)) << error.toStdString();
        }
        return nResult;
    }

    QTemporaryDir m_work;
    QTemporaryDir m_temp;
    QTemporaryDir m_home;
    QTemporaryDir m_extract;
    // A folder the tool's PATH searches first for the programs it runs.
    QString m_programsFirst;
    QStringList m_transcript;
    QString m_strRefusal;  // the family dialog's message line when it refused OK

private:
    QByteArray m_oldTmp;
};
