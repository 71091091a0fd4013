// Loading the bundled chip property file (decipher + parse) and warm lookups.

#include "ItemProperty.h"

#include <benchmark/benchmark.h>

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

} // namespace
