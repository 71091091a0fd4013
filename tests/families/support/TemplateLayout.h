#pragma once
// Layout checks of a dialog template, in dialog units: every control inside
// the dialog, no two shown controls on top of each other (group boxes frame
// others and are left out; a drop-down list counts with its closed height),
// every shown control inside the group box it starts in, and the default
// button in the bottom right corner.

#include "DialogTemplate.h"

#include <gtest/gtest.h>

#include <QRect>

inline QRect ClosedRect(const ControlTemplate& c)
{
    QRect rect = c.rect;
    if (c.kind == ControlKind::ComboList)
        rect.setHeight(12);
    return rect;
}

inline std::string Describe(const ControlTemplate& c)
{
    return std::to_string(c.nID) + " \"" + c.strCaption.toStdString() + "\"";
}

inline void ExpectTidyLayout(const DialogTemplate& t)
{
    const QRect dialog(0, 0, t.nWidth, t.nHeight);
    std::vector<const ControlTemplate*> shown;
    std::vector<const ControlTemplate*> groups;
    for (const ControlTemplate& c : t.controls)
    {
        EXPECT_TRUE(dialog.contains(ClosedRect(c))) << Describe(c) << " lies outside the dialog";
        if (!c.bVisible)
            continue;
        (c.kind == ControlKind::GroupBox ? groups : shown).push_back(&c);
    }
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(ClosedRect(*shown[i]).intersects(ClosedRect(*shown[j])))
                << Describe(*shown[i]) << " overlaps " << Describe(*shown[j]);
    // A control whose top left corner is in a group box lies wholly in it.
    for (const ControlTemplate* pGroup : groups)
        for (const ControlTemplate* pControl : shown)
            if (pGroup->rect.contains(pControl->rect.topLeft()))
            {
                EXPECT_TRUE(pGroup->rect.contains(ClosedRect(*pControl)))
                    << Describe(*pControl) << " sticks out of group " << Describe(*pGroup);
            }
    for (const ControlTemplate* pControl : shown)
        if (pControl->bDefaultButton)
        {
            EXPECT_GT(pControl->rect.right(), t.nWidth - 20) << Describe(*pControl);
            EXPECT_GT(pControl->rect.bottom(), t.nHeight - 30) << Describe(*pControl);
        }
}
