#pragma once
// The chip families, in the order a chip is tested against them: a chip that
// inherits from several families belongs to the first. The wizard's factory,
// the application's chip menu and the tools read this one list.

#include <QString>
#include <QStringList>

class I_ItemProperty;

// "VX36", "VX31", "VX48", "VX43", "TQ600": the family keys, each the section
// name a chip's item answers IsA with.
const QStringList& ChipFamilyNames();

// The first family the item IsA; empty for a null item or one of no family.
QString ChipFamilyOf(I_ItemProperty* pItem);
