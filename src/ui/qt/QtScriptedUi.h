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

    void OnDialog(int nIDTemplate, Script script) override;
    void AnswerMessageBox(int nAnswer) override;
    void AnswerFileDialog(const QString& strPath) override;
    void CancelFileDialog() override;
    void AnswerMenu(int nCommandId) override;
    void AdvanceClock(int nMs) override;
    QStringList Transcript() const override;
    void ClearTranscript() override;

    // Renders the open dialog (its window, children included) to a PNG file.
    static bool SaveScreenshot(DialogDriver& driver, const QString& strPngPath);

    struct State;
private:
    std::unique_ptr<State> m_pState;
};
