// Start-up of KestraDesk as a whole process, off-screen: from start to its
// main dialog shown (chip data loaded, selectors made) and closed, against a
// bare Qt dialog program started the same way.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fstream>

namespace {
// One off-screen run with a home of its own; false when it failed.
bool RunOnce(const QString& strProgram, const QProcessEnvironment& env, const QStringList& arguments)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(strProgram, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

QProcessEnvironment OffscreenEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath(".config"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    return env;
}

void TimeStartUp(benchmark::State& state, const QString& strProgram, const QProcessEnvironment& env,
                 const QStringList& arguments = {})
{
    if (!RunOnce(strProgram, env, arguments)) {  // warm-up, and a check that it runs at all
        state.SkipWithError("the program did not run to its end");
        return;
    }
    for (auto _ : state)
        if (!RunOnce(strProgram, env, arguments))
            state.SkipWithError("a run failed");
}

void BM_KestraDeskStartUp(benchmark::State& state)
{
    QTemporaryDir home;
    // The scripted user closes the main dialog as soon as it shows.
    const QString strScript = home.filePath("close.txt");
    std::ofstream(strScript.toStdString()) << "dialog 102\n  click 2\n";
    QProcessEnvironment env = OffscreenEnvironment(home);
    env.insert("KESTRADESK_UI_SCRIPT", strScript);
    TimeStartUp(state, QStringLiteral(KESTRA_BIN_DIR "/KestraDesk"), env);
}

void BM_BareQtDialogStartUp(benchmark::State& state)
{
    QTemporaryDir home;
    TimeStartUp(state, QStringLiteral(KESTRA_BENCH_DIR "/bare_qt_dialog"), OffscreenEnvironment(home));
}

// The same with one line of text: the part of the difference that is the
// fonts, which a dialog without any text never loads.
void BM_BareQtDialogWithTextStartUp(benchmark::State& state)
{
    QTemporaryDir home;
    TimeStartUp(state, QStringLiteral(KESTRA_BENCH_DIR "/bare_qt_dialog"), OffscreenEnvironment(home),
                {QStringLiteral("--with-text")});
}
}

BENCHMARK(BM_KestraDeskStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_BareQtDialogStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_BareQtDialogWithTextStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
