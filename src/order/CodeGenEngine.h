#pragma once

// The interface between the wizard library and the template engine module
// (libZyCodeGen.so / ZyCodeGen.dll), which is loaded at run time and may come
// from another build. Only plain C++ types cross it: text is NUL-terminated
// UTF-16 (char16_t, what QString::utf16() hands out without a copy), the
// template itself is the 8-bit text exactly as stored in the template archive.
// No exception leaves any of these operations.
//
// Ownership:
// - CreateCodeGenModule fills *ppEngine with an engine object owned by the
//   caller, who ends it with Release() before unloading the module.
// - NewTable() returns a table owned by the engine; it lives until the
//   engine's Release(). The caller never deletes a table.
// - Every pointer passed in is only read during the call; the engine keeps
//   copies of names and values, never the caller's pointers.
// - GetErrorText() points into the engine and stays valid until the next
//   call on the engine or its Release().
//
// The slot order of both classes is fixed: the module is built separately,
// so a new operation goes at the end, never in between.

class I_CodeGenTable
{
public:
    // Kept for the slot layout; never called.
    virtual void Reserved0() = 0;
    // Stores value under key, replacing an earlier value of the same key.
    // A null key is ignored; a null value stores an empty text.
    virtual void SetValue(const char16_t* key, const char16_t* value) = 0;

protected:
    virtual ~I_CodeGenTable() = default;
};

class I_CodeGenModule
{
public:
    // Destroys the engine and every table it handed out.
    virtual void Release() = 0;
    // A new, empty value table owned by the engine.
    virtual I_CodeGenTable* NewTable() = 0;
    // Makes table's values available to templates as {{name.Key}}. Adding a
    // second table under the same name replaces the first. A table that this
    // engine did not hand out is ignored.
    virtual void AddTable(const char16_t* name, I_CodeGenTable* table) = 0;
    // Renders the NUL-terminated UTF-8 templateText into outputPath.
    // Returns non-zero on success. The output file is written completely or
    // not at all: on success it exists, is closed and holds exactly the
    // rendered text (UTF-8, the template's own line ends), replacing any file
    // that was there; on failure an existing file at outputPath is left as it
    // was and no new file is left behind. templateName only names the template
    // in error texts.
    virtual int Render(const char* templateText, const char16_t* outputPath,
                       const char16_t* templateName) = 0;
    // Kept for the slot layout; never called.
    virtual void Reserved4() = 0;
    // Why the last Render failed, naming the template ("FormVX31: unknown
    // value ChipConfig.Foo"); empty after a success. Never null.
    virtual const char16_t* GetErrorText() = 0;

protected:
    virtual ~I_CodeGenModule() = default;
};

// The module's only export, resolved by name:
//   extern "C" int CreateCodeGenModule(I_CodeGenModule** ppEngine);
// It sets *ppEngine to a new engine and returns non-zero, or returns 0 and
// leaves *ppEngine null (a null ppEngine also gives 0).
using PFN_CreateCodeGenModule = int (*)(I_CodeGenModule** ppEngine);
inline constexpr const char* kCreateCodeGenModuleName = "CreateCodeGenModule";
