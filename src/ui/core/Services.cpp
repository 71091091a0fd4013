/*
 * Gives program code its access to the current platform's services, turns file filter strings into
 * Qt name filters, and lets a test fill the answer queues and read the transcript. The platform is
 * looked up on each Services() call, so a newly installed one takes effect at once.
 */
#include "../Services.h"

#include "../UiScript.h"
#include "DialogHost.h"
#include "ScriptQueues.h"

UiServices::~UiServices() = default;

UiServices& Services() { return CurrentPlatform().GetServices(); }

std::vector<FileFilter> ParseFileFilter(const QString& strFilter)
{
    // "Name|patterns|Name|patterns||": pairs until the empty name that ends it.
    std::vector<FileFilter> filters;
    const QStringList parts = strFilter.split(QLatin1Char('|'));
    // Asking for i + 1 drops a name without patterns at the end. "Text|*.txt;*.log|All|*.*||"
    // splits into six parts: two filters come from the first four, and the empty fifth stops the
    // loop.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty())
            break;
        FileFilter f;
        f.strName = parts.at(i);
        for (const QString& p : parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            f.patterns.append(p.trimmed());
        filters.push_back(f);
    }
    return filters;
}

QString NameFilterText(const FileFilter& filter)
{
    QString strName = filter.strName.trimmed();
    if (strName.endsWith(QLatin1Char(')'))) {
        // The patterns are written anew below, so a list already in the name is cut off: "Images
        // (*.png;*.bmp)" becomes "Images (*.png *.bmp)". A name that is nothing but a bracket is
        // kept, as cutting it would leave no name.
        const int nOpen = static_cast<int>(strName.lastIndexOf(QLatin1Char('(')));
        if (nOpen > 0)
            strName = strName.left(nOpen).trimmed();
    }
    QStringList patterns;
    // As a Qt wildcard "*.*" asks for a dot in the name, while "*" also matches files without an
    // extension.
    for (const QString& p : filter.patterns)
        patterns.append(p == QLatin1String("*.*") ? QStringLiteral("*") : p);
    return strName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

UiScript::~UiScript() = default;

void UiScript::OnDialog(int nIDTemplate, Script script)
{
    Queues().scripts[nIDTemplate].push_back(std::move(script));
}

void UiScript::AnswerMessageBox(int nAnswer) { Queues().messageAnswers.push_back(nAnswer); }
void UiScript::AnswerFileDialog(const QString& strPath) { Queues().fileAnswers.push_back(strPath); }
void UiScript::CancelFileDialog() { Queues().fileAnswers.push_back(std::nullopt); }
void UiScript::FailOpenFolder() { Queues().bOpenFolderFails = true; }
void UiScript::AnswerMenu(int nCommandId) { Queues().menuAnswers.push_back(nCommandId); }
QStringList UiScript::Transcript() const { return Queues().transcript; }
void UiScript::ClearTranscript() { Queues().transcript.clear(); }

// Looks at one line at a time, so text that spans two notes is not found.
bool UiScript::TranscriptContains(const QString& strText) const
{
    for (const QString& line : Transcript())
        if (line.contains(strText))
            return true;
    return false;
}
