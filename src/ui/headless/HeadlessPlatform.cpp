/*
 * Answers a dialog's service calls from scripted queues and runs its timers on a virtual clock.
 * Message boxes, file dialogs and menus return at once with the queued answer. The timers of all
 * hosts share one list, keyed by host and event id, which the start and stop calls edit and
 * AdvanceClock works through in order of due time.
 */
#include "HeadlessPlatform.h"

#include "HeadlessHost.h"

#include <algorithm>

std::unique_ptr<DialogHost> HeadlessPlatform::CreateHost(Dialog& dlg, const DialogTemplate& tmpl,
                                                         DialogHost* pParent)
{
    return std::make_unique<HeadlessHost>(*this, dlg, tmpl, static_cast<HeadlessHost*>(pParent));
}

int HeadlessPlatform::MessageBox(const QString& strText, const QString& strCaption,
                                 MessageIcon icon, MessageButtons buttons)
{
    return queues.AnswerMessageBox(strText, strCaption, icon, buttons);
}

int HeadlessPlatform::FileDialog(const FileDialogRequest& request, QString& strPath)
{
    std::optional<QString> answer = queues.AnswerFileDialog(request);
    // Without an answer the request counts as cancelled and strPath keeps the caller's value.
    if (!answer)
        return IDCANCEL;
    strPath = *answer;
    return IDOK;
}

int HeadlessPlatform::TrackPopupMenu(const PopupMenu& menu, QPoint screenPos)
{
    return queues.AnswerMenu(menu, screenPos);
}

bool HeadlessPlatform::OpenFolder(const QString& strFolder)
{
    queues.Note(QStringLiteral("OpenFolder ") + strFolder
                + (queues.bOpenFolderFails ? QStringLiteral(" (failed)") : QString()));
    return !queues.bOpenFolderFails;
}

void HeadlessPlatform::StartTimer(HeadlessHost* pHost, unsigned nIDEvent, unsigned nElapseMs)
{
    // Setting a running timer again replaces it, so a host has at most one timer per event id and
    // its period starts afresh.
    StopTimer(pHost, nIDEvent);
    // A period of 0 would stay due forever and keep AdvanceClock from ending, hence at least 1 ms.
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
    // The clock never runs backwards: a negative step counts as 0. With a 100 ms timer set at 0, a
    // step of 250 fires it at 100 and 200, leaves the clock at 250 and the next due time at 300.
    const qint64 nTarget = m_now + std::max<qint64>(0, nMs);
    for (;;) {
        auto next = std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
            return a.nDue != b.nDue ? a.nDue < b.nDue : a.nOrder < b.nOrder;
        });
        if (next == m_timers.end() || next->nDue > nTarget)
            break;
        m_now = next->nDue;
        // Rescheduled before the handler runs, and host and id are copied out, because a handler
        // that changes the list can invalidate the iterator.
        next->nDue += next->nPeriod;
        HeadlessHost* pHost = next->pHost;
        unsigned nID = next->nID;
        // The handler may set or kill timers; the list is looked up afresh.
        pHost->TimerElapsed(nID);
    }
    m_now = nTarget;
}
