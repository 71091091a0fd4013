/*
 * Builds the help text that the tool prints, from one table of commands and one shared closing
 * text. The whole usage runs over the table twice, first for the synopses and then for the
 * descriptions, while the help of a single command looks up its row and puts the same pieces
 * together for that row alone. Both read the same table, so a row added there shows up in the
 * whole usage and gets its own help page with no further code. Nothing is kept between calls: each
 * call builds a new string.
 */
#include "CommandUsage.h"

#include <QStringList>

namespace {

// One row of the help table. The pointers refer to string literals, which live as long as the
// program, so nothing is owned or freed.
struct CommandHelp
{
    // Compared exactly and with case by CommandUsage, so "Make" does not find "make".
    const char* name;
    // Ends in its own line break, because ToolUsage joins the synopses with nothing between them;
    // without it two commands would share a line.
    const char* synopsis;
    // Also ends in a line break. The command's name fills a column of nine characters and further
    // lines are indented by nine, which keeps the descriptions aligned when they are printed one
    // below the other.
    const char* text;
};

// The order of the rows is the order in the whole usage, for the synopses and the descriptions
// alike. The texts are read through QLatin1String, one byte to one character, so they must stay
// plain ASCII: a UTF-8 letter of two bytes would come out as two wrong characters.
const CommandHelp kCommands[] = {
    {"make",
     "  kestra-order make --chip PART --form PATH [--aprom F] [--ldrom F]\n"
     "                    [--dataflash F] [--spiflash F] --customer NAME --code CODE\n"
     "                    [--options FILE] [--overwrite] [--strict] [--dry-run] [--raw]\n"
     "                    [--json]\n"
     "  kestra-order make --from OLD.frm --form PATH [--aprom F] ... [--customer NAME]\n"
     "                    [--code CODE] [--set KEY=VALUE]... [--options FILE] [--dry-run]\n",
     "make     writes the form file, its .7z archive and its read-me as one: either\n"
     "         the whole new order stands afterwards or the old one is untouched.\n"
     "         Every path is taken as given: no extension is added. The options\n"
     "         file has section \"GenformWizard\" with one key=value line per option\n"
     "         to change (see 'options'); a key left out keeps the chip's default.\n"
     "         An unknown section, key or value, or a key given twice, is a usage\n"
     "         error naming the file and line. Refusals go to standard error;\n"
     "         warnings are printed as \"kestra-order: warning: ...\", refused with --strict.\n"
     "         An existing archive is replaced only with --overwrite; a missing\n"
     "         folder is made. --dry-run prints the words, their options and the\n"
     "         warnings and writes nothing. An image given as Intel HEX, S-record\n"
     "         or ELF (known by its content) is archived as its memory image,\n"
     "         named after the file with .bin added; --raw packs every image\n"
     "         file as it is.\n"
     "         --from OLD.frm re-orders a previous order: its chip, words, customer\n"
     "         fields and images (the bytes its archive holds, never the files at\n"
     "         its old paths), then what the command line gives on top (an image,\n"
     "         a customer field, --set KEY=VALUE for one option, --options FILE).\n"
     "         The old order must verify first. The summary ends with what differs\n"
     "         from the old order; with --dry-run only that is shown.\n"},
    {"batch", "  kestra-order batch LIST|-\n",
     "batch    makes every order of LIST (\"-\": standard input) in one run: one JSON\n"
     "         object a line with make's options as keys (\"chip\", \"form\", \"aprom\",\n"
     "         \"ldrom\", \"dataflash\", \"spiflash\", \"customer\", \"code\", \"options\";\n"
     "         \"overwrite\", \"strict\", \"dryRun\", \"raw\" as true or false). Each order\n"
     "         gets one JSON line, make's summary with its own exitCode and its\n"
     "         \"line\"; a bad order stops nothing. Exit 0 when every order was\n"
     "         written, else the largest exit code of its orders (2: the list is\n"
     "         unreadable).\n"},
    {"options", "  kestra-order options PART [--json]\n",
     "options  lists the chip's family, memories and every option with its key,\n"
     "         its values and its default: what make applies for a key left out.\n"},
    {"decode", "  kestra-order decode PART WORD0 [WORD1] [--json]\n",
     "decode   names the options that configuration words select, the bits that\n"
     "         lie outside every option and those of them not at their fixed value.\n"},
    {"verify", "  kestra-order verify FORM [--json]\n",
     "verify   checks a finished order: the form, its archive and its read-me\n"
     "         (exit 0 all holds, 1 a check failed, 2 not an order form).\n"},
    {"diff", "  kestra-order diff OLD-FORM NEW-FORM [--json]\n",
     "diff     names the words, options, images and customer fields two orders\n"
     "         differ in (exit 0 the same, 1 they differ).\n"},
    {"chips", "  kestra-order chips [--json]\n",
     "chips    lists the chips of this delivery with their family and memories.\n"},
};

// Starts with an empty line because it is appended straight after the last description, in the
// whole usage as well as in a single command's help.
const char kCommon[] =
    "\n"
    "Options of every command: -q/--quiet (errors only on standard error),\n"
    "-v/--verbose (more detail), --json (one JSON document on standard output,\n"
    "\"schema\": \"kestra-order/1\"), --log-level LEVEL (the diagnostic log on\n"
    "standard error up to LEVEL: FETAL, ERROR, WARNING, INFO, DEBUG, TRACE or\n"
    "their number 0-5), -h/--help, --version.\n"
    "\n"
    "Exit codes: 0 written (verify: the order holds; diff: the same), 1 refused\n"
    "by a rule with nothing written (verify: a check failed; diff: they differ),\n"
    "2 usage error, 3 failure while writing (what was there before stays).\n";

} // namespace

// Puts the table together in three parts: every synopsis, the line for help and version, then
// every description, closed by the common text.
QString ToolUsage()
{
    QString usage = QStringLiteral("Usage:\n");
    for (const CommandHelp& command : kCommands)
        usage += QLatin1String(command.synopsis);
    // This line has no row in the table, as it belongs to no command. Its second line break makes
    // the empty line between the synopses and the descriptions.
    usage += QStringLiteral("  kestra-order COMMAND --help | --help | --version\n\n");
    for (const CommandHelp& command : kCommands)
        usage += QLatin1String(command.text);
    return usage + QLatin1String(kCommon);
}

// Takes the first row whose name matches and returns its synopsis, an empty line, its description
// and the common text.
QString CommandUsage(const QString& name)
{
    for (const CommandHelp& command : kCommands)
        if (name == QLatin1String(command.name))
            return QStringLiteral("Usage:\n") + QLatin1String(command.synopsis) + QLatin1Char('\n')
                + QLatin1String(command.text) + QLatin1String(kCommon);
    // Reached for an unknown name and for an empty one, as no row has an empty name. Help that was
    // found begins with "Usage:", so an empty result can only mean that there is no such command.
    return QString();
}
