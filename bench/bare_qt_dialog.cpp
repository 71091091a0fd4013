// The yardstick of the start-up benchmark: a bare Qt dialog, shown and
// closed as soon as its loop runs, nothing else. With --with-text it shows
// one line of text, so it pays for loading the fonts as every dialog with a
// caption does. Under KESTRA_EXIT_WHEN_SHOWN it ends instead once it is shown
// on screen, at the same moment KestraDesk does (ExitWhenShown.h).
#include "ExitWhenShown.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.resize(640, 300);
    if (app.arguments().contains(QStringLiteral("--with-text"))) {
        auto* label = new QLabel(QStringLiteral("Form File Generator"), &dialog);
        label->adjustSize();  // measures the text, as laying out a dialog does
    }
    if (!ExitWhenShown::InstallIfAsked(app))
        QTimer::singleShot(0, &dialog, &QDialog::accept);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
