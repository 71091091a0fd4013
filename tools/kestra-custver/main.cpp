// kestra-custver: writes and reads the customer name file "spcust.ver".

#include "CustomerName.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] =
    "Usage:\n"
    "  kestra-custver write NAME FILE   write a customer name file for NAME (at most 24 bytes)\n"
    "  kestra-custver read FILE         print the customer name the programs read from FILE\n"
    "  kestra-custver --help            show this text\n";

void Print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

int Fail(const QString& text)
{
    Print(stderr, QStringLiteral("kestra-custver: ") + text);
    return 1;
}

int Write(const QString& name, const QString& path)
{
    QString error;
    const QByteArray contents = MakeCustomerNameFile(name, &error);
    if (contents.isEmpty())
        return Fail(error);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(QStringLiteral("Cannot write to file \"%1\": %2").arg(path, file.errorString()));
    const bool written = file.write(contents) == contents.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError)
        return Fail(QStringLiteral("Error when writing \"%1\": %2").arg(path, file.errorString()));
    return 0;
}

int Read(const QString& path)
{
    CustomerNameFileStatus status = CustomerNameFileStatus::Missing;
    const QString name = ReadCustomerNameFile(path, &status);
    switch (status) {
    case CustomerNameFileStatus::Missing:
        return Fail(QStringLiteral("Cannot open file \"%1\".").arg(path));
    case CustomerNameFileStatus::BadFormat:
        return Fail(QStringLiteral("\"%1\" is not a customer name file (it does not start with \"VER \").")
                        .arg(path));
    case CustomerNameFileStatus::Ok:
        break;
    }
    if (name.isEmpty())
        Print(stderr, QStringLiteral("kestra-custver: \"%1\" holds an empty name.").arg(path));
    Print(stdout, name);
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() == 1 && (args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 3 && args[0] == QLatin1String("write"))
        return Write(args[1], args[2]);
    if (args.size() == 2 && args[0] == QLatin1String("read"))
        return Read(args[1]);
    std::fputs(kUsage, stderr);
    return 2;
}
