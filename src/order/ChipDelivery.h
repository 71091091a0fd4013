#pragma once
// What this delivery offers: the chips of its chip menu ("AvailableChips",
// kept to those whose "DedicatedChipFor" admits the delivery's customer),
// the memories each chip has, and a customer name the delivery fixes. The
// window's main dialog shows the same from the same chip data.

#include "FamilyDescription.h"

#include <QString>

// The chip as the chip menu spells it; empty when the menu does not offer it
// (compared ignoring case).
QString OfferedChipName(const QString& chip);

// False with *error naming the chip property file when it cannot be read at
// all (missing or damaged), so that no chip of it is called unknown.
bool ChipDataReadable(QString* error);

// Whether the chip has the memory an image is ordered for ("LDROM",
// "HasDataFlash", "HasEmbeddedSPIF"; every chip has an APROM).
bool ChipHasMemory(const QString& chip, OrderImage image);

// The delivery's customer name when it may not be changed (a customer name
// file beside the program and "CustomerEditable=0"); empty otherwise.
QString FixedCustomerName();
