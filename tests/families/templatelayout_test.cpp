// The template families' dialog resources read as tidy forms: nothing
// outside the dialog, nothing on top of something else, groups that hold
// their controls, OK at the bottom right.

#include "TemplateLayout.h"

#include "ConfigurationDlgVX31.h"
#include "ConfigurationDlgVX43.h"

TEST(TemplateLayout, VX31AndVX43)
{
    for (const TemplateFamily* pFamily : {&C_ConfigurationDlgVX31::FamilyRow(), &C_ConfigurationDlgVX43::FamilyRow()})
    {
        SCOPED_TRACE(pFamily->pszKey);
        const DialogTemplate t = pFamily->makeTemplate();
        EXPECT_EQ(t.nID, pFamily->nDialogId);
        ExpectTidyLayout(t);
    }
}
