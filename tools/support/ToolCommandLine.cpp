#include "ToolCommandLine.h"

#include <QFile>

#include <cstdio>

namespace {

void Write(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

C_ToolCommandLine::C_ToolCommandLine(const QString& toolName, const QString& usage)
    : m_toolName(toolName)
    , m_usage(usage)
    , m_help(QStringList{QStringLiteral("h"), QStringLiteral("help")})
{
    m_parser.addOption(m_help);
}

std::optional<int> C_ToolCommandLine::Parse(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        const QString decoded = QFile::decodeName(raw);
        if (i > 0 && QFile::encodeName(decoded) != raw)
            return UsageError(QStringLiteral("argument %1 is not valid UTF-8 text; file names and passwords "
                                             "must be").arg(i));
        arguments << decoded;
    }
    if (!m_parser.parse(arguments))
        return UsageError(m_parser.errorText());
    if (m_parser.isSet(m_help)) {
        // Help only when asked for alone: "encrypt -h x" must not quietly do nothing.
        if (arguments.size() != 2)
            return UsageError(QStringLiteral("--help takes no other arguments (use -- before a file named -h)"));
        Write(stdout, m_usage);
        return 0;
    }
    return std::nullopt;
}

std::optional<QByteArray> C_ToolCommandLine::Bytes(const QString& option) const
{
    if (!m_parser.isSet(option))
        return std::nullopt;
    return QFile::encodeName(m_parser.value(option));
}

int C_ToolCommandLine::UsageError(const QString& message) const
{
    Write(stderr, m_toolName + QStringLiteral(": ") + message + QStringLiteral("\n\n") + m_usage);
    return kUsageExitCode;
}

void C_ToolCommandLine::Fail(const QString& message) const
{
    Write(stderr, m_toolName + QStringLiteral(": ") + message + u'\n');
}
