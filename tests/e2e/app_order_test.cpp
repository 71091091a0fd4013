// Orders end to end through the real program: build/bin/KestraDesk started
// off-screen with a home of its own, driven by a scripted user from the
// chip menu to the family dialog's OK, with the real wizard library, engine
// and archiver. The folder-open request is only written to the transcript.

#include "QStringPrinter.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The files of an archive, extracted with the archiver into a folder.
bool Extract(const QString& archive, const QString& folder)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("7zr", {"x", "-y", "-o" + folder, archive});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

struct Order
{
    const char* pszChip;
    int nChipCommand;     // position of the chip in the bundled chip list
    int nFamilyDialog;    // the family dialog's template
    const char* pszFormMark;  // a line of the family's form text
};

void PrintTo(const Order& order, std::ostream* os) { *os << order.pszChip; }

// The real program with a home of its own.
class KestraDeskProcess : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid() && m_work.isValid()); }

    QString Work(const QString& name) const { return m_work.filePath(name); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // scripts/test.sh runs these once more on a real X server.
        env.insert("QT_QPA_PLATFORM", qEnvironmentVariable("KESTRA_TEST_QPA", "offscreen"));
        env.insert("HOME", m_home.path());
        env.insert("XDG_CONFIG_HOME", m_home.filePath(".config"));
        env.insert("XDG_RUNTIME_DIR", m_home.path());
        return env;
    }

    // Its exit code, -1 when it hung or crashed.
    int RunKestraDesk(const QProcessEnvironment& env, int nTimeoutMs = 240000)
    {
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(KESTRA_BIN_DIR "/KestraDesk"), {});
        if (!program.waitForFinished(nTimeoutMs)) {
            program.kill();
            program.waitForFinished();
            return -1;
        }
        m_strOutput = QString::fromLocal8Bit(program.readAll());
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    // Runs the program with the script.
    int RunKestraDesk(const QString& strScript)
    {
        const QString strScriptFile = Work("user.txt");
        EXPECT_TRUE(WriteTestFile(strScriptFile, strScript.toUtf8()));
        QProcessEnvironment env = Environment();
        env.insert("KESTRADESK_UI_SCRIPT", strScriptFile);
        return RunKestraDesk(env);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_work;
    QString m_strOutput;
};

class AppOrder : public KestraDeskProcess, public ::testing::WithParamInterface<Order>
{
};
}

// The start-up benchmark's end point: with no user at all, the program ends
// by itself once its main window is up, and only then is it a success.
TEST_F(KestraDeskProcess, EndsOnceShownWhenTheBenchmarkAsks)
{
    QProcessEnvironment env = Environment();
    env.insert("KESTRA_EXIT_WHEN_SHOWN", "1");
    EXPECT_EQ(RunKestraDesk(env, 60000), 0) << m_strOutput.toStdString();
}

TEST_P(AppOrder, ChipFromTheCascadeImagesThroughBrowserThenTheFamilyDialogMakeTheOrder)
{
    const Order& o = GetParam();
    ASSERT_TRUE(QDir().mkpath(Work("orders")));
    const QString aprom = Work("firmware.bin");
    const QByteArray apromBytes = PatternBytes(3000, 1);
    ASSERT_TRUE(WriteTestFile(aprom, apromBytes));
    const QString form = Work("orders/" + QString(o.pszChip) + "_order.frm");
    const QString transcript = Work("transcript.txt");
    const QString shot = QStringLiteral(KESTRA_TEST_ARTEFACT_DIR "/app_e2e_%1_dialog.png").arg(o.pszChip);
    const QString script = QStringLiteral(
        "menu %1\n"
        "file %2\n"
        "file %3\n"
        "dialog 102\n"
        "  click 1030\n"
        "  child 0 click 1003\n"
        "  click 1\n"
        "dialog %4\n"
        "  type 1122 Acme Industries\n"
        "  type 1123 AC01\n"
        "  click 1126\n"
        "  screenshot %5\n"
        "  click 1\n"
        "answer yes\n"
        "transcript %6\n")
        .arg(o.nChipCommand).arg(aprom, form).arg(o.nFamilyDialog).arg(shot, transcript);

    ASSERT_EQ(RunKestraDesk(script), 0) << m_strOutput.toStdString();
    const QString strTranscript = QString::fromUtf8(ReadTestFile(transcript));
    SCOPED_TRACE(strTranscript.toStdString());
    EXPECT_TRUE(strTranscript.contains(QStringLiteral("%1=%2").arg(o.pszChip).arg(o.nChipCommand)));
    EXPECT_TRUE(strTranscript.contains(QStringLiteral("Dialog %1 closed: 1").arg(o.nFamilyDialog)));
    EXPECT_TRUE(strTranscript.contains("OpenFolder " + Work("orders")));
    EXPECT_TRUE(strTranscript.contains("Dialog 102 closed: 1\nExit 0"));

    const QString strForm = QString::fromUtf8(ReadTestFile(form));
    EXPECT_TRUE(strForm.contains(o.pszChip)) << strForm.toStdString();
    EXPECT_TRUE(strForm.contains("Acme Industries"));
    EXPECT_TRUE(strForm.contains(o.pszFormMark)) << strForm.toStdString();

    const QString stem = QString(o.pszChip) + "_order";
    ASSERT_TRUE(Extract(Work("orders/" + stem + ".7z"), Work("unpacked")));
    const QStringList unpacked = QDir(Work("unpacked")).entryList(QDir::Files);
    ASSERT_EQ(unpacked.size(), 1) << unpacked.join(' ').toStdString();
    EXPECT_EQ(ReadTestFile(Work("unpacked/" + unpacked.first())), apromBytes);

    EXPECT_EQ(ReadTestFile(Work("orders/" + stem + "_Readme.txt")),
              (stem + ".7z archived all required binary files. Do not extract or modify files in "
                      "the archive.\r\nPlease send " + stem + ".frm and " + stem + ".7z to Corvane "
                      "contact window, thanks.").toUtf8());
    // The chip is remembered for the next start.
    EXPECT_TRUE(ReadTestFile(m_home.filePath(".config/Corvane/KestraDesk.conf")).contains(
        "LastSelectChip=" + QByteArray(o.pszChip)));
}

INSTANTIATE_TEST_SUITE_P(
    Families, AppOrder,
    ::testing::Values(Order{"VX31B32F", 10245, 26002, "Encoding:UTF-8|Version:"},
                      Order{"VX43E64A", 10246, 26005, "Encoding:UTF-8|Version:"},
                      Order{"VX36F072", 10251, 26000, "AC01"}),
    [](const ::testing::TestParamInfo<Order>& info) { return std::string(info.param.pszChip); });
