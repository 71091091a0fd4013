/*
 * Assigns a chip item to a family by trying IsA with the names of one static list, whose order
 * decides between several matches.
 */
#include "ChipFamilies.h"

#include "ItemProperty.h"

const QStringList& ChipFamilyNames()
{
    static const QStringList names = {QStringLiteral("VX36"), QStringLiteral("VX31"), QStringLiteral("VX48"),
                                      QStringLiteral("VX43"), QStringLiteral("TQ600")};
    return names;
}

QString ChipFamilyOf(I_ItemProperty* pItem)
{
    if (pItem == nullptr)
        return QString();
    for (const QString& strFamily : ChipFamilyNames())
        if (pItem->IsA(strFamily))
            return strFamily;
    return QString();
}
