#include "ScriptedUi.h"

#include "HeadlessPlatform.h"

struct ScriptedUi::State
{
    HeadlessPlatform platform;
    UiPlatform* pPrevious = nullptr;
};

ScriptedUi::ScriptedUi() : m_pState(std::make_unique<State>())
{
    m_pState->pPrevious = InstallPlatform(&m_pState->platform);
}

ScriptedUi::~ScriptedUi()
{
    InstallPlatform(m_pState->pPrevious);
}

void ScriptedUi::OnDialog(int nIDTemplate, Script script)
{
    m_pState->platform.queues.scripts[nIDTemplate].push_back(std::move(script));
}

void ScriptedUi::AnswerMessageBox(int nAnswer) { m_pState->platform.queues.messageAnswers.push_back(nAnswer); }
void ScriptedUi::AnswerFileDialog(const QString& strPath) { m_pState->platform.queues.fileAnswers.push_back(strPath); }
void ScriptedUi::CancelFileDialog() { m_pState->platform.queues.fileAnswers.push_back(std::nullopt); }
void ScriptedUi::AnswerMenu(int nCommandId) { m_pState->platform.queues.menuAnswers.push_back(nCommandId); }
void ScriptedUi::AdvanceClock(int nMs) { m_pState->platform.AdvanceClock(nMs); }
QStringList ScriptedUi::Transcript() const { return m_pState->platform.queues.transcript; }
void ScriptedUi::ClearTranscript() { m_pState->platform.queues.transcript.clear(); }
qint64 ScriptedUi::Now() const { return m_pState->platform.Now(); }
void ScriptedUi::SetCursorPos(QPoint pos) { m_pState->platform.m_cursor = pos; }
