#include "ReadmeFile.h"

#include "PathHelpers.h"

#include <QFileInfo>
#include <QSaveFile>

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

bool WriteReadme(const QString& strFormFilePath, QString* pReadmePath, QString* pError)
{
    const QString strPath = ReadmePathFor(strFormFilePath);
    if (pReadmePath)
        *pReadmePath = strPath;
    QSaveFile file(strPath);
    const QByteArray bytes = ReadmeBytes(strFormFilePath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (pError)
        *pError = file.errorString();
    return false;
}
