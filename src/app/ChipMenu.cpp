/*
 * Filters the root item's chip list for one customer and makes two menus from the result. Build
 * fills the entries once; both menus number a chip by its index there, and NameOf turns that
 * number back into a name, so the order of the entries must not change while a menu is in use. The
 * cascade uses the groups stored by Build, while the button menu asks the lookup for the raw group
 * text again.
 */
#include "ChipMenu.h"

#include "ItemProperty.h"
#include "KestraDeskResource.h"
#include "PopupMenu.h"

#include <map>

namespace {
// A missing item or key gives an empty list, which the callers read as "no restriction" or "no
// groups".
QStringList StringList(I_ItemProperty* pItem, const QString& strKey)
{
    QStringList list;
    int nCount = 0;
    const QString* pValues = pItem ? pItem->GetStringList(strKey, &nCount) : nullptr;
    for (int i = 0; pValues && i < nCount; ++i)
        list.append(pValues[i]);
    return list;
}

// The text is compared whole, not split into levels. A missing item and a missing key both give a
// null text, so such chips count as one group.
QString RawGroupText(I_ItemProperty* pItem)
{
    const QString* pText = pItem ? pItem->GetString(QStringLiteral("MultiLevelMenuGroup")) : nullptr;
    return pText ? *pText : QString();
}
}

void ChipMenu::Build(I_ItemProperty* pRoot, const QString& strCustomerName, const ChipItemLookup& lookup)
{
    // A list that the filter left empty does not count as filled: the next call reads the chips
    // again.
    if (!m_entries.empty() || !pRoot)
        return;
    for (const QString& strChip : StringList(pRoot, QStringLiteral("AvailableChips"))) {
        // A chip the lookup does not find stays in the list: without an item it has no restriction
        // and no groups, so it lands at the root of the cascade.
        I_ItemProperty* pChip = lookup ? lookup(strChip) : nullptr;
        if (!IsOfferedTo(StringList(pChip, QStringLiteral("DedicatedChipFor")), strCustomerName))
            continue;
        m_entries.push_back({StringList(pChip, QStringLiteral("MultiLevelMenuGroup")), strChip});
    }
}

bool ChipMenu::IsOfferedTo(const QStringList& dedicatedFor, const QString& strCustomerName)
{
    if (dedicatedFor.isEmpty())
        return true;
    // Only the start of the name counts: the entry "abc" admits "ABCD" but not "XABC".
    for (const QString& strEntry : dedicatedFor)
        if (strCustomerName.startsWith(strEntry, Qt::CaseInsensitive))
            return true;
    return false;
}

PopupMenu ChipMenu::ButtonMenu(const QString& strCurrentChip, const ChipItemLookup& lookup) const
{
    PopupMenu menu;
    auto group = [&lookup](const QString& strChip) {
        return RawGroupText(lookup ? lookup(strChip) : nullptr);
    };
    const QString strCurrentGroup = group(strCurrentChip);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const QString& strName = m_entries[i].strName;
        if (group(strName) != strCurrentGroup)
            continue;
        // The id comes from the position in the full list, not in this menu: if only entries 0 and
        // 3 are shown, their ids are ID_CHIP_FIRST and ID_CHIP_FIRST + 3.
        menu.AppendItem(ID_CHIP_FIRST + int(i), strName,
                        strName.compare(strCurrentChip, Qt::CaseInsensitive) == 0);
    }
    return menu;
}

PopupMenu ChipMenu::CascadeMenu() const
{
    PopupMenu root;
    // Submenus are owned by their parents; the keys only find them again.
    std::map<QString, PopupMenu*> submenus;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        PopupMenu* pParent = &root;
        QString strKey;
        for (int level = 0; level < m_entries[i].groups.size(); ++level) {
            // Groups "A", "B" give the keys "_A_0" and "_A_0_B_1"; "B" under "C" gives "_C_0_B_1"
            // and so a submenu of its own.
            const QString& strGroup = m_entries[i].groups.at(level);
            // "%s_%s_%d" of the parent's key, the group and the level.
            strKey = strKey + QLatin1Char('_') + strGroup + QLatin1Char('_') + QString::number(level);
            // A reference to the map's slot, null when new, so the assignment below also records
            // the submenu for later chips.
            PopupMenu*& pSub = submenus[strKey];
            if (!pSub)
                pSub = &pParent->AppendSubMenu(strGroup);
            pParent = pSub;
        }
        pParent->AppendItem(ID_CHIP_FIRST + int(i), m_entries[i].strName);
    }
    return root;
}

QString ChipMenu::NameOf(int nCommandId) const
{
    const int nPos = nCommandId - ID_CHIP_FIRST;
    if (nPos < 0 || nPos >= int(m_entries.size()))
        return QString();
    return m_entries[size_t(nPos)].strName;
}

QString ChipMenu::FindIgnoringCase(const QString& strName) const
{
    for (const Entry& e : m_entries)
        if (e.strName.compare(strName, Qt::CaseInsensitive) == 0)
            return e.strName;
    return QString();
}
