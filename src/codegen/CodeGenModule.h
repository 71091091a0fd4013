#pragma once

#include "CodeGenEngine.h"
#include "CodeGenTable.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The template engine behind I_CodeGenModule: renders mustache templates
// against the value tables, with no HTML escaping, and refuses names that no
// table provides.
class C_CodeGenModule final : public I_CodeGenModule
{
public:
    C_CodeGenModule() = default;
    ~C_CodeGenModule() override = default;

    void Release() override;
    I_CodeGenTable* NewTable() override;
    void AddTable(const char16_t* name, I_CodeGenTable* table) override;
    int Render(const char* templateText, const char16_t* outputPath, const char16_t* templateName) override;
    void Reserved4() override {}
    const char16_t* GetErrorText() override;

private:
    bool RenderToText(const std::string& strTemplate, std::string& strOutput);
    bool CheckNames(const std::string& strTemplate);
    bool WriteWhole(const QString& strPath, const std::string& strOutput);
    static int CreateBeside(const QByteArray& path, QByteArray* temporary);
    bool Fail(const QString& strProblem);

    std::vector<std::unique_ptr<C_CodeGenTable>> m_tables;
    std::map<QString, const C_CodeGenTable*> m_named;
    QString m_strTemplateName;
    QString m_strError;
};

// A new engine owned by the caller, who ends it with Release().
I_CodeGenModule* NewCodeGenModule();
