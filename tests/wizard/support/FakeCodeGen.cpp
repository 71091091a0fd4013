// Stand-ins for the engine module that fail the way a damaged delivery can:
// a library without the export, and one whose export refuses to create.
#include "CodeGenEngine.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(FAKE_CODEGEN_CREATE_FAILS)
FAKE_EXPORT int CreateCodeGenModule(I_CodeGenModule** ppEngine)
{
    if (ppEngine != nullptr)
        *ppEngine = nullptr;
    return 0;
}
#else
FAKE_EXPORT int CreateSomethingElse(void** pp)
{
    return pp != nullptr ? 1 : 0;
}
#endif
