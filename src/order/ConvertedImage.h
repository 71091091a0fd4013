#pragma once
// An order's image given as a HEX, S-record or ELF file: known by its
// content and laid out as the memory's image by address. The APROM starts
// at 0; the other memories at the base the chip data states for them, else
// at the file's lowest address. One such file chosen for two memories gives
// each its own address range, when the chip data states where both start.

#include "FirmwareFormat.h"
#include "OrderIssue.h"
#include "FamilyDescription.h"

#include <QString>

struct Order;
struct RomImage;

// The format a chosen file's content shows; raw for a file that cannot be
// opened (its raw load then says why).
FirmwareFormat ChosenFileFormat(const QString& path);

// Reads the order's file for image (a HEX, S-record or ELF file) into
// *record: data the memory image, sourceFormat the file's format. False with
// *refusal (its text after prefix, "APROM Error: ...") naming the file, the
// line or segment and the address; *record keeps its previous image then.
bool LoadConvertedImage(const Order& order, OrderImage image, const QString& prefix, RomImage* record,
                        OrderIssue* refusal);
