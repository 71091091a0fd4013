/*
 * Reports a MakeOutcome as JSON or as dry-run text, and changes nothing in it. Both forms decode
 * the order's words through DecodedValues, so they show the same option values. File and archive
 * facts are gathered only when the outcome says it was written; the files are then read from disk
 * again, while the archive entries come from the content in memory.
 */
#include "OrderSummary.h"

#include "ChipDescription.h"
#include "OptionJson.h"
#include "OrderCodec.h"
#include "RomImage.h"
#include "Sha256.h"

#include <QFile>
#include <QJsonArray>

namespace {

// Checksums at one width everywhere: the 32-bit byte sum, the CRC-32, SHA-256.
QJsonObject BytesFacts(const QByteArray& bytes)
{
    // The size is passed as a double, the number type of JSON, which is exact up to 2^53 bytes.
    return QJsonObject{
        {QStringLiteral("size"), double(bytes.size())},
        {QStringLiteral("byteSum"), Hex8(ByteSumBytes(bytes))},
        {QStringLiteral("crc32"), Hex8(Crc32Bytes(bytes))},
        {QStringLiteral("sha256"), Sha256Hex(bytes)}};
}

// The three files as they stand after the write, read back.
QJsonArray FilesJson(const OrderPaths& paths)
{
    QJsonArray files;
    const QList<QPair<QString, QString>> written = {{QStringLiteral("form"), paths.form},
                                                    {QStringLiteral("archive"), paths.archive},
                                                    {QStringLiteral("readme"), paths.readme}};
    for (const auto& [kind, path] : written) {
        QFile file(path);
        // A file that does not open is left out without an error, so the array can hold fewer than
        // three entries.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QJsonObject facts = BytesFacts(file.readAll());
        facts[QStringLiteral("kind")] = kind;
        facts[QStringLiteral("path")] = path;
        files.append(facts);
    }
    return files;
}

QJsonArray ArchiveJson(const OrderContent& content)
{
    QJsonArray entries;
    for (const ArchiveImage& image : content.images) {
        // The checksums cover the image's bytes as held in the order content, not the file named
        // under "source".
        QJsonObject entry = BytesFacts(image.bytes);
        entry[QStringLiteral("name")] = image.name;
        entry[QStringLiteral("source")] = image.sourcePath;
        entry[QStringLiteral("sourceFormat")] = FirmwareFormatName(image.sourceFormat);
        entries.append(entry);
    }
    return entries;
}

OptionValues DecodedValues(const Order& order)
{
    // Without a family there is nothing to dereference, and without words nothing to decode; the
    // empty result makes each lookup give an empty string.
    if (order.family == nullptr || order.words.isEmpty())
        return OptionValues();
    return Decode(*order.family, order.chip, order.words);
}

} // namespace

// "options", "files" and "archive" are present in every summary, as empty arrays when there is
// nothing to tell. Only "paths" can be missing, so a reader must test for that key.
QJsonObject OrderSummaryJson(const MakeOutcome& outcome, bool dryRun)
{
    const Order& order = outcome.order;
    QJsonObject json{{QStringLiteral("command"), QStringLiteral("make")},
                     {QStringLiteral("chip"), order.chip.name},
                     {QStringLiteral("family"), order.chip.family},
                     {QStringLiteral("exitCode"), int(outcome.exit)},
                     {QStringLiteral("dryRun"), dryRun},
                     {QStringLiteral("words"), WordsJson(order.words)},
                     {QStringLiteral("messages"), QJsonArray::fromStringList(outcome.errors)},
                     {QStringLiteral("warnings"), QJsonArray::fromStringList(outcome.warnings)}};
    // The family pointer is tested before both dereferences; an order that failed before its
    // family was known gets an empty array.
    json[QStringLiteral("options")] =
        order.family ? DecodedOptionsJson(OfferedOptions(*order.family, order.chip), DecodedValues(order)) : QJsonArray();
    json[QStringLiteral("files")] = outcome.written ? FilesJson(order.paths) : QJsonArray();
    json[QStringLiteral("archive")] = outcome.written ? ArchiveJson(outcome.content) : QJsonArray();
    if (!order.paths.IsEmpty())
        json[QStringLiteral("paths")] = QJsonObject{{QStringLiteral("form"), order.paths.form},
                                                    {QStringLiteral("archive"), order.paths.archive},
                                                    {QStringLiteral("readme"), order.paths.readme}};
    return json;
}

// Looks at neither outcome.written nor outcome.errors and says "nothing written" in any case, so
// it fits only a dry run.
QString DryRunText(const MakeOutcome& outcome)
{
    const Order& order = outcome.order;
    QString text = QStringLiteral("%1 (%2), nothing written\n").arg(order.chip.name, order.chip.family);
    // One line for each word, numbered from 0: two words give Config0 and Config1.
    for (int i = 0; i < order.words.size(); ++i)
        text += QStringLiteral("Config%1 %2\n").arg(i).arg(Hex8(order.words.at(i)));
    if (order.family != nullptr) {
        const OptionValues decoded = DecodedValues(order);
        for (const FamilyOption* option : OfferedOptions(*order.family, order.chip)) {
            // An empty value means the decoded words gave none for this option, and the text says
            // so instead of looking up a choice.
            const QString value = decoded.value(option->key);
            text += QStringLiteral("  %1 = %2\n")
                        .arg(option->key, value.isEmpty() ? QStringLiteral("(no value of the list)")
                                                          : ChoiceText(*option, value));
        }
    }
    for (const QString& warning : outcome.warnings)
        text += QStringLiteral("warning: %1\n").arg(warning);
    text += QStringLiteral("would write %1, %2 and %3\n").arg(order.paths.form, order.paths.archive, order.paths.readme);
    return text;
}
