// The chip list and its two menus.

#include "AppFixture.h"

#include "ChipMenu.h"
#include "ItemProperty.h"
#include "PopupMenu.h"

namespace {
// "{Family1 {Small {A=10240 B=10241}} X=10242*}"
QString Describe(const PopupMenu& menu)
{
    QStringList parts;
    for (const PopupMenu::Item& item : menu.Items()) {
        // Sub-menus are described recursively as their text followed by their own braces; a plain
        // item shows its command ID, with a star when checked.
        if (item.kind == PopupMenu::Item::SubMenu)
            parts.append(item.strText + ' ' + Describe(*item.pSubMenu));
        else
            parts.append(item.strText + '=' + QString::number(item.nID) + (item.bChecked ? "*" : ""));
    }
    return '{' + parts.join(' ') + '}';
}

// Small appears under both Family1 and Other to test that groups are told apart by their parents.
// ANYONE's list ends in an empty entry, which opens it to every customer.
const char* kMenuChips = R"([AureloKestra]
AvailableChips = {S1, L1, S2, O1, LOOSE1, LOOSE2, ACMEONLY, ANYONE}
[S1]
MultiLevelMenuGroup = {Family1, Small}
[L1]
MultiLevelMenuGroup = {Family1, Large}
[S2]
MultiLevelMenuGroup = {Family1, Small}
[O1]
MultiLevelMenuGroup = {Other, Small}
[LOOSE1]
[LOOSE2]
[ACMEONLY]
MultiLevelMenuGroup = {Custom}
DedicatedChipFor = {ACME}
[ANYONE]
MultiLevelMenuGroup = {Custom}
DedicatedChipFor = {Nobody, }
)";
}

class ChipMenuTest : public AppFolderTest
{
protected:
    void SetUp() override
    {
        AppFolderTest::SetUp();
        // Replaces the chip file that the base class has just written, before anything has loaded
        // it.
        WriteChips(kMenuChips);
    }
    ChipMenu Build(const QString& strCustomer)
    {
        // The root item ends with this function while the menu is returned, so the menu must not
        // keep a pointer to it.
        C_ItemProperty root("AureloKestra", Path("ChipProperty.cfg"));
        ChipMenu menu;
        menu.Build(&root, strCustomer, GetChipItem);
        return menu;
    }
};

TEST(ChipMenuOffer, DedicatedChipsGoToCustomersWhoseNameBeginsWithAnEntry)
{
    struct Case { QStringList dedicatedFor; const char* pszCustomer; bool bOffered; };
    const Case cases[] = {
        {{"ACME"}, "ACME", true},
        {{"ACME"}, "Acme Industries", true},
        {{"ACME"}, "Acm", false},
        {{"ACME"}, "", false},
        {{"Other", "acme"}, "ACME Ltd", true},
        {{"Nobody", ""}, "", true},  // an empty entry matches every customer
        {{}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dedicatedFor.join(',').toStdString() + " / " + c.pszCustomer);
        EXPECT_EQ(ChipMenu::IsOfferedTo(c.dedicatedFor, c.pszCustomer), c.bOffered);
    }
}

TEST_F(ChipMenuTest, CascadeSharesGroupsAndKeepsEqualTextsUnderOtherParentsApart)
{
    const ChipMenu menu = Build("");
    // IDs follow the order of AvailableChips, not the place in the menu: S2 is the third chip and
    // gets 10242, though it is shown right after S1. ACMEONLY is not offered here and uses up no
    // ID, so ANYONE gets 10246.
    EXPECT_EQ(Describe(menu.CascadeMenu()),
              "{Family1 {Small {S1=10240 S2=10242} Large {L1=10241}} Other {Small {O1=10243}} "
              "LOOSE1=10244 LOOSE2=10245 Custom {ANYONE=10246}}");
}

TEST_F(ChipMenuTest, ListFollowsTheCustomer)
{
    // With ACMEONLY offered, ANYONE moves up by one, so an ID is only meaningful for the customer
    // the menu was built for.
    EXPECT_EQ(Build("Acme Industries").NameOf(10246), "ACMEONLY");
    EXPECT_EQ(Build("Acme Industries").NameOf(10247), "ANYONE");
    EXPECT_EQ(Build("").NameOf(10246), "ANYONE");
    // IDs just past the last chip and just below the first answer an empty name.
    EXPECT_EQ(Build("").NameOf(10247), "");
    EXPECT_EQ(Build("").NameOf(10239), "");
}

TEST_F(ChipMenuTest, ButtonMenuListsTheChipsOfTheSameGroupText)
{
    const ChipMenu menu = Build("");
    struct Case { const char* pszCurrent; const char* pszMenu; };
    // The whole group path counts: O1 is also in a group called Small, but under Other, so S1 and
    // S2 are not listed with it. The IDs are those of the cascade.
    const Case cases[] = {
        {"S2", "{S1=10240 S2=10242*}"},
        {"s1", "{S1=10240* S2=10242}"},  // checked ignoring case
        {"O1", "{O1=10243*}"},
        {"LOOSE2", "{LOOSE1=10244 LOOSE2=10245*}"},  // no group: the chips without one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszCurrent);
        EXPECT_EQ(Describe(menu.ButtonMenu(c.pszCurrent, GetChipItem)), c.pszMenu);
    }
}
