#pragma once

#include "ChipDefaults.h"

#include <QString>
#include <QStringList>

#include <vector>

class I_ItemProperty;
class PopupMenu;

// The chips offered to this customer, in "AvailableChips" order, with their
// menu groups. A chip's command id is ID_CHIP_FIRST + its position.
//
// A chip without "MultiLevelMenuGroup" sits at the root of the cascade menu;
// in the chip button menu the chips without a group form one group of their
// own (their raw group texts are equal: both absent).
class ChipMenu
{
public:
    struct Entry
    {
        QStringList groups;  // outermost first
        QString strName;     // as spelled in "AvailableChips"
    };

    bool IsEmpty() const { return m_entries.empty(); }
    const std::vector<Entry>& Entries() const { return m_entries; }

    // Fills the list from the root item's "AvailableChips", keeping the
    // chips whose "DedicatedChipFor" admits the customer. Does nothing when
    // the list is already filled or there is no root.
    void Build(I_ItemProperty* pRoot, const QString& strCustomerName, const ChipItemLookup& lookup);

    // Whether a "DedicatedChipFor" list admits the customer: an empty list
    // admits everyone; else the name must begin with an entry (ignoring
    // case), and an empty entry matches every name.
    static bool IsOfferedTo(const QStringList& dedicatedFor, const QString& strCustomerName);

    // The chips whose raw "MultiLevelMenuGroup" text equals the current
    // chip's (case-sensitive), the current one checked (ignoring case).
    PopupMenu ButtonMenu(const QString& strCurrentChip, const ChipItemLookup& lookup) const;
    // Every chip under its groups; chips with equal groups share submenus,
    // and a group text under two parents gives two submenus.
    PopupMenu CascadeMenu() const;

    // The chip of a menu command; empty for an id outside the list.
    QString NameOf(int nCommandId) const;
    // The listed chip equal to strName ignoring case, empty when none.
    QString FindIgnoringCase(const QString& strName) const;

private:
    std::vector<Entry> m_entries;
};
