#pragma once
// Process-wide registry of chip items read from "ChipProperty.cfg" beside the
// running program file. It owns its items until process exit.

#include <QString>

#include <functional>

class C_ItemProperty;
class I_ItemProperty;

// The item for chipName (exact, case-sensitive name), loaded on first request
// and cached afterwards, also when it could not be loaded; never null. A missing
// file or a chip that cannot be loaded is reported once per chip.
I_ItemProperty* GetChipItem(const QString& chipName);

// The item for section rootName of the same file (the application's
// configuration, which lists the chips), read with the file the first time and
// kept like the chips: the chips found later share its document, so the file
// is read and deciphered once per process. Never reported: a root that cannot
// be loaded (check IsValid) is the caller's to tell, and one without a document
// is not kept: it lasts until the next call, which reads the file again. Never
// null.
C_ItemProperty* GetChipPropertyRoot(const QString& rootName);

// Reads the root for rootName as GetChipPropertyRoot does, ahead of time (on
// a thread of its own while nothing else uses the registry): the next
// GetChipPropertyRoot(rootName) answers with that reading, loaded or not,
// without reading the file again.
void PreloadChipPropertyRoot(const QString& rootName);

// Why the chip property file could not be loaded the last time it was read
// (damaged, unreadable, not a regular file); empty when it loaded, is missing
// or was not read yet. Tells a damaged file from a chip it does not list.
QString ChipPropertyFileError();

// Where the registry's messages go. The default logs them at "ERROR"; the
// deliverables set a message box. An empty function restores the default.
void SetChipItemReporter(std::function<void(const QString& message)> reporter);

// Drops every item (and the shared document) so a test starts from scratch.
void ResetChipItemRegistryForTesting();
