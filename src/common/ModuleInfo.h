#pragma once
// Identity of the binary file that contains this code: the executable, or the
// shared library that links kestra_common statically (each has its own answer).

#include <QString>

// Absolute folder of the module file, without a trailing separator; computed once.
QString ModuleFolder();

// The module file's base name without folder, extension and, for a shared
// library, the "lib" prefix: "KestraDesk", "AureloKestra".
QString ModuleName();

// Absolute path of the module file itself.
QString ModuleFilePath();

// Test-only: points ModuleFolder() at a fixture folder (an empty text restores
// the real folder) and drops what was cached from the old one (the shared
// logger, the customer name). Production never calls it.
void SetModuleFolderForTesting(const QString& folder);
