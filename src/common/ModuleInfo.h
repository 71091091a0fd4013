#pragma once
// Identity of the binary file that contains this code: the executable, or the
// shared library that links kestra_common statically (each has its own answer).

#include <QString>

// Absolute folder of the module's run-time files (its data and the modules it
// loads), without a trailing separator; computed once: RunTimeFolder() of the
// folder of the module file.
QString ModuleFolder();

// The run-time folder of a module file in moduleFolder: that folder itself
// when the files lie beside the module (the build tree, a folder install, or
// the library folder of an installed package); for a program installed in
// <prefix>/bin, <prefix>/lib/kestradesk, which holds the private libraries
// and links to the data in <prefix>/share/kestradesk. Kestra.ini, which every
// module reads, tells where the files are.
QString RunTimeFolder(const QString& moduleFolder);

// The module file's base name without folder, extension and, for a shared
// library, the "lib" prefix: "KestraDesk", "AureloKestra".
QString ModuleName();

// Absolute path of the module file itself.
QString ModuleFilePath();

// Test-only: points ModuleFolder() at a fixture folder (an empty text restores
// the real folder) and drops what was cached from the old one (the shared
// logger, the customer name). Production never calls it.
void SetModuleFolderForTesting(const QString& folder);
