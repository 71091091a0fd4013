// kestra-chips: lists the chips offered by the chip property file of the
// program's data folder, with their family and memory sizes.

#include "ChipItemRegistry.h"
#include "ChipTable.h"
#include "ItemProperty.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"
#include "ToolCommandLine.h"

#include <QJsonDocument>

#include <cstdio>

namespace {

// The converted bytes are a temporary that lives until fputs returns, so the pointer must not be
// kept.
void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

const char kUsage[] =
    "Usage: kestra-chips [--json] [-q | -v] [--log-level LEVEL]\n"
    "       kestra-chips --help | --version\n"
    "\n"
    "Lists the chips of ChipProperty.cfg (the chips named by \"AvailableChips\" of\n"
    "the section that \"AppConfig\" of Kestra.ini names) with their family, APROM,\n"
    "LDROM, data flash and SPI flash sizes. The files are read beside this program,\n"
    "or, when it is installed, from the package's data folder.\n"
    "\n"
    "Options:\n"
    "  --json         print one JSON document (\"schema\": \"kestra-chips/1\") with\n"
    "                 the sizes in bytes instead of the table\n"
    "  -q, --quiet    print no warnings\n"
    "  -v, --verbose  also say which file and section are read\n"
    "  --log-level LEVEL\n"
    "                 also write the diagnostic log on standard error, up to\n"
    "                 LEVEL: FETAL, ERROR, WARNING, INFO, DEBUG, TRACE or 0 to 5\n"
    "  -h, --help     show this text (alone)\n"
    "  --version      show the version (alone)\n"
    "\n"
    "Exit status:\n"
    "  0  every chip loads\n"
    "  1  the file cannot be used, or some chip is not in it\n"
    "  2  usage error\n"
    "  3  standard output cannot be written\n";

const QString kJson = QStringLiteral("json");

// The loader keeps why the file could not be used; the registry's message
// only says that it could not.
void PrintReason(const C_ToolCommandLine& line, I_ItemProperty* root, bool* printed)
{
    // The cast gives null for a null root and for any other implementation of the interface; there
    // is then no reason text to print.
    const auto* item = dynamic_cast<C_ItemProperty*>(root);
    if (*printed || !item || item->GetErrorText().isEmpty())
        return;
    line.Fail(item->GetErrorText());
    *printed = true;
}

int List(const C_ToolCommandLine& line)
{
    bool failed = false;
    // Installed before the first GetChipItem, so that a message raised while loading the root
    // section or a chip already reaches it. Once the rows are printed, failed alone decides the
    // exit status; the valid flags of the rows are not consulted.
    SetChipItemReporter([&failed, &line](const QString& message) {
        failed = true;
        line.Fail(message);
    });

    const QString folder = ModuleFolder();
    const QString file = JoinPath(folder, {QStringLiteral("ChipProperty.cfg")});
    const QString rootName = KestraAppConfig(folder);
    // The two-argument arg() fills both places in one pass, so a percent sign inside the section
    // name is not taken for a place marker.
    line.Note(QStringLiteral("reading section [%1] of %2").arg(rootName, file));
    I_ItemProperty* root = GetChipItem(rootName);
    bool reasonPrinted = false;
    // An unusable root ends the run with ToolRefused whether or not the reporter was called, and
    // before anything is printed on standard output.
    if (!root->IsValid()) {
        PrintReason(line, root, &reasonPrinted);
        return ToolRefused;
    }

    int count = 0;
    const QString* chips = root->GetStringList(QStringLiteral("AvailableChips"), &count);
    if (count == 0) {
        line.Fail(QStringLiteral("section [%1] of %2 lists no \"AvailableChips\"").arg(rootName, file));
        return ToolRefused;
    }
    std::vector<ChipRow> rows;
    // A chip that cannot be found does not stop the list: its row is added all the same, so the
    // number of rows equals count and the table marks the chip in its notes.
    for (int i = 0; i < count; ++i)
        rows.push_back(DescribeChip(chips[i], GetChipItem(chips[i])));

    // The line with the count and the file belongs to the table only; with --json, one document is
    // all that List prints on standard output.
    if (line.IsSet(kJson)) {
        Print(stdout, QString::fromUtf8(QJsonDocument(ChipTableJson(rows, file, rootName)).toJson()));
    } else {
        Print(stdout, QStringLiteral("%1 chips in %2 [%3]\n\n").arg(count).arg(file, rootName));
        Print(stdout, FormatChipTable(rows));
    }
    // The reason kept by the root item follows the output, and only if some message was reported
    // on the way.
    if (failed)
        PrintReason(line, root, &reasonPrinted);
    return failed ? ToolRefused : ToolSucceeded;
}

} // namespace

int main(int argc, char** argv)
{
    C_ToolCommandLine line(QStringLiteral("kestra-chips"), QStringLiteral(KESTRA_TOOL_VERSION),
                           QString::fromLatin1(kUsage));
    // Registered before Parse, which has to know the option to accept it. A code returned by Parse
    // ends the program without listing anything.
    line.Parser().addOption(QCommandLineOption(kJson));
    if (const std::optional<int> code = line.Parse(argc, argv))
        return *code;
    if (!line.Positional().isEmpty())
        return line.UsageError(QStringLiteral("kestra-chips takes no arguments"));
    return line.Finish(List(line));
}
