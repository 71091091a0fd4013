// kestra-cipher: enciphers, deciphers, queries and edits the password list of
// container files. The exit status follows the tools' table; the message says
// what the container's result was.

#include "ChipPropertyDigest.h"
#include "Encrypt.h"
#include "EncryptNewPC1.h"
#include "ToolCommandLine.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "Usage: kestra-cipher COMMAND ARGUMENTS [OPTIONS]\n"
    "       kestra-cipher --help | --version\n"
    "\n"
    "Commands:\n"
    "  encrypt SRC DST        encipher the file SRC into the container DST\n"
    "  decrypt SRC DST        decipher the container SRC into DST; a DST that is a\n"
    "                         folder takes the stored source name, a DST without\n"
    "                         extension takes the stored source name's extension\n"
    "  query FILE             tell whether FILE is a container (exit 0) or not (1)\n"
    "  add-password FILE      add the password of --new-password to FILE\n"
    "  remove-password FILE   remove the password of --remove-password from FILE\n"
    "\n"
    "Options:\n"
    "  --password P           encrypt: the password stored in DST (none: the\n"
    "                         default key); decrypt: a password that opens SRC;\n"
    "                         add-password, remove-password: the first stored\n"
    "                         password of FILE\n"
    "  --new-password P       add-password: the password to add\n"
    "  --remove-password P    remove-password: the password to remove (never the\n"
    "                         first one)\n"
    "  --replace              decrypt: replace an existing file even when its name\n"
    "                         (or extension) comes from the container\n"
    "  -q, --quiet            print no notes or warnings\n"
    "  -v, --verbose          also say what was done\n"
    "  --log-level LEVEL      also write the diagnostic log on standard error, up\n"
    "                         to LEVEL: FETAL, ERROR, WARNING, INFO, DEBUG, TRACE\n"
    "                         or 0 to 5\n"
    "  -h, --help             show this text (alone)\n"
    "  --version              show the version (alone)\n"
    "  --                     ends the options: what follows are file names\n"
    "\n"
    "A password is at most 32 bytes. A password given as \"-\" is read as one line\n"
    "from standard input; when several are \"-\", the lines are read in the order\n"
    "--password, --new-password, --remove-password. Passwords are never printed.\n"
    "A container without stored password is deciphered with the default key,\n"
    "whatever --password says.\n"
    "\n"
    "Only regular files are read and written; a link is written through to its\n"
    "target. decrypt never replaces an existing file whose name comes from the\n"
    "container unless --replace is given, and refuses a stored name that starts\n"
    "with \".\" or \"-\" or holds control characters: give DST as a file path then.\n"
    "\n"
    "Exit status:\n"
    "  0  success\n"
    "  1  refused: the source cannot be opened or read (also: not a regular\n"
    "     file), is not a container or is damaged, a wrong password, a password\n"
    "     to remove that is not a secondary password of the file, a new password\n"
    "     that is already stored (or a file without password that now has the new\n"
    "     one); decrypt: the destination is not a regular file or exists and was\n"
    "     named by the container\n"
    "  2  usage error\n"
    "  3  the destination, or the temporary file beside the container, cannot be\n"
    "     created or written; nothing half-written is left\n";

// What the command line asked for, gathered once by Collect. The optionals tell a password that
// was not given from an empty one, a difference that Expect and PasswordText rely on.
struct S_Options {
    std::string command;
    std::vector<QString> paths;
    std::optional<std::string> password;
    std::optional<std::string> newPassword;
    std::optional<std::string> removedPassword;
    bool replace = false;
    // Not owned, and still null when Collect returns. main sets it before a command runs, and the
    // commands use it without a check.
    const C_ToolCommandLine* line = nullptr;  // for the notes of -v and -q
};

// Thrown for a wrong command line and caught in main, which hands the message to UsageError. The
// commands throw it before they touch a file.
struct S_UsageError {
    std::string message;
};

// Writes to standard error, which leaves standard output to results: the path that decrypt wrote
// and the answer of query.
void Fail(const QString& message)
{
    std::fprintf(stderr, "kestra-cipher: %s\n", message.toLocal8Bit().constData());
}

// The tools' exit code for a container result. A destination that cannot be
// written is a failure while writing; everything else the container refuses.
int ExitCodeOf(int code)
{
    // A code without a case of its own counts as refused: ENCRYPT_WRONG_PASSWORD, for one, reaches
    // the default and gives ToolRefused. A new code needs a case here only if it means something
    // else.
    switch (code) {
    case ENCRYPT_OK:
        return ToolSucceeded;
    case ENCRYPT_DESTINATION_ERROR:
    case ENCRYPT_TEMP_FILE_ERROR:
        return ToolWriteFailed;
    default:
        return ToolRefused;
    }
}

// Reports the codes that mean the same for every command; false for others.
bool ReportSharedFailure(int code, const QString& path)
{
    // A true result means that the message is already printed, so the caller must not add another.
    // path has to be the file that was read, not the output.
    if (code == ENCRYPT_SOURCE_ERROR)
        Fail(QStringLiteral("cannot open or read %1").arg(path));
    else if (code == ENCRYPT_NOT_CONTAINER)
        Fail(QStringLiteral("%1 is not a container file, or it is damaged").arg(path));
    else
        return false;
    return true;
}

const QString kPassword = QStringLiteral("password");
const QString kNewPassword = QStringLiteral("new-password");
const QString kRemovePassword = QStringLiteral("remove-password");
const QString kReplace = QStringLiteral("replace");

// A missing value stays nullopt instead of becoming an empty string, because Expect gives meaning
// to the mere presence of an option.
std::optional<std::string> Text(const C_ToolCommandLine& line, const QString& option)
{
    const std::optional<QByteArray> bytes = line.Bytes(option);
    return bytes ? std::optional<std::string>(bytes->toStdString()) : std::nullopt;
}

S_Options Collect(const C_ToolCommandLine& line)
{
    S_Options options;
    // The first positional argument is the command and the others are its files. Without any,
    // command stays empty and main reports that; the number of files is left to Expect.
    const QStringList positional = line.Positional();
    if (!positional.isEmpty())
        options.command = positional.front().toStdString();
    for (qsizetype i = 1; i < positional.size(); ++i)
        options.paths.push_back(positional[i]);
    options.password = Text(line, kPassword);
    options.newPassword = Text(line, kNewPassword);
    options.removedPassword = Text(line, kRemovePassword);
    options.replace = line.IsSet(kReplace);
    return options;
}

// Replaces every "-" password by a line of standard input, in option order,
// and checks the lengths.
void ResolvePasswords(S_Options& options)
{
    // The order of this list decides which line goes where: with both --password and
    // --new-password given as "-", the first line is the stored password and the second the new
    // one.
    for (std::optional<std::string>* password :
         {&options.password, &options.newPassword, &options.removedPassword}) {
        if (!*password)
            continue;
        // The line that is read is not compared with "-" again, so a password that is itself a
        // single dash can be given through standard input.
        if (**password == "-") {
            std::string line;
            // At the end of the input getline fails only if nothing was left to read. A last line
            // without a newline therefore still counts, and an empty line gives an empty password.
            if (!std::getline(std::cin, line))
                throw S_UsageError{"a password was to be read from standard input, but it ended"};
            // getline removes the newline but not a carriage return before it: from "abc\r\n" the
            // password would otherwise be the four bytes "abc\r".
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            **password = line;
        }
        // Checked after the substitution, so both sources obey the limit: 32 bytes pass, 33 throw.
        // The size is in bytes, so in an encoding such as UTF-8 accented letters reach it with
        // fewer characters.
        if ((*password)->size() > size_t(kMaxPasswordLength))
            throw S_UsageError{"a password is longer than 32 bytes"};
    }
}

// Null stands for an option that was not given, while an empty password gives a pointer to an
// empty string. The pointer borrows from the optional and holds only as long as that is neither
// changed nor destroyed.
const char* PasswordText(const std::optional<std::string>& password)
{
    return password ? password->c_str() : nullptr;
}

// Compares the command line with what the command takes, in both directions: a missing option and
// a superfluous one are both errors. Each command calls it first, before any file is opened.
// --password is not checked here because it is optional for the commands that take it; Query
// rejects it on its own.
void Expect(const S_Options& options, size_t paths, bool newPassword, bool removedPassword)
{
    if (options.paths.size() != paths)
        throw S_UsageError{options.command + " takes " + std::to_string(paths)
                           + (paths == 1 ? " file" : " files")};
    // When the two differ, newPassword tells which side is wrong: if true, the option is missing;
    // if false, it was given to a command that has no use for it. Only AddPassword passes true,
    // hence the fixed name in the message.
    if (bool(options.newPassword) != newPassword)
        throw S_UsageError{newPassword ? "add-password needs --new-password"
                                       : "--new-password belongs to add-password"};
    if (bool(options.removedPassword) != removedPassword)
        throw S_UsageError{removedPassword ? "remove-password needs --remove-password"
                                           : "--remove-password belongs to remove-password"};
    if (options.replace && options.command != "decrypt")
        throw S_UsageError{"--replace belongs to decrypt"};
}

// The answer of QueryFile for a file that can be opened; nullopt otherwise.
std::optional<quint16> StoredPasswordCount(const QString& path, bool* container)
{
    QFile file(path);
    // isFile comes first, so that open is not tried on a folder or a device; it follows links, so
    // a link to a regular file passes. On nullopt *container keeps the value the caller gave it.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Opening was only a probe, since QueryFile takes the path and not the open file. It separates
    // a file that cannot be opened from one that is merely no container.
    file.close();
    C_EncryptNewPC1 engine;
    quint16 count = 0;
    int listSize = 0;
    *container = engine.QueryFile(path, &count, &listSize);
    return count;
}

int Encrypt(const S_Options& options)
{
    Expect(options, 2, false, false);
    const QString& source = options.paths[0];
    const QString& destination = options.paths[1];
    C_EncryptNewPC1 engine;
    QString digestError;
    const int code = EncryptWithChipDigest(engine, source, destination, PasswordText(options.password), &digestError);
    // One message at most comes out of this chain. A text in digestError goes before any message
    // for the code. ReportSharedFailure prints from inside its condition; when it returns true,
    // control moves on to the last test, which fails because the code is not ENCRYPT_OK. The exit
    // status comes from the code in every case.
    if (!digestError.isEmpty())
        Fail(digestError);
    else if (code == ENCRYPT_DESTINATION_ERROR)
        Fail(QStringLiteral("cannot create or write %1; nothing was written").arg(destination));
    else if (code != ENCRYPT_OK && !ReportSharedFailure(code, source))
        Fail(QStringLiteral("enciphering %1 failed (result %2)").arg(source).arg(code));
    else if (code == ENCRYPT_OK)
        options.line->Note(QStringLiteral("enciphered %1 into %2").arg(source, destination));
    return ExitCodeOf(code);
}

// Why the output of decrypt could not be written, as far as can be told; a
// destination refused before anything was written is a refusal.
int ReportOutputFailure(const QString& output, const QString& wanted)
{
    // output is the path the engine arrived at, wanted the destination that was asked for. The
    // tests below run from the special causes to the general one, and only the last counts as a
    // write failure.
    const QFileInfo info(output);
    const QFileInfo wantedInfo(wanted);
    // Something exists there that is neither a file nor a folder, such as a device or a pipe.
    if (wantedInfo.exists() && !wantedInfo.isFile() && !wantedInfo.isDir()) {
        Fail(QStringLiteral("%1 is not a regular file; nothing was written").arg(wanted));
        return ToolRefused;
    }
    // The file name is empty when output is empty or ends in a slash, so no name for a file came
    // out of the container.
    if (info.fileName().isEmpty()) {
        Fail(QStringLiteral("the name stored in the container cannot be used as a file name; give the "
                            "output file's path"));
        return ToolRefused;
    }
    // Different file names show that the container supplied the name or the extension: "out/" has
    // an empty file name against the "a.bin" of "out/a.bin", and "out" differs from "out.bin". A
    // destination given in full as "a.bin" equals the output and falls through to the write
    // failure.
    if (info.exists() && info.fileName() != wantedInfo.fileName()) {
        Fail(QStringLiteral("%1 exists and its name comes from the container; it is not replaced without "
                            "--replace").arg(output));
        return ToolRefused;
    }
    Fail(QStringLiteral("cannot create or write the output %1, or it is not a writable regular file; "
                        "nothing was written").arg(output));
    return ToolWriteFailed;
}

int Decrypt(const S_Options& options)
{
    Expect(options, 2, false, false);
    const QString& source = options.paths[0];
    // The slash added below also matters to ReportOutputFailure. For a folder "out" and a stored
    // name "out", the file names of "out" and "out/out" would be equal, but that of "out/" is
    // empty, so the name is still seen to come from the container.
    QString destination = options.paths[1];
    // An existing folder given without its trailing separator is still a folder.
    if (QFileInfo(destination).isDir() && !destination.endsWith(QLatin1Char('/')))
        destination += QLatin1Char('/');
    C_EncryptNewPC1 engine;
    // Has to precede DecryptFile, because the permission is held by the engine and is not an
    // argument of the call.
    engine.AllowReplacingNamedOutput(options.replace);
    const int code = engine.DecryptFile(source, destination, PasswordText(options.password), nullptr);
    // Failures of the source end here with their message printed; the switch handles what is
    // particular to decrypt.
    if (ReportSharedFailure(code, source))
        return ExitCodeOf(code);
    switch (code) {
    case ENCRYPT_OK:
        // The file actually written: a folder or a name without extension
        // takes the stored name.
        std::printf("%s\n", QFile::encodeName(engine.Path().isEmpty() ? destination : engine.Path()).constData());
        break;
    case ENCRYPT_DESTINATION_ERROR:
        return ReportOutputFailure(engine.Path(), destination);
    case ENCRYPT_WRONG_PASSWORD:
        // The same code arises with and without --password, and only the presence of the option
        // tells a wrong password from a missing one.
        Fail(options.password
                 ? QStringLiteral("wrong password for %1; nothing was written").arg(source)
                 : QStringLiteral("%1 is protected by a password; give it with --password").arg(source));
        break;
    default:
        Fail(QStringLiteral("deciphering %1 failed (result %2)").arg(source).arg(code));
        break;
    }
    // Reached by the cases that break: ENCRYPT_OK becomes success, the wrong password and the
    // unlisted codes become a refusal.
    return ExitCodeOf(code);
}

int Query(const S_Options& options)
{
    Expect(options, 1, false, false);
    // Refused rather than ignored: the answer is only whether the file is a container and how many
    // passwords it stores.
    if (options.password)
        throw S_UsageError{"query takes no password"};
    const QString& path = options.paths[0];
    bool container = false;
    const std::optional<quint16> count = StoredPasswordCount(path, &container);
    // Tested before container, which still holds its initial false when the file could not be
    // opened and would be read as "not a container".
    if (!count) {
        Fail(QStringLiteral("cannot open %1").arg(path));
        return ToolRefused;
    }
    // This is an answer and not an error, so it goes to standard output; the exit status still
    // differs from that of a container, so a script can test the status alone.
    if (!container) {
        std::printf("%s: not a container file, or damaged\n", QFile::encodeName(path).constData());
        return ToolRefused;
    }
    std::printf("%s: container, %d stored password(s)\n", QFile::encodeName(path).constData(), int(*count));
    return ToolSucceeded;
}

// Messages shared by both password editing commands.
void ReportEditFailure(int code, const QString& path)
{
    if (ReportSharedFailure(code, path))
        return;
    // The number printed by the default case is the container's own result, not the exit status of
    // the tool.
    switch (code) {
    case ENCRYPT_TEMP_FILE_ERROR:
        Fail(QStringLiteral("cannot write a temporary file beside %1; the file is unchanged").arg(path));
        break;
    case ENCRYPT_WRONG_PASSWORD:
        Fail(QStringLiteral("wrong password: --password must be the first stored password of %1").arg(path));
        break;
    case ENCRYPT_PASSWORD_NOT_FOUND:
        Fail(QStringLiteral("the password to remove is not a secondary password of %1").arg(path));
        break;
    default:
        Fail(QStringLiteral("editing the passwords of %1 failed (result %2)").arg(path).arg(code));
        break;
    }
}

int AddPassword(const S_Options& options)
{
    Expect(options, 1, true, false);
    const QString& path = options.paths[0];
    bool container = false;
    // Taken before the edit, because AddPassword can change the number of stored passwords and the
    // messages below depend on the earlier one.
    const std::optional<quint16> before = StoredPasswordCount(path, &container);
    C_EncryptNewPC1 engine;
    const int code = engine.AddPassword(path, PasswordText(options.password), PasswordText(options.newPassword));
    if (code == ENCRYPT_OK) {
        options.line->Note(QStringLiteral("added a password to %1").arg(path));
        return ToolSucceeded;
    }
    // Without a count, or for a file that is no container, the code keeps its plain meaning and
    // ReportEditFailure says that the file cannot be opened or read.
    if (code == ENCRYPT_SOURCE_ERROR && before && container) {
        // Code 1 carries two meanings once the file could be opened.
        if (*before == 0)
            Fail(QStringLiteral("%1 had no password; it is now enciphered with the new password").arg(path));
        else
            Fail(QStringLiteral("the new password is already stored in %1").arg(path));
        return ToolRefused;
    }
    ReportEditFailure(code, path);
    return ExitCodeOf(code);
}

int RemovePassword(const S_Options& options)
{
    Expect(options, 1, false, true);
    const QString& path = options.paths[0];
    bool container = false;
    const std::optional<quint16> before = StoredPasswordCount(path, &container);
    C_EncryptNewPC1 engine;
    const int code = engine.RemovePassword(path, PasswordText(options.password), PasswordText(options.removedPassword));
    // The engine can report success for a file that stores no password, and only the count taken
    // before the call reveals it. The result is a warning instead of a note; the exit status is
    // success either way.
    if (code == ENCRYPT_OK && before && *before == 0)
        options.line->Warn(QStringLiteral("%1 stores no password; nothing was removed").arg(path));
    else if (code == ENCRYPT_OK)
        options.line->Note(QStringLiteral("removed a password from %1").arg(path));
    else
        ReportEditFailure(code, path);
    return ExitCodeOf(code);
}

} // namespace

int main(int argc, char** argv)
{
    C_ToolCommandLine line(QStringLiteral("kestra-cipher"), QStringLiteral(KESTRA_TOOL_VERSION),
                           QString::fromLatin1(kUsage));
    // The same constants name the options here and look them up in Collect, so the two cannot
    // drift apart. Each of these takes a value, unlike --replace below.
    for (const QString& name : {kPassword, kNewPassword, kRemovePassword})
        line.Parser().addOption(QCommandLineOption(name, QString(), QStringLiteral("P")));
    line.Parser().addOption(QCommandLineOption(kReplace));
    if (const std::optional<int> code = line.Parse(argc, argv))
        return *code;
    // Covers everything from Collect to the end of the command, so a usage error thrown by
    // ResolvePasswords or by Expect inside a command ends in the one handler below.
    try {
        S_Options options = Collect(line);
        // line is declared outside this block and outlives options, so the pointer holds while the
        // command runs.
        options.line = &line;
        if (options.command.empty())
            return line.UsageError(QStringLiteral("no command given"));
        struct S_Command {
            const char* name;
            int (*run)(const S_Options&);
        };
        // Names are compared exactly, including case. A new command needs a row here and a
        // function that starts with Expect.
        const S_Command commands[] = {{"encrypt", Encrypt},
                                      {"decrypt", Decrypt},
                                      {"query", Query},
                                      {"add-password", AddPassword},
                                      {"remove-password", RemovePassword}};
        for (const S_Command& command : commands) {
            if (options.command == command.name) {
                // Passwords are read only once the command is known, so a misspelled command fails
                // without waiting for standard input. Expect runs later, inside the command, so a
                // wrong number of files is reported after the lines have been read.
                ResolvePasswords(options);
                return line.Finish(command.run(options));
            }
        }
        return line.UsageError(QStringLiteral("unknown command %1").arg(QString::fromStdString(options.command)));
    } catch (const S_UsageError& error) {
        return line.UsageError(QString::fromStdString(error.message));
    }
}
