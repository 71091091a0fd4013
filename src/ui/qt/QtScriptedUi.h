#pragma once

#include "../KestraUiExport.h"
#include "../UiScript.h"

#include <memory>

// The Qt platform with a scripted user, for end-to-end tests: real widgets,
// real modal loops, real message boxes and file dialogs, answered by the
// script as soon as they show. Creating one makes the Qt backend the
// process's platform until it is destroyed (creating the application object
// if there is none). AdvanceClock lets real time pass with events processed.
class KESTRA_UI_EXPORT QtScriptedUi : public UiScript
{
public:
    QtScriptedUi();
    ~QtScriptedUi() override;

    void AdvanceClock(int nMs) override;

    // Renders the open dialog (its window, children included) to a PNG file.
    static bool SaveScreenshot(DialogDriver& driver, const QString& strPngPath);

    struct State;
protected:
    ScriptQueues& Queues() const override;
private:
    std::unique_ptr<State> m_pState;
};
