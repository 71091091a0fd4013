/*
 * Finds out which binary file this code was loaded from and derives the module's run-time folder
 * and name from that path. Identity() does the work on first use and keeps the result for the life
 * of the process; the public getters only read it. ModuleFolder() alone looks first at an
 * override, which a mutex guards.
 */
#include "ModuleInfo.h"

#include "CustomerName.h"
#include "ZyLog.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#ifdef Q_OS_WIN
#include <windows.h>
#include <iterator>
#else
#include <dlfcn.h>
#include <link.h>
#endif

namespace {

struct ModuleIdentity {
    QString filePath;
    QString folder;
    QString name;
};

// The path of the file this function's code was loaded from.
QString LocateModuleFile()
{
#ifdef Q_OS_WIN
    HMODULE module = nullptr;
    // Finds the module by an address inside it, not by name; the reference count stays as it was,
    // so there is no handle to release.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&LocateModuleFile), &module))
        return QString();
    wchar_t buffer[32768];
    DWORD n = GetModuleFileNameW(module, buffer, DWORD(std::size(buffer)));
    return n ? QString::fromWCharArray(buffer, int(n)) : QString();
#else
    Dl_info info{};
    struct link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&LocateModuleFile), &info, reinterpret_cast<void**>(&map),
                RTLD_DL_LINKMAP) == 0)
        return QString();
    // The main program's link map has no name (dladdr would give argv[0]).
    if (map == nullptr || map->l_name == nullptr || map->l_name[0] == '\0')
        return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // A library loaded by a relative path is resolved against the current directory of this
    // moment, and Identity() then keeps the result.
    return QFileInfo(QString::fromLocal8Bit(map->l_name)).absoluteFilePath();
#endif
}

QString ModuleBaseName(const QString& filePath)
{
    QString name = QFileInfo(filePath).fileName();
#ifdef Q_OS_WIN
    int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
#else
    // "libAureloKestra.so" or "libX.so.1.2" -> "AureloKestra", "X".
    int so = name.indexOf(QStringLiteral(".so"));
    // ".so" counts only at the end or before a dot: "app.sock" has a "c" there and falls through
    // to the last-dot rule, giving "app".
    bool isLibrary = so > 0 && (so + 3 == name.size() || name.at(so + 3) == QLatin1Char('.'));
    if (isLibrary) {
        name.truncate(so);
        if (name.startsWith(QStringLiteral("lib")) && name.size() > 3)
            name.remove(0, 3);
        return name;
    }
    int dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 is no extension, so ".tool" stays whole.
    return dot > 0 ? name.left(dot) : name;
#endif
}

const ModuleIdentity& Identity()
{
    // Initialising a function-local static is thread-safe: concurrent first callers wait for one
    // computation, and later reads of the constant need no lock.
    static const ModuleIdentity identity = [] {
        ModuleIdentity id;
        id.filePath = LocateModuleFile();
        // Without this test an empty path would resolve to the current directory and pass for the
        // module's folder.
        if (!id.filePath.isEmpty()) {
            id.folder = RunTimeFolder(QFileInfo(id.filePath).absolutePath());
            id.name = ModuleBaseName(id.filePath);
        }
        return id;
    }();
    return identity;
}

QMutex g_overrideMutex;
QString g_folderOverride;

}  // namespace

QString RunTimeFolder(const QString& moduleFolder)
{
    const QString marker = QStringLiteral("Kestra.ini");
    if (QFileInfo::exists(moduleFolder + u'/' + marker))
        return moduleFolder;
    // "/usr/bin" gives "/usr/lib/kestradesk". It is tried second, so a marker beside the module
    // wins.
    const QString installed = QDir::cleanPath(moduleFolder + QStringLiteral("/../lib/kestradesk"));
    if (QFileInfo::exists(installed + u'/' + marker))
        return installed;
    return moduleFolder;
}

QString ModuleFolder()
{
    {
        QMutexLocker lock(&g_overrideMutex);
        if (!g_folderOverride.isEmpty())
            return g_folderOverride;
    }
    return Identity().folder;
}

QString ModuleName()
{
    return Identity().name;
}

QString ModuleFilePath()
{
    return Identity().filePath;
}

void SetModuleFolderForTesting(const QString& folder)
{
    {
        QMutexLocker lock(&g_overrideMutex);
        QString clean = folder;
        // The length test keeps the root folder "/" from becoming empty, which would mean no
        // override.
        while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
            clean.chop(1);
        g_folderOverride = clean;
    }
    // Called after the new folder is set and the lock released: the mutex is not recursive, so a
    // reset that asked for ModuleFolder() while it was held would deadlock.
    ResetZyLogForTesting();
    ResetCustomerNameCacheForTesting();
}
