/*
 * Stacks two arrow buttons that turn clicks into calls of onDelta with +1 or -1. The widget itself
 * neither changes nPos nor checks it against nLower and nUpper; that is left to whoever sets the
 * callback.
 */
#pragma once

#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

// Up/down arrows: each press reports a delta; the position is kept here for
// the dialog, which moves it.
class SpinArrows : public QWidget
{
public:
    explicit SpinArrows(QWidget* parent) : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        pUp = MakeArrow(Qt::UpArrow, QStringLiteral("up"), +1);
        pDown = MakeArrow(Qt::DownArrow, QStringLiteral("down"), -1);
        layout->addWidget(pUp);
        layout->addWidget(pDown);
    }

    std::function<void(int)> onDelta;
    QToolButton* pUp = nullptr;
    QToolButton* pDown = nullptr;
    int nLower = 0;
    int nUpper = 100;
    int nPos = 0;

private:
    QToolButton* MakeArrow(Qt::ArrowType arrow, const QString& strName, int nDelta)
    {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setObjectName(strName);
        // A click on an arrow leaves the keyboard focus in the control that had it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);  // holding an arrow keeps stepping
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(b, &QToolButton::clicked, this, [this, nDelta] {
            // Clicks before a callback is set are dropped, since calling an empty std::function
            // throws.
            if (onDelta)
                onDelta(nDelta);
        });
        return b;
    }
};
