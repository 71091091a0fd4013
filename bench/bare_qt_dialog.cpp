// The yardstick of the start-up benchmark: a bare Qt dialog, shown and
// closed as soon as its loop runs, nothing else.
#include <QApplication>
#include <QDialog>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.resize(640, 300);
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
