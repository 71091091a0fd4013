#pragma once

#include "KestraUiExport.h"

#include <QString>

#include <memory>
#include <vector>

// A pop-up menu built by the dialog code and shown by the services. Items carry
// command ids; a cascade is an item that holds a submenu. The menu owns its
// submenus, so everything is freed with the root.
class KESTRA_UI_EXPORT PopupMenu
{
public:
    struct Item
    {
        enum Kind { Command, Separator, SubMenu } kind = Command;
        int nID = 0;
        QString strText;
        bool bChecked = false;
        bool bEnabled = true;
        std::unique_ptr<PopupMenu> pSubMenu;
    };

    PopupMenu();
    ~PopupMenu();
    PopupMenu(PopupMenu&&) noexcept;
    PopupMenu& operator=(PopupMenu&&) noexcept;

    void AppendItem(int nID, const QString& strText, bool bChecked = false, bool bEnabled = true);
    void AppendSeparator();
    // Appends a cascade item and returns its submenu, which stays valid while
    // this menu lives.
    PopupMenu& AppendSubMenu(const QString& strText);

    const std::vector<Item>& Items() const { return m_items; }
    bool IsEmpty() const { return m_items.empty(); }
    // The enabled command item with this id anywhere in the cascade, or null.
    const Item* FindCommand(int nID) const;

private:
    std::vector<Item> m_items;
};
