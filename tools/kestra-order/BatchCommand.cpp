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
#include <cstdio>
#include <future>
#include <memory>
#include <optional>

namespace {

const char* const kImageKeys[kOrderImageCount] = {"aprom", "ldrom", "dataflash", "spiflash"};
const char* const kRequiredKeys[] = {"chip", "form", "customer", "code"};
const char* const kTextKeys[] = {"chip", "form", "customer", "code", "options", "aprom", "ldrom", "dataflash", "spiflash"};
const char* const kSwitchKeys[] = {"overwrite", "strict", "dryRun", "raw"};

template <std::size_t N>
bool IsOneOf(const QString& key, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&key](const char* name) { return key == QLatin1String(name); });
}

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
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the list of orders from standard input");
        return false;
    }
    *list = input.read(kTextFileLimit + 1);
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

BatchLine MakeLine(const QByteArray& text, int number)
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

// The paths an order writes, when it wrote any.
QStringList WrittenPaths(const BatchLine& line)
{
    if (!line.outcome || !line.outcome->written)
        return {};
    const OrderPaths& paths = line.outcome->order.paths;
    return {paths.form, paths.archive, paths.readme};
}

// Whether the order of text would write a file that written names: its
// summary must be read back before that order replaces it.
bool Overwrites(const QByteArray& text, const QStringList& written)
{
    if (written.isEmpty())
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(text);
    const QString form = document.object().value(QStringLiteral("form")).toString();
    if (form.isEmpty())
        return false;
    const OrderPaths paths = OrderPaths::ForForm(QFileInfo(form).absoluteFilePath());
    for (const QString& path : {paths.form, paths.archive, paths.readme})
        if (written.contains(path))
            return true;
    return false;
}

} // namespace

bool ReadBatchRequest(const QJsonObject& line, MakeRequest* request, QString* error)
{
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
    OrderExit worst = OrderWritten;
    int number = 0;
    // Each line is summed and printed on its own thread while the next order
    // is made: its archiver runs meanwhile. One line at a time is pending,
    // so the lines come out in the list's order, each as soon as it is made.
    std::future<void> pending;
    QStringList pendingPaths;
    for (const QByteArray& text : list.split('\n')) {
        ++number;
        if (text.trimmed().isEmpty())
            continue;
        if (pending.valid() && Overwrites(text, pendingPaths))
            pending.get();
        auto line = std::make_shared<BatchLine>(MakeLine(text, number));
        worst = std::max(worst, line->exit);
        if (pending.valid())
            pending.get();
        pendingPaths = WrittenPaths(*line);
        pending = std::async(std::launch::async, [line] {
            PrintJsonLine(LineJson(*line));
            // A build server reads each answer as its order ends.
            std::fflush(stdout);
        });
    }
    if (pending.valid())
        pending.get();
    return worst;
}
