/*
 * Lays out the about box with a fallback version text, then replaces that text and loads the icon
 * when the box opens.
 */
#include "AboutDlg.h"

#include "KestraDeskResource.h"
#include "ModuleInfo.h"
#include "KestraSettings.h"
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

QString CAboutDlg::VersionLine(const QString& strVersion)
{
    // An empty version gives "KestraDesk, Version 1.0", the same text the template starts with;
    // "2.3" gives "KestraDesk, Version 2.3". Keep the two fallbacks alike.
    return QStringLiteral("KestraDesk, Version %1")
        .arg(strVersion.isEmpty() ? QStringLiteral("1.0") : strVersion);
}

CAboutDlg::CAboutDlg() : Dialog(Template()) {}

bool CAboutDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    // One version text: the one the title shows, from "Kestra.ini".
    SetDlgItemText(IDC_ABOUT_VERSION, VersionLine(KestraVersion(ModuleFolder())));
    // Without the icon file the box shows its texts alone.
    SetImageFile(IDC_ABOUT_ICON, IconPath());
    return true;
}
