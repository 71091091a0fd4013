/*
 * Derives the read-me's path and bytes from the form file's path and writes through QSaveFile, so
 * a failure before the commit leaves an earlier read-me untouched.
 */
#include "ReadmeFile.h"

#include <QSaveFile>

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
