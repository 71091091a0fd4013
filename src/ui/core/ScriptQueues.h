#pragma once

#include "../PopupMenu.h"
#include "../Services.h"
#include "../DialogDriver.h"
#include "../UiScript.h"

#include <QStringList>

#include <functional>

#include <deque>
#include <map>
#include <optional>

// The scripted user's answers and the transcript, shared by both backends so
// that a script means the same on either.
class ScriptQueues
{
public:
    std::map<int, std::deque<UiScript::Script>> scripts;
    std::deque<int> messageAnswers;
    std::deque<std::optional<QString>> fileAnswers;
    std::deque<int> menuAnswers;
    bool bOpenFolderFails = false;
    QStringList transcript;
    // Off for the process's built-in platform, which nobody reads: its
    // transcript would only grow for the life of the process.
    bool bKeepTranscript = true;

    void Note(const QString& strLine)
    {
        if (bKeepTranscript)
            transcript.append(strLine);
    }

    std::optional<UiScript::Script> TakeScript(int nIDTemplate);
    // The answer to a message box, noted in the transcript.
    int AnswerMessageBox(const QString& strText, const QString& strCaption, MessageIcon icon,
                         MessageButtons buttons);
    // The chosen path (default extension applied) or nothing for a cancel, noted.
    std::optional<QString> AnswerFileDialog(const FileDialogRequest& request);
    // The chosen command id, 0 for a dismissal, noted.
    int AnswerMenu(const PopupMenu& menu, QPoint screenPos);

    // Hands an open modal dialog to its script. A dialog without a script, or
    // still open afterwards, is cancelled; one that refuses is closed by force.
    void RunDialogScript(int nID, const QString& strTitle, DialogDriver& driver,
                         const std::function<void()>& cancel, const std::function<void()>& force);
    void NoteDialogOpened(int nID, const QString& strTitle);
    void NoteDialogClosed(int nID, int nResult);
};

// A name typed without extension in a save dialog gets the default
// extension, as in a real file dialog; an opened path stays as chosen.
QString ApplyDefaultExtension(const FileDialogRequest& request, const QString& strPath);
