/*
 * Takes the program from command line to exit code. Help and version are answered first, then a
 * missing display ends the run with code 1. After that the Qt application is set up, a script
 * named in the environment may take the user's place, and CKestraDeskApp runs. A script that
 * cannot be loaded or finished gives code 2.
 */
#include "AboutDlg.h"
#include "ChipItemRegistry.h"
#include "CommandLine.h"
#include "Dialog.h"
#include "KestraDeskApp.h"
#include "KestraDeskResource.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "Platform.h"
#include "UiScriptFile.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>

namespace {
void Print(FILE* stream, const QString& strText)
{
    std::fputs(strText.toLocal8Bit().constData(), stream);
}

QStringList Arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}
}

int main(int argc, char** argv)
{
    // Answered before any window system is touched, so they work anywhere.
    switch (CommandLine::Parse(Arguments(argc, argv)).action) {
    case CommandLine::ShowHelp:
        Print(stdout, CommandLine::HelpText(ModuleFolder()));
        return 0;
    case CommandLine::ShowVersion:
        Print(stdout, CommandLine::VersionText());
        return 0;
    case CommandLine::Run:
        break;
    }
    if (!HasDisplay()) {
        Print(stderr, NoDisplayText() + QLatin1Char('\n'));
        return 1;
    }

    // The chip data the main dialog opens with is read and deciphered while
    // the application connects to the window system.
    UiApplication ui(argc, argv, QString::fromLatin1(kKestraDeskModule),
                     [] { PreloadChipPropertyRoot(KestraAppConfig(ModuleFolder())); });
    // QPixmap needs a living QGuiApplication, so the icon cannot be set before ui exists.
    QGuiApplication::setWindowIcon(QIcon(QPixmap::fromImage(ReadPngFile(CAboutDlg::IconPath()))));

    UiScriptFile script;
    const QString strScript = qEnvironmentVariable(UiScriptFile::kEnvironmentVariable);
    QString strError;
    // Loaded before InitInstance, so that the scripted user is in place when the application
    // starts.
    if (!strScript.isEmpty() && !script.Load(strScript, &strError)) {
        Print(stderr, QStringLiteral("KestraDesk: %1\n").arg(strError));
        return 2;
    }

    CKestraDeskApp app;
    app.InitInstance();
    const int nExitCode = app.ExitInstance();
    // Called with or without a script; on failure 2 replaces the application's own exit code.
    if (!script.Finish(nExitCode, &strError)) {
        Print(stderr, QStringLiteral("KestraDesk: %1\n").arg(strError));
        return 2;
    }
    return nExitCode;
}
