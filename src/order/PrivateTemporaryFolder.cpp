/*
 * Makes a folder with mkdtemp in the constructor and keeps either its path or the system's reason,
 * so that the destructor removes only a folder that was really made.
 */
#include "PrivateTemporaryFolder.h"

#include "ModuleInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>

namespace {

// Before the application object exists (verify's early archiver run), the
// program's own name.
QString ApplicationName()
{
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty())
        name = ModuleName();
    return name.isEmpty() ? QStringLiteral("qt_temp") : name;
}

} // namespace

PrivateTemporaryFolder::PrivateTemporaryFolder()
    : PrivateTemporaryFolder(ApplicationName())
{
}

PrivateTemporaryFolder::PrivateTemporaryFolder(const QString& name)
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral("-XXXXXX"));
    // mkdtemp replaces the six X in the pattern's own buffer, so the pattern names the folder only
    // after success.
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
