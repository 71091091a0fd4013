/*
 * Installs a headless platform for the lifetime of one object and forwards script calls to it.
 */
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
    // The earlier platform returns before m_pState goes, so the installed pointer never dangles;
    // nested instances must end in reverse order.
    InstallPlatform(m_pState->pPrevious);
}

ScriptQueues& ScriptedUi::Queues() const { return m_pState->platform.queues; }
void ScriptedUi::AdvanceClock(int nMs) { m_pState->platform.AdvanceClock(nMs); }
qint64 ScriptedUi::Now() const { return m_pState->platform.Now(); }
void ScriptedUi::SetCursorPos(QPoint pos) { m_pState->platform.m_cursor = pos; }
