#pragma once

#include "VarControl.h"

#include <QStringList>

// A drop-down list whose selected text stands for its index in the item
// texts; the index is stored in the mask bits, shifted to the mask's lowest bit.
class C_VarCombo : public C_VarControlBase
{
public:
    // Only stores what it is given. The profile location's default is the
    // text a missing key gives.
    C_VarCombo(unsigned int nControlId, QString* pMember, const QStringList& items,
               quint32* pConfig, quint32 dwMask, const C_VarProfileLocation& profile = {});

    // False, word unchanged, when the member is not one of the items.
    bool MemberToConfig() override;
    // False, member unchanged, when the field holds no item's index.
    bool ConfigToMember() override;
    void Exchange(DataExchange* pDX) override;

    // The item texts, in index order: what the list shows.
    const QStringList& Items() const { return m_items; }

private:
    QStringList m_items;
    quint32* m_pConfig;
    quint32 m_dwMask;
    int m_nShift;
};
