// The order tool as a whole process against raw `7zr a` of the same files
// with the same fixed settings, in the same run: `kestra-order make` of
// VX43F256C's largest images (random, as firmware that does not compress,
// and 0xFF-filled, as empty flash), and `kestra-order batch` of 100 such
// orders against 100 raw `7zr a` runs. What the tool adds to the archiver's
// own work is the ratio of the two.

#include "KestraLib.h"
#include "PairedFigures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kBatchOrders = 100;

enum Fill
{
    Random,
    Erased,
};

// VX43F256C: APROM 256 KB of which the top 4 KB hold the data flash, LDROM
// 8 KB, SPI flash 1 MB. Every image as large as the chip allows.
struct LargestOrder
{
    QTemporaryDir dir;
    QStringList images;

    explicit LargestOrder(Fill fill)
    {
        const struct
        {
            const char* name;
            int size;
        } kImages[] = {{"app.bin", 0x3F000}, {"ldrom.bin", 0x2000}, {"data.bin", 0x1000}, {"spi.bin", 0x100000}};
        QRandomGenerator random(12345);
        for (const auto& image : kImages) {
            QByteArray bytes(image.size, char(0xFF));
            if (fill == Random)
                random.fillRange(reinterpret_cast<quint32*>(bytes.data()), image.size / 4);
            QFile file(dir.filePath(image.name));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                std::abort();
            images << file.fileName();
        }
        QFile options(dir.filePath("options.ini"));
        if (!options.open(QIODevice::WriteOnly)
            || options.write("[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=0003F000\n") <= 0)
            std::abort();
        QDir().mkpath(dir.filePath("out"));
    }

    QStringList MakeArgs(const QString& form) const
    {
        return {"make", "-q", "--chip", "VX43F256C", "--form", form, "--aprom", images[0], "--ldrom", images[1],
                "--dataflash", images[2], "--spiflash", images[3], "--customer", "Bench", "--code", "0001",
                "--options", dir.filePath("options.ini"), "--overwrite"};
    }

    // The batch list of count such orders, each with a form of its own.
    QString BatchList(int count) const
    {
        const QString path = dir.filePath("orders.jsonl");
        QFile list(path);
        if (!list.open(QIODevice::WriteOnly))
            std::abort();
        for (int i = 0; i < count; ++i) {
            const QJsonObject order{{"chip", "VX43F256C"}, {"form", dir.filePath(QStringLiteral("out/order%1.frm").arg(i))},
                                    {"aprom", images[0]}, {"ldrom", images[1]}, {"dataflash", images[2]},
                                    {"spiflash", images[3]}, {"customer", "Bench"}, {"code", "0001"},
                                    {"options", dir.filePath("options.ini")}, {"overwrite", true}};
            list.write(QJsonDocument(order).toJson(QJsonDocument::Compact) + '\n');
        }
        return path;
    }

    QStringList RawArgs(const QString& archive) const
    {
        return QStringList{"a"} + ArchiverPackSettings() + QStringList{"--", archive} + images;
    }

    // bench/bare_qt_order's arguments for the same images and settings.
    QStringList BareArgs(const QString& archive) const
    {
        return QStringList{archive, FindArchiver()} + ArchiverPackSettings() + QStringList{"--"} + images;
    }

    qint64 Bytes() const
    {
        qint64 n = 0;
        for (const QString& image : images)
            n += QFile(image).size();
        return n;
    }
};

LargestOrder& OrderOf(Fill fill)
{
    static LargestOrder random(Random);
    static LargestOrder erased(Erased);
    return fill == Random ? random : erased;
}

bool RunOrFail(benchmark::State& state, const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.closeWriteChannel();
    if (p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    state.SkipWithError(("failed: " + program + " " + QString::fromLocal8Bit(p.readAll())).toStdString().c_str());
    return false;
}

// KESTRA_ORDER_BENCH_TOOL names another build's kestra-order (beside its own
// data), to set one build's figures against another's on one machine.
const QString kTool = qEnvironmentVariable("KESTRA_ORDER_BENCH_TOOL", QStringLiteral(KESTRA_BIN_DIR "/kestra-order"));

void BM_Make(benchmark::State& state)
{
    const LargestOrder& order = OrderOf(Fill(state.range(0)));
    const QStringList args = order.MakeArgs(order.dir.filePath("out/order.frm"));
    for (auto _ : state)
        if (!RunOrFail(state, kTool, args))
            break;
    state.SetBytesProcessed(state.iterations() * order.Bytes());
}

void BM_Raw7zrA(benchmark::State& state)
{
    const LargestOrder& order = OrderOf(Fill(state.range(0)));
    const QString archive = order.dir.filePath("raw.7z");
    const QStringList args = order.RawArgs(archive);
    for (auto _ : state) {
        QFile::remove(archive);
        if (!RunOrFail(state, FindArchiver(), args))
            break;
    }
    state.SetBytesProcessed(state.iterations() * order.Bytes());
}

void BM_Batch100(benchmark::State& state)
{
    const LargestOrder& order = OrderOf(Fill(state.range(0)));
    const QString list = order.BatchList(kBatchOrders);
    for (auto _ : state)
        if (!RunOrFail(state, kTool, {"batch", list}))
            break;
    state.SetItemsProcessed(state.iterations() * kBatchOrders);
}

void BM_Raw7zrA100(benchmark::State& state)
{
    const LargestOrder& order = OrderOf(Fill(state.range(0)));
    for (auto _ : state)
        for (int i = 0; i < kBatchOrders; ++i) {
            const QString archive = order.dir.filePath(QStringLiteral("out/raw%1.7z").arg(i));
            QFile::remove(archive);
            if (!RunOrFail(state, FindArchiver(), order.RawArgs(archive)))
                return;
        }
    state.SetItemsProcessed(state.iterations() * kBatchOrders);
}

// One process's wall time in milliseconds; negative when it failed.
double TimedRunMs(benchmark::State& state, const QString& program, const QStringList& args)
{
    QElapsedTimer timer;
    timer.start();
    if (!RunOrFail(state, program, args))
        return -1;
    return double(timer.nsecsElapsed()) / 1e6;
}

// make and raw `7zr a` in turn, pair by pair, so that a machine whose load
// drifts during the run moves both alike: the median of the pairs' ratios,
// and each side's median time. Each side writes where its last output was
// removed before the clock starts: replacing an old order would add the file
// system's freeing of the old archive, which the raw side never pays (BM_Make
// keeps replacing). Between them, in the same turn, bench/bare_qt_order: the
// least a Qt program does to put the same archive on disk as an order must
// (its images read once and packed from that copy, the archive synced).
// bare_ratio, its time over raw `7zr a`'s, is what this machine charges any
// such program beyond the archiver; make_over_bare what the order adds to it
// (chip data, form, read-me, lock).
void BM_MakeOverRaw(benchmark::State& state)
{
    const LargestOrder& order = OrderOf(Fill(state.range(0)));
    const QString form = order.dir.filePath("out/paired.frm");
    const QStringList makeArgs = order.MakeArgs(form);
    const QString archive = order.dir.filePath("paired_raw.7z");
    const QStringList rawArgs = order.RawArgs(archive);
    const QString bareArchive = order.dir.filePath("paired_bare.7z");
    const QStringList bareArgs = order.BareArgs(bareArchive);
    PairedFigures figures;
    PairedFigures bareFigures;
    PairedFigures overBare;
    for (auto _ : state) {
        for (const QString& made : {form, order.dir.filePath("out/paired.7z"), order.dir.filePath("out/paired_Readme.txt"),
                                    archive, bareArchive})
            QFile::remove(made);
        const double raw = TimedRunMs(state, FindArchiver(), rawArgs);
        const double bare = raw < 0 ? -1 : TimedRunMs(state, QStringLiteral(KESTRA_BENCH_DIR "/bare_qt_order"), bareArgs);
        const double make = bare < 0 ? -1 : TimedRunMs(state, kTool, makeArgs);
        if (make < 0)
            break;
        figures.Add(make, raw);
        bareFigures.Add(bare, raw);
        overBare.Add(make, bare);
    }
    // The yardstick packs the same bytes: its archive is make's, byte for byte.
    QFile made(order.dir.filePath("out/paired.7z"));
    QFile bareMade(bareArchive);
    if (!state.error_occurred()
        && (!made.open(QIODevice::ReadOnly) || !bareMade.open(QIODevice::ReadOnly) || made.readAll() != bareMade.readAll()))
        state.SkipWithError("bare_qt_order's archive is not make's");
    figures.Report(state, "make", "raw");
    state.counters["bare_ms"] = bareFigures.ToolMedian();
    state.counters["bare_ratio"] = bareFigures.RatioMedian();
    state.counters["make_over_bare"] = overBare.RatioMedian();
}

// Interleaved: each of the tool's figures beside the archiver's of the same files.
BENCHMARK(BM_Make)->ArgName("erased")->Arg(Random)->Arg(Erased)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Raw7zrA)->ArgName("erased")->Arg(Random)->Arg(Erased)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MakeOverRaw)->ArgName("erased")->Arg(Random)->Arg(Erased)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_Batch100)->ArgName("erased")->Arg(Random)->Arg(Erased)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Raw7zrA100)->ArgName("erased")->Arg(Random)->Arg(Erased)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
