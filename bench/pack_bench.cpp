// Packing an order beside its limit, raw 7zr with the same settings on the
// same image files, and the 7zr levels the settings were chosen from.
//
// Image sets: the largest template order (VX48H512: 512 KiB APROM, 16 KiB
// LDROM, 512 KiB data flash, 2 MiB SPI flash) and 16.5 MiB (512 KiB APROM,
// 16 MiB SPI flash), each random and 0xFF-filled. Times are wall time: the
// work runs in the child. Peak memory: this process and its largest child.

#include "FilePack.h"
#include "KestraLib.h"
#include "ModuleInfo.h"
#include "RomImage.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ImageSet {
    QString folder;
    std::vector<RomImage> images;
    QStringList files;
};

// range(0): 0 the largest order, 1 the 16.5 MiB set; range(1): 0 random, 1 0xFF.
const ImageSet& Set(int sizes, int filled)
{
    static QTemporaryDir root;
    static std::map<std::pair<int, int>, ImageSet> sets;
    auto& set = sets[{sizes, filled}];
    if (!set.images.empty())
        return set;
    const std::vector<std::pair<const char*, int>> largest = {
        {"aprom.bin", 512 << 10}, {"ldrom.bin", 16 << 10}, {"dataflash.bin", 512 << 10}, {"spi.bin", 2 << 20}};
    const std::vector<std::pair<const char*, int>> big = {{"aprom.bin", 512 << 10}, {"spi.bin", 16 << 20}};
    set.folder = root.filePath(QStringLiteral("set%1%2").arg(sizes).arg(filled));
    QDir().mkpath(set.folder);
    quint32 x = 0x9E3779B9u + quint32(sizes);
    for (const auto& [name, size] : sizes ? big : largest) {
        const QString path = set.folder + QLatin1Char('/') + QLatin1String(name);
        {
            // Freed before loading, so this process holds each image once, as
            // the dialog does.
            QByteArray bytes(size, '\xFF');
            if (!filled) {
                for (char& b : bytes) {
                    x ^= x << 13;
                    x ^= x >> 17;
                    x ^= x << 5;
                    b = char(x);
                }
            }
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
        RomImage image;
        LoadWhole(image, path);
        set.images.push_back(image);
        set.files << path;
    }
    return set;
}

double MiB(long kilobytes)
{
    return double(kilobytes) / 1024.0;
}

QString SevenZip()
{
    static const QString program = QStandardPaths::findExecutable(QStringLiteral("7zr"));
    return program;
}

// Runs 7zr with arguments, its output to the null device, and waits for it.
bool Run7zr(const QStringList& arguments)
{
    std::vector<QByteArray> owned{QFile::encodeName(SevenZip())};
    for (const QString& argument : arguments)
        owned.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child's own peak memory cannot be read from this process: a forked child
// starts out counting the parent's pages. GNU time runs 7zr from a process of
// its own and reports 7zr's peak alone (KiB in its output file).
const QString kTime = QStringLiteral("/usr/bin/time");

double PeakMiBFrom(const QString& timeOutput)
{
    QFile file(timeOutput);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    long peak = -1;
    for (const QByteArray& line : file.readAll().split('\n')) {
        bool ok = false;
        const long value = line.trimmed().toLong(&ok);
        if (ok)
            peak = std::max(peak, value);
    }
    return peak < 0 ? -1 : MiB(peak);
}

double SelfPeakMiB()
{
    rusage self {};
    getrusage(RUSAGE_SELF, &self);
    return MiB(self.ru_maxrss);
}

// The limit: 7zr with the same settings straight on the image files.
void RawArchiver(benchmark::State& state)
{
    const ImageSet& set = Set(int(state.range(0)), int(state.range(1)));
    const QString archive = set.folder + QStringLiteral("/raw.7z");
    QStringList arguments{QStringLiteral("a")};
    arguments += ArchiverPackSettings();
    arguments << QStringLiteral("-spd") << QStringLiteral("--") << archive;
    arguments += set.files;
    for (auto _ : state) {
        QFile::remove(archive);
        if (!Run7zr(arguments)) {
            state.SkipWithError("7zr failed");
            break;
        }
    }
    state.counters["archive_bytes"] = double(QFileInfo(archive).size());
}

// An order's packing: stage the loaded images, pack them over the archive
// of the last round, remove the staged files.
void PackOrder(benchmark::State& state)
{
    const ImageSet& set = Set(int(state.range(0)), int(state.range(1)));
    const QString archive = set.folder + QStringLiteral("/order.7z");
    for (auto _ : state) {
        C_FilePack pack;
        bool ok = true;
        for (const RomImage& image : set.images)
            ok = ok && pack.AddImage(image, QStringLiteral("APROM"));
        if (!ok || !pack.Pack(archive)) {
            state.SkipWithError("pack failed");
            break;
        }
    }
    state.counters["archive_bytes"] = double(QFileInfo(archive).size());
}

// The peak memory of an order's packing: this process (run one set alone,
// with --benchmark_filter, for its own figure) and the 7zr it starts, which
// runs under GNU time through a "7zr" beside the module.
void PackOrderMemory(benchmark::State& state)
{
    if (!QFileInfo(kTime).isExecutable()) {
        state.SkipWithError("needs GNU time (/usr/bin/time)");
        return;
    }
    const ImageSet& set = Set(int(state.range(0)), int(state.range(1)));
    QTemporaryDir module;
    const QString peaks = module.filePath(QStringLiteral("peaks"));
    const QString wrapper = module.filePath(QStringLiteral("7zr"));
    QFile script(wrapper);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nexec " + QFile::encodeName(kTime) + " -f %M -a -o '" + QFile::encodeName(peaks) + "' '"
                 + QFile::encodeName(SevenZip()) + "' \"$@\"\n");
    script.close();
    QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetModuleFolderForTesting(module.path());
    const QString archive = set.folder + QStringLiteral("/memory.7z");
    for (auto _ : state) {
        C_FilePack pack;
        bool ok = true;
        for (const RomImage& image : set.images)
            ok = ok && pack.AddImage(image, QStringLiteral("APROM"));
        if (!ok || !pack.Pack(archive)) {
            state.SkipWithError("pack failed");
            break;
        }
    }
    SetModuleFolderForTesting(QString());
    const double child = PeakMiBFrom(peaks);
    state.counters["self_peak_MiB"] = SelfPeakMiB();
    state.counters["child_peak_MiB"] = child;
    state.counters["sum_MiB"] = SelfPeakMiB() + child;
}

// Staging alone, the part of an order's packing that raw 7zr does not do.
void StageOnly(benchmark::State& state)
{
    const ImageSet& set = Set(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        C_FilePack pack;
        for (const RomImage& image : set.images)
            benchmark::DoNotOptimize(pack.AddImage(image, QStringLiteral("APROM")));
    }
}

const std::vector<std::vector<int64_t>> kSets = {{0, 1}, {0, 1}};

BENCHMARK(RawArchiver)->ArgsProduct(kSets)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PackOrder)->ArgsProduct(kSets)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(StageOnly)->ArgsProduct(kSets)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(PackOrderMemory)->ArgsProduct(kSets)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The levels the settings were chosen from, on the same sets: range(2)
// indexes kLevels. Times include GNU time's own start, about a millisecond.
const std::vector<QStringList> kLevels = {
    {"-mx=0"},
    {"-mx=1", "-mmt=1"},
    {"-mx=1", "-mmt=2"},
    {"-mx=1", "-mmt=4"},
    {"-mx=3", "-mmt=4"},
    {"-mx=5"},
};

void ArchiverLevels(benchmark::State& state)
{
    const ImageSet& set = Set(int(state.range(0)), int(state.range(1)));
    const QString archive = set.folder + QStringLiteral("/level.7z");
    QTemporaryDir scratch;
    const QString peaks = scratch.filePath(QStringLiteral("peaks"));
    const bool timed = QFileInfo(kTime).isExecutable();
    QStringList arguments;
    if (timed)
        arguments << QStringLiteral("-f") << QStringLiteral("%M") << QStringLiteral("-a") << QStringLiteral("-o") << peaks
                  << SevenZip();
    arguments << QStringLiteral("a") << QStringLiteral("-t7z") << QStringLiteral("-bd");
    arguments += kLevels[size_t(state.range(2))];
    arguments << QStringLiteral("-spd") << QStringLiteral("--") << archive;
    arguments += set.files;
    for (auto _ : state) {
        QFile::remove(archive);
        QProcess run;
        run.setStandardInputFile(QProcess::nullDevice());
        run.setStandardOutputFile(QProcess::nullDevice());
        run.start(timed ? kTime : SevenZip(), arguments);
        run.waitForFinished(-1);
    }
    state.SetLabel(kLevels[size_t(state.range(2))].join(u' ').toStdString());
    state.counters["child_peak_MiB"] = timed ? PeakMiBFrom(peaks) : -1;
    state.counters["archive_bytes"] = double(QFileInfo(archive).size());
}
BENCHMARK(ArchiverLevels)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1, 2, 3, 4, 5}})
    ->UseRealTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

} // namespace
