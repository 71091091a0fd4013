#pragma once

// The end point of the start-up benchmark. When KESTRA_EXIT_WHEN_SHOWN is set
// (only the benchmark sets it), the process ends with exit code 0 at the
// moment its first top-level window is shown: the window is exposed (mapped
// and viewable on an X server), it has had its first paint, and one pass of
// the event loop has run after that paint, by which the painted frame has
// been flushed to the window system. Nothing is torn down: what a start-up
// costs is what the benchmark times.
//
// Header only, so the bare Qt dialog the benchmark compares with ends at the
// same moment by the same code without linking anything of ours.

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>

class ExitWhenShown final : public QObject
{
public:
    static constexpr const char* kEnvironmentVariable = "KESTRA_EXIT_WHEN_SHOWN";

    // Watches every window of the application when the variable is set;
    // true when it is.
    static bool InstallIfAsked(QApplication& app)
    {
        if (!qEnvironmentVariableIsSet(kEnvironmentVariable))
            return false;
        app.installEventFilter(new ExitWhenShown(&app));
        return true;
    }

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        if (pEvent->type() != QEvent::Paint || m_bPending)
            return false;
        auto* pWidget = qobject_cast<QWidget*>(pWatched);
        if (!pWidget || !pWidget->isWindow())
            return false;
        m_bPending = true;
        // Queued: the paint and the flush that follows it finish first.
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(pWidget)] {
            if (window && window->windowHandle() && window->windowHandle()->isExposed())
                std::_Exit(0);
            m_bPending = false;  // painted while not on screen: wait for the next paint
        });
        return false;
    }

private:
    explicit ExitWhenShown(QObject* pParent) : QObject(pParent) {}

    bool m_bPending = false;
};
