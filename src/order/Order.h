#pragma once
// One order as both front ends build it: the chip, the images (read once),
// the customer fields, the words and every path. Validate() states what the
// order rules say of it, as values.

#include "ChipFacts.h"
#include "FamilyDescription.h"
#include "OrderIssue.h"
#include "OrderPaths.h"
#include "RomImage.h"

#include <QList>
#include <QString>
#include <QtGlobal>

struct Order
{
    ChipFacts chip;
    const FamilyDescription* family = nullptr;
    RomImage images[kOrderImageCount];  // by OrderImage; strPath empty where none is chosen
    QString customerName;
    QString customerCode;
    QList<quint32> words;               // Config0, Config1 (VX36: Config0)
    OrderPaths paths;
    // By OrderImage: the file is its image byte for byte, also when its
    // content reads as Intel HEX, S-record or ELF.
    bool rawImages[kOrderImageCount] = {};

    RomImage& Image(OrderImage image) { return images[int(image)]; }
    const RomImage& Image(OrderImage image) const { return images[int(image)]; }
    bool HasImage(OrderImage image) const { return !Image(image).strPath.isEmpty(); }
};

// The chip's limit for an image, in bytes (the data flash shares the APROM's).
quint32 ImageLimit(const ChipFacts& chip, OrderImage image);

// Reads each chosen image once, within its limit. A file that cannot be read
// or is too large is a refusal ("APROM Error: ...", as the dialogs word it). An
// Intel HEX, S-record or ELF file (by its content, unless rawImages says raw) is laid
// out as its memory's image (ConvertedImage.h); its faults are refusals too.
void LoadOrderImages(Order* order, OrderIssues* issues);

// Whether the order's words switch its family's data flash on.
bool DataFlashEnabled(const Order& order);

// Everything the rules say of a complete order, refusals first in the order
// the OK flows check them, then the warnings: data flash rules, customer
// fields, form path (not its own archive, not a chosen image), required
// images, the pre-flight warnings.
OrderIssues Validate(const Order& order);
