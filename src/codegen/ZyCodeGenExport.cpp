// The module's only exported symbol.
#include "CodeGenModule.h"

#include <new>

extern "C" __attribute__((visibility("default"))) int CreateCodeGenModule(I_CodeGenModule** ppEngine)
{
    if (!ppEngine)
        return 0;
    *ppEngine = nullptr;
    try {
        *ppEngine = NewCodeGenModule();
    } catch (...) {
        return 0;
    }
    return 1;
}
