// The pre-flight checks of a chip's largest order (1.27 MiB of images),
// erased (every byte 0xFF, the whole image is read) and random (the erased
// test stops at the first byte).

#include "PreflightWarnings.h"
#include "RomImage.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

RomImage ImageOf(const QString& path, qsizetype size, bool erased)
{
    RomImage image;
    image.strPath = path;
    image.data = QByteArray(size, char(0xFF));
    if (!erased)
        for (char& c : image.data)
            c = char(QRandomGenerator::global()->bounded(256));
    image.nSize = quint32(size);
    return image;
}

void BM_PreflightWarnings(benchmark::State& state)
{
    const bool erased = state.range(0) != 0;
    const RomImage aprom = ImageOf(QStringLiteral("/nonexistent/app.bin"), 0x3F000, erased);
    const RomImage ldrom = ImageOf(QStringLiteral("/nonexistent/ldrom.bin"), 0x2000, erased);
    const RomImage data = ImageOf(QStringLiteral("/nonexistent/data.bin"), 0x1000, erased);
    const RomImage spi = ImageOf(QStringLiteral("/nonexistent/spi.bin"), 0x100000, erased);
    const PreflightImages images{&aprom, &ldrom, &data, &spi};
    for (auto _ : state) {
        const QStringList warnings = PreflightWarnings(images, false, 0);
        if (warnings.size() != (erased ? 4 : 0))
            state.SkipWithError("unexpected warnings");
        benchmark::DoNotOptimize(warnings);
    }
    state.SetBytesProcessed(state.iterations() * (0x3F000 + 0x2000 + 0x1000 + 0x100000));
}

}  // namespace

BENCHMARK(BM_PreflightWarnings)->ArgName("erased")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
