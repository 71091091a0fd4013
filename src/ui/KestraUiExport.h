#pragma once

// KestraUi is one shared library per process; only what carries this macro is
// visible to the application and the wizard library.
#if defined(KESTRA_UI_BUILD)
#  define KESTRA_UI_EXPORT __attribute__((visibility("default")))
#else
#  define KESTRA_UI_EXPORT
#endif
