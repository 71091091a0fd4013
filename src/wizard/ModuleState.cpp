/*
 * Counts nested guards so that only the outermost one initialises the application object and swaps
 * the chip item reporter in and out.
 */
#include "ModuleState.h"

#include "AureloKestraApp.h"
#include "ChipItemRegistry.h"
#include "Services.h"

namespace
{
// Everything runs on the application's user-interface thread.
int g_nDepth = 0;

void ShowChipItemMessage(const QString& strMessage)
{
    Services().MessageBox(strMessage, QStringLiteral("Error"), MessageIcon::Error);
}
} // namespace

C_ModuleStateGuard::C_ModuleStateGuard()
{
    // The first guard sees 0 and goes on; a nested one sees 1 or more and returns.
    if (g_nDepth++ > 0)
        return;
    CAurelo_KestraApp::Instance().InitInstance();
    SetChipItemReporter(ShowChipItemMessage);
}

C_ModuleStateGuard::~C_ModuleStateGuard()
{
    if (--g_nDepth > 0)
        return;
    SetChipItemReporter({});
}

int C_ModuleStateGuard::Depth()
{
    return g_nDepth;
}
