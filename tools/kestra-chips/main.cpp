// kestra-chips: lists the chips offered by the chip property file beside the
// program, with their family and memory sizes.

#include "ChipItemRegistry.h"
#include "ChipTable.h"
#include "ItemProperty.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"

#include <cstdio>
#include <cstring>

namespace {

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

int Usage(FILE* stream, int code)
{
    Print(stream, QStringLiteral(
        "Usage: kestra-chips\n"
        "Lists the chips of ChipProperty.cfg beside this program (the chips named by\n"
        "\"AvailableChips\" of the section that \"AppConfig\" of Kestra.ini names) with\n"
        "their family, APROM, LDROM, data flash and SPI flash sizes.\n"
        "Exit code: 0 when every chip loads, 1 when the file cannot be used,\n"
        "2 when some chip is not in it, 64 on a usage error.\n"));
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return Usage(stdout, 0);
    if (argc != 1)
        return Usage(stderr, 64);

    bool failed = false;
    SetChipItemReporter([&failed](const QString& message) {
        failed = true;
        Print(stderr, QStringLiteral("kestra-chips: %1\n").arg(message));
    });

    const QString folder = ModuleFolder();
    const QString rootName = KestraAppConfig(folder);
    I_ItemProperty* root = GetChipItem(rootName);
    if (!root->IsValid())
        return 1;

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
    return failed ? 2 : 0;
}
