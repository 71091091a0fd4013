// kestra-order: makes the order the window would make, from a chip name,
// images and an options file, and explains a chip's options and words.

#include "ChipOptions.h"
#include "OrderCheckCommands.h"
#include "OrderRun.h"
#include "OrderSummary.h"
#include "ToolCommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char kUsage[] =
    "Usage:\n"
    "  kestra-order make --chip PART --form PATH.frm [--aprom F] [--ldrom F]\n"
    "                    [--dataflash F] [--spiflash F] --customer NAME --code CODE\n"
    "                    [--options FILE] [--overwrite] [--strict] [--json]\n"
    "  kestra-order options PART [--json]\n"
    "  kestra-order decode PART WORD0 [WORD1] [--json]\n"
    "  kestra-order verify FORM.frm [--json]\n"
    "  kestra-order diff OLD.frm NEW.frm [--json]\n"
    "  kestra-order --help | --version\n"
    "\n"
    "make     writes the form file, its .7z archive and its read-me exactly as the\n"
    "         window does, after the same checks; the dialogs' messages go to\n"
    "         standard error. The options file is a profile with section\n"
    "         \"GenformWizard\" (see 'options'); without it the chip's default words\n"
    "         apply. An existing archive is replaced only with --overwrite.\n"
    "         Pre-flight warnings (an empty or erased image, one file for two\n"
    "         memories, a boot from LDROM without an LDROM image, a data flash\n"
    "         image of part pages) go to standard error; --strict refuses them.\n"
    "options  lists the chip's family, memories and every option of its dialog\n"
    "         with its key, its values and its default.\n"
    "decode   names the options that configuration words select and the bits\n"
    "         that lie outside every option.\n"
    "verify   checks a finished order: the form, its archive and its read-me\n"
    "         (exit 0 all holds, 1 a check failed, 2 not an order form).\n"
    "diff     names the options, images and customer fields two orders differ\n"
    "         in (exit 0 the same, 1 they differ).\n"
    "\n"
    "Exit codes: 0 written, 1 refused by a check (nothing written), 2 usage\n"
    "error, 3 failure while writing (nothing half-written is left).\n";

constexpr int kUsageError = OrderUsageError;

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

void PrintJson(const QJsonObject& json)
{
    Print(stdout, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
}

int Fail(const QString& strMessage, int nExit)
{
    Print(stderr, QStringLiteral("kestra-order: %1\n").arg(strMessage));
    return nExit;
}

QString MemoryLine(const ChipMemory& memory)
{
    if (!memory.bPresent)
        return QStringLiteral("none");
    if (memory.strName == QLatin1String("Data Flash"))
        return QStringLiteral("inside the APROM, up to %1 bytes").arg(memory.nSize);
    return QStringLiteral("%1 bytes").arg(memory.nSize);
}

QString WordList(const QList<quint32>& words)
{
    QStringList parts;
    for (int i = 0; i < words.size(); ++i)
        parts.append(QStringLiteral("Config%1 %2").arg(i).arg(Hex8(words.at(i))));
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
}

QString Bits(const ChipOption& option)
{
    return option.nWord < 0 ? QStringLiteral("no configuration bits")
                            : QStringLiteral("Config%1 bits %2").arg(option.nWord).arg(Hex8(option.dwMask));
}

int RunOptions(const QString& strChip, bool bJson)
{
    ChipDescription chip;
    QString strError;
    if (!DescribeChip(strChip, &chip, &strError))
        return Fail(strError, kUsageError);
    if (bJson) {
        PrintJson(OptionsJson(chip));
        return 0;
    }
    QString text = QStringLiteral("%1: family %2\nMemories:\n").arg(chip.strChip, chip.strFamily);
    for (const ChipMemory& memory : chip.memories)
        text += QStringLiteral("  %1 %2\n").arg(memory.strName.leftJustified(11), MemoryLine(memory));
    text += QStringLiteral("Default words: %1\n").arg(WordList(chip.defaultConfig));
    bool bAnyKey = false;
    for (const ChipOption& option : chip.options)
        bAnyKey = bAnyKey || !option.strKey.isEmpty();
    text += bAnyKey ? QStringLiteral("Options (keys of section \"GenformWizard\" of an options file):\n")
                    : QStringLiteral("Options (the family's options file holds no keys: its dialog reads none "
                                     "in its configuration-only run, so orders use the chip's default words):\n");
    for (const ChipOption& option : chip.options) {
        text += QStringLiteral("  %1  \"%2\" (control %3), %4\n")
                    .arg(option.strKey.isEmpty() ? QStringLiteral("(no key)") : option.strKey, option.strCaption)
                    .arg(option.nControlId)
                    .arg(Bits(option));
        QStringList values;
        for (const QString& strValue : option.values)
            values.append(option.TextOf(strValue) == strValue
                              ? strValue
                              : QStringLiteral("%1 = %2").arg(strValue, option.TextOf(strValue)));
        text += QStringLiteral("      values: %1\n")
                    .arg(option.IsFreeText() ? QStringLiteral("text") : values.join(QStringLiteral(" | ")));
        text += QStringLiteral("      default: %1\n").arg(option.strDefault);
    }
    Print(stdout, text);
    return 0;
}

int RunDecode(const QString& strChip, const QStringList& wordTexts, bool bJson)
{
    static const QRegularExpression kWord(QStringLiteral("^(0[xX])?[0-9A-Fa-f]{1,8}$"));
    QList<quint32> words;
    for (const QString& strWord : wordTexts) {
        if (!kWord.match(strWord).hasMatch())
            return Fail(QStringLiteral("%1 is no 32-bit hexadecimal word").arg(strWord), kUsageError);
        words.append(quint32(strWord.toULongLong(nullptr, 16)));
    }
    ChipDescription chip;
    QString strError;
    if (!DescribeChip(strChip, &chip, &strError))
        return Fail(strError, kUsageError);
    if (words.size() > chip.nWordCount)
        return Fail(QStringLiteral("%1 takes %2 configuration words").arg(strChip).arg(chip.nWordCount),
                    kUsageError);
    QList<DecodedOption> decoded;
    QList<quint32> outside;
    if (!DecodeWords(chip, words, &decoded, &outside, &strError))
        return Fail(strError, kUsageError);
    if (bJson) {
        PrintJson(DecodeJson(chip, words, decoded, outside));
        return 0;
    }
    QString text = QStringLiteral("%1 (%2): %3\n").arg(chip.strChip, chip.strFamily, WordList(words));
    for (const DecodedOption& option : decoded) {
        const QString strValue = option.strValue.isEmpty() ? QStringLiteral("(no value of the list)")
                                                           : option.option.TextOf(option.strValue);
        const QString strName = option.option.strKey.isEmpty() ? QStringLiteral("(no key)") : option.option.strKey;
        text += QStringLiteral("  %1 = %2   \"%3\", %4\n")
                    .arg(strName, strValue, option.option.strCaption, Bits(option.option));
    }
    for (int i = 0; i < outside.size(); ++i)
        text += QStringLiteral("  Config%1 bits outside every option: %2, set there: %3\n")
                    .arg(i)
                    .arg(Hex8(outside.at(i)), Hex8(i < words.size() ? words.at(i) & outside.at(i) : 0));
    Print(stdout, text);
    return 0;
}

QString Value(C_ToolCommandLine& line, const QString& strName)
{
    return line.Parser().value(strName);
}

int RunMake(C_ToolCommandLine& line)
{
    for (const char* pszRequired : {"chip", "form", "customer", "code"})
        if (!line.IsSet(QString::fromLatin1(pszRequired)))
            return line.UsageError(QStringLiteral("make needs --%1").arg(QString::fromLatin1(pszRequired))),
                   kUsageError;
    if (!line.Positional().mid(1).isEmpty())
        return line.UsageError(QStringLiteral("make takes no other arguments")), kUsageError;
    OrderRequest request;
    request.strChip = Value(line, QStringLiteral("chip"));
    request.strFormPath = Value(line, QStringLiteral("form"));
    request.strCustomer = Value(line, QStringLiteral("customer"));
    request.strCode = Value(line, QStringLiteral("code"));
    request.strOptionsFile = line.IsSet(QStringLiteral("options")) ? Value(line, QStringLiteral("options")) : QString();
    request.bOverwrite = line.IsSet(QStringLiteral("overwrite"));
    request.bStrict = line.IsSet(QStringLiteral("strict"));
    const char* const kImages[] = {"aprom", "ldrom", "dataflash", "spiflash"};
    for (int i = 0; i < 4; ++i)
        if (line.IsSet(QString::fromLatin1(kImages[i])))
            request.images[i] = Value(line, QString::fromLatin1(kImages[i]));
    if (request.strFormPath.isEmpty())
        return line.UsageError(QStringLiteral("--form needs a path")), kUsageError;
    if (!request.strOptionsFile.isEmpty() && !QFileInfo(request.strOptionsFile).isReadable())
        return Fail(QStringLiteral("cannot read the options file %1").arg(request.strOptionsFile), kUsageError);

    const OrderResult result = MakeOrder(request);
    for (const QString& strMessage : result.messages)
        Print(stderr, strMessage + QLatin1Char('\n'));
    if (line.IsSet(QStringLiteral("json"))) {
        ChipDescription chip;
        QString strError;
        const bool bDescribed = DescribeChip(request.strChip, &chip, &strError);
        PrintJson(OrderJson(request, result, bDescribed ? &chip : nullptr));
    } else if (result.nExit == OrderWritten) {
        Print(stdout, QStringLiteral("%1\n%2\n%3\n").arg(result.strFormPath, result.strArchivePath,
                                                         result.strReadmePath));
    }
    return result.nExit;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRA_ORDER_VERSION));

    C_ToolCommandLine line(QStringLiteral("kestra-order"), QString::fromLatin1(kUsage));
    QCommandLineParser& parser = line.Parser();
    parser.addOption({QStringLiteral("version"), QStringLiteral("Shows the version.")});
    for (const char* pszName : {"chip", "form", "aprom", "ldrom", "dataflash", "spiflash", "customer", "code",
                                "options"})
        parser.addOption({QString::fromLatin1(pszName), QString(), QStringLiteral("value")});
    parser.addOption({QStringLiteral("overwrite"), QString()});
    parser.addOption({QStringLiteral("strict"), QString()});
    parser.addOption({QStringLiteral("json"), QString()});
    if (const std::optional<int> code = line.Parse(argc, argv))
        return *code == kUsageExitCode ? kUsageError : *code;
    if (line.IsSet(QStringLiteral("version"))) {
        Print(stdout, QStringLiteral("kestra-order %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }

    // The dialogs keep per-user memories (last chip, images, form folder).
    // An order made here must neither depend on nor change what the window
    // remembers, so they live in a store of this run only.
    QTemporaryDir settings;
    if (!settings.isValid())
        return Fail(QStringLiteral("cannot make a temporary folder: %1").arg(settings.errorString()),
                    OrderWriteFailed);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    const QStringList args = line.Positional();
    const QString strCommand = args.value(0);
    const bool bJson = line.IsSet(QStringLiteral("json"));
    if (strCommand == QLatin1String("make"))
        return RunMake(line);
    if (strCommand == QLatin1String("options")) {
        if (args.size() != 2)
            return line.UsageError(QStringLiteral("options takes one chip name")), kUsageError;
        return RunOptions(args.at(1), bJson);
    }
    if (strCommand == QLatin1String("decode")) {
        if (args.size() < 3 || args.size() > 4)
            return line.UsageError(QStringLiteral("decode takes a chip name and one or two words")), kUsageError;
        return RunDecode(args.at(1), args.mid(2), bJson);
    }
    if (const std::optional<int> nExit = RunOrderCheckCommand(args, bJson))
        return *nExit;
    return line.UsageError(strCommand.isEmpty() ? QStringLiteral("no command given")
                                                : QStringLiteral("unknown command %1").arg(strCommand)),
           kUsageError;
}
