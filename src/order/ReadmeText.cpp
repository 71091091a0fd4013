/*
 * Derives the read-me's path, the archive's name and the read-me's text from the form's path
 * alone, without touching the disk. Only the last extension is cut off, so a form "A1.v2.frm" goes
 * with "A1.v2.7z" and "A1.v2_Readme.txt"; the text takes its archive name from ArchiveNameFor, so
 * the two agree.
 */
#include "ReadmeText.h"

#include "PathHelpers.h"

#include <QFileInfo>

QString ReadmePathFor(const QString& strFormFilePath)
{
    QFileInfo form(strFormFilePath);
    return JoinPath(form.path(), {form.completeBaseName() + QStringLiteral("_Readme.txt")});
}

QString ArchiveNameFor(const QString& strFormFilePath)
{
    return QFileInfo(strFormFilePath).completeBaseName() + QStringLiteral(".7z");
}

QByteArray ReadmeBytes(const QString& strFormFilePath)
{
    const QString strArchive = ArchiveNameFor(strFormFilePath);
    const QString strText =
        QStringLiteral("%1 archived all required binary files. Do not extract or modify files in "
                       "the archive.\nPlease send %2 and %3 to Corvane contact window, thanks.")
            .arg(strArchive, QFileInfo(strFormFilePath).fileName(), strArchive);
    QByteArray bytes = strText.toUtf8();
    // The customer's mail program on Windows expects CR LF.
    bytes.replace("\n", "\r\n");
    return bytes;
}
