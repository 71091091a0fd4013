// Loading the bundled chip property file beside its limit (decipher + parse of
// the same bytes already in memory), warm lookups, and lookups through
// inheritance graphs that explode when unrolled.

#include "EncryptNewPC1.h"
#include "IniDocument.h"
#include "ItemProperty.h"
#include "KestraBuildConfig.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kCfgPath = QStringLiteral(KESTRA_BIN_DIR "/ChipProperty.cfg");

void LoadBundledFile(benchmark::State& state)
{
    for (auto _ : state) {
        C_ItemProperty root(QStringLiteral("AureloKestra"), kCfgPath);
        if (!root.IsValid()) {
            state.SkipWithError("ChipProperty.cfg did not load");
            break;
        }
        benchmark::DoNotOptimize(root.Document());
    }
}
BENCHMARK(LoadBundledFile)->Unit(benchmark::kMicrosecond);

// The limit: the enciphered data part already in memory, deciphered with the
// same key and parsed, with no file access at all.
void DecipherAndParseInMemory(benchmark::State& state)
{
    QFile file(kCfgPath);
    C_EncryptNewPC1 engine;
    if (!file.open(QIODevice::ReadOnly) || !engine.ReadHeader(file) || engine.Passwords().isEmpty()) {
        state.SkipWithError("ChipProperty.cfg is not a container with a password");
        return;
    }
    const QByteArray key = engine.Passwords().first();
    const QByteArray cipher = file.readAll();
    for (auto _ : state) {
        QByteArray plain = cipher;
        plain.detach();
        C_PC1Stream stream;
        stream.Setup(key.constData());
        stream.Decipher(reinterpret_cast<quint8*>(plain.data()), plain.size());
        C_IniDocument document;
        document.Parse(plain);
        benchmark::DoNotOptimize(document.SectionCount());
    }
}
BENCHMARK(DecipherAndParseInMemory)->Unit(benchmark::kMicrosecond);

void WarmInheritedLookup(benchmark::State& state)
{
    C_ItemProperty root(QStringLiteral("AureloKestra"), kCfgPath);
    C_ItemProperty chip(root.Document(), QStringLiteral("VX36U16A"));
    const QString key = QStringLiteral("DefaultCfg");
    int count = 0;
    if (!chip.GetStringList(key, &count)) {
        state.SkipWithError("VX36U16A has no DefaultCfg");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(chip.GetUIntList(key, &count));
        benchmark::DoNotOptimize(chip.GetUInt(QStringLiteral("ApRomSize")));
        benchmark::DoNotOptimize(chip.IsA(QStringLiteral("VX36")));
    }
}
BENCHMARK(WarmInheritedLookup);

// A plain file of N levels that each name the next level twice (range(1) 0)
// or two parents sharing the next level (1): load it and answer what
// kestra-chips asks of a chip, misses included.
void ExplodingInheritance(benchmark::State& state)
{
    const int levels = int(state.range(0));
    const bool twoParents = state.range(1) != 0;
    QByteArray ini = "[S0]\nISA = [A1], [B1]\n";
    for (int i = 1; i < levels; ++i) {
        for (const char* side : {"A", "B"}) {
            ini += QStringLiteral("[%1%2]\nISA = [A%3], [%4%3]\n")
                       .arg(QLatin1String(side))
                       .arg(i)
                       .arg(i + 1)
                       .arg(QLatin1String(twoParents ? "B" : "A"))
                       .toLatin1();
        }
    }
    ini += QStringLiteral("[A%1]\nLDROM = 1\n[B%1]\n").arg(levels).toLatin1();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chips.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    file.close();
    const char* const keys[] = {"IsOTP", "CustomerCodeChip", "DedicatedChipFor", "ApRomSize", "LDROM",
                                "LdRomSize", "HasDataFlash", "HasEmbeddedSPIF", "EmbeddedSPIFSize"};
    const char* const families[] = {"VX36", "VX31", "VX48", "VX43", "TQ600", "F065"};
    for (auto _ : state) {
        C_ItemProperty chip(QStringLiteral("S0"), path);
        for (const char* key : keys)
            benchmark::DoNotOptimize(chip.GetString(QString::fromLatin1(key)));
        for (const char* family : families)
            benchmark::DoNotOptimize(chip.IsA(QString::fromLatin1(family)));
        if (!chip.GetBool(QStringLiteral("LDROM"))) {
            state.SkipWithError("LDROM not inherited");
            break;
        }
    }
    state.counters["file_bytes"] = double(ini.size());
}
BENCHMARK(ExplodingInheritance)
    ->ArgsProduct({{20, 24, 30}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
