// Image checksums and loading, each beside the limit of this machine on the
// same 16 MiB: memcpy for the sums, a plain open/read/close for loading.

#include "RomImage.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <zlib.h>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr qsizetype kImageSize = 16 << 20;

RomImage MakeImage()
{
    RomImage image;
    image.data.resize(kImageSize);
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

void Bytes(benchmark::State& state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}

// The limit for the sums: one pass that reads and writes every byte.
void BM_Memcpy16MiB(benchmark::State& state)
{
    const RomImage& image = Image();
    QByteArray target(kImageSize, Qt::Uninitialized);
    for (auto _ : state) {
        std::memcpy(target.data(), image.data.constData(), size_t(kImageSize));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    Bytes(state);
}
BENCHMARK(BM_Memcpy16MiB);

void BM_ByteSum16MiB(benchmark::State& state)
{
    const RomImage& image = Image();
    for (auto _ : state)
        benchmark::DoNotOptimize(ByteSum(image));
    Bytes(state);
}
BENCHMARK(BM_ByteSum16MiB);

void BM_Crc32_16MiB(benchmark::State& state)
{
    const RomImage& image = Image();
    for (auto _ : state)
        benchmark::DoNotOptimize(Crc32(image));
    Bytes(state);
}
BENCHMARK(BM_Crc32_16MiB);

// The code these replaced, for the before-and-after figures: the two-chain
// scalar sum and zlib's CRC-32.
void BM_ByteSumScalarBefore16MiB(benchmark::State& state)
{
    const auto* p = reinterpret_cast<const uchar*>(Image().data.constData());
    for (auto _ : state) {
        quint32 even = 0;
        quint32 odd = 0;
        for (qsizetype i = 0; i + 1 < kImageSize; i += 2) {
            even += p[i];
            odd += p[i + 1];
        }
        benchmark::DoNotOptimize(even + odd);
    }
    Bytes(state);
}
BENCHMARK(BM_ByteSumScalarBefore16MiB);

void BM_Crc32ZlibBefore16MiB(benchmark::State& state)
{
    const auto* p = reinterpret_cast<const Bytef*>(Image().data.constData());
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32_z(0L, p, z_size_t(kImageSize)));
    Bytes(state);
}
BENCHMARK(BM_Crc32ZlibBefore16MiB);

// One image file on disk for the loading pair (in the page cache after the
// first round, as an image the user just picked is).
const QString& ImageFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("image.bin"));
        QFile file(p);
        if (file.open(QIODevice::WriteOnly))
            file.write(Image().data);
        return p;
    }();
    return path;
}

// The limit for loading: open, read the whole file into a fresh buffer, close.
void BM_PlainRead16MiB(benchmark::State& state)
{
    const QByteArray name = QFile::encodeName(ImageFile());
    for (auto _ : state) {
        std::unique_ptr<char[]> buffer(new char[size_t(kImageSize)]);
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd >= 0 ? ::read(fd, buffer.get(), size_t(kImageSize)) : -1;
        if (fd >= 0)
            ::close(fd);
        if (got != kImageSize) {
            state.SkipWithError("short read");
            break;
        }
        benchmark::DoNotOptimize(buffer.get());
    }
    Bytes(state);
}
BENCHMARK(BM_PlainRead16MiB);

void BM_LoadWhole16MiB(benchmark::State& state)
{
    const QString& path = ImageFile();
    for (auto _ : state) {
        RomImage image;
        if (!LoadWhole(image, path)) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(image.data.constData());
    }
    Bytes(state);
}
BENCHMARK(BM_LoadWhole16MiB);

} // namespace
