#include "PrivateTemporaryFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>

PrivateTemporaryFolder::PrivateTemporaryFolder()
{
    const QString name = QCoreApplication::applicationName();
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QLatin1Char('/')
                                           + (name.isEmpty() ? QStringLiteral("qt_temp") : name)
                                           + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(pattern.data()) != nullptr)
        m_path = QFile::decodeName(pattern);
    else
        m_problem = qt_error_string(errno);
}

PrivateTemporaryFolder::~PrivateTemporaryFolder()
{
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}
