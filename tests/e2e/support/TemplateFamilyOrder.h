#pragma once
// End-to-end harness for the template families (TQ60, VX31, VX43, VX48):
// the real wizard library loaded at run time from the build's bin folder
// (with the chip data, the engine module, the template archive and the
// settings beside it), the Qt backend off-screen with a scripted user, and
// the real 7zr. Each test has its own work folder, temporary folder (TMPDIR,
// where the image staging must come and go) and per-user store.
//
//   class VX31OrderTest : public TemplateFamilyOrderTest {};
//   TEST_F(VX31OrderTest, ...)
//   {
//       FormInfo info = Request("VX31B32F", 0xFFFFFF7F, 0);
//       info.strApromFile = MakeImage("aprom.bin", 0x1234, 1);
//       const int nResult = RunWizard(info, 26002, [&](DialogDriver& d) {
//           d.Click(26004);
//           d.Type(1127, WorkPath("order.frm"));
//           SaveScreenshot(d, "vx31_dialog");
//           d.Click(IDOK);
//       });
//       EXPECT_EQ(nResult, 0);
//       ExpectCompleteForm(WorkPath("order.frm"));
//       EXPECT_EQ(Extract(WorkPath("order.7z")), (Members{{"aprom.bin", ...}}));
//       EXPECT_TRUE(Entries(TempPath()).isEmpty());
//   }

#include "FormInfo.h"
#include "I_GenformWizard.h"

#include "DialogDriver.h"
#include "UiTypes.h"
#include "qt/QtScriptedUi.h"

#include "QStringPrinter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <memory>

class TemplateFamilyOrderTest : public ::testing::Test
{
protected:
    using Members = QMap<QString, QByteArray>;

    void SetUp() override
    {
        ASSERT_TRUE(m_work.isValid() && m_temp.isValid() && m_settings.isValid() && m_extract.isValid()
                    && m_runtime.isValid());
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
        ASSERT_TRUE(LoadWizardLibrary(QStringLiteral(KESTRA_BIN_DIR)));
    }

    void TearDown() override
    {
        m_library.unload();
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }

    // Loads libAureloKestra.so from folder in place of the one loaded now.
    bool LoadWizardLibrary(const QString& folder)
    {
        m_library.unload();
        m_create = nullptr;
        m_library.setFileName(QDir(folder).filePath(QStringLiteral("libAureloKestra.so")));
        if (!m_library.load())
        {
            ADD_FAILURE() << m_library.errorString().toStdString();
            return false;
        }
        m_create = reinterpret_cast<PFN_CreateKestraWizard>(m_library.resolve(kCreateKestraWizardName));
        return m_create != nullptr;
    }

    // A copy of the bin folder's run-time files in a folder of this test,
    // without the engine module or the template archive when asked; load it
    // with LoadWizardLibrary.
    QString CopyRuntimeFolder(bool bWithEngine, bool bWithTemplates = true)
    {
        QStringList files = {"libAureloKestra.so", "ChipProperty.cfg", "Kestra.ini"};
        if (bWithEngine)
            files << "libZyCodeGen.so";
        if (bWithTemplates)
            files << "FormTempl.info";
        for (const QString& name : files)
            EXPECT_TRUE(QFile::copy(QStringLiteral(KESTRA_BIN_DIR "/") + name, m_runtime.filePath(name))) << name.toStdString();
        return m_runtime.path();
    }

    // One run of the wizard on info with a scripted user in dialog
    // nDialogId; answers go to the Yes/No boxes in order, fileAnswers to the
    // file dialogs. The wizard's result; the transcript stays in
    // m_transcript.
    int RunWizard(FormInfo& info, int nDialogId, std::function<void(DialogDriver&)> script,
                  const QList<int>& answers = {}, const QStringList& fileAnswers = {})
    {
        QtScriptedUi ui;
        ui.OnDialog(nDialogId, std::move(script));
        for (int nAnswer : answers)
            ui.AnswerMessageBox(nAnswer);
        for (const QString& path : fileAnswers)
            ui.AnswerFileDialog(path);
        I_GenformWizard* pWizard = nullptr;
        EXPECT_EQ(m_create(&pWizard), 1);
        const int nResult = pWizard->Run(&info);
        m_strWizardError = pWizard->GetErrorText();
        pWizard->Release();
        m_transcript = ui.Transcript();
        return nResult;
    }

    // The wizard's configuration-only run on a profile file.
    int RunForConfig(const QString& partNo, const QString& profile, int nDialogId,
                     std::function<void(DialogDriver&)> script, quint32* pWords, int nCount)
    {
        QtScriptedUi ui;
        ui.OnDialog(nDialogId, std::move(script));
        I_GenformWizard* pWizard = nullptr;
        EXPECT_EQ(m_create(&pWizard), 1);
        const int nResult = pWizard->RunForConfig(partNo, profile, pWords, nCount);
        m_strWizardError = pWizard->GetErrorText();
        pWizard->Release();
        m_transcript = ui.Transcript();
        return nResult;
    }

    static FormInfo Request(const char* part, quint32 dwConfig0, quint32 dwConfig1)
    {
        FormInfo info;
        info.strPartNo = QString::fromLatin1(part);
        info.nConfigCount = 2;
        info.dwConfig[0] = dwConfig0;
        info.dwConfig[1] = dwConfig1;
        info.strCustomerName = QStringLiteral("Acme Ltd");
        info.strCustomerCode = QStringLiteral("0042");
        info.bShowDialog = 1;
        return info;
    }

    static QByteArray Pattern(int nSize, int nSeed)
    {
        QByteArray bytes(nSize, '\0');
        for (int i = 0; i < nSize; ++i)
            bytes[i] = char((i * 31 + nSeed) ^ (i >> 8));
        return bytes;
    }

    // An image of nSize pattern bytes in the work folder.
    QString MakeImage(const QString& name, int nSize, int nSeed)
    {
        const QString path = WorkPath(name);
        EXPECT_TRUE(WriteFile(path, Pattern(nSize, nSeed))) << path.toStdString();
        return path;
    }

    QString WorkPath(const QString& name) const { return m_work.filePath(name); }
    QString TempPath() const { return m_temp.path(); }

    static QByteArray ReadFile(const QString& path) { return ReadTestFile(path); }
    static bool WriteFile(const QString& path, const QByteArray& bytes) { return WriteTestFile(path, bytes); }

    static QStringList Entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }

    // The checksum and CRC texts of the forms, computed here independently.
    static QString SumText(const QByteArray& bytes)
    {
        quint32 dwSum = 0;
        for (char ch : bytes)
            dwSum += quint8(ch);
        return QString::asprintf("0x%04X", dwSum & 0xFFFFu);
    }
    static quint32 ZlibCrc(const QByteArray& bytes)
    {
        return quint32(crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
    }
    static QString CrcText(const QByteArray& bytes) { return QString::asprintf("0x%08X", ZlibCrc(bytes)); }

    // The form's text without its trailer, after checking the trailer: CR LF
    // and "Encoding:UTF-8|Version:<Version of Kestra.ini>|Check:<CRC-32 of
    // the text before it>", nothing after it.
    QString ExpectCompleteForm(const QString& path)
    {
        const QByteArray form = ReadFile(path);
        const int nTrailer = form.lastIndexOf("\r\nEncoding:UTF-8|");
        EXPECT_GT(nTrailer, 0) << path.toStdString();
        if (nTrailer <= 0)
            return QString();
        const QByteArray body = form.left(nTrailer);
        const QByteArray version =
            QSettings(QStringLiteral(KESTRA_BIN_DIR "/Kestra.ini"), QSettings::IniFormat).value("Kestra/Version").toByteArray();
        EXPECT_EQ(form.mid(nTrailer).toStdString(),
                  ("\r\nEncoding:UTF-8|Version:" + version + "|Check:" + QString::asprintf("%08X", ZlibCrc(body)).toLatin1())
                      .toStdString());
        return QString::fromUtf8(body);
    }

    // The archive's member names as 7zr lists them, and its members
    // extracted afresh, by name.
    QStringList ArchiveNames(const QString& archive)
    {
        QProcess archiver;
        archiver.setProcessChannelMode(QProcess::MergedChannels);
        archiver.start(QStandardPaths::findExecutable("7zr"), {"l", "-slt", "-ba", "--", archive});
        archiver.closeWriteChannel();
        EXPECT_TRUE(archiver.waitForFinished(60000));
        EXPECT_EQ(archiver.exitCode(), 0);
        QStringList names;
        for (const QString& line : QString::fromLocal8Bit(archiver.readAll()).split('\n'))
            if (line.startsWith(QLatin1String("Path = ")))
                names << line.mid(7).trimmed();
        names.sort();
        return names;
    }
    Members Extract(const QString& archive)
    {
        QDir(m_extract.path()).removeRecursively();
        QDir().mkpath(m_extract.path());
        QProcess archiver;
        archiver.setProcessChannelMode(QProcess::MergedChannels);
        archiver.start(QStandardPaths::findExecutable("7zr"), {"x", "-y", "-bd", "-o" + m_extract.path(), "--", archive});
        archiver.closeWriteChannel();
        EXPECT_TRUE(archiver.waitForFinished(60000));
        EXPECT_EQ(archiver.exitCode(), 0) << archiver.readAll().toStdString();
        Members members;
        for (const QString& name : Entries(m_extract.path()))
            members.insert(name, ReadFile(QDir(m_extract.path()).filePath(name)));
        return members;
    }

    // Saves the open dialog as build/test-artefacts/<name>.png.
    static void SaveScreenshot(DialogDriver& d, const char* name)
    {
        const QString png = QStringLiteral(KESTRA_TEST_ARTEFACT_DIR "/%1.png").arg(QLatin1String(name));
        QFile::remove(png);
        EXPECT_TRUE(QtScriptedUi::SaveScreenshot(d, png));
        EXPECT_FALSE(QImage(png).isNull()) << png.toStdString();
    }

    // Keeps a copy of an order file as build/test-artefacts/<name>, for
    // reading the form as the chip maker gets it.
    static void SaveArtefact(const QString& path, const char* name)
    {
        const QString copy = QStringLiteral(KESTRA_TEST_ARTEFACT_DIR "/%1").arg(QLatin1String(name));
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(path, copy)) << copy.toStdString();
    }

    QString Transcript() const { return m_transcript.join('\n'); }

    QTemporaryDir m_work;
    QTemporaryDir m_temp;
    QTemporaryDir m_settings;
    QTemporaryDir m_extract;
    QTemporaryDir m_runtime;  // made before TMPDIR points at m_temp
    QByteArray m_oldTmp;
    QLibrary m_library;
    PFN_CreateKestraWizard m_create = nullptr;
    QStringList m_transcript;
    QString m_strWizardError;
};
