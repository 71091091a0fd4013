/*
 * Settles what can be known before any window exists: the action the arguments ask for, the texts
 * to print and whether a display is named. Nothing is printed or ended here; the caller acts on
 * the results.
 */
#include "CommandLine.h"

#include <QtGlobal>

#ifndef KESTRADESK_VERSION
// Must be a string literal, as VersionText joins it to its neighbours at compile time.
#define KESTRADESK_VERSION "1.0"
#endif

CommandLine CommandLine::Parse(const QStringList& arguments)
{
    CommandLine line;
    // Argument 0 is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        // Help wins wherever it stands: "--version --help" gives ShowHelp, because a version
        // request is only noted and the scan goes on.
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            return CommandLine{ShowHelp};
        if (arg == QLatin1String("--version") || arg == QLatin1String("-v"))
            line.action = ShowVersion;
    }
    return line;
}

QString CommandLine::HelpText(const QString& strProgramFolder)
{
    return QStringLiteral(
               "Usage: KestraDesk [--help] [--version]\n"
               "\n"
               "Prepares the order documents for Corvane: pick the chip and the firmware images,\n"
               "press Next and answer the chip family's dialog. The form file, its 7-Zip archive\n"
               "and a read-me are written side by side, and their folder is opened.\n"
               "\n"
               "  -h, --help     show this text and end\n"
               "  -v, --version  show the version and end\n"
               "\n"
               "Data files are read from the program's folder (%1): ChipProperty.cfg,\n"
               "Kestra.ini, ZyLog.ini, spcust.ver and CorvaneLogo.png.\n"
               "\n"
               "Off-screen, with a scripted user instead of a person (see README.md):\n"
               "  QT_QPA_PLATFORM=offscreen KESTRADESK_UI_SCRIPT=<script> KestraDesk\n")
        .arg(strProgramFolder);
}

QString CommandLine::VersionText() { return QStringLiteral("KestraDesk " KESTRADESK_VERSION "\n"); }

bool HasDisplay()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // A variable that is set but empty counts as absent. Only the names are looked at; no
    // connection to a display is tried.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
#else
    return true;
#endif
}

QString NoDisplayText()
{
    return QStringLiteral("KestraDesk: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                          "start it off-screen with QT_QPA_PLATFORM=offscreen and a scripted user "
                          "in KESTRADESK_UI_SCRIPT (see --help).");
}
