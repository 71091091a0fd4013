#pragma once

#include <QColor>

class Dialog;

// A static text painted in its own text colour over its own background. The
// owner attaches it to a coloured static of an open dialog and changes the
// text colour; the change shows at once.
class CColorStaticST
{
public:
    // The system's button text and button face colours.
    static const QColor kDefaultTextColor;
    static const QColor kDefaultBkColor;

    void Attach(Dialog* pDlg, int nID);

    void SetTextColor(const QColor& color);
    QColor GetTextColor() const { return m_textColor; }
    QColor GetBkColor() const { return m_bkColor; }

private:
    Dialog* m_pDlg = nullptr;
    int m_nID = 0;
    QColor m_textColor = kDefaultTextColor;
    QColor m_bkColor = kDefaultBkColor;
};
