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

void QtScriptedUi::OnDialog(int nIDTemplate, Script script)
{
    m_pState->queues.scripts[nIDTemplate].push_back(std::move(script));
}

void QtScriptedUi::AnswerMessageBox(int nAnswer) { m_pState->queues.messageAnswers.push_back(nAnswer); }
void QtScriptedUi::AnswerFileDialog(const QString& strPath) { m_pState->queues.fileAnswers.push_back(strPath); }
void QtScriptedUi::CancelFileDialog() { m_pState->queues.fileAnswers.push_back(std::nullopt); }
void QtScriptedUi::AnswerMenu(int nCommandId) { m_pState->queues.menuAnswers.push_back(nCommandId); }

void QtScriptedUi::AdvanceClock(int nMs)
{
    QDeadlineTimer deadline(nMs);
    while (!deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

QStringList QtScriptedUi::Transcript() const { return m_pState->queues.transcript; }
void QtScriptedUi::ClearTranscript() { m_pState->queues.transcript.clear(); }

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
