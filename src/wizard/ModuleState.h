#pragma once

// Held for the whole of every call that comes in from the application: the
// library's application object is initialised, and the chip item registry
// reports through the user interface's message box (caption "Error", error
// icon). The registry goes back to its default reporter when the outermost
// guard ends, on every way out of the call.
class C_ModuleStateGuard
{
public:
    C_ModuleStateGuard();
    ~C_ModuleStateGuard();

    C_ModuleStateGuard(const C_ModuleStateGuard&) = delete;
    C_ModuleStateGuard& operator=(const C_ModuleStateGuard&) = delete;

    // How many guards are active; 0 outside any call.
    static int Depth();
};
