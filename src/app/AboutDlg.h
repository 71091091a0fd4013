#pragma once

#include "Dialog.h"

// "About KestraDesk": the program's icon, its name and version, and OK.
class CAboutDlg : public Dialog
{
public:
    CAboutDlg();

    static DialogTemplate Template();
    // The icon file beside the program.
    static QString IconPath();
    // "KestraDesk, Version 1.0" with the program's version, 1.0 when none.
    static QString VersionLine(const QString& strVersion);

protected:
    bool OnInitDialog() override;
};
