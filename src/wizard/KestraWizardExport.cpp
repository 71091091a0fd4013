// The library's only visible symbol. Everything else is built with hidden
// visibility and the static libraries are linked with --exclude-libs.

#include "GenformWizard.h"

#include <new>

#if defined(_WIN32)
#define KESTRA_WIZARD_EXPORT __declspec(dllexport)
#else
#define KESTRA_WIZARD_EXPORT __attribute__((visibility("default")))
#endif

extern "C" KESTRA_WIZARD_EXPORT int CreateKestraWizard(I_GenformWizard** ppWizard)
{
    if (ppWizard == nullptr)
        return 0;
    I_GenformWizard* pWizard = new (std::nothrow) C_GenformWizard();
    if (pWizard == nullptr)
        return 0;
    *ppWizard = pWizard;
    return 1;
}
