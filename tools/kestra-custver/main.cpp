// kestra-custver: writes and reads the customer name file "spcust.ver".

#include "CustomerName.h"
#include "ToolCommandLine.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

const char kUsage[] =
    "Usage:\n"
    "  kestra-custver write NAME FILE   write a customer name file for NAME (at most 24 bytes)\n"
    "  kestra-custver read FILE         print the customer name the programs read from FILE\n"
    "  kestra-custver --help            show this text\n"
    "\n"
    "\"--\" ends the options. FILE must be a regular file (or not exist yet, for write);\n"
    "write replaces it only once the new file is complete.\n"
    "Exit status: 0 success, 1 failure, 64 usage error.\n";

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

// Written beside the target and renamed over it when complete, so a failed
// write leaves the old file as it was; a pipe or device is never opened.
int Write(const QString& name, const QString& path)
{
    QString error;
    const QByteArray contents = MakeCustomerNameFile(name, &error);
    if (contents.isEmpty())
        return Fail(error);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return Fail(QStringLiteral("Cannot write to file \"%1\": it is not a regular file.").arg(path));
    QSaveFile file(info.exists() ? info.canonicalFilePath() : path);
    // Unbuffered: a buffered QSaveFile commits a short write as complete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(QStringLiteral("Cannot write to file \"%1\": %2").arg(path, file.errorString()));
    if (file.write(contents) != contents.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Fail(QStringLiteral("Error when writing \"%1\": %2").arg(path, reason));
    }
    if (!file.commit())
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
    C_ToolCommandLine line(QStringLiteral("kestra-custver"), QString::fromLatin1(kUsage));
    if (const std::optional<int> code = line.Parse(argc, argv))
        return *code;
    const QStringList args = line.Positional();
    if (args.size() == 3 && args[0] == QLatin1String("write"))
        return Write(args[1], args[2]);
    if (args.size() == 2 && args[0] == QLatin1String("read"))
        return Read(args[1]);
    return line.UsageError(args.isEmpty() ? QStringLiteral("no command given")
                                          : QStringLiteral("unknown command or wrong arguments: %1").arg(args.join(u' ')));
}
