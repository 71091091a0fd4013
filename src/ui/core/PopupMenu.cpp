/*
 * Builds a menu as a tree of items in display order and looks commands up in it by id. Each
 * submenu is a menu of its own, owned by its item.
 */
#include "../PopupMenu.h"

PopupMenu::PopupMenu() = default;
PopupMenu::~PopupMenu() = default;
PopupMenu::PopupMenu(PopupMenu&&) noexcept = default;
PopupMenu& PopupMenu::operator=(PopupMenu&&) noexcept = default;

void PopupMenu::AppendItem(int nID, const QString& strText, bool bChecked, bool bEnabled)
{
    Item item;
    item.kind = Item::Command;
    item.nID = nID;
    item.strText = strText;
    item.bChecked = bChecked;
    item.bEnabled = bEnabled;
    m_items.push_back(std::move(item));
}

void PopupMenu::AppendSeparator()
{
    Item item;
    item.kind = Item::Separator;
    m_items.push_back(std::move(item));
}

PopupMenu& PopupMenu::AppendSubMenu(const QString& strText)
{
    Item item;
    item.kind = Item::SubMenu;
    item.strText = strText;
    item.pSubMenu = std::make_unique<PopupMenu>();
    // The submenu lives on the heap, so this reference stays good when the item moves into the
    // vector or the vector grows.
    PopupMenu& sub = *item.pSubMenu;
    m_items.push_back(std::move(item));
    return sub;
}

// Searches depth first; a disabled command counts as absent.
const PopupMenu::Item* PopupMenu::FindCommand(int nID) const
{
    for (const Item& item : m_items) {
        if (item.kind == Item::Command && item.nID == nID && item.bEnabled)
            return &item;
        if (item.kind == Item::SubMenu)
            if (const Item* found = item.pSubMenu->FindCommand(nID))
                return found;
    }
    return nullptr;
}
