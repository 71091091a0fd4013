// kestra-chips: lists the chips offered by the chip property file beside the
// program, with their family and memory sizes.

#include "ChipItemRegistry.h"
#include "ChipTable.h"
#include "ItemProperty.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"
#include "ToolCommandLine.h"

#include <cstdio>

namespace {

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

const char kUsage[] =
    "Usage: kestra-chips\n"
    "Lists the chips of ChipProperty.cfg beside this program (the chips named by\n"
    "\"AvailableChips\" of the section that \"AppConfig\" of Kestra.ini names) with\n"
    "their family, APROM, LDROM, data flash and SPI flash sizes.\n"
    "Exit code: 0 when every chip loads, 1 when the file cannot be used,\n"
    "2 when some chip is not in it, 64 on a usage error.\n";

// The loader keeps why the file could not be used; the registry's message
// only says that it could not.
void PrintReason(I_ItemProperty* root, bool* printed)
{
    const auto* item = dynamic_cast<C_ItemProperty*>(root);
    if (*printed || !item || item->GetErrorText().isEmpty())
        return;
    Print(stderr, QStringLiteral("kestra-chips: %1\n").arg(item->GetErrorText()));
    *printed = true;
}

} // namespace

int main(int argc, char** argv)
{
    C_ToolCommandLine line(QStringLiteral("kestra-chips"), QString::fromLatin1(kUsage));
    if (const std::optional<int> code = line.Parse(argc, argv))
        return *code;
    if (!line.Positional().isEmpty())
        return line.UsageError(QStringLiteral("kestra-chips takes no arguments"));

    bool failed = false;
    SetChipItemReporter([&failed](const QString& message) {
        failed = true;
        Print(stderr, QStringLiteral("kestra-chips: %1\n").arg(message));
    });

    const QString folder = ModuleFolder();
    const QString rootName = KestraAppConfig(folder);
    I_ItemProperty* root = GetChipItem(rootName);
    bool reasonPrinted = false;
    if (!root->IsValid()) {
        PrintReason(root, &reasonPrinted);
        return 1;
    }

    int count = 0;
    const QString* chips = root->GetStringList(QStringLiteral("AvailableChips"), &count);
    if (count == 0) {
        Print(stderr, QStringLiteral("kestra-chips: section [%1] of %2 lists no \"AvailableChips\"\n")
                          .arg(rootName, JoinPath(folder, {QStringLiteral("ChipProperty.cfg")})));
        return 1;
    }
    std::vector<ChipRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(DescribeChip(chips[i], GetChipItem(chips[i])));

    Print(stdout, QStringLiteral("%1 chips in %2 [%3]\n\n")
                      .arg(count)
                      .arg(JoinPath(folder, {QStringLiteral("ChipProperty.cfg")}), rootName));
    Print(stdout, FormatChipTable(rows));
    if (failed)
        PrintReason(root, &reasonPrinted);
    return failed ? 2 : 0;
}
