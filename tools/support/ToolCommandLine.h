#pragma once
// The command line of every tool: QCommandLineParser over argv, "-h" or
// "--help" only on their own, "--" ending the options, and one exit code for
// every usage error.

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// The exit code of a usage error in every tool (EX_USAGE).
inline constexpr int kUsageExitCode = 64;

class C_ToolCommandLine {
public:
    // usage is the full help text, shown by --help and after a usage error.
    C_ToolCommandLine(const QString& toolName, const QString& usage);

    // Add the tool's options before Parse.
    QCommandLineParser& Parser() { return m_parser; }

    // Parses argv. Nothing when the tool goes on; otherwise the exit code to
    // return at once: 0 after the help, kUsageExitCode after a usage error
    // (already reported). An argument that is not valid in the file name
    // encoding is a usage error: decoding it would silently name another file.
    std::optional<int> Parse(int argc, char** argv);

    QStringList Positional() const { return m_parser.positionalArguments(); }
    bool IsSet(const QString& option) const { return m_parser.isSet(option); }
    // The option's value as the bytes given on the command line.
    std::optional<QByteArray> Bytes(const QString& option) const;

    // Prints "<tool>: <message>", a blank line and the usage to standard error.
    int UsageError(const QString& message) const;
    // Prints "<tool>: <message>" to standard error.
    void Fail(const QString& message) const;

private:
    QString m_toolName;
    QString m_usage;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
};
