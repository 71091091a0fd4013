#include "KestraFactory.h"

#include "ChipItemRegistry.h"
#include "FormInfo.h"
#include "I_Kestra.h"
#include "ItemProperty.h"
#include "ZyLog.h"

namespace
{

using RequestCreator = I_Kestra* (*)(FormInfo* pFormInfo);
using ProfileCreator = I_Kestra* (*)(const QString& strPartNo, const QString& strProfileFile);

struct FamilyEntry
{
    const char* pszFamily;
    RequestCreator fromRequest;   // null until the family's dialog exists
    ProfileCreator fromProfile;   // likewise
};

// Tested in this order: a chip that inherits from several families gets the
// first. A family joins by naming its creators here, e.g.
//   template <class Dlg> I_Kestra* FromRequest(FormInfo* p) { return new Dlg(p); }
const FamilyEntry kFamilies[] = {
    {"VX36", nullptr, nullptr},
    {"VX31", nullptr, nullptr},
    {"VX48", nullptr, nullptr},
    {"VX43", nullptr, nullptr},
    {"TQ600", nullptr, nullptr},
};

// The entry of the chip's family; null, logged, when the chip has no usable
// item, and null, silently, when it belongs to no family.
const FamilyEntry* FindFamily(const QString& strPartNo)
{
    I_ItemProperty* pItem = GetChipItem(strPartNo);
    if (pItem == nullptr || !pItem->IsValid())
    {
        ZYLOG_AT(ZYLOG_ERROR, "KestraFactory",
                 QStringLiteral("Cannot load chip property [%1]").arg(strPartNo));
        return nullptr;
    }
    const char* pszFamily = KestraFactory::FamilyOf(pItem);
    for (const FamilyEntry& entry : kFamilies)
        if (pszFamily == entry.pszFamily)
            return &entry;
    return nullptr;
}

} // namespace

const char* KestraFactory::FamilyOf(I_ItemProperty* pItem)
{
    if (pItem == nullptr)
        return nullptr;
    for (const FamilyEntry& entry : kFamilies)
        if (pItem->IsA(QString::fromLatin1(entry.pszFamily)))
            return entry.pszFamily;
    return nullptr;
}

I_Kestra* KestraFactory::CreateKestra(FormInfo* pFormInfo)
{
    // Without a request there is no chip to look up.
    if (pFormInfo == nullptr)
        return nullptr;
    const FamilyEntry* pEntry = FindFamily(pFormInfo->strPartNo);
    return (pEntry != nullptr && pEntry->fromRequest != nullptr) ? pEntry->fromRequest(pFormInfo) : nullptr;
}

I_Kestra* KestraFactory::CreateKestra(const QString& strPartNo, const QString& strProfileFile)
{
    const FamilyEntry* pEntry = FindFamily(strPartNo);
    return (pEntry != nullptr && pEntry->fromProfile != nullptr)
        ? pEntry->fromProfile(strPartNo, strProfileFile)
        : nullptr;
}
