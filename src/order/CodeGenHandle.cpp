/*
 * Loads the template engine module from the library's own folder, has its exported function create
 * an engine, and keeps both in one movable handle. Load always returns a handle, and a failure
 * shows only in its state and in the log. Moving hands over both pointers, so one handle at a time
 * is responsible for the release.
 */
#include "CodeGenHandle.h"

#include "CodeGenEngine.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"
#include "ZyLog.h"

#include <QLibrary>

namespace {

const char* const kLogSource = "ConfigurationDlgBase";

#ifdef Q_OS_WIN
const char* const kEngineFileName = "ZyCodeGen.dll";
#else
const char* const kEngineFileName = "libZyCodeGen.so";
#endif

void LogError(const QString& strMessage, int nLine)
{
    ZyLog().LogAt(strMessage, ZYLOG_ERROR, kLogSource, nLine);
}

} // namespace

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

CodeGenHandle CodeGenHandle::Load()
{
    CodeGenHandle handle;
    const QString strPath = JoinPath(ModuleFolder(), {QString::fromLatin1(kEngineFileName)});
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
    // Kept even when no engine was made, so IsModuleLoaded can tell a missing module from a failed
    // creation.
    handle.m_pModule = std::move(pModule);
    return handle;
}
