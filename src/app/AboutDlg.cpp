#include "AboutDlg.h"

#include "KestraDeskResource.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"

DialogTemplate CAboutDlg::Template()
{
    DialogTemplate t(IDD_ABOUTBOX, QStringLiteral("About KestraDesk"), 170, 62);
    t.Image(IDC_ABOUT_ICON, 14, 14, 21, 20);
    t.Static(IDC_ABOUT_VERSION, QStringLiteral("KestraDesk, Version 1.0"), 42, 14, 114, 8);
    t.DefPushButton(IDOK, QStringLiteral("OK"), 113, 41, 50, 14).Group();
    return t;
}

QString CAboutDlg::IconPath()
{
    return JoinPath(ModuleFolder(), {QStringLiteral("KestraDesk.png")});
}

CAboutDlg::CAboutDlg() : Dialog(Template()) {}

bool CAboutDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    // Without the icon file the box shows its texts alone.
    SetImageFile(IDC_ABOUT_ICON, IconPath());
    return true;
}
