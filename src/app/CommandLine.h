#pragma once

#include <QString>
#include <QStringList>

// What the command line asks of the program before any window exists.
struct CommandLine
{
    enum Action { Run, ShowHelp, ShowVersion } action = Run;

    // Reads --help (-h) and --version (-v); everything else is left to Qt.
    static CommandLine Parse(const QStringList& arguments);

    static QString HelpText(const QString& strProgramFolder);
    static QString VersionText();
};

// Whether a window can be shown: a display is named, or a Qt platform is
// chosen explicitly (QT_QPA_PLATFORM, e.g. "offscreen").
bool HasDisplay();
// The one line said when there is none.
QString NoDisplayText();
