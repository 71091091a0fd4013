#pragma once

#include "../PopupMenu.h"
#include "../UiScript.h"
#include "../core/DialogHost.h"
#include "../core/ScriptQueues.h"

#include <QPoint>

#include <deque>
#include <map>
#include <optional>
#include <vector>

class HeadlessHost;

// The headless backend: dialogs as state records, services answered from the
// script's queues, a virtual clock for the timers, and the transcript.
class HeadlessPlatform : public UiPlatform, public UiServices
{
public:
    explicit HeadlessPlatform(bool bKeepTranscript = true)
    {
        queues.bKeepTranscript = bKeepTranscript;
    }

    UiBackend Kind() const override { return UiBackend::Headless; }
    std::unique_ptr<DialogHost> CreateHost(Dialog& dlg, const DialogTemplate& tmpl,
                                           DialogHost* pParent) override;
    UiServices& GetServices() override { return *this; }

    int MessageBox(const QString& strText, const QString& strCaption, MessageIcon icon,
                   MessageButtons buttons) override;
    int FileDialog(const FileDialogRequest& request, QString& strPath) override;
    int TrackPopupMenu(const PopupMenu& menu, QPoint screenPos) override;
    QPoint GetCursorPos() override { return m_cursor; }
    bool OpenFolder(const QString& strFolder) override;

    // The script's side.
    ScriptQueues queues;
    QPoint m_cursor;

    // The clock.
    qint64 Now() const { return m_now; }
    void AdvanceClock(qint64 nMs);
    void StartTimer(HeadlessHost* pHost, unsigned nIDEvent, unsigned nElapseMs);
    void StopTimer(HeadlessHost* pHost, unsigned nIDEvent);
    void StopTimers(HeadlessHost* pHost);

private:
    struct Timer
    {
        HeadlessHost* pHost;
        unsigned nID;
        qint64 nPeriod;
        qint64 nDue;
        quint64 nOrder;  // ties fire in the order the timers were set
    };
    std::vector<Timer> m_timers;
    qint64 m_now = 0;
    quint64 m_nextOrder = 0;
};
