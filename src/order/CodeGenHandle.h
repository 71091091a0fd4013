#pragma once

#include <memory>

class I_CodeGenModule;
class QLibrary;

// One loaded template engine: the engine module and the engine object made by
// its export, owned together. The engine is released before its module is
// unloaded, so nothing of the module runs after it is gone. Move-only.
class CodeGenHandle
{
public:
    CodeGenHandle();
    CodeGenHandle(CodeGenHandle&& other) noexcept;
    CodeGenHandle& operator=(CodeGenHandle&& other) noexcept;
    ~CodeGenHandle();

    // Loads the engine module "libZyCodeGen.so" (ZyCodeGen.dll) beside the
    // library and creates its engine. Each way of failing is logged at ERROR
    // under the source name "ConfigurationDlgBase", never shown; the handle
    // then holds no engine (and no module unless the module itself loaded).
    static CodeGenHandle Load();

    // The module's file name in the library's folder.
    static const char* const kModuleFileName;

    // Loads the engine module, and keeps it loaded while the returned value
    // lives, without making an engine: a Load meanwhile finds the module
    // loaded already. Empty (nothing logged) when it cannot be loaded.
    static std::shared_ptr<void> KeepModuleLoaded();

    // The engine, null when none could be made.
    I_CodeGenModule* Engine() const { return m_pEngine; }
    explicit operator bool() const { return m_pEngine != nullptr; }
    // Whether the engine module itself was loaded.
    bool IsModuleLoaded() const { return m_pModule != nullptr; }

    // Releases the engine, then unloads the module.
    void Reset();

private:
    std::unique_ptr<QLibrary> m_pModule;
    I_CodeGenModule* m_pEngine = nullptr;
};
