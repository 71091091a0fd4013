#pragma once

#include "KestraUiExport.h"

#include <QString>

#include <functional>

// The user interface platform of the process. The application selects the Qt
// backend once at start; tests and batch runs use ScriptedUi (headless) or
// QtScriptedUi instead. Without a selection, the headless backend with no
// script is in use: every dialog is cancelled and every Yes/No answered No.
enum class UiBackend { Qt, Headless };

// The Qt application for the whole run. Creates the application object and
// makes the Qt backend the platform; the dialog font is fixed so that layouts
// are the same on every machine. besideConnection, when given, runs on a
// second thread while the application object connects to the window system,
// and has ended when the constructor returns: work the window will need that
// touches no Qt object of the GUI (reading the program's data files).
class KESTRA_UI_EXPORT UiApplication
{
public:
    UiApplication(int& argc, char** argv, const QString& strApplicationName,
                  const std::function<void()>& besideConnection = {});
    ~UiApplication();
    UiApplication(const UiApplication&) = delete;
    UiApplication& operator=(const UiApplication&) = delete;
};

KESTRA_UI_EXPORT UiBackend CurrentUiBackend();

// Dialog units to pixels for the dialog font, as the classic dialogs compute
// them: x * average character width / 4, y * character height / 8.
struct KESTRA_UI_EXPORT DialogBaseUnits
{
    int cxChar = 0;
    int cyChar = 0;
};
KESTRA_UI_EXPORT DialogBaseUnits GetDialogBaseUnits();
