// The yardstick of a command-line tool's start-up: a QCoreApplication that
// prints its version and ends, as "kestra-order --version" does.
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    std::printf("bare %s\n", qPrintable(QCoreApplication::applicationVersion()));
    return 0;
}
