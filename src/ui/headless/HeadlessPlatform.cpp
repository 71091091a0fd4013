#include "HeadlessPlatform.h"

#include "HeadlessHost.h"

#include <QFileInfo>

#include <algorithm>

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

std::unique_ptr<DialogHost> HeadlessPlatform::CreateHost(Dialog& dlg, const DialogTemplate& tmpl,
                                                         DialogHost* pParent)
{
    return std::make_unique<HeadlessHost>(*this, dlg, tmpl, static_cast<HeadlessHost*>(pParent));
}

std::optional<UiScript::Script> HeadlessPlatform::TakeScript(int nIDTemplate)
{
    auto it = scripts.find(nIDTemplate);
    if (it == scripts.end() || it->second.empty())
        return std::nullopt;
    UiScript::Script script = std::move(it->second.front());
    it->second.pop_front();
    return script;
}

int HeadlessPlatform::MessageBox(const QString& strText, const QString& strCaption,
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
    Note(QStringLiteral("MessageBox %1 %2 \"%3\": %4 -> %5%6")
             .arg(IconName(icon),
                  buttons == MessageButtons::YesNo ? QStringLiteral("YesNo") : QStringLiteral("OK"),
                  strCaption, strText, AnswerName(nAnswer), strNote));
    return nAnswer;
}

int HeadlessPlatform::FileDialog(const FileDialogRequest& request, QString& strPath)
{
    QString strLine = QStringLiteral("%1FileDialog filter=\"%2\" defext=\"%3\" name=\"%4\"")
                          .arg(request.bOpen ? QStringLiteral("Open") : QStringLiteral("Save"),
                               request.strFilter, request.strDefExt, request.strFileName);
    std::optional<QString> answer;
    if (!fileAnswers.empty()) {
        answer = fileAnswers.front();
        fileAnswers.pop_front();
    }
    if (!answer) {
        Note(strLine + QStringLiteral(" -> cancelled"));
        return IDCANCEL;
    }
    QString strChosen = *answer;
    // A name typed without extension gets the default one, as in a real dialog.
    if (!request.strDefExt.isEmpty() && QFileInfo(strChosen).suffix().isEmpty())
        strChosen += QLatin1Char('.') + request.strDefExt;
    if (!request.bOpen && request.bOverwritePrompt && QFileInfo::exists(strChosen))
        strLine += QStringLiteral(" (replace confirmed)");
    Note(strLine + QStringLiteral(" -> ") + strChosen);
    strPath = strChosen;
    return IDOK;
}

int HeadlessPlatform::TrackPopupMenu(const PopupMenu& menu, QPoint screenPos)
{
    int nChoice = 0;
    QString strNote;
    if (!menuAnswers.empty()) {
        nChoice = menuAnswers.front();
        menuAnswers.pop_front();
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

bool HeadlessPlatform::OpenFolder(const QString& strFolder)
{
    Note(QStringLiteral("OpenFolder ") + strFolder);
    return true;
}

void HeadlessPlatform::StartTimer(HeadlessHost* pHost, unsigned nIDEvent, unsigned nElapseMs)
{
    StopTimer(pHost, nIDEvent);
    qint64 nPeriod = std::max<qint64>(1, nElapseMs);
    m_timers.push_back({pHost, nIDEvent, nPeriod, m_now + nPeriod, m_nextOrder++});
}

void HeadlessPlatform::StopTimer(HeadlessHost* pHost, unsigned nIDEvent)
{
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [&](const Timer& t) { return t.pHost == pHost && t.nID == nIDEvent; }),
                   m_timers.end());
}

void HeadlessPlatform::StopTimers(HeadlessHost* pHost)
{
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                  [&](const Timer& t) { return t.pHost == pHost; }),
                   m_timers.end());
}

void HeadlessPlatform::AdvanceClock(qint64 nMs)
{
    const qint64 nTarget = m_now + std::max<qint64>(0, nMs);
    for (;;) {
        auto next = std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
            return a.nDue != b.nDue ? a.nDue < b.nDue : a.nOrder < b.nOrder;
        });
        if (next == m_timers.end() || next->nDue > nTarget)
            break;
        m_now = next->nDue;
        next->nDue += next->nPeriod;
        HeadlessHost* pHost = next->pHost;
        unsigned nID = next->nID;
        // The handler may set or kill timers; the list is looked up afresh.
        pHost->TimerElapsed(nID);
    }
    m_now = nTarget;
}
