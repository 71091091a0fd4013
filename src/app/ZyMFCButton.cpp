/*
 * Draws the menu icon in code and hands icons to the dialog button chosen by Attach; until a
 * dialog is attached, SetImage does nothing.
 */
#include "ZyMFCButton.h"

#include "Dialog.h"

#include <QPainter>

namespace {
const QRgb kTransparentKey = qRgb(192, 192, 192);

// The strip as the bitmap resource would hold it: light grey background.
QImage ButtonStrip()
{
    QImage strip(16, 16, QImage::Format_RGB32);
    strip.fill(kTransparentKey);
    QPainter p(&strip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(32, 64, 128));
    for (int y : {3, 7, 11})
        p.drawRect(2, y, 8, 2);
    const QPoint arrow[] = {QPoint(11, 6), QPoint(15, 6), QPoint(13, 9)};
    p.drawPolygon(arrow, 3);
    return strip;
}
}

void CZyMFCButton::Attach(Dialog* pDlg, int nID)
{
    m_pDlg = pDlg;
    m_nID = nID;
}

void CZyMFCButton::SetImage(const QImage& icon)
{
    if (m_pDlg)
        m_pDlg->SetButtonIcon(m_nID, icon);
}

QImage CZyMFCButton::MenuIcon()
{
    // RGB32 has no usable alpha channel, so the strip is converted before pixels can be made
    // transparent.
    QImage icon = ButtonStrip().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if ((icon.pixel(x, y) & 0xFFFFFF) == (kTransparentKey & 0xFFFFFF))
                icon.setPixel(x, y, qRgba(0, 0, 0, 0));
    return icon;
}
