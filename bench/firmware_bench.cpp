// Converting the largest image a chip takes (VX36S32A's 4 MiB SPI flash)
// from Intel HEX, S-record and ELF to its memory image, beside
// `objcopy -O binary` of the same file run as a child. Both read the file
// and write the image to a file, so the figures compare like with like.

#include "FirmwareFile.h"
#include "RegularFile.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr qsizetype kImageSize = 4 << 20;

// Runs argv to its end; its exit status, or -1 when it cannot start.
int Run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

struct Fixture
{
    QTemporaryDir dir;
    std::string raw;
    std::string hex;
    std::string srec;
    std::string elf;
    std::string out;

    Fixture()
    {
        QByteArray bytes(kImageSize, Qt::Uninitialized);
        quint32 x = 0x12345678u;
        for (char& byte : bytes) {
            x = x * 1664525u + 1013904223u;
            byte = char(x >> 24);
        }
        raw = Path("spi.bin");
        hex = Path("spi.hex");
        srec = Path("spi.s19");
        elf = Path("spi.elf");
        out = Path("out.bin");
        QFile file(QString::fromStdString(raw));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            std::abort();
        file.close();
        // The ELF's section is loadable, as a linker's output is; objcopy
        // gives it a program header when it writes an executable.
        if (Run({"objcopy", "-I", "binary", "-O", "ihex", raw, hex}) != 0
            || Run({"objcopy", "-I", "binary", "-O", "srec", "--srec-forceS3", raw, srec}) != 0
            || Run({"objcopy", "-I", "binary", "-O", "elf32-i386", "-B", "i386", raw, Path("spi.o")}) != 0
            || Run({"ld", "-m", "elf_i386", "-Ttext=0", "-Tdata=0", "-o", elf, Path("spi.o")}) != 0)
            std::abort();
    }

    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

const Fixture& Files()
{
    static const Fixture fixture;
    return fixture;
}

// What the order does with a chosen file, and the write of the image the
// archive would take from it.
void Convert(benchmark::State& state, const std::string& path)
{
    FirmwarePlacement placement;
    placement.memory = QStringLiteral("SPI Flash");
    placement.baseStated = false;
    placement.size = kImageSize;
    const QString in = QString::fromStdString(path);
    const QString out = QString::fromStdString(Files().out);
    for (auto _ : state) {
        QByteArray bytes;
        QString error;
        FirmwareFile file;
        QByteArray image;
        if (!ReadRegularFile(in, kFirmwareFileLimit, &bytes, &error) || !file.Read(bytes, in, &error)
            || !file.Place(placement, &image, &error) || image.size() != kImageSize) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
        // Written as objcopy writes its output: in place, without a sync.
        QFile saved(out);
        if (!saved.open(QIODevice::WriteOnly | QIODevice::Truncate) || saved.write(image) != image.size()) {
            state.SkipWithError("cannot write the image");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}

void Objcopy(benchmark::State& state, const std::string& path, const char* format)
{
    for (auto _ : state) {
        if (Run({"objcopy", "-I", format, "-O", "binary", path, Files().out}) != 0) {
            state.SkipWithError("objcopy failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kImageSize);
}

void BM_ConvertIntelHex(benchmark::State& state) { Convert(state, Files().hex); }
void BM_ObjcopyIntelHex(benchmark::State& state) { Objcopy(state, Files().hex, "ihex"); }
void BM_ConvertSRecord(benchmark::State& state) { Convert(state, Files().srec); }
void BM_ObjcopySRecord(benchmark::State& state) { Objcopy(state, Files().srec, "srec"); }
void BM_ConvertElf(benchmark::State& state) { Convert(state, Files().elf); }
void BM_ObjcopyElf(benchmark::State& state) { Objcopy(state, Files().elf, "elf32-i386"); }

BENCHMARK(BM_ConvertIntelHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjcopyIntelHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertSRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjcopySRecord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertElf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ObjcopyElf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
