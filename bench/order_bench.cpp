// The order tool as a whole process (`kestra-order make`: the order built
// on the order layer, the images staged and packed, the form rendered, the
// three files put in place) on a chip's largest images, against raw `7zr a` of the same files
// with the same fixed settings, in the same run: what the tool adds to the
// archiver's own work.

#include "KestraLib.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// VX43F256C: APROM 256 KB of which the top 4 KB hold the data flash, LDROM
// 8 KB, SPI flash 1 MB. Every image as large as the chip allows.
struct LargestOrder
{
    QTemporaryDir dir;
    QStringList images;

    LargestOrder()
    {
        const struct
        {
            const char* pszName;
            int nSize;
        } kImages[] = {{"app.bin", 0x3F000}, {"ldrom.bin", 0x2000}, {"data.bin", 0x1000}, {"spi.bin", 0x100000}};
        quint32 x = 12345;
        for (const auto& image : kImages) {
            // Firmware-like: runs of repeated words between pseudo-random code.
            QByteArray bytes(image.nSize, '\0');
            for (int i = 0; i < image.nSize; ++i) {
                x = x * 1103515245u + 12345u;
                bytes[i] = (i / 256) % 4 == 0 ? char(0xFF) : char(x >> 16);
            }
            QFile file(dir.filePath(image.pszName));
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                std::abort();
            images << file.fileName();
        }
        QFile options(dir.filePath("options.ini"));
        if (!options.open(QIODevice::WriteOnly)
            || options.write("[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=0003F000\n") <= 0)
            std::abort();
    }
};

LargestOrder& Order()
{
    static LargestOrder order;
    return order;
}

qint64 ImageBytes()
{
    qint64 n = 0;
    for (const QString& image : Order().images)
        n += QFile(image).size();
    return n;
}

void RunOrFail(benchmark::State& state, const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        state.SkipWithError(("failed: " + program + " " + QString::fromLocal8Bit(p.readAll())).toStdString().c_str());
}

void BM_KestraOrderMake(benchmark::State& state)
{
    const LargestOrder& order = Order();
    const QStringList args = {"make", "--chip", "VX43F256C", "--form", order.dir.filePath("out/order.frm"),
                              "--aprom", order.images[0], "--ldrom", order.images[1], "--dataflash",
                              order.images[2], "--spiflash", order.images[3], "--customer", "Bench",
                              "--code", "0001", "--options", order.dir.filePath("options.ini"), "--overwrite"};
    QDir().mkpath(order.dir.filePath("out"));
    for (auto _ : state)
        RunOrFail(state, QStringLiteral(KESTRA_BIN_DIR "/kestra-order"), args);
    state.SetBytesProcessed(state.iterations() * ImageBytes());
}
BENCHMARK(BM_KestraOrderMake)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Raw7zrSameFiles(benchmark::State& state)
{
    const LargestOrder& order = Order();
    const QString archive = order.dir.filePath("raw.7z");
    const QStringList args = QStringList{"a"} + ArchiverPackSettings() + QStringList{"--", archive} + order.images;
    for (auto _ : state) {
        QFile::remove(archive);
        RunOrFail(state, FindArchiver(), args);
    }
    state.SetBytesProcessed(state.iterations() * ImageBytes());
}
BENCHMARK(BM_Raw7zrSameFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
