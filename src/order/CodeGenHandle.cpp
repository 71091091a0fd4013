#include "CodeGenHandle.h"

#include "CodeGenEngine.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"
#include "ZyLog.h"

#include <QFile>
#include <QLibrary>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

const char* const kLogSource = "ConfigurationDlgBase";

void LogError(const QString& strMessage, int nLine)
{
    ZyLog().LogAt(strMessage, ZYLOG_ERROR, kLogSource, nLine);
}

} // namespace

#ifdef Q_OS_WIN
const char* const CodeGenHandle::kModuleFileName = "ZyCodeGen.dll";
#else
const char* const CodeGenHandle::kModuleFileName = "libZyCodeGen.so";
#endif

CodeGenHandle::CodeGenHandle() = default;

CodeGenHandle::CodeGenHandle(CodeGenHandle&& other) noexcept
    : m_pModule(std::move(other.m_pModule)), m_pEngine(other.m_pEngine)
{
    // Cleared by hand because a raw pointer keeps its value when copied; otherwise both
    // destructors would release the same engine.
    other.m_pEngine = nullptr;
}

CodeGenHandle& CodeGenHandle::operator=(CodeGenHandle&& other) noexcept
{
    if (this != &other)
    {
        // Ends what this handle held before taking over the other's; the self-check above keeps a
        // self-move from destroying its own engine here.
        Reset();
        m_pModule = std::move(other.m_pModule);
        m_pEngine = other.m_pEngine;
        other.m_pEngine = nullptr;
    }
    return *this;
}

CodeGenHandle::~CodeGenHandle()
{
    Reset();
}

void CodeGenHandle::Reset()
{
    if (m_pEngine != nullptr)
        m_pEngine->Release();
    m_pEngine = nullptr;
    // The explicit unload is needed because destroying a QLibrary leaves the library loaded.
    if (m_pModule != nullptr)
        m_pModule->unload();
    m_pModule.reset();
}

std::shared_ptr<void> CodeGenHandle::KeepModuleLoaded()
{
    // A module reference of its own, not a QLibrary: the QLibrary objects of
    // one file share one count, and a Load's unload would end this one too.
    const QString strPath = JoinPath(ModuleFolder(), {QString::fromLatin1(kModuleFileName)});
#ifdef Q_OS_WIN
    HMODULE hModule = ::LoadLibraryW(reinterpret_cast<const wchar_t*>(strPath.utf16()));
    if (hModule == nullptr)
        return {};
    return std::shared_ptr<void>(hModule, [](void* h) { ::FreeLibrary(static_cast<HMODULE>(h)); });
#else
    // The flags QLibrary loads with, so that its load finds this one.
    void* pHandle = ::dlopen(QFile::encodeName(strPath).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (pHandle == nullptr)
        return {};
    return std::shared_ptr<void>(pHandle, [](void* h) { ::dlclose(h); });
#endif
}

CodeGenHandle CodeGenHandle::Load()
{
    CodeGenHandle handle;
    const QString strPath = JoinPath(ModuleFolder(), {QString::fromLatin1(kModuleFileName)});
    auto pModule = std::make_unique<QLibrary>(strPath);
    if (!pModule->load())
    {
        LogError(QStringLiteral("Fail to load code gen engine from %1").arg(strPath), __LINE__);
        return handle;
    }
    auto pfnCreate = reinterpret_cast<PFN_CreateCodeGenModule>(pModule->resolve(kCreateCodeGenModuleName));
    if (pfnCreate == nullptr)
        LogError(QStringLiteral("Cannot get function pointer CreateCodeGenModule."), __LINE__);
    else if (pfnCreate(&handle.m_pEngine) == 0)
        LogError(QStringLiteral("Cannot get code gen engine from dll. Execute CreateCodeGenModule fail."), __LINE__);
    handle.m_pModule = std::move(pModule);
    return handle;
}
