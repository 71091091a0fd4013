#pragma once
// The command line of every tool: QCommandLineParser over argv, "-h" or
// "--help" and "--version" only on their own, "-q" and "-v", "--log-level"
// (the diagnostic log on standard error), "--" ending the
// options, one table of exit codes, messages prefixed with the tool's name,
// and a failed write to standard output reported as an error.

#include <QByteArray>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// The exit codes of every tool.
enum ToolExit : int {
    ToolSucceeded = 0,    // done; for a check: it holds
    ToolRefused = 1,      // refused, or a check failed; nothing was written
    ToolUsageError = 2,   // the call itself is wrong
    ToolWriteFailed = 3,  // writing failed (standard output included); nothing half-written is left
};

// Kept for the tools that compare against it by this name.
inline constexpr int kUsageExitCode = ToolUsageError;

class C_ToolCommandLine {
public:
    // usage is the full help text, shown by --help and after a usage error.
    // This form offers --help only; the tool adds its own other options.
    C_ToolCommandLine(const QString& toolName, const QString& usage);
    // The full convention: --help, --version (prints "<tool> <version>"),
    // -q/--quiet (no warnings or notes), -v/--verbose (notes too) and
    // --log-level LEVEL (the module's log on standard error up to LEVEL: a
    // level name in any case, or its number).
    C_ToolCommandLine(const QString& toolName, const QString& version, const QString& usage);

    // Add the tool's options before Parse.
    QCommandLineParser& Parser() { return m_parser; }
    // Offers --log-level LEVEL on a tool that keeps its own --version, -q
    // and -v (the first form); the full convention offers it already.
    void OfferLogLevel();

    // Parses argv. Nothing when the tool goes on; otherwise the exit code to
    // return at once: 0 after the help or the version, ToolUsageError after a
    // usage error (already reported), ToolWriteFailed when they could not be
    // written. An argument that is not valid in the file name encoding is a
    // usage error: decoding it would silently name another file.
    std::optional<int> Parse(int argc, char** argv);

    QStringList Positional() const { return m_parser.positionalArguments(); }
    bool IsSet(const QString& option) const { return m_parser.isSet(option); }
    // The option's value as the bytes given on the command line.
    std::optional<QByteArray> Bytes(const QString& option) const;

    bool Quiet() const { return m_quiet; }
    bool Verbose() const { return m_verbose; }

    // Prints "<tool>: <message>", a blank line and the usage to standard
    // error; returns ToolUsageError.
    int UsageError(const QString& message) const;
    // Prints "<tool>: <message>" to standard error.
    void Fail(const QString& message) const;
    // Prints "<tool>: warning: <message>" to standard error unless -q.
    void Warn(const QString& message) const;
    // Prints "<tool>: <message>" to standard error with -v only.
    void Note(const QString& message) const;

    // The exit code to return from main: code, unless what went to standard
    // output could not be written (a full disk, a closed pipe), which is
    // reported and turns a success into ToolWriteFailed.
    int Finish(int code) const;

private:
    bool Offers(const QString& option) const;
    bool ApplyLogLevel() const;

    QString m_toolName;
    QString m_version;
    QString m_usage;
    QCommandLineParser m_parser;
    bool m_quiet = false;
    bool m_verbose = false;
    bool m_logLevel = false;
};
