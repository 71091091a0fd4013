/*
 * Provides the library's one application object, which creates its settings store on first need
 * and records the module file's path.
 */
#include "AureloKestraApp.h"

#include "ModuleInfo.h"
#include "Settings.h"

#ifndef KESTRA_MODULE_NAME
#define KESTRA_MODULE_NAME "AureloKestra"
#endif

CAurelo_KestraApp::CAurelo_KestraApp() = default;
// Defined here, where UserSettings is complete, as destroying the unique_ptr member requires.
CAurelo_KestraApp::~CAurelo_KestraApp() = default;

CAurelo_KestraApp& CAurelo_KestraApp::Instance()
{
    static CAurelo_KestraApp theApp;
    return theApp;
}

QString CAurelo_KestraApp::ModuleName()
{
    return QStringLiteral(KESTRA_MODULE_NAME);
}

bool CAurelo_KestraApp::InitInstance()
{
    if (m_bInitialised)
        return true;
    // If this throws, m_bInitialised is still false and the next call tries again.
    m_pSettings = std::make_unique<UserSettings>(ModuleName());
    m_strModuleFile = ModuleFilePath();
    m_bInitialised = true;
    return true;
}

UserSettings& CAurelo_KestraApp::Settings()
{
    InitInstance();
    return *m_pSettings;
}

QString CAurelo_KestraApp::GetModuleFolder() const
{
    return ModuleFolder();
}
