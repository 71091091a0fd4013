/*
 * Moves one value between a dialog member and its control, in the direction m_bSaveAndValidate
 * gives: true reads the control, false writes it.
 */
#include "../Dialog.h"

void DDX_Check(DataExchange* pDX, int nIDC, int& value)
{
    Dialog* dlg = pDX->m_pDlgWnd;
    if (pDX->m_bSaveAndValidate)
        value = dlg->IsDlgButtonChecked(nIDC);
    else
        dlg->CheckDlgButton(nIDC, value);
}

void DDX_Text(DataExchange* pDX, int nIDC, QString& value)
{
    Dialog* dlg = pDX->m_pDlgWnd;
    if (pDX->m_bSaveAndValidate)
        value = dlg->GetDlgItemText(nIDC);
    else
        dlg->SetDlgItemText(nIDC, value);  // no-op, and no event, when unchanged
}

// An empty value clears the selection, while a text the list lacks leaves the selection as it was.
// Matching ignores case, so "png" selects "PNG" and the next save stores "PNG".
void DDX_CBStringExact(DataExchange* pDX, int nIDC, QString& value)
{
    Dialog* dlg = pDX->m_pDlgWnd;
    if (pDX->m_bSaveAndValidate)
        value = dlg->ComboGetSelectedText(nIDC);
    else if (value.isEmpty())
        dlg->ComboSetCurSel(nIDC, -1);
    else
        dlg->ComboSelectStringExact(nIDC, value);
}

void DDX_Radio(DataExchange* pDX, int nIDC, int& value)
{
    Dialog* dlg = pDX->m_pDlgWnd;
    if (pDX->m_bSaveAndValidate)
        value = dlg->GetCheckedRadioIndex(nIDC);
    else
        dlg->SetCheckedRadioIndex(nIDC, value);
}
