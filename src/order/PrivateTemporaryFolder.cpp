#include "PrivateTemporaryFolder.h"

#include "ModuleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>

PrivateTemporaryFolder::PrivateTemporaryFolder()
{
    // Before the application object exists (verify's early archiver run),
    // the program's own name.
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = ModuleName();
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
