/*
 * Turns a line-based script into answers and dialog actions for a scripted user, then writes a
 * record of the run. Load creates the user and feeds the lines to ParseLine, which either passes
 * an answer to the user at once or appends a parsed Action to the list begun by the latest
 * "dialog" line. Perform replays such a list when the user calls back with a driver. A parse error
 * therefore stops loading, while a problem during replay is collected in m_problems and the run
 * goes on. Finish combines the user's transcript, those problems and the exit code, so it belongs
 * after the program has run.
 */
#include "UiScriptFile.h"

#include "DialogDriver.h"
#include "UiTypes.h"
#include "qt/QtScriptedUi.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {
// Splits off the first blank-separated word of rest.
QString TakeWord(QString& rest)
{
    // Trimming first allows several blanks before a word, but only one blank after it is dropped.
    // For "  12  ab" the word is "12" and rest becomes " ab". An empty rest gives an empty word.
    rest = rest.trimmed();
    const int nBlank = rest.indexOf(QRegularExpression(QStringLiteral("\\s")));
    QString word = nBlank < 0 ? rest : rest.left(nBlank);
    rest = nBlank < 0 ? QString() : rest.mid(nBlank + 1);
    return word;
}

bool Fail(QString* pError, const QString& strReason)
{
    *pError = strReason;
    // The constant result lets a parser set the reason and leave in a single return expression.
    return false;
}

bool TakeNumber(QString& rest, int& value)
{
    bool bOk = false;
    // Base 0 follows the C prefixes: "0x1F" gives 31 and "010" gives 8. A missing or malformed
    // word clears bOk and leaves value at 0.
    value = TakeWord(rest).toInt(&bOk, 0);
    return bOk;
}

// These four lists decide which operands ParseAction reads for a verb. A verb added here also
// needs a branch in Perform, or it parses and then does nothing.
const QStringList kIdVerbs = {"click", "focus", "system"};
const QStringList kIdTextVerbs = {"type", "select"};
const QStringList kIdNumberVerbs = {"backspace", "spin"};
const QStringList kPlainVerbs = {"enter", "esc", "close"};
}

// Defined here rather than in the header because unique_ptr needs the complete QtScriptedUi type
// to destroy it.
UiScriptFile::UiScriptFile() = default;
UiScriptFile::~UiScriptFile() = default;

bool UiScriptFile::Load(const QString& strPath, QString* pError)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *pError = QStringLiteral("%1: %2").arg(strPath, file.errorString());
        return false;
    }
    // The user must exist before the first line is parsed, since ParseLine calls it directly.
    m_pUser = std::make_unique<QtScriptedUi>();
    int nLine = 0;
    while (!file.atEnd()) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++nLine;
        const QString strLine = QString::fromUtf8(file.readLine()).trimmed();
        if (strLine.isEmpty() || strLine.startsWith(QLatin1Char('#')))
            continue;
        QString strReason;
        if (!ParseLine(strLine, &strReason)) {
            *pError = QStringLiteral("%1:%2: %3").arg(strPath).arg(nLine).arg(strReason);
            return false;
        }
    }
    return true;
}

bool UiScriptFile::ParseLine(const QString& strLine, QString* pError)
{
    QString rest = strLine;
    const QString strVerb = TakeWord(rest);
    int nValue = 0;
    if (strVerb == QLatin1String("dialog")) {
        if (!TakeNumber(rest, nValue))
            return Fail(pError, QStringLiteral("dialog needs a template id"));
        m_nCurrentDialog = nValue;
        // The list is shared with the callback registered below, so actions appended by later
        // lines are still seen when the dialog runs. A new list per "dialog" line leaves the
        // earlier dialogs' lists untouched. The callback also keeps this, so the script object
        // must outlive every dialog run.
        m_pCurrentActions = std::make_shared<std::vector<Action>>();
        auto actions = m_pCurrentActions;
        m_pUser->OnDialog(nValue, [this, actions](DialogDriver& driver) {
            for (const Action& action : *actions)
                Perform(driver, action);
        });
        return true;
    }
    // The answer verbs leave m_pCurrentActions alone, so they may stand between the actions of a
    // dialog without ending its list.
    if (strVerb == QLatin1String("menu")) {
        if (!TakeNumber(rest, nValue))
            return Fail(pError, QStringLiteral("menu needs a command id"));
        m_pUser->AnswerMenu(nValue);
        return true;
    }
    if (strVerb == QLatin1String("file")) {
        if (rest.trimmed().isEmpty())
            return Fail(pError, QStringLiteral("file needs a path"));
        // The whole remainder is the path, so it may contain blanks.
        m_pUser->AnswerFileDialog(rest.trimmed());
        return true;
    }
    if (strVerb == QLatin1String("file-cancel")) {
        m_pUser->CancelFileDialog();
        return true;
    }
    if (strVerb == QLatin1String("answer")) {
        const QString strAnswer = TakeWord(rest).toLower();
        if (strAnswer != QLatin1String("yes") && strAnswer != QLatin1String("no"))
            return Fail(pError, QStringLiteral("answer is yes or no"));
        m_pUser->AnswerMessageBox(strAnswer == QLatin1String("yes") ? IDYES : IDNO);
        return true;
    }
    if (strVerb == QLatin1String("transcript")) {
        m_strTranscriptPath = rest.trimmed();
        return true;
    }
    // Whatever is left must be an action and needs a list to go into. Before the first "dialog"
    // line even an unknown verb gets this message, because ParseAction has not looked at it yet.
    if (!m_pCurrentActions)
        return Fail(pError, QStringLiteral("\"%1\" outside a dialog").arg(strVerb));
    Action action;
    // Parses the full line again, since rest has already lost its verb.
    if (!ParseAction(strLine, action, pError))
        return false;
    m_pCurrentActions->push_back(action);
    return true;
}

bool UiScriptFile::ParseAction(QString strRest, Action& action, QString* pError)
{
    action.strVerb = TakeWord(strRest);
    // Prefixes may be chained: "child 1 child 0 click 5" gives childPath {1, 0}, verb "click" and
    // nID 5.
    while (action.strVerb == QLatin1String("child")) {
        int nChild = 0;
        if (!TakeNumber(strRest, nChild))
            return Fail(pError, QStringLiteral("child needs an index"));
        action.childPath.push_back(nChild);
        action.strVerb = TakeWord(strRest);
    }
    const QString& verb = action.strVerb;
    if (kIdVerbs.contains(verb) || kIdTextVerbs.contains(verb) || kIdNumberVerbs.contains(verb)) {
        if (!TakeNumber(strRest, action.nID))
            return Fail(pError, QStringLiteral("%1 needs a control id").arg(verb));
        if (kIdNumberVerbs.contains(verb) && !TakeNumber(strRest, action.nValue))
            return Fail(pError, QStringLiteral("%1 needs a number").arg(verb));
        if (kIdTextVerbs.contains(verb))
            action.strText = strRest.startsWith(QLatin1Char(' ')) ? strRest.mid(1) : strRest;
        return true;
    }
    if (verb == QLatin1String("wait"))
        return TakeNumber(strRest, action.nValue) || Fail(pError, QStringLiteral("wait needs a time"));
    if (verb == QLatin1String("screenshot")) {
        action.strText = strRest.trimmed();
        return !action.strText.isEmpty() || Fail(pError, QStringLiteral("screenshot needs a path"));
    }
    if (kPlainVerbs.contains(verb))
        return true;
    return Fail(pError, QStringLiteral("unknown command \"%1\"").arg(verb));
}

void UiScriptFile::Perform(DialogDriver& root, const Action& action)
{
    DialogDriver* pDriver = &root;
    for (int nChild : action.childPath) {
        // Each index is checked against the driver reached so far, not against the root. A bad one
        // drops only this action; the caller goes on with the next.
        if (nChild < 0 || nChild >= pDriver->ChildCount()) {
            m_problems.append(QStringLiteral("Script: no child %1 for %2").arg(nChild).arg(action.strVerb));
            return;
        }
        pDriver = &pDriver->Child(nChild);
    }
    DialogDriver& d = *pDriver;
    const QString& verb = action.strVerb;
    // ParseAction has already refused unknown verbs, so the chain needs no final else. In its last
    // branch the screenshot is saved as part of the condition, and only a failure reaches the
    // append.
    if (verb == QLatin1String("click")) d.Click(action.nID);
    else if (verb == QLatin1String("focus")) d.Focus(action.nID);
    else if (verb == QLatin1String("system")) d.SystemCommand(action.nID);
    else if (verb == QLatin1String("type")) d.Type(action.nID, action.strText);
    else if (verb == QLatin1String("select")) d.Select(action.nID, action.strText);
    else if (verb == QLatin1String("backspace")) d.Backspace(action.nID, action.nValue);
    else if (verb == QLatin1String("spin")) d.Spin(action.nID, action.nValue);
    else if (verb == QLatin1String("enter")) d.PressEnter();
    else if (verb == QLatin1String("esc")) d.PressEsc();
    else if (verb == QLatin1String("close")) d.CloseWindow();
    else if (verb == QLatin1String("wait")) m_pUser->AdvanceClock(action.nValue);
    else if (verb == QLatin1String("screenshot") && !QtScriptedUi::SaveScreenshot(d, action.strText))
        m_problems.append(QStringLiteral("Script: screenshot %1 not saved").arg(action.strText));
}

bool UiScriptFile::Finish(int nExitCode, QString* pError)
{
    // Also succeeds when no script was loaded, which lets main call Finish unconditionally.
    if (m_strTranscriptPath.isEmpty() || !m_pUser)
        return true;
    QStringList lines = m_pUser->Transcript();
    lines.append(m_problems);
    lines.append(QStringLiteral("Exit %1").arg(nExitCode));
    QSaveFile file(m_strTranscriptPath);
    const QByteArray bytes = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // QSaveFile replaces the target only in commit(), which is reached only after a complete
    // write. A short write or failed open leaves an existing transcript as it was.
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *pError = QStringLiteral("%1: %2").arg(m_strTranscriptPath, file.errorString());
    return false;
}
