/*
 * Sends the tool's answers to standard output and its messages to standard error, both as UTF-8.
 * The quiet and verbose settings filter the messages, and the first failed write to standard
 * output stops later ones from being tried. Because stdio buffers, a full disk may show only at
 * the flush, so FinishOutput has to run after the last answer and before the exit code is chosen.
 */
#include "ToolOutput.h"

#include <QJsonDocument>

#include <cstdio>

namespace {

bool quietOutput = false;
bool verboseOutput = false;
bool outputFailed = false;

void Write(FILE* stream, const QByteArray& bytes)
{
    // A failed write to standard error is not recorded: losing a message leaves the answer intact.
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) != size_t(bytes.size()))
        if (stream == stdout)
            outputFailed = true;
}

void WriteError(const QString& text)
{
    Write(stderr, text.toUtf8());
    std::fflush(stderr);
}

} // namespace

void PrintOut(const QString& text)
{
    if (!outputFailed)
        Write(stdout, text.toUtf8());
}

void PrintJson(QJsonObject json)
{
    json.insert(QStringLiteral("schema"), QLatin1String(kJsonSchema));
    if (!outputFailed)
        Write(stdout, QJsonDocument(json).toJson(QJsonDocument::Indented));
}

void PrintJsonLine(QJsonObject json)
{
    json.insert(QStringLiteral("schema"), QLatin1String(kJsonSchema));
    if (!outputFailed)
        Write(stdout, QJsonDocument(json).toJson(QJsonDocument::Compact) + '\n');
}

void PrintError(const QString& text)
{
    // Written whether or not quiet is set.
    WriteError(QStringLiteral("kestra-order: %1\n").arg(text));
}

void PrintWarning(const QString& text)
{
    if (!quietOutput)
        WriteError(QStringLiteral("kestra-order: warning: %1\n").arg(text));
}

void PrintNote(const QString& text)
{
    if (!quietOutput)
        WriteError(QStringLiteral("kestra-order: %1\n").arg(text));
}

void PrintDetail(const QString& text)
{
    if (verboseOutput && !quietOutput)
        WriteError(QStringLiteral("kestra-order: %1\n").arg(text));
}

QString Escaped(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if (c == QLatin1Char('\\'))
            shown += QStringLiteral("\\\\");
        else if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0))
            shown += QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'));
        else if (code == 0x2028 || code == 0x2029)
            shown += QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

void SetQuiet(bool quiet)
{
    quietOutput = quiet;
}

void SetVerbose(bool verbose)
{
    verboseOutput = verbose;
}

bool FinishOutput()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        outputFailed = true;
    return !outputFailed;
}
