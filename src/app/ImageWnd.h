#pragma once

#include "ZyWnd.h"

#include <QString>

// Shows one image file at its natural size from the window's top-left
// corner, cut off by the window when larger; never scaled.
class C_ImageWnd : public C_ZyWnd
{
public:
    explicit C_ImageWnd(const QString& strImagePath) : m_strImagePath(strImagePath) {}

    // Makes the window and loads the picture; 0 when either fails (the
    // window, if made, is then left for the owner to destroy).
    int Create(Dialog* pParent, const QRect& rectDu, int nID) override;

    const QString& ImagePath() const { return m_strImagePath; }

protected:
    ControlKind WindowKind() const override { return ControlKind::Image; }

private:
    QString m_strImagePath;
};
