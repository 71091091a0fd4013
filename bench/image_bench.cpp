#include "RomImage.h"

#include <benchmark/benchmark.h>

namespace {

RomImage MakeImage()
{
    RomImage image;
    image.data.resize(16 << 20);
    quint32 x = 0x12345678u;
    for (char& byte : image.data) {
        x = x * 1664525u + 1013904223u;
        byte = char(x >> 24);
    }
    image.nSize = quint32(image.data.size());
    return image;
}

const RomImage& Image()
{
    static const RomImage image = MakeImage();
    return image;
}

void BM_ByteSum16MiB(benchmark::State& state)
{
    const RomImage& image = Image();
    for (auto _ : state)
        benchmark::DoNotOptimize(ByteSum(image));
    state.SetBytesProcessed(int64_t(state.iterations()) * image.data.size());
}
BENCHMARK(BM_ByteSum16MiB);

void BM_Crc32_16MiB(benchmark::State& state)
{
    const RomImage& image = Image();
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(image));
    state.SetBytesProcessed(int64_t(state.iterations()) * image.data.size());
}
BENCHMARK(BM_Crc32_16MiB);

}  // namespace
