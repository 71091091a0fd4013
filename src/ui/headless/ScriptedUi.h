#pragma once

#include "../KestraUiExport.h"
#include "../UiScript.h"

#include <QPoint>

#include <memory>

// The headless platform with a scripted user. Creating one makes the headless
// backend the process's platform until it is destroyed; dialogs then keep a
// state record per control and open modally by running the script given for
// their template. Timers advance only with AdvanceClock, so sequences are
// deterministic.
//
//   ScriptedUi ui;
//   ui.OnDialog(IDD_X, [](DialogDriver& d) { d.Type(26054, "7"); d.Click(IDOK); });
//   ui.AnswerMessageBox(IDYES);
//   dlg.DoModal();
//   EXPECT_TRUE(ui.TranscriptContains("MessageBox"));
class KESTRA_UI_EXPORT ScriptedUi : public UiScript
{
public:
    ScriptedUi();
    ~ScriptedUi() override;

    void AdvanceClock(int nMs) override;

    // Milliseconds the clock has advanced.
    qint64 Now() const;
    // What GetCursorPos reports.
    void SetCursorPos(QPoint pos);

    struct State;
protected:
    ScriptQueues& Queues() const override;
private:
    std::unique_ptr<State> m_pState;
};
