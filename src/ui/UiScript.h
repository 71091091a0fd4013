#pragma once

#include "KestraUiExport.h"

#include <QString>
#include <QStringList>

#include <functional>

class DialogDriver;
class ScriptQueues;

// A scripted user for a whole session: what to do in each dialog that opens,
// how to answer message boxes, file dialogs and menus. While the object
// lives, its backend is the process's platform. Implemented by the headless
// backend (ScriptedUi) and, for end-to-end runs, by the Qt backend
// (QtScriptedUi), so one test can run on either.
class KESTRA_UI_EXPORT UiScript
{
public:
    using Script = std::function<void(DialogDriver&)>;

    virtual ~UiScript();

    // The next modal run of template nIDTemplate hands the open dialog to the
    // script. Scripts for one id are used once each, in the order given. A
    // dialog that opens without a script, or is still open when its script
    // returns, is cancelled, and the transcript says so.
    virtual void OnDialog(int nIDTemplate, Script script);
    // Answers for the Yes/No message boxes, in order. A box with only an OK
    // button needs no answer and takes none from this queue; a Yes/No box
    // with no answer queued gets IDNO.
    virtual void AnswerMessageBox(int nAnswer);
    // Answers for file dialogs, in order: a path (IDOK) or a cancel. A file
    // dialog with no answer queued is cancelled.
    virtual void AnswerFileDialog(const QString& strPath);
    virtual void CancelFileDialog();
    // Answers for pop-up menus: the command id to choose (0: dismiss). A menu
    // with no answer queued is dismissed.
    virtual void AnswerMenu(int nCommandId);
    // From now on a folder cannot be opened, as on a desktop without a file
    // manager (the request is still written down).
    virtual void FailOpenFolder();
    // Lets nMs milliseconds pass for the dialogs' timers.
    virtual void AdvanceClock(int nMs) = 0;

    // One line per thing shown: dialogs opened and closed, message boxes with
    // icon, buttons and answer, file dialogs, menus, folders opened.
    virtual QStringList Transcript() const;
    // Whether a transcript line contains strText.
    bool TranscriptContains(const QString& strText) const;
    virtual void ClearTranscript();

protected:
    // The answers and the transcript that the backend's services use.
    virtual ScriptQueues& Queues() const = 0;
};
