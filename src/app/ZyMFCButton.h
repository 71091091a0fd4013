#pragma once

#include <QImage>

class Dialog;

// The small icon button of the main dialog. Its icon is the first 16 by 16
// image of the button strip, with light grey as the transparent colour.
class CZyMFCButton
{
public:
    void Attach(Dialog* pDlg, int nID);
    // The icon for the normal and the highlighted state.
    void SetImage(const QImage& icon);

    // The menu icon: three list lines and an arrow, drawn here so the program
    // needs no bitmap file.
    static QImage MenuIcon();

private:
    Dialog* m_pDlg = nullptr;
    int m_nID = 0;
};
