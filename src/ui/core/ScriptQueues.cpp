/*
 * Plays the user from queued answers: each request takes the front entry of its queue, falls back
 * to a fixed reply when the queue is empty, and writes a transcript line with the outcome. Modal
 * dialogs work the other way round, since a queued script is handed the dialog's driver and acts
 * on it. Queues are used up in the order they were filled, so a test must queue its answers in the
 * order the program will ask.
 */
#include "ScriptQueues.h"

#include <QFileInfo>

namespace {
QString IconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QStringLiteral("Information");
    case MessageIcon::Error: return QStringLiteral("Error");
    case MessageIcon::Question: return QStringLiteral("Question");
    case MessageIcon::None: break;
    }
    return QStringLiteral("NoIcon");
}

QString AnswerName(int nAnswer)
{
    switch (nAnswer) {
    case IDOK: return QStringLiteral("OK");
    case IDCANCEL: return QStringLiteral("Cancel");
    case IDYES: return QStringLiteral("Yes");
    case IDNO: return QStringLiteral("No");
    // An id without a name here shows as its number, so an unexpected answer can still be read in
    // the transcript.
    default: return QString::number(nAnswer);
    }
}

// "{Group {Sub {Chip=10240* Other=10241}} Item=7}": the menu as the user sees it.
QString Describe(const PopupMenu& menu)
{
    QStringList parts;
    for (const PopupMenu::Item& item : menu.Items()) {
        switch (item.kind) {
        case PopupMenu::Item::Separator:
            parts.append(QStringLiteral("-"));
            break;
        case PopupMenu::Item::SubMenu:
            parts.append(item.strText + QLatin1Char(' ') + Describe(*item.pSubMenu));
            break;
        case PopupMenu::Item::Command:
            parts.append(item.strText + QLatin1Char('=') + QString::number(item.nID)
                         + (item.bChecked ? QStringLiteral("*") : QString())
                         + (item.bEnabled ? QString() : QStringLiteral("(disabled)")));
            break;
        }
    }
    return QLatin1Char('{') + parts.join(QLatin1Char(' ')) + QLatin1Char('}');
}
}

QString ApplyDefaultExtension(const FileDialogRequest& request, const QString& strPath)
{
    // An opened file is taken as given: adding an extension could name a
    // different file that happens to exist.
    const QString& strDefExt = request.strDefExt;
    // With default "txt", "report" becomes "report.txt", but "report.v2" stays as it is because
    // "v2" already counts as a suffix.
    if (request.bOpen || strDefExt.isEmpty() || strPath.isEmpty() || !QFileInfo(strPath).suffix().isEmpty())
        return strPath;
    return strPath + QLatin1Char('.') + strDefExt;
}

// Scripts for one template run first in, first out. The script leaves the queue before it runs, so
// if it opens the same template again, the nested dialog gets the next script and not this one.
std::optional<UiScript::Script> ScriptQueues::TakeScript(int nIDTemplate)
{
    auto it = scripts.find(nIDTemplate);
    if (it == scripts.end() || it->second.empty())
        return std::nullopt;
    UiScript::Script script = std::move(it->second.front());
    it->second.pop_front();
    return script;
}

// An OK box has a single outcome and leaves the queue alone; only a Yes/No box takes an answer. An
// empty queue or an answer that is neither Yes nor No gives No, with the reason added to the note.
int ScriptQueues::AnswerMessageBox(const QString& strText, const QString& strCaption,
                                   MessageIcon icon, MessageButtons buttons)
{
    int nAnswer = IDOK;
    QString strNote;
    if (buttons == MessageButtons::YesNo) {
        nAnswer = IDNO;
        if (messageAnswers.empty()) {
            strNote = QStringLiteral(" (no answer queued)");
        } else {
            nAnswer = messageAnswers.front();
            messageAnswers.pop_front();
            if (nAnswer != IDYES && nAnswer != IDNO) {
                strNote = QStringLiteral(" (queued answer %1 is no button: No)").arg(nAnswer);
                nAnswer = IDNO;
            }
        }
    }
    // One arg() call with all the strings fills the places in a single pass, so a "%1" inside the
    // caption or text is not taken for a place to fill.
    Note(QStringLiteral("MessageBox %1 %2 \"%3\": %4 -> %5%6")
             .arg(IconName(icon),
                  buttons == MessageButtons::YesNo ? QStringLiteral("YesNo") : QStringLiteral("OK"),
                  strCaption, strText, AnswerName(nAnswer), strNote));
    return nAnswer;
}

std::optional<QString> ScriptQueues::AnswerFileDialog(const FileDialogRequest& request)
{
    QString strLine = QStringLiteral("%1FileDialog filter=\"%2\" defext=\"%3\" name=\"%4\"")
                          .arg(request.bOpen ? QStringLiteral("Open") : QStringLiteral("Save"),
                               request.strFilter, request.strDefExt, request.strFileName);
    std::optional<QString> answer;
    // An empty queue and a queued nullopt both end as a cancel; the queued one is also used up.
    if (!fileAnswers.empty()) {
        answer = fileAnswers.front();
        fileAnswers.pop_front();
    }
    if (!answer) {
        Note(strLine + QStringLiteral(" -> cancelled"));
        return std::nullopt;
    }
    QString strChosen = ApplyDefaultExtension(request, *answer);
    // Checked after the extension is added, so the note speaks of the file that would really be
    // replaced. The prompt is taken as confirmed and no message box answer is used.
    if (!request.bOpen && request.bOverwritePrompt && QFileInfo::exists(strChosen))
        strLine += QStringLiteral(" (replace confirmed)");
    Note(strLine + QStringLiteral(" -> ") + strChosen);
    return strChosen;
}

int ScriptQueues::AnswerMenu(const PopupMenu& menu, QPoint screenPos)
{
    int nChoice = 0;
    QString strNote;
    if (!menuAnswers.empty()) {
        nChoice = menuAnswers.front();
        menuAnswers.pop_front();
        // FindCommand skips disabled items, so an answer naming one is treated like an unknown id:
        // the menu is dismissed and the note says why. 0 is the dismissal itself and needs no
        // lookup.
        if (nChoice != 0 && !menu.FindCommand(nChoice)) {
            strNote = QStringLiteral(" (queued command %1 is not in the menu: dismissed)").arg(nChoice);
            nChoice = 0;
        }
    }
    Note(QStringLiteral("Menu at (%1,%2) %3 -> %4%5")
             .arg(screenPos.x())
             .arg(screenPos.y())
             .arg(Describe(menu))
             .arg(nChoice ? QString::number(nChoice) : QStringLiteral("dismissed"))
             .arg(strNote));
    return nChoice;
}

void ScriptQueues::NoteDialogOpened(int nID, const QString& strTitle)
{
    Note(QStringLiteral("Dialog %1 \"%2\" opened").arg(nID).arg(strTitle));
}

void ScriptQueues::NoteDialogClosed(int nID, int nResult)
{
    Note(QStringLiteral("Dialog %1 closed: %2").arg(nID).arg(nResult));
}

// Works in stages, asking the driver after each whether the dialog is still open. The script may
// close it; if not, cancel takes the dialog's normal way out, which it can refuse; force is the
// last resort. The closing note is left to the caller, who knows the result.
void ScriptQueues::RunDialogScript(int nID, const QString& strTitle, DialogDriver& driver,
                                   const std::function<void()>& cancel,
                                   const std::function<void()>& force)
{
    NoteDialogOpened(nID, strTitle);
    std::optional<UiScript::Script> script = TakeScript(nID);
    if (script)
        (*script)(driver);
    else
        Note(QStringLiteral("Dialog %1 has no script: cancelled").arg(nID));
    if (driver.IsOpen()) {
        // A missing script has already been noted above, so this note is only for a script that
        // ran and left the dialog open.
        if (script)
            Note(QStringLiteral("Dialog %1 still open after its script: cancelled").arg(nID));
        cancel();
    }
    if (driver.IsOpen()) {
        // The dialog refused to cancel; a script cannot wait for ever.
        Note(QStringLiteral("Dialog %1 refused to close: forced").arg(nID));
        force();
    }
}
