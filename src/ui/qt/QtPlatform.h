#pragma once

#include "../core/DialogHost.h"
#include "../core/ScriptQueues.h"
#include "KestraUiExport.h"

#include <QFont>

#include <functional>
#include <thread>

// The Qt Widgets backend. With a script attached (QtScriptedUi), every modal
// window it opens is answered by the script as soon as its loop runs.
class QtPlatform : public UiPlatform, public UiServices
{
public:
    explicit QtPlatform(ScriptQueues* pScript = nullptr) : m_pScript(pScript) {}

    UiBackend Kind() const override { return UiBackend::Qt; }
    std::unique_ptr<DialogHost> CreateHost(Dialog& dlg, const DialogTemplate& tmpl,
                                           DialogHost* pParent) override;
    UiServices& GetServices() override { return *this; }

    int MessageBox(const QString& strText, const QString& strCaption, MessageIcon icon,
                   MessageButtons buttons) override;
    int FileDialog(const FileDialogRequest& request, QString& strPath) override;
    int TrackPopupMenu(const PopupMenu& menu, QPoint screenPos) override;
    QPoint GetCursorPos() override;
    bool OpenFolder(const QString& strFolder) override;

    ScriptQueues* Script() const { return m_pScript; }

    // The dialog font and its base units.
    static QFont DialogFont();
    static DialogBaseUnits BaseUnits();
    // Makes sure a QApplication exists (tests create none themselves).
    static void EnsureApplication();

private:
    ScriptQueues* m_pScript;
};

// Starts work on a thread of its own beside the making of the application.
// The calling thread is made Qt's main thread first: Qt takes the first
// thread that touches its thread data for its main thread, and an
// application made on another one is not Qt's main application (its
// event filters never see its windows).
KESTRA_UI_EXPORT std::thread StartBesideTheApplication(std::function<void()> work);

// Whether an application made with these arguments shows its windows on a
// window system, whose accessibility bridge connects to the session bus (the
// off-screen and minimal platforms have none): from "-platform" or
// "--platform", else QT_QPA_PLATFORM, else Qt's default, a window system.
KESTRA_UI_EXPORT bool ShowsOnAWindowSystem(int argc, char** argv);
