// verify of an order of a chip's largest images (VX43F256C, random bytes),
// in this process (the archive extracted once; the templates taken out once
// per process) and as a whole `kestra-order verify` process, against the
// archiver's own `t` of the same archive, in the same run; and the two
// processes pair by pair (BM_VerifyOverArchiverTest), the figure that holds
// up on a machine whose load drifts.

#include "KestraLib.h"
#include "PairedFigures.h"
#include "ModuleInfo.h"
#include "OrderVerify.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Making one writes four images and an options file into a temporary folder, then has kestra-order
// build the order from them. The folder is removed with the object, so form is usable only while
// the object lives. A step that fails ends the process, so nothing is timed on half an order.
struct LargestOrder
{
    QTemporaryDir dir;
    QString form;

    LargestOrder()
    {
        const struct
        {
            const char* pszFlag;
            const char* pszName;
            int nSize;
        } kImages[] = {{"--aprom", "app.bin", 0x3F000},
                       {"--ldrom", "ldrom.bin", 0x2000},
                       {"--dataflash", "data.bin", 0x1000},
                       {"--spiflash", "spi.bin", 0x100000}};
        form = dir.filePath("order/order.frm");
        QStringList args = {"make", "--chip", "VX43F256C", "--form", form, "--customer", "Bench", "--code", "1",
                            "--options", dir.filePath("options.ini"), "-q"};
        // The fixed seed gives the same bytes in every run, which keeps timings comparable.
        QRandomGenerator random(12345);
        for (const auto& image : kImages) {
            QByteArray bytes(image.nSize, '\0');
            // fillRange counts 32-bit words, not bytes: 0x2000 bytes are 0x800 words. A size that
            // is no multiple of 4 would leave its last bytes zero.
            random.fillRange(reinterpret_cast<quint32*>(bytes.data()), image.nSize / 4);
            QFile file(dir.filePath(image.pszName));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                std::abort();
            args << image.pszFlag << file.fileName();
        }
        QFile options(dir.filePath("options.ini"));
        if (!options.open(QIODevice::WriteOnly)
            || options.write("[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=0003F000\n") <= 0)
            std::abort();
        // Closing writes out the buffered text; the child process started next has to find it on
        // disk.
        options.close();
        if (QProcess::execute(KESTRA_BIN_DIR "/kestra-order", args) != 0)
            std::abort();
        SetModuleFolderForTesting(QStringLiteral(KESTRA_BIN_DIR));
    }
};

LargestOrder& Order()
{
    // Built on the first call and shared by the three benchmarks. Each calls Order() before its
    // timed loop, so making the order is never part of a measurement.
    static LargestOrder order;
    return order;
}

// Standard output is discarded and errors stay visible. A program that cannot start, or runs
// longer than 60 seconds, aborts the benchmark just as an unexpected exit code does.
void RunOrAbort(const QString& program, const QStringList& args, int nExpected = 0)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != nExpected)
        std::abort();
}

void BM_ArchiverTest(benchmark::State& state)
{
    // replace() changes the string in place, so it works on a copy and the shared form path stays
    // intact.
    const QString archive = QString(Order().form).replace(".frm", ".7z");
    const QString archiver = FindArchiver();
    for (auto _ : state)
        RunOrAbort(archiver, {"t", "-bd", "--", archive});
}
// The work happens in a child process, whose processor time is not counted here by default;
// wall-clock time measures it.
BENCHMARK(BM_ArchiverTest)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerifyInProcess(benchmark::State& state)
{
    const QString form = Order().form;
    for (auto _ : state)
        if (VerifyOrder(form).nExit != 0)
            std::abort();
}
BENCHMARK(BM_VerifyInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VerifyProcess(benchmark::State& state)
{
    const QString form = Order().form;
    for (auto _ : state)
        RunOrAbort(KESTRA_BIN_DIR "/kestra-order", {"verify", form, "-q"});
}
BENCHMARK(BM_VerifyProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

double TimedRunMs(const QString& program, const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    RunOrAbort(program, args);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The archiver's `t` and then `kestra-order verify` of the same order, pair
// by pair.
void BM_VerifyOverArchiverTest(benchmark::State& state)
{
    const QString form = Order().form;
    const QString archive = QString(form).replace(".frm", ".7z");
    const QString archiver = FindArchiver();
    PairedFigures figures;
    for (auto _ : state) {
        const double test = TimedRunMs(archiver, {"t", "-bd", "--", archive});
        const double verify = TimedRunMs(KESTRA_BIN_DIR "/kestra-order", {"verify", form, "-q"});
        figures.Add(verify, test);
    }
    figures.Report(state, "verify", "test");
}
BENCHMARK(BM_VerifyOverArchiverTest)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

} // namespace
