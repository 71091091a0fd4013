#include "OrderSummary.h"

#include "ChildProcess.h"
#include "KestraLib.h"
#include "RomImage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

QJsonObject BytesFacts(const QByteArray& bytes)
{
    QJsonObject facts;
    facts[QStringLiteral("size")] = double(bytes.size());
    facts[QStringLiteral("byteSum")] = Hex8(ByteSumBytes(bytes));
    facts[QStringLiteral("crc32")] = Hex8(Crc32Bytes(bytes));
    facts[QStringLiteral("sha256")] =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    return facts;
}

QJsonArray WordsJson(const QList<quint32>& words)
{
    QJsonArray array;
    for (quint32 dwWord : words)
        array.append(Hex8(dwWord));
    return array;
}

QJsonObject OptionJson(const ChipOption& option)
{
    QJsonObject json;
    json[QStringLiteral("key")] = option.strKey;
    json[QStringLiteral("caption")] = option.strCaption;
    json[QStringLiteral("control")] = option.nControlId;
    static const char* const kKinds[] = {"check", "list", "text", "radio"};
    json[QStringLiteral("kind")] = QLatin1String(option.nKind >= 0 && option.nKind < 4 ? kKinds[option.nKind] : "");
    if (option.nWord >= 0) {
        json[QStringLiteral("word")] = QStringLiteral("Config%1").arg(option.nWord);
        json[QStringLiteral("mask")] = Hex8(option.dwMask);
    }
    return json;
}

QJsonArray DecodedJson(const QList<DecodedOption>& decoded)
{
    QJsonArray options;
    for (const DecodedOption& option : decoded) {
        QJsonObject entry = OptionJson(option.option);
        entry[QStringLiteral("value")] = option.strValue;
        entry[QStringLiteral("text")] = option.option.TextOf(option.strValue);
        options.append(entry);
    }
    return options;
}

// The entry names of an archive in stored order, from the archiver's
// technical listing.
QStringList ArchiveNames(const QByteArray& listing)
{
    QStringList names;
    const int nEntries = listing.indexOf("\n----------");
    if (nEntries < 0)
        return names;
    for (const QByteArray& line : listing.mid(nEntries).split('\n')) {
        const QByteArray trimmed = line.endsWith('\r') ? line.chopped(1) : line;
        if (trimmed.startsWith("Path = "))
            names.append(QString::fromUtf8(trimmed.mid(7)));
    }
    return names;
}

bool RunArchiver(const QStringList& arguments, QByteArray* pOutput, QString* pError)
{
    const QString strArchiver = FindArchiver();
    C_ChildProcess child;
    if (strArchiver.isEmpty() || !child.Start(strArchiver, arguments) || !child.ReadAll(*pOutput)
        || child.ExitCode() != 0) {
        *pError = strArchiver.isEmpty() ? MissingArchiverText()
                                        : QStringLiteral("7zr failed: %1").arg(QString::fromLocal8Bit(*pOutput));
        return false;
    }
    return true;
}

} // namespace

QString Hex8(quint32 dwValue)
{
    return QStringLiteral("0x") + QString::number(dwValue, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

bool FileFacts(const QString& strPath, QJsonObject* pFacts)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *pFacts = BytesFacts(file.readAll());
    (*pFacts)[QStringLiteral("path")] = strPath;
    return true;
}

bool ArchiveFacts(const QString& strArchive, QJsonArray* pEntries, QString* pError)
{
    QByteArray listing;
    if (!RunArchiver({QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("--"), strArchive}, &listing,
                     pError))
        return false;
    QTemporaryDir dir;
    QByteArray output;
    if (!dir.isValid()
        || !RunArchiver({QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-o") + dir.path(),
                         QStringLiteral("--"), strArchive},
                        &output, pError))
        return false;
    for (const QString& strName : ArchiveNames(listing)) {
        QFile file(QDir(dir.path()).filePath(strName));
        if (!file.open(QIODevice::ReadOnly)) {
            *pError = QStringLiteral("cannot read %1 from %2").arg(strName, strArchive);
            return false;
        }
        QJsonObject entry = BytesFacts(file.readAll());
        entry[QStringLiteral("name")] = strName;
        pEntries->append(entry);
    }
    return true;
}

QJsonObject OrderJson(const OrderRequest& request, const OrderResult& result, const ChipDescription* pChip)
{
    QJsonObject json;
    json[QStringLiteral("chip")] = request.strChip;
    json[QStringLiteral("family")] = result.strFamily;
    json[QStringLiteral("exitCode")] = result.nExit;
    json[QStringLiteral("configWords")] = WordsJson(result.words);
    QJsonArray messages;
    for (const QString& strMessage : result.messages)
        messages.append(strMessage);
    json[QStringLiteral("messages")] = messages;
    json[QStringLiteral("warnings")] = QJsonArray::fromStringList(result.warnings);

    if (pChip != nullptr) {
        QList<DecodedOption> decoded;
        QList<quint32> outside;
        QString strError;
        if (result.words.isEmpty() || !DecodeWords(*pChip, result.words, &decoded, &outside, &strError))
            decoded.clear();
        json[QStringLiteral("options")] = DecodedJson(decoded);
    }

    QJsonArray files;
    const QList<QPair<QString, QString>> written = {{QStringLiteral("form"), result.strFormPath},
                                                    {QStringLiteral("archive"), result.strArchivePath},
                                                    {QStringLiteral("readme"), result.strReadmePath}};
    if (result.nExit == OrderWritten)
        for (const auto& [strKind, strPath] : written) {
            QJsonObject facts;
            if (FileFacts(strPath, &facts)) {
                facts[QStringLiteral("kind")] = strKind;
                files.append(facts);
            }
        }
    json[QStringLiteral("files")] = files;
    QJsonArray entries;
    QString strError;
    if (result.nExit == OrderWritten && !ArchiveFacts(result.strArchivePath, &entries, &strError))
        json[QStringLiteral("archiveError")] = strError;
    json[QStringLiteral("archive")] = entries;
    return json;
}

QJsonObject OptionsJson(const ChipDescription& chip)
{
    QJsonObject json;
    json[QStringLiteral("chip")] = chip.strChip;
    json[QStringLiteral("family")] = chip.strFamily;
    QJsonArray memories;
    for (const ChipMemory& memory : chip.memories) {
        QJsonObject entry;
        entry[QStringLiteral("name")] = memory.strName;
        entry[QStringLiteral("present")] = memory.bPresent;
        entry[QStringLiteral("size")] = double(memory.nSize);
        memories.append(entry);
    }
    json[QStringLiteral("memories")] = memories;
    json[QStringLiteral("defaultConfig")] = WordsJson(chip.defaultConfig);
    json[QStringLiteral("defaultMap")] = WordsJson(chip.defaultMap);
    QJsonArray options;
    for (const ChipOption& option : chip.options) {
        QJsonObject entry = OptionJson(option);
        QJsonArray values;
        for (const QString& strValue : option.values)
            values.append(QJsonObject{{QStringLiteral("value"), strValue},
                                      {QStringLiteral("text"), option.TextOf(strValue)}});
        entry[QStringLiteral("values")] = values;
        entry[QStringLiteral("default")] = option.strDefault;
        options.append(entry);
    }
    json[QStringLiteral("options")] = options;
    return json;
}

QJsonObject DecodeJson(const ChipDescription& chip, const QList<quint32>& words,
                       const QList<DecodedOption>& decoded, const QList<quint32>& outside)
{
    QJsonObject json;
    json[QStringLiteral("chip")] = chip.strChip;
    json[QStringLiteral("family")] = chip.strFamily;
    json[QStringLiteral("configWords")] = WordsJson(words);
    json[QStringLiteral("options")] = DecodedJson(decoded);
    QJsonArray outsideBits;
    for (int i = 0; i < outside.size(); ++i)
        outsideBits.append(QJsonObject{{QStringLiteral("word"), QStringLiteral("Config%1").arg(i)},
                                       {QStringLiteral("mask"), Hex8(outside.at(i))},
                                       {QStringLiteral("value"), Hex8(i < words.size() ? words.at(i) & outside.at(i) : 0)}});
    json[QStringLiteral("outsideBits")] = outsideBits;
    return json;
}
