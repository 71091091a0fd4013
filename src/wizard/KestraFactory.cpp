#include "KestraFactory.h"

#include "ChipFamilies.h"
#include "ConfigurationDlgTQ60.h"
#include "ConfigurationDlgVX31.h"
#include "ConfigurationDlgVX43.h"
#include "ConfigurationDlgVX48.h"
#include "ChipItemRegistry.h"
#include "ConfigurationDlgVX36F072.h"
#include "FormInfo.h"
#include "I_Kestra.h"
#include "ItemProperty.h"
#include "ZyLog.h"

namespace
{

// One row per family of ChipFamilyNames(), which also fixes the order the
// families are tested in. A family's dialog joins by replacing its Pending
// row, e.g.
//   KestraFamily::Of<C_ConfigurationDlgVX31>("VX31"),
const KestraFamily kFamilies[] = {
    KestraFamily::Of<C_ConfigurationDlgVX36F072>("VX36"),
    KestraFamily::Of<C_ConfigurationDlgVX31>("VX31"),
    KestraFamily::Of<C_ConfigurationDlgVX48>("VX48"),
    KestraFamily::Of<C_ConfigurationDlgVX43>("VX43"),
    KestraFamily::Of<C_ConfigurationDlgTQ60>("TQ600"),
};

const KestraFamily* FamilyRowOf(I_ItemProperty* pItem)
{
    const QString strFamily = ChipFamilyOf(pItem);
    if (strFamily.isEmpty())
        return nullptr;
    for (const KestraFamily& family : kFamilies)
        if (strFamily == QLatin1String(family.pszFamily))
            return &family;
    return nullptr;
}

// The family of the chip; null, logged, when the chip has no usable item,
// and null, silently, when it belongs to no family.
const KestraFamily* FamilyOfChip(const QString& strPartNo)
{
    I_ItemProperty* pItem = GetChipItem(strPartNo);
    if (pItem == nullptr || !pItem->IsValid())
    {
        ZYLOG_AT(ZYLOG_ERROR, "KestraFactory",
                 QStringLiteral("Cannot load chip property [%1]").arg(strPartNo));
        return nullptr;
    }
    return FamilyRowOf(pItem);
}

} // namespace

const char* KestraFactory::FamilyOf(I_ItemProperty* pItem)
{
    const KestraFamily* pFamily = FamilyRowOf(pItem);
    return pFamily != nullptr ? pFamily->pszFamily : nullptr;
}

bool KestraFactory::HasDialog(const QString& strFamily)
{
    for (const KestraFamily& family : kFamilies)
        if (strFamily == QLatin1String(family.pszFamily))
            return family.fromRequest != nullptr;
    return false;
}

I_Kestra* KestraFactory::CreateKestra(FormInfo* pFormInfo)
{
    // Without a request there is no chip to look up.
    if (pFormInfo == nullptr)
        return nullptr;
    const KestraFamily* pFamily = FamilyOfChip(pFormInfo->strPartNo);
    return (pFamily != nullptr && pFamily->fromRequest != nullptr) ? pFamily->fromRequest(pFormInfo) : nullptr;
}

I_Kestra* KestraFactory::CreateKestra(const QString& strPartNo, const QString& strProfileFile)
{
    const KestraFamily* pFamily = FamilyOfChip(strPartNo);
    return (pFamily != nullptr && pFamily->fromProfile != nullptr)
        ? pFamily->fromProfile(strPartNo, strProfileFile)
        : nullptr;
}
