#include "LogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

QString KestraStateFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.isEmpty() && QDir::isAbsolutePath(state))
        return QDir::cleanPath(state + QStringLiteral("/kestradesk"));
    const QString home = QDir::homePath();
    if (home.isEmpty() || home == QDir::rootPath())
        return QString();
    return QDir::cleanPath(home + QStringLiteral("/.local/state/kestradesk"));
}

bool IsWritableFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
#ifdef Q_OS_WIN
    return QFileInfo(folder).isWritable();
#else
    // access() also answers for root, for whom mode bits do not count but a
    // read-only mount does.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
#endif
}

// Every folder it makes is private (0700), as the XDG base directory rules
// ask of the folders below the state home.
bool MakeStateFolder(const QString& folder, QString* error)
{
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).absolutePath();
    const QFileDevice::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (parent == folder) {
        if (error)
            *error = QStringLiteral("%1: no such folder").arg(folder);
        return false;
    }
    if (!MakeStateFolder(parent, error))
        return false;
    if (!QDir().mkdir(folder, owner) && !QFileInfo(folder).isDir()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool AppendToCappedFile(const QString& path, const QByteArray& bytes, qint64 cap)
{
    const QFileInfo info(path);
    if (info.isFile() && info.size() > 0 && info.size() + bytes.size() > cap) {
        const QString older = path + QStringLiteral(".1");
        QFile::remove(older);
        // When the rename fails the line is still appended: a log over its
        // cap beats a lost line.
        QFile::rename(path, older);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written;
}
