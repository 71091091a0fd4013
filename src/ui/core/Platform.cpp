/*
 * Keeps one process-wide pointer to the installed platform; lookups go through CurrentPlatform,
 * which falls back to a headless one built on first need.
 */
#include "DialogHost.h"

#include "../DialogDriver.h"
#include "../headless/HeadlessPlatform.h"

namespace {
UiPlatform*& Installed()
{
    static UiPlatform* pPlatform = nullptr;
    return pPlatform;
}

// Without a selection the process runs headless with nobody at the keyboard.
UiPlatform& BuiltInHeadless()
{
    static HeadlessPlatform platform(false);
    return platform;
}
}

DialogDriver::~DialogDriver() = default;

UiPlatform& CurrentPlatform()
{
    UiPlatform* p = Installed();
    return p ? *p : BuiltInHeadless();
}

// Returns the previous pointer so a caller can restore it; null brings back the fallback.
UiPlatform* InstallPlatform(UiPlatform* pPlatform)
{
    UiPlatform* pPrevious = Installed();
    Installed() = pPlatform;
    return pPrevious;
}

UiBackend CurrentUiBackend() { return CurrentPlatform().Kind(); }
