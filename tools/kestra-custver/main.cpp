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

// Dispatches one of two commands on a customer name file. main lets C_ToolCommandLine parse the
// arguments, picks the command by its word and argument count, and passes the exit code of Write
// or Read through line.Finish. The format itself stays in MakeCustomerNameFile and
// ReadCustomerNameFile; the code here checks the path, replaces the file and turns each failure
// into a message and a code through Fail.
const char kUsage[] =
    "Usage:\n"
    "  kestra-custver write NAME FILE   write a customer name file for NAME (at most 24 bytes)\n"
    "  kestra-custver read FILE         print the customer name the programs read from FILE\n"
    "  kestra-custver --help            show this text\n"
    "  kestra-custver --version         show the version\n"
    "\n"
    "Options: -q, --quiet prints no warnings; -v, --verbose also says what was written;\n"
    "--log-level LEVEL also writes the diagnostic log on standard error, up to LEVEL\n"
    "(FETAL, ERROR, WARNING, INFO, DEBUG, TRACE or 0 to 5).\n"
    "\"--\" ends the options. FILE must be a regular file (or not exist yet, for write);\n"
    "write replaces it only once the new file is complete.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  refused: the name is too long, FILE is not a regular file, or read finds no\n"
    "     customer name file\n"
    "  2  usage error\n"
    "  3  FILE or standard output cannot be written; an old FILE is left as it was\n";

// Passes the byte count along, so the length does not hang on a terminator; an empty text still
// prints its newline.
void Print(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

// Hands the code back so that a caller can report and leave in one return statement.
int Fail(const C_ToolCommandLine& line, const QString& text, int code)
{
    line.Fail(text);
    return code;
}

// Written beside the target and renamed over it when complete, so a failed
// write leaves the old file as it was; a pipe or device is never opened.
int Write(const C_ToolCommandLine& line, const QString& name, const QString& path)
{
    QString error;
    const QByteArray contents = MakeCustomerNameFile(name, &error);
    // An empty result is the sign of a refused name, with the reason in error. The path has not
    // been touched yet, so a refusal leaves no trace on disk.
    if (contents.isEmpty())
        return Fail(line, error, ToolRefused);
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return Fail(line, QStringLiteral("Cannot write to file \"%1\": it is not a regular file.").arg(path),
                    ToolRefused);
    // An existing path is resolved first, so a symbolic link stays and the file it points to is
    // replaced. canonicalFilePath is empty for a missing file, hence the plain path then.
    QSaveFile file(info.exists() ? info.canonicalFilePath() : path);
    // Unbuffered: a buffered QSaveFile commits a short write as complete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(line, QStringLiteral("Cannot write to file \"%1\": %2").arg(path, file.errorString()),
                    ToolWriteFailed);
    if (file.write(contents) != contents.size()) {
        // The reason is fetched before cancelWriting, so that call cannot change it.
        const QString reason = file.errorString();
        file.cancelWriting();
        return Fail(line, QStringLiteral("Error when writing \"%1\": %2").arg(path, reason), ToolWriteFailed);
    }
    // Only here does the target change; leaving earlier discards the temporary file.
    if (!file.commit())
        return Fail(line, QStringLiteral("Error when writing \"%1\": %2").arg(path, file.errorString()),
                    ToolWriteFailed);
    line.Note(QStringLiteral("wrote the customer name \"%1\" to %2").arg(name, path));
    return ToolSucceeded;
}

int Read(const C_ToolCommandLine& line, const QString& path)
{
    CustomerNameFileStatus status = CustomerNameFileStatus::Missing;
    const QString name = ReadCustomerNameFile(path, &status);
    // There is no default, so a compiler can warn of an unhandled status; such a status would fall
    // through and count as success.
    switch (status) {
    case CustomerNameFileStatus::Missing:
        return Fail(line, QStringLiteral("Cannot open file \"%1\".").arg(path), ToolRefused);
    case CustomerNameFileStatus::BadFormat:
        return Fail(line,
                    QStringLiteral("\"%1\" is not a customer name file (it does not start with \"VER \").")
                        .arg(path),
                    ToolRefused);
    case CustomerNameFileStatus::Ok:
        break;
    }
    // An empty name is only warned about: the empty line is still printed and the command
    // succeeds.
    if (name.isEmpty())
        line.Warn(QStringLiteral("\"%1\" holds an empty name.").arg(path));
    Print(stdout, name);
    return ToolSucceeded;
}

}  // namespace

int main(int argc, char* argv[])
{
    C_ToolCommandLine line(QStringLiteral("kestra-custver"), QStringLiteral(KESTRA_TOOL_VERSION),
                           QString::fromLatin1(kUsage));
    if (const std::optional<int> code = line.Parse(argc, argv))
        return *code;
    const QStringList args = line.Positional();
    // The count includes the command word and is tested before args[0] is read. An unquoted name
    // of two words makes four arguments and ends as a usage error.
    if (args.size() == 3 && args[0] == QLatin1String("write"))
        return line.Finish(Write(line, args[1], args[2]));
    if (args.size() == 2 && args[0] == QLatin1String("read"))
        return line.Finish(Read(line, args[1]));
    return line.UsageError(args.isEmpty() ? QStringLiteral("no command given")
                                          : QStringLiteral("unknown command or wrong arguments: %1").arg(args.join(u' ')));
}
