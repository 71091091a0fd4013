#include "BatchCommand.h"

#include "OrderSummary.h"
#include "RegularFile.h"
#include "ToolOutput.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// The order matters: ReadBatchRequest stores the path under entry i in images[i]. If
// kOrderImageCount grows without a new key here, the last entry is null.
const char* const kImageKeys[kOrderImageCount] = {"aprom", "ldrom", "dataflash", "spiflash"};
const char* const kRequiredKeys[] = {"chip", "form", "customer", "code"};
const char* const kTextKeys[] = {"chip", "form", "customer", "code", "options", "aprom", "ldrom", "dataflash", "spiflash"};
const char* const kSwitchKeys[] = {"overwrite", "strict", "dryRun", "raw"};

// Taking the array by reference lets N follow each list's length. The comparison is
// case-sensitive, so "Chip" is an unknown key.
template <std::size_t N>
bool IsOneOf(const QString& key, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&key](const char* name) { return key == QLatin1String(name); });
}

// Stops at the first fault. A good key takes the continue, so the return inside the loop is
// reached only with *error set.
bool CheckKeys(const QJsonObject& line, QString* error)
{
    for (auto it = line.constBegin(); it != line.constEnd(); ++it) {
        const QString& key = it.key();
        if (IsOneOf(key, kTextKeys) && !it.value().isString())
            *error = QStringLiteral("\"%1\" needs a text").arg(key);
        else if (IsOneOf(key, kSwitchKeys) && !it.value().isBool())
            *error = QStringLiteral("\"%1\" needs true or false").arg(key);
        else if (!IsOneOf(key, kTextKeys) && !IsOneOf(key, kSwitchKeys))
            *error = QStringLiteral("unknown key \"%1\"").arg(key);
        else
            continue;
        return false;
    }
    // A missing key also reads as an empty text, so leaving out "code" and giving it as "" are
    // refused alike.
    for (const char* required : kRequiredKeys)
        if (line.value(QLatin1String(required)).toString().isEmpty()) {
            *error = QStringLiteral("an order needs \"%1\"").arg(QLatin1String(required));
            return false;
        }
    // A file named by an empty text would silently drop a file, as in make.
    for (const char* file : {"options", "aprom", "ldrom", "dataflash", "spiflash"})
        if (line.contains(QLatin1String(file)) && line.value(QLatin1String(file)).toString().isEmpty()) {
            *error = QStringLiteral("\"%1\" needs a path, not an empty text").arg(QLatin1String(file));
            return false;
        }
    return true;
}

bool ReadList(const QString& path, QByteArray* list, QString* error)
{
    if (path != QLatin1String("-"))
        return ReadRegularFile(path, kTextFileLimit, list, error);
    // A QFile opened on an existing stream leaves it open when it is destroyed.
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the list of orders from standard input");
        return false;
    }
    *list = input.read(kTextFileLimit + 1);
    // One byte more than the limit was asked for, which tells a list of exactly the limit from a
    // longer one: with a limit of 1000, a size of 1001 means too large.
    if (list->size() > kTextFileLimit) {
        *error = QStringLiteral("the list of orders on standard input is larger than %1 bytes").arg(kTextFileLimit);
        return false;
    }
    return true;
}

QJsonObject LineRefused(int number, const QString& error)
{
    PrintError(QStringLiteral("line %1: %2").arg(number).arg(error));
    return QJsonObject{{QStringLiteral("command"), QStringLiteral("make")},
                       {QStringLiteral("exitCode"), int(OrderUsageError)},
                       {QStringLiteral("messages"), QJsonArray{error}}};
}

// One line of the list: its order made, or why it was refused. The JSON line
// is made from it afterwards (LineJson), while the next order is made.
struct BatchLine
{
    int number = 0;
    OrderExit exit = OrderUsageError;
    std::optional<MakeOutcome> outcome;  // none when the line was refused
    bool dryRun = false;
    QString error;
};

BatchLine MakeLine(const QByteArray& text, int number, const std::function<void()>& packed)
{
    BatchLine line;
    line.number = number;
    QJsonParseError parsed;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parsed);
    MakeRequest request;
    if (parsed.error != QJsonParseError::NoError || !document.isObject())
        line.error = QStringLiteral("not a JSON object: %1").arg(parsed.error != QJsonParseError::NoError
                                                                    ? parsed.errorString()
                                                                    : QStringLiteral("another JSON value"));
    else if (ReadBatchRequest(document.object(), &request, &line.error)) {
        request.packed = packed;
        line.outcome = MakeOrder(request);
        line.exit = line.outcome->exit;
        line.dryRun = request.dryRun;
    }
    return line;
}

// The line's summary: the files written are read back for their sums, and
// the images' bytes summed, which takes a few milliseconds an order.
QJsonObject LineJson(const BatchLine& line)
{
    QJsonObject json = line.outcome ? OrderSummaryJson(*line.outcome, line.dryRun) : LineRefused(line.number, line.error);
    json.insert(QStringLiteral("line"), line.number);
    return json;
}

// The paths the order of text would write; none for a line without a form.
QStringList OutputPaths(const QByteArray& text)
{
    const QString form = QJsonDocument::fromJson(text).object().value(QStringLiteral("form")).toString();
    if (form.isEmpty())
        return {};
    const OrderPaths paths = OrderPaths::ForForm(QFileInfo(form).absoluteFilePath());
    return {paths.form, paths.archive, paths.readme};
}

bool SharePaths(const QStringList& one, const QStringList& other)
{
    return std::any_of(one.begin(), one.end(), [&other](const QString& path) { return other.contains(path); });
}

// One line on its own thread: its order made, summed and printed. The next
// line may start once this one's archiver has ended (packed), while this one
// syncs and puts its files in place; the lines are printed in the list's
// order (after printedBefore).
struct LineRun
{
    QStringList paths;
    std::shared_future<void> packed;
    std::shared_future<void> printed;
    std::future<void> done;
};

LineRun StartLine(const QByteArray& text, int number, const QStringList& paths,
                  const std::shared_future<void>& printedBefore, std::atomic<int>* worst)
{
    LineRun run;
    run.paths = paths;
    auto packed = std::make_shared<std::promise<void>>();
    auto printed = std::make_shared<std::promise<void>>();
    run.packed = packed->get_future().share();
    run.printed = printed->get_future().share();
    run.done = std::async(std::launch::async, [text, number, printedBefore, worst, packed, printed] {
        auto signalled = std::make_shared<std::once_flag>();
        const auto signalPacked = [packed, signalled] { std::call_once(*signalled, [&packed] { packed->set_value(); }); };
        const BatchLine line = MakeLine(text, number, signalPacked);
        signalPacked();
        int seen = worst->load();
        while (int(line.exit) > seen && !worst->compare_exchange_weak(seen, int(line.exit))) {
        }
        const QJsonObject json = LineJson(line);
        if (printedBefore.valid())
            printedBefore.wait();
        PrintJsonLine(json);
        // A build server reads each answer as its order ends.
        std::fflush(stdout);
        printed->set_value();
    });
    return run;
}

} // namespace

bool ReadBatchRequest(const QJsonObject& line, MakeRequest* request, QString* error)
{
    // Nothing is copied before every key has passed, so a refused line leaves *request as it was.
    // The conversions below then yield an empty text or false only for a key left out or a switch
    // set to false.
    if (!CheckKeys(line, error))
        return false;
    const auto text = [&line](const char* key) { return line.value(QLatin1String(key)).toString(); };
    request->chip = text("chip");
    request->form = text("form");
    request->customer = text("customer");
    request->code = text("code");
    request->optionsFile = text("options");
    for (int i = 0; i < kOrderImageCount; ++i)
        request->images[i] = text(kImageKeys[i]);
    request->overwrite = line.value(QLatin1String("overwrite")).toBool();
    request->strict = line.value(QLatin1String("strict")).toBool();
    request->dryRun = line.value(QLatin1String("dryRun")).toBool();
    // The single "raw" switch applies to every image; a line cannot choose it for one image alone.
    std::fill(std::begin(request->rawImages), std::end(request->rawImages), line.value(QLatin1String("raw")).toBool());
    return true;
}

OrderExit RunBatch(const QString& path)
{
    QByteArray list;
    QString error;
    if (!ReadList(path, &list, &error)) {
        PrintError(error);
        return OrderUsageError;
    }
    std::atomic<int> worst{int(OrderWritten)};
    int number = 0;
    // Two lines at most are on their way: one putting its files in place
    // while the next one is made. A line that writes the files of the one
    // before waits until that one is done.
    std::vector<LineRun> runs;
    std::shared_future<void> printed;
    for (const QByteArray& text : list.split('\n')) {
        ++number;
        if (text.trimmed().isEmpty())
            continue;
        const QStringList paths = OutputPaths(text);
        if (!runs.empty()) {
            LineRun& last = runs.back();
            if (SharePaths(paths, last.paths))
                last.done.wait();
            else
                last.packed.wait();
            for (size_t i = 0; i + 1 < runs.size(); ++i)
                runs[i].done.wait();
            runs.erase(runs.begin(), runs.end() - 1);
        }
        runs.push_back(StartLine(text, number, paths, printed, &worst));
        printed = runs.back().printed;
    }
    for (LineRun& run : runs)
        run.done.wait();
    return OrderExit(worst.load());
}
