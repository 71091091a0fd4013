// The pre-flight question in the real program on the Qt backend: a VX31
// order of an APROM image alone, whose boot option starts from LDROM. OK
// asks "Continue anyway?"; No leaves the family dialog open with everything
// the user set, and a second OK with Yes writes the order with exactly those
// values, which the order tool then verifies.

#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int RunProgram(const QString& program, const QStringList& args, const QTemporaryDir& home, QString* pOutput,
        const QString& script = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    if (!script.isEmpty())
        env.insert("KESTRADESK_UI_SCRIPT", script);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.closeWriteChannel();
    if (!p.waitForFinished(240000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    *pOutput = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(PreflightWindow, NoKeepsTheDialogAndItsValuesYesWritesThem)
{
    QTemporaryDir home;
    QTemporaryDir work;
    ASSERT_TRUE(home.isValid() && work.isValid());
    ASSERT_TRUE(QDir().mkpath(work.filePath("orders")));
    const QString aprom = work.filePath("firmware.bin");
    QByteArray bytes(3000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + 1);
    ASSERT_TRUE(WriteTestFile(aprom, bytes));
    const QString form = work.filePath("orders/order.frm");
    const QString transcript = work.filePath("transcript.txt");
    const QString script = work.filePath("user.txt");
    // VX31B32F from the chip menu, its APROM image through the file dialog;
    // in the family dialog: the customer fields, a BOD voltage, the form
    // file, then OK twice. The questions are answered No, then Yes.
    ASSERT_TRUE(WriteTestFile(script, QStringLiteral("menu 10245\n"
                                                     "file %1\n"
                                                     "file %2\n"
                                                     "dialog 102\n"
                                                     "  click 1030\n"
                                                     "  child 0 click 1003\n"
                                                     "  click 1\n"
                                                     "dialog 26002\n"
                                                     "  type 1122 Acme Industries\n"
                                                     "  type 1123 AC01\n"
                                                     "  select 26001 2.6V\n"
                                                     "  click 1126\n"
                                                     "  click 1\n"
                                                     "  click 1\n"
                                                     "answer no\n"
                                                     "answer yes\n"
                                                     "transcript %3\n")
                                          .arg(aprom, form, transcript)
                                          .toUtf8()));

    QString output;
    ASSERT_EQ(RunProgram(QStringLiteral(KESTRA_BIN_DIR "/KestraDesk"), {}, home, &output, script), 0) << output.toStdString();
    const QString text = QString::fromUtf8(ReadTestFile(transcript));
    SCOPED_TRACE(text.toStdString());

    // The question twice, No then Yes, and the dialog closed only after Yes.
    const QString warning = QStringLiteral("- The chip boots from LDROM, but the order has no LDROM image.\nContinue anyway? -> ");
    const qsizetype nNo = text.indexOf(warning + "No");
    const qsizetype nYes = text.indexOf(warning + "Yes");
    const qsizetype nClosed = text.indexOf("Dialog 26002 closed");
    ASSERT_GE(nNo, 0);
    ASSERT_GT(nYes, nNo);
    EXPECT_GT(nClosed, nYes);
    EXPECT_EQ(text.mid(nNo, nYes - nNo).count("Dialog 26002"), 0) << "the dialog went away after No";
    EXPECT_TRUE(text.contains(QStringLiteral("OpenFolder ") + work.filePath("orders")));

    // What the second OK wrote is what was set before the first.
    const QString strForm = QString::fromUtf8(ReadTestFile(form));
    EXPECT_TRUE(strForm.contains("Customer name           : Acme Industries")) << strForm.toStdString();
    EXPECT_TRUE(strForm.contains("Customer code           : AC01"));
    EXPECT_TRUE(strForm.contains("BOD voltage             : 2.6V"));
    EXPECT_TRUE(strForm.contains("File                  : " + aprom));

    ASSERT_EQ(RunProgram(QStringLiteral(KESTRA_BIN_DIR "/kestra-order"), {"verify", form}, home, &output), 0)
        << output.toStdString();
    EXPECT_TRUE(output.contains("info   option: BodVoltage = 2.6V")) << output.toStdString();
}
