// PC1 deciphering speed: a 1 MiB container file to file, and a 1 MiB block in memory.

#include "EncryptNewPC1.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <random>

namespace {

// Both benchmarks prepare their random input before the timed loop, so setup stays out of the
// figures, and both report throughput against kSize.
constexpr int kSize = 1024 * 1024;

QByteArray RandomBytes(int size)
{
    // The fixed seed yields the same bytes on every run, which keeps figures comparable between
    // runs.
    std::mt19937 rng(1);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(rng() & 0xFF);
    return bytes;
}

void DecryptContainerFile(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.ini"));
    QFile file(plain);
    if (!file.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the plain file");
        return;
    }
    file.write(RandomBytes(kSize));
    // Closing flushes QFile's buffer, so EncryptFile, which gets only the path, finds the whole
    // megabyte on disk.
    file.close();
    const QString container = dir.filePath(QStringLiteral("plain.cfg"));
    C_EncryptNewPC1 engine;
    if (engine.EncryptFile(plain, container, "bench", nullptr) != ENCRYPT_OK) {
        state.SkipWithError("cannot write the container");
        return;
    }
    for (auto _ : state) {
        QString destination = dir.filePath(QStringLiteral("out.ini"));
        if (engine.DecryptFile(container, destination, "bench", nullptr) != ENCRYPT_OK) {
            state.SkipWithError("deciphering failed");
            return;
        }
    }
    // Counts plain bytes per round, whatever the container's own size: 10 rounds give 10,485,760
    // bytes.
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(DecryptContainerFile)->Unit(benchmark::kMillisecond);

void DecryptBlockInMemory(benchmark::State& state)
{
    C_EncryptNewPC1 engine;
    // Random bytes can stand in for cipher text because the deciphered result is never compared
    // with anything.
    const QByteArray cipher = RandomBytes(kSize);
    // Allocated once and overwritten each round, so the loop times no allocation.
    QByteArray plain(kSize, Qt::Uninitialized);
    for (auto _ : state) {
        engine.DecryptBlock(reinterpret_cast<const quint8*>(cipher.constData()),
                            reinterpret_cast<quint8*>(plain.data()), kSize);
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(DecryptBlockInMemory)->Unit(benchmark::kMillisecond);

} // namespace
