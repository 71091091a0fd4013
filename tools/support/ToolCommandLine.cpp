/*
 * Decodes argv, runs it through QCommandLineParser and answers help, version and bad calls, so
 * that a tool goes on only when Parse returns nothing. Options have to be added between
 * construction and Parse, and Finish belongs after the last write to standard output. Whether a
 * version was given decides how much is handled here: without one, --version, -q and -v are left
 * to the tool.
 */
#include "ToolCommandLine.h"

#include "ZyLog.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");
const QString kQuiet = QStringLiteral("quiet");
const QString kVerbose = QStringLiteral("verbose");
const QString kLogLevel = QStringLiteral("log-level");

void Write(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    // The result is not looked at: a failure on standard output stays in the stream's error flag,
    // which StandardOutputError reads later.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Flushes standard output; when it could not be written, why (empty when an
// earlier write failed and its reason is gone).
std::optional<QString> StandardOutputError()
{
    // errno is read at once, before another library call can change it.
    if (std::fflush(stdout) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (std::ferror(stdout))
        return QString();
    return std::nullopt;
}

} // namespace

C_ToolCommandLine::C_ToolCommandLine(const QString& toolName, const QString& usage)
    : m_toolName(toolName)
    , m_usage(usage)
{
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), kHelp}));
}

C_ToolCommandLine::C_ToolCommandLine(const QString& toolName, const QString& version, const QString& usage)
    : C_ToolCommandLine(toolName, usage)
{
    // Offers and Parse take a non-empty version as the sign of the full convention, so callers
    // must not pass an empty one.
    m_version = version;
    m_parser.addOption(QCommandLineOption(kVersion));
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("q"), kQuiet}));
    m_parser.addOption(QCommandLineOption(QStringList{QStringLiteral("v"), kVerbose}));
    OfferLogLevel();
}

void C_ToolCommandLine::OfferLogLevel()
{
    // QCommandLineParser refuses a second option of the same name with a warning, so a repeated
    // call must stop here.
    if (m_logLevel)
        return;
    m_logLevel = true;
    m_parser.addOption(QCommandLineOption(kLogLevel, QString(), QStringLiteral("LEVEL")));
}

bool C_ToolCommandLine::Offers(const QString& option) const
{
    return option != kVersion || !m_version.isEmpty();
}

std::optional<int> C_ToolCommandLine::Parse(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        const QString decoded = QFile::decodeName(raw);
        // The round trip finds bytes that decoding would replace: in a UTF-8 locale a lone 0xFF
        // becomes U+FFFD, which encodes as EF BF BD and no longer matches. The program name,
        // argument 0, is exempt.
        if (i > 0 && QFile::encodeName(decoded) != raw)
            return UsageError(QStringLiteral("argument %1 is not valid UTF-8 text; file names and passwords "
                                             "must be").arg(i));
        arguments << decoded;
    }
    // parse() returns the failure, where process() would print it and end the program itself.
    if (!m_parser.parse(arguments))
        return UsageError(m_parser.errorText());
    for (const QString& option : {kHelp, kVersion}) {
        if (!Offers(option) || !m_parser.isSet(option))
            continue;
        // Only when asked for alone: "encrypt -h x" must not quietly do nothing.
        if (arguments.size() != 2)
            return UsageError(QStringLiteral("--%1 takes no other arguments (use -- before a file named -%2)")
                                  .arg(option, option.left(1)));
        Write(stdout, option == kHelp ? m_usage : m_toolName + u' ' + m_version + u'\n');
        return Finish(ToolSucceeded);
    }
    if (!m_version.isEmpty()) {
        m_quiet = m_parser.isSet(kQuiet);
        m_verbose = m_parser.isSet(kVerbose);
        if (m_quiet && m_verbose)
            return UsageError(QStringLiteral("-q and -v exclude each other"));
    }
    if (m_logLevel && !ApplyLogLevel())
        return UsageError(QStringLiteral("--log-level takes FETAL, ERROR, WARNING, INFO, DEBUG, TRACE or a "
                                         "number, not \"%1\"").arg(m_parser.value(kLogLevel)));
    return std::nullopt;
}

// The log of this run goes to standard error up to the level asked for,
// whatever "ZyLog.ini" beside the tool says of the level.
bool C_ToolCommandLine::ApplyLogLevel() const
{
    if (!m_parser.isSet(kLogLevel))
        return true;
    int level = 0;
    if (!C_ZyLogger::LevelFromText(m_parser.value(kLogLevel), &level))
        return false;
    // Reached only with a level that could be read, so a bad one leaves the log as it was.
    SetZyLogConsoleLevel(level);
    return true;
}

std::optional<QByteArray> C_ToolCommandLine::Bytes(const QString& option) const
{
    if (!m_parser.isSet(option))
        return std::nullopt;
    // Encoding gives back the bytes of argv because Parse has refused every argument that does not
    // survive the round trip.
    return QFile::encodeName(m_parser.value(option));
}

int C_ToolCommandLine::UsageError(const QString& message) const
{
    Write(stderr, m_toolName + QStringLiteral(": ") + message + QStringLiteral("\n\n") + m_usage);
    return ToolUsageError;
}

void C_ToolCommandLine::Fail(const QString& message) const
{
    Write(stderr, m_toolName + QStringLiteral(": ") + message + u'\n');
}

void C_ToolCommandLine::Warn(const QString& message) const
{
    if (!m_quiet)
        Fail(QStringLiteral("warning: ") + message);
}

void C_ToolCommandLine::Note(const QString& message) const
{
    // Parse sets m_verbose, so a note before it is dropped, while a warning at that point is
    // shown.
    if (m_verbose)
        Fail(message);
}

int C_ToolCommandLine::Finish(int code) const
{
    const std::optional<QString> error = StandardOutputError();
    if (!error)
        return code;
    Fail(error->isEmpty() ? QStringLiteral("cannot write to standard output")
                          : QStringLiteral("cannot write to standard output: %1").arg(*error));
    // With the output lost, Finish(0) returns 3 but Finish(1) stays 1, so the earlier failure is
    // not hidden.
    return code == ToolSucceeded ? ToolWriteFailed : code;
}
