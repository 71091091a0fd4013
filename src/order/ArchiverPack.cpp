#include "ArchiverPack.h"

#include "KestraLib.h"
#include "PathHelpers.h"

namespace {

QString ExitDescription(const C_ChildProcess& child, bool bEnded)
{
    if (!bEnded)
        return child.TimedOut() ? QStringLiteral("timed out") : QStringLiteral("did not run");
    if (!child.ExitedNormally())
        return QStringLiteral("crashed");
    return QStringLiteral("exit code %1").arg(child.ExitCode());
}

} // namespace

QStringList NonEmptyNames(const QStringList& files)
{
    QStringList names;
    for (const QString& file : files)
        if (!file.isEmpty())
            names << file;
    return names;
}

bool ArchiverPack::Start(const QStringList& files, const QString& newArchivePath, QString* error)
{
    m_archive = newArchivePath;
    const QStringList names = NonEmptyNames(files);
    if (names.isEmpty()) {
        *error = QStringLiteral("No files to pack into %1.").arg(newArchivePath);
        return false;
    }
    const QString archiver = FindArchiver();
    if (archiver.isEmpty()) {
        *error = MissingArchiverText();
        return false;
    }
    QStringList arguments{QStringLiteral("a")};
    arguments += ArchiverPackSettings();
    arguments << QStringLiteral("-spd") << QStringLiteral("--") << newArchivePath;
    arguments += names;
    m_started = m_child.Start(archiver, arguments);
    return true;
}

bool ArchiverPack::AwaitWritten()
{
    return m_started && m_child.ReadUntil(m_output, QByteArray(kArchiverSuccessLine), -1);
}

bool ArchiverPack::Finish(QString* error)
{
    const bool bEnded = m_started && m_child.ReadAll(m_output);
    if (bEnded && m_child.ExitedNormally() && m_child.ExitCode() == 0 && m_output.contains(kArchiverSuccessText))
        return true;
    m_reason = QStringLiteral("(%1):\n%2").arg(ExitDescription(m_child, bEnded), FromAnsi(m_output));
    *error = QStringLiteral("Packing %1 failed %2").arg(m_archive, m_reason);
    return false;
}
