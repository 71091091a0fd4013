#pragma once

#include <QString>

struct FormInfo;
class I_ItemProperty;
class I_Kestra;

// Picks and builds the configuration dialog of a chip's family. The caller
// owns the answer and ends it with Release.
class KestraFactory
{
public:
    // Request mode: the chip is pFormInfo->strPartNo and the dialog is built
    // from the request. Null without a usable chip item, for a chip of no
    // known family and for a null request.
    static I_Kestra* CreateKestra(FormInfo* pFormInfo);
    // Profile mode: the dialog takes its options from the profile file.
    static I_Kestra* CreateKestra(const QString& strPartNo, const QString& strProfileFile);

    // The family the item belongs to: the first of "VX36", "VX31", "VX48",
    // "VX43", "TQ600" that the item answers IsA with; null when none.
    static const char* FamilyOf(I_ItemProperty* pItem);
};
