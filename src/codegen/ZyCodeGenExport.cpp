// The module's only exported symbol.
#include "CodeGenModule.h"

#include <new>

#if defined(_WIN32)
#define ZYCODEGEN_EXPORT __declspec(dllexport)
#else
#define ZYCODEGEN_EXPORT __attribute__((visibility("default")))
#endif

extern "C" ZYCODEGEN_EXPORT int CreateCodeGenModule(I_CodeGenModule** ppEngine)
{
    if (!ppEngine)
        return 0;
    *ppEngine = nullptr;
    // No exception may cross the C interface, so a failure becomes 0 and *ppEngine keeps the null
    // stored before the attempt.
    try {
        *ppEngine = NewCodeGenModule();
    } catch (...) {
        return 0;
    }
    return 1;
}
