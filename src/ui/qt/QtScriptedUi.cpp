/*
 * Ties the scripted user to real Qt widgets for as long as the object lives. The constructor
 * installs a platform built on the script's queues and the destructor puts back the one it found,
 * so nested instances must end in reverse order of creation.
 */
#include "QtScriptedUi.h"

#include "../DialogDriver.h"
#include "QtHost.h"
#include "QtPlatform.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

struct QtScriptedUi::State
{
    // Declared before platform, which is built with its address and must therefore be destroyed
    // first.
    ScriptQueues queues;
    QtPlatform platform{&queues};
    UiPlatform* pPrevious = nullptr;
};

QtScriptedUi::QtScriptedUi() : m_pState(std::make_unique<State>())
{
    QtPlatform::EnsureApplication();
    m_pState->pPrevious = InstallPlatform(&m_pState->platform);
}

QtScriptedUi::~QtScriptedUi() { InstallPlatform(m_pState->pPrevious); }

ScriptQueues& QtScriptedUi::Queues() const { return m_pState->queues; }

void QtScriptedUi::AdvanceClock(int nMs)
{
    // With 0 the deadline has already passed and no event is processed.
    QDeadlineTimer deadline(nMs);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool QtScriptedUi::SaveScreenshot(DialogDriver& driver, const QString& strPngPath)
{
    auto* qtDriver = dynamic_cast<QtDriver*>(&driver);
    if (!qtDriver)
        return false;
    QWidget* window = qtDriver->Window()->window();
    QApplication::processEvents();
    QDir().mkpath(QFileInfo(strPngPath).absolutePath());
    return window->grab().save(strPngPath, "PNG");
}
