// kestra-order: makes a chip order (form, archive, read-me) from a chip name,
// images and an options file through the order layer the window uses, and
// explains a chip's options and words and checks finished orders.

#include "BatchCommand.h"
#include "ChipCommands.h"
#include "CommandUsage.h"
#include "EarlyOrderPack.h"
#include "MakeCommand.h"
#include "OptionJson.h"
#include "OrderCheckCommands.h"
#include "OrderSummary.h"
#include "ComparisonOutput.h"
#include "ReorderCommand.h"
#include "VerdictOutput.h"
#include "ToolCommandLine.h"
#include "ToolOutput.h"

#include <QCoreApplication>

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

// The position in this table is the image's index in the early request and in the make request, so
// the order must match the image slots.
const char* const kImageFlags[kOrderImageCount] = {"aprom", "ldrom", "dataflash", "spiflash"};
// Read twice: main registers these names with the parser, and EarlyMakeRequest uses them to tell
// which options consume a value. One table keeps both readings in step.
const char* const kValueOptions[] = {"chip", "form", "aprom", "ldrom", "dataflash", "spiflash", "customer", "code",
                                     "options", "from", "set"};
const char* const kSwitches[] = {"overwrite", "strict", "json", "dry-run", "raw", "version"};

// Where the value of make's option name goes in an early request: null
// for an option the early pack does not need.
QString* EarlyField(EarlyOrderRequest* request, const QString& name)
{
    if (name == QLatin1String("chip"))
        return &request->chip;
    if (name == QLatin1String("form"))
        return &request->form;
    for (int image = 0; image < kOrderImageCount; ++image)
        if (name == QLatin1String(kImageFlags[image]))
            return &request->images[image];
    return nullptr;
}

template <typename Names>
bool Among(const QString& name, const Names& names)
{
    return std::any_of(std::begin(names), std::end(names), [&name](const char* one) { return name == QLatin1String(one); });
}

bool Among(const QString& name, std::initializer_list<const char*> names)
{
    // The explicit template argument selects the template above. A plain call would prefer this
    // overload and recurse without end.
    return Among<std::initializer_list<const char*>>(name, names);
}

// make's arguments read as the parser reads them, for the pack started
// before the parser is set up: "make" first, then only options make accepts,
// each image, the chip and the form given once. Anything else (a re-order, a
// dry run, an option the parser would refuse) starts nothing early.
std::optional<EarlyOrderRequest> EarlyMakeRequest(int argc, char** argv)
{
    if (argc < 3 || qstrcmp(argv[1], "make") != 0)
        return std::nullopt;
    EarlyOrderRequest request;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("-q") || arg == QLatin1String("-v"))
            continue;
        // Refuses positional arguments, other short options and a bare "--".
        if (!arg.startsWith(QLatin1String("--")) || arg.size() == 2)
            return std::nullopt;
        const int equals = arg.indexOf(QLatin1Char('='));
        // For "--form=a.frm" the equals sign is at 6, so four characters from position 2 give
        // "form". Without an equals sign, -1 takes the whole rest.
        const QString name = arg.mid(2, equals < 0 ? -1 : equals - 2);
        // Has to come before the switch test, because "dry-run" and "version" are also in
        // kSwitches and would be accepted there.
        if (Among(name, {"from", "set", "dry-run", "version"}))
            return std::nullopt;
        // A switch written with a value, such as "--raw=1", does not match here and is turned away
        // by the value option test below.
        if (equals < 0 && (Among(name, kSwitches) || Among(name, {"quiet", "verbose"}))) {
            request.overwrite = request.overwrite || name == QLatin1String("overwrite");
            request.raw = request.raw || name == QLatin1String("raw");
            continue;
        }
        // The log level is named separately because it is not in kValueOptions; main adds it
        // through OfferLogLevel.
        const bool valueOption = name == QLatin1String("log-level") || Among(name, kValueOptions);
        if (!valueOption || (equals < 0 && i + 1 >= argc))
            return std::nullopt;
        // Without an equals sign the next argument is the value, and advancing i keeps the loop
        // from reading it again as an option.
        const QString value = equals >= 0 ? arg.mid(equals + 1) : QString::fromLocal8Bit(argv[++i]);
        QString* field = EarlyField(&request, name);
        // Given twice: make takes the last chip or form and refuses a second image.
        if (field != nullptr && (value.isEmpty() || !field->isEmpty()))
            return std::nullopt;
        if (field != nullptr)
            *field = value;
    }
    // The form is the one field that must be present; a request without a chip or images is still
    // returned.
    if (request.form.isEmpty())
        return std::nullopt;
    return request;
}

OrderExit UsageError(const C_ToolCommandLine& line, const QString& message)
{
    line.UsageError(message);
    return OrderUsageError;
}

// A file option of make (an image, the options file) given at most once and
// not empty: a second one or an empty one would silently drop a file. Of the
// other options the last one given counts.
std::optional<QString> FileValue(C_ToolCommandLine& line, const QString& name, QString* error)
{
    const QStringList values = line.Parser().values(name);
    if (values.size() > 1) {
        *error = QStringLiteral("--%1 is given %2 times; give it once").arg(name).arg(values.size());
        return std::nullopt;
    }
    if (!values.isEmpty() && values.first().isEmpty()) {
        *error = QStringLiteral("--%1 needs a path, not an empty text").arg(name);
        return std::nullopt;
    }
    // An option that was not given yields an empty string inside a filled optional, while an empty
    // optional means an error. Callers must therefore test the optional and not the text.
    return values.value(0);
}

// Stops at the first problem with false and *error set; the request may then be partly filled and
// must not be used.
bool ReadMakeRequest(C_ToolCommandLine& line, MakeRequest* request, QString* error)
{
    // A re-order takes the chip and the customer fields from the previous order.
    const bool reorder = line.IsSet(QStringLiteral("from"));
    // With --from only the form stays required, so "make --from a.frm" is refused with "make needs
    // --form".
    for (const char* required : {"chip", "form", "customer", "code"})
        if (!line.IsSet(QString::fromLatin1(required)) && (!reorder || qstrcmp(required, "form") == 0)) {
            *error = QStringLiteral("make needs --%1").arg(QString::fromLatin1(required));
            return false;
        }
    // The command word itself is counted, so a correct call has exactly one positional argument.
    if (line.Positional().size() > 1) {
        *error = QStringLiteral("make takes no other arguments");
        return false;
    }
    if (!reorder && line.IsSet(QStringLiteral("set"))) {
        *error = QStringLiteral("--set is for a re-order (--from); give the options of a new order in --options");
        return false;
    }
    request->chip = line.Parser().value(QStringLiteral("chip"));
    request->form = line.Parser().value(QStringLiteral("form"));
    request->customer = line.Parser().value(QStringLiteral("customer"));
    request->code = line.Parser().value(QStringLiteral("code"));
    const std::optional<QString> options = FileValue(line, QStringLiteral("options"), error);
    if (!options)
        return false;
    request->optionsFile = *options;
    for (int i = 0; i < kOrderImageCount; ++i) {
        const std::optional<QString> image = FileValue(line, QString::fromLatin1(kImageFlags[i]), error);
        if (!image)
            return false;
        request->images[i] = *image;
    }
    // "--form=" counts as set and passes the required check above, so the empty path is caught
    // here.
    if (request->form.isEmpty()) {
        *error = QStringLiteral("--form needs a path");
        return false;
    }
    request->overwrite = line.IsSet(QStringLiteral("overwrite"));
    request->strict = line.IsSet(QStringLiteral("strict"));
    request->dryRun = line.IsSet(QStringLiteral("dry-run"));
    // One --raw switch applies to every image slot; it cannot be given for a single image.
    std::fill(std::begin(request->rawImages), std::end(request->rawImages), line.IsSet(QStringLiteral("raw")));
    return true;
}

// Warnings and errors go out first in every mode, so the JSON branch still reports them on
// standard error. The paths reach standard output only for a written order that was no dry run.
void ReportMake(const MakeOutcome& outcome, bool dryRun, bool json)
{
    for (const QString& warning : outcome.warnings)
        PrintWarning(warning);
    for (const QString& error : outcome.errors)
        PrintError(error);
    if (json) {
        PrintJson(OrderSummaryJson(outcome, dryRun));
        return;
    }
    // The errors were already printed above, so a refused order leaves standard output empty in
    // text mode.
    if (outcome.exit != OrderWritten)
        return;
    if (dryRun) {
        PrintOut(DryRunText(outcome));
        return;
    }
    // Said only once all three files are in place.
    PrintNote(QStringLiteral("%1 was saved.").arg(outcome.order.paths.form));
    for (int i = 0; i < outcome.order.words.size(); ++i)
        PrintDetail(QStringLiteral("Config%1 %2").arg(i).arg(Hex8(outcome.order.words.at(i))));
    for (const ArchiveImage& image : outcome.content.images)
        PrintDetail(QStringLiteral("archived %1 (%2 bytes) from %3").arg(image.name).arg(image.bytes.size()).arg(image.sourcePath));
    const OrderPaths& paths = outcome.order.paths;
    // All three paths are filled in by one call, so a path that itself contains "%2" is not
    // substituted again.
    PrintOut(QStringLiteral("%1\n%2\n%3\n").arg(paths.form, paths.archive, paths.readme));
}

// A re-order's report: a previous order that does not verify is refused
// with verify's report; the new order's summary ends with what differs.
void ReportReorder(const ReorderOutcome& outcome, bool dryRun, bool json)
{
    // ReportMake is not used here because it would print the summary before the re-order's own
    // members could be added.
    if (json) {
        for (const QString& warning : outcome.make.warnings)
            PrintWarning(warning);
        for (const QString& error : outcome.make.errors)
            PrintError(error);
        QJsonObject summary = OrderSummaryJson(outcome.make, dryRun);
        summary[QStringLiteral("from")] = outcome.previous.form.strPath;
        // The full verdict is included only when the previous order failed, to show why it was
        // refused.
        if (!outcome.previousHolds)
            summary[QStringLiteral("previous")] = VerdictJson(outcome.previous);
        // Just the list of differences is copied out of the comparison document, so the summary
        // stays one flat object.
        if (outcome.compared)
            summary[QStringLiteral("differences")] = ComparisonJson(outcome.comparison)[QStringLiteral("differences")];
        PrintJson(summary);
        return;
    }
    if (!outcome.previousHolds) {
        PrintError(outcome.make.errors.join(QLatin1Char('\n')));
        PrintOut(VerdictText(outcome.previous));
        return;
    }
    // A dry run of a re-order shows warnings, errors and the comparison, without the DryRunText
    // that a plain dry run prints.
    if (dryRun) {
        for (const QString& warning : outcome.make.warnings)
            PrintWarning(warning);
        for (const QString& error : outcome.make.errors)
            PrintError(error);
    } else {
        ReportMake(outcome.make, false, false);
    }
    if (outcome.compared)
        PrintOut(ComparisonText(outcome.comparison));
}

// Nothing is made until the whole command line has been read. Both branches return the exit code
// of the make outcome, so a re-order that finds differences from the previous order does not
// change the code by itself.
OrderExit RunMake(C_ToolCommandLine& line)
{
    MakeRequest request;
    QString error;
    if (!ReadMakeRequest(line, &request, &error))
        return UsageError(line, error);
    if (line.IsSet(QStringLiteral("from"))) {
        const ReorderOutcome outcome = Reorder(line.Parser().value(QStringLiteral("from")), request,
                                               line.Parser().values(QStringLiteral("set")));
        ReportReorder(outcome, request.dryRun, line.IsSet(QStringLiteral("json")));
        return outcome.make.exit;
    }
    const MakeOutcome outcome = MakeOrder(request);
    ReportMake(outcome, request.dryRun, line.IsSet(QStringLiteral("json")));
    return outcome.exit;
}

// "kestra-order COMMAND --help": that command's help, exit 0.
std::optional<int> CommandHelp(int argc, char** argv)
{
    if (argc != 3)
        return std::nullopt;
    const QString command = QString::fromLocal8Bit(argv[1]);
    const QString flag = QString::fromLocal8Bit(argv[2]);
    const QString usage = CommandUsage(command);
    // An empty usage text means the command is unknown, and the call then goes on to the normal
    // parser.
    if (usage.isEmpty() || (flag != QLatin1String("--help") && flag != QLatin1String("-h")))
        return std::nullopt;
    PrintOut(usage);
    return FinishOutput() ? 0 : int(OrderWriteFailed);
}

OrderExit RunCommand(C_ToolCommandLine& line)
{
    // The command is element 0, so the size checks below count it too: "decode CHIP W0 W1" has
    // four elements and mid(2) leaves the two words.
    const QStringList args = line.Positional();
    const QString command = args.value(0);
    const bool json = line.IsSet(QStringLiteral("json"));
    if (command == QLatin1String("make"))
        return RunMake(line);
    if (command == QLatin1String("batch")) {
        if (args.size() != 2)
            return UsageError(line, QStringLiteral("batch takes one list of orders (- for standard input)"));
        return RunBatch(args.at(1));
    }
    if (command == QLatin1String("options")) {
        if (args.size() != 2)
            return UsageError(line, QStringLiteral("options takes one chip name"));
        return RunOptions(args.at(1), json);
    }
    if (command == QLatin1String("decode")) {
        if (args.size() < 3 || args.size() > 4)
            return UsageError(line, QStringLiteral("decode takes a chip name and one or two words"));
        return RunDecode(args.at(1), args.mid(2), json);
    }
    if (command == QLatin1String("chips")) {
        if (args.size() != 1)
            return UsageError(line, QStringLiteral("chips takes no other arguments"));
        return RunChips(json);
    }
    // Tried after the other commands; an empty result falls through to the unknown command error.
    if (const std::optional<int> exit = RunOrderCheckCommand(args, json))
        return OrderExit(*exit);
    return UsageError(line, command.isEmpty() ? QStringLiteral("no command given")
                                              : QStringLiteral("unknown command %1").arg(command));
}

} // namespace

int main(int argc, char** argv)
{
    // verify's archiver, or make's, runs while the rest of the process is set up.
    const EarlyVerifyCommand earlyVerify(argc, argv);
    // Declared outside the if so that a started pack lives until main returns and not just to the
    // end of the condition.
    std::optional<EarlyOrderPack> earlyMake;
    if (const std::optional<EarlyOrderRequest> request = EarlyMakeRequest(argc, argv))
        earlyMake.emplace(*request);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTRA_ORDER_VERSION));
    // Answered before the parser exists, since the parser would otherwise handle --help itself.
    if (const std::optional<int> exit = CommandHelp(argc, argv))
        return *exit;

    C_ToolCommandLine line(QStringLiteral("kestra-order"), ToolUsage());
    QCommandLineParser& parser = line.Parser();
    for (const char* name : kValueOptions)
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("value")});
    for (const char* name : kSwitches)
        parser.addOption({QString::fromLatin1(name), QString()});
    parser.addOption({{QStringLiteral("q"), QStringLiteral("quiet")}, QString()});
    parser.addOption({{QStringLiteral("v"), QStringLiteral("verbose")}, QString()});
    line.OfferLogLevel();
    // A returned code ends the run here. The parser's own usage code is translated so that a wrong
    // call exits with 2, as it does for errors found later.
    if (const std::optional<int> code = line.Parse(argc, argv))
        return *code == kUsageExitCode ? int(OrderUsageError) : *code;
    // Set before a command runs, because the print functions consult these settings.
    SetQuiet(line.IsSet(QStringLiteral("quiet")));
    SetVerbose(line.IsSet(QStringLiteral("verbose")));
    if (line.IsSet(QStringLiteral("version"))) {
        PrintOut(QStringLiteral("kestra-order %1\n").arg(QCoreApplication::applicationVersion()));
        return FinishOutput() ? 0 : int(OrderWriteFailed);
    }
    const OrderExit exit = RunCommand(line);
    // Flushing can reveal a write that failed late, so the exit code is settled only after it.
    if (!FinishOutput()) {
        PrintError(QStringLiteral("cannot write to standard output"));
        // Lost output turns success into 3, while a code that already reports a problem, such as 1
        // for a refused order, is kept.
        return exit == OrderWritten ? int(OrderWriteFailed) : int(exit);
    }
    return exit;
}
