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

protected:
    bool OnInitDialog() override;
};
