#pragma once
// Process-wide registry of chip items read from "ChipProperty.cfg" beside the
// running program file. It owns its items until process exit.

#include <QString>

#include <functional>

class I_ItemProperty;

// The item for chipName (exact, case-sensitive name), loaded on first request
// and cached afterwards, also when it could not be loaded; never null. A missing
// file or a chip that cannot be loaded is reported once per chip.
I_ItemProperty* GetChipItem(const QString& chipName);

// Why the chip property file could not be loaded the last time it was read
// (damaged, unreadable, not a regular file); empty when it loaded, is missing
// or was not read yet. Tells a damaged file from a chip it does not list.
QString ChipPropertyFileError();

// Where the registry's messages go. The default logs them at "ERROR"; the
// deliverables set a message box. An empty function restores the default.
void SetChipItemReporter(std::function<void(const QString& message)> reporter);

// Drops every item (and the shared document) so a test starts from scratch.
void ResetChipItemRegistryForTesting();
