// The family dialogs' resources read as tidy forms: nothing outside the
// dialog, nothing on top of something else, groups that hold their
// controls, OK at the bottom right; and each dialog's mnemonics are its own.

#include "TemplateLayout.h"

#include "ConfigurationDlgTQ60.h"
#include "ConfigurationDlgVX31.h"
#include "ConfigurationDlgVX36F072.h"
#include "ConfigurationDlgVX43.h"
#include "ConfigurationDlgVX48.h"

#include <map>

namespace {

std::vector<std::pair<const char*, DialogTemplate>> FamilyTemplates()
{
    return {
        {"TQ60", C_ConfigurationDlgTQ60::FamilyRow().makeTemplate()},
        {"VX31", C_ConfigurationDlgVX31::FamilyRow().makeTemplate()},
        {"VX43", C_ConfigurationDlgVX43::FamilyRow().makeTemplate()},
        {"VX48", C_ConfigurationDlgVX48::FamilyRow().makeTemplate()},
        {"VX36", C_ConfigurationDlgVX36F072::Template()},
    };
}

// The letter after a single "&"; none when the caption has none.
QChar MnemonicOf(const QString& strCaption)
{
    for (int i = 0; i + 1 < strCaption.size(); ++i)
        if (strCaption[i] == QLatin1Char('&'))
        {
            if (strCaption[i + 1] != QLatin1Char('&'))
                return strCaption[i + 1].toUpper();
            ++i;
        }
    return QChar();
}

} // namespace

TEST(TemplateLayout, EveryFamilyDialogIsTidyAndWidens)
{
    for (const auto& [pszFamily, t] : FamilyTemplates())
    {
        SCOPED_TRACE(pszFamily);
        DialogTemplate tidy = t;
        if (t.Find(IDCANCEL) != nullptr)
        {
            // VX36: OK, then Cancel in the corner, on one row.
            EXPECT_EQ(t.Find(IDOK)->rect.top(), t.Find(IDCANCEL)->rect.top());
            EXPECT_LT(t.Find(IDOK)->rect.right(), t.Find(IDCANCEL)->rect.left());
            for (ControlTemplate& c : tidy.controls)
                c.bDefaultButton = c.nID == IDCANCEL;
        }
        ExpectTidyLayout(tidy);
        EXPECT_TRUE(t.bResizableX);
        const ControlTemplate* pPath = t.Find(1127);
        ASSERT_NE(pPath, nullptr);
        EXPECT_TRUE(pPath->bStretchX);
        EXPECT_TRUE(t.Find(IDOK)->bFollowRight);
    }
}

// Every control a person changes has a mnemonic, on its own caption or on
// the label just before it, and no two controls of a dialog share one.
// Not named: OK and Cancel (Enter and Esc), read-only fields, the hidden
// lists, the part list the template families never enable, and VX36's
// lists and the form file path, which their frames name.
TEST(TemplateLayout, MnemonicsAreDistinctAndCoverTheControlsAPersonChanges)
{
    const std::vector<int> unnamed = {IDOK, IDCANCEL, 1103, 1127, 1181, 1182, 1184};
    for (const auto& [pszFamily, t] : FamilyTemplates())
    {
        SCOPED_TRACE(pszFamily);
        std::map<QChar, int> owners;
        const ControlTemplate* pLabel = nullptr;
        for (const ControlTemplate& c : t.controls)
        {
            if (c.kind == ControlKind::Static)
            {
                pLabel = &c;
                continue;
            }
            const ControlTemplate* pLabelBefore = pLabel;
            pLabel = nullptr;
            const bool bOwnCaption = c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton
                                     || c.kind == ControlKind::PushButton;
            const bool bField = c.kind == ControlKind::Edit || c.kind == ControlKind::ComboList;
            const bool bUnnamed = std::find(unnamed.begin(), unnamed.end(), c.nID) != unnamed.end();
            if (!(bOwnCaption || bField) || !c.bVisible || c.bReadOnly || bUnnamed)
                continue;
            const QString strCaption = bOwnCaption ? c.strCaption : pLabelBefore ? pLabelBefore->strCaption : QString();
            const QChar letter = MnemonicOf(strCaption);
            if (letter.isNull())
            {
                ADD_FAILURE() << Describe(c) << " has no mnemonic (label \"" << strCaption.toStdString() << "\")";
                continue;
            }
            const auto [it, bNew] = owners.emplace(letter, c.nID);
            EXPECT_TRUE(bNew) << Describe(c) << " shares Alt+" << QString(letter).toStdString() << " with "
                              << it->second;
        }
    }
}
