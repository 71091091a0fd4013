// Start-up of KestraDesk as a whole process: off-screen, from start to its
// main dialog shown (chip data loaded, selectors made) and closed; and in a
// real X11 window, from start to its main dialog shown on screen. Each against
// a bare Qt dialog program started the same way.

#include "PairedFigures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <vector>

namespace {
// One off-screen run with a home of its own; false when it failed.
bool RunOnce(const QString& strProgram, const QProcessEnvironment& env, const QStringList& arguments,
             QByteArray* pOutput = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(strProgram, arguments);
    const bool bFinished = process.waitForFinished(30000);
    if (pOutput)
        *pOutput = process.readAll();
    return bFinished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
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

// --- in a real X11 window ----------------------------------------------------

// Both programs end themselves once their first window is exposed and painted
// (ExitWhenShown.h); the X server is the one DISPLAY names (Xvfb will do).
QProcessEnvironment XcbEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = OffscreenEnvironment(home);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("KESTRA_EXIT_WHEN_SHOWN", "1");
    return env;
}

// Milliseconds of one whole run, or a negative number when it failed.
double TimedRun(const QString& strProgram, const QProcessEnvironment& env, const QStringList& arguments = {})
{
    QElapsedTimer timer;
    timer.start();
    const bool bOk = RunOnce(strProgram, env, arguments);
    const double fMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return bOk ? fMs : -1;
}

// One iteration is one pair, KestraDesk and the bare dialog in turn (the one
// that goes first alternates), so a drift of the machine's speed moves both.
// The figures are medians over the pairs: KestraDesk's, the bare dialog's,
// and the ratio taken pair by pair.
void BM_XcbStartUpPaired(benchmark::State& state)
{
    const QString strDisplay = qEnvironmentVariable("DISPLAY");
    if (strDisplay.isEmpty()) {
        state.SkipWithError("no X server: DISPLAY is not set (run under xvfb-run -a, or start Xvfb and set DISPLAY)");
        return;
    }
    QTemporaryDir home;
    const QProcessEnvironment env = XcbEnvironment(home);
    const QString strKestra = QStringLiteral(KESTRA_BIN_DIR "/KestraDesk");
    const QString strBare = QStringLiteral(KESTRA_BENCH_DIR "/bare_qt_dialog");
    QByteArray output;
    if (!RunOnce(strBare, env, {}, &output)) {  // warm-up, and a check that the server answers
        const QString strWhy = QString::fromLocal8Bit(output).trimmed().section(QLatin1Char('\n'), 0, 0);
        const std::string strMessage =
            QStringLiteral("no X server reachable at DISPLAY=%1: %2").arg(strDisplay, strWhy).toStdString();
        state.SkipWithError(strMessage.c_str());
        return;
    }
    if (!RunOnce(strKestra, env, {}, &output)) {
        const std::string strMessage = "KestraDesk did not reach its shown main window: " + output.toStdString();
        state.SkipWithError(strMessage.c_str());
        return;
    }
    PairedFigures figures;
    bool bKestraFirst = true;
    for (auto _ : state) {
        double fKestra = 0, fBare = 0;
        if (bKestraFirst) {
            fKestra = TimedRun(strKestra, env);
            fBare = TimedRun(strBare, env);
        } else {
            fBare = TimedRun(strBare, env);
            fKestra = TimedRun(strKestra, env);
        }
        bKestraFirst = !bKestraFirst;
        if (fKestra < 0 || fBare < 0) {
            state.SkipWithError("a run failed");
            return;
        }
        state.SetIterationTime((fKestra + fBare) / 1e3);
        figures.Add(fKestra, fBare);
    }
    figures.Report(state, "kestra", "bare");
    state.counters["ratio_max"] = figures.LargestRatio();
}
}

BENCHMARK(BM_KestraDeskStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_BareQtDialogStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_BareQtDialogWithTextStartUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_XcbStartUpPaired)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(60);
