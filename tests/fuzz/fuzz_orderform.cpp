// The readers of a finished order's form on arbitrary bytes up to 64 KB.
//
// Every input goes through the trailer reader and the VX36 reader, which
// must answer without fault, and through the four real form templates; a
// form one of them explains must render back to exactly itself from the
// values read.
//
// An input with a NUL byte is also a template (before the NUL) and values
// (after it, one a line): the engine renders the template with them, and
// reading that form back through the same template must succeed and give
// values that render the same form again. This holds the reader to the
// engine's own layout rules (standalone lines, sections, delimiters).

#include "CodeGenModule.h"
#include "FuzzSupport.h"
#include "OrderFormText.h"
#include "TemplateTags.h"

#include <map>
#include <string>
#include <vector>

namespace {

const char16_t* U16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

const std::vector<std::string>& RealTemplates()
{
    static const std::vector<std::string> templates = [] {
        std::vector<std::string> list;
        for (const char* name : {"FormTQ600", "FormVX31", "FormVX43", "FormVX48"}) {
            const QByteArray text = ReadFile(QStringLiteral(KESTRA_TEMPLATE_DIR "/%1").arg(QLatin1String(name)));
            FUZZ_CHECK(!text.isEmpty());
            list.push_back(text.toStdString());
        }
        return list;
    }();
    return templates;
}

// The engine's rendering of strTemplate with table ChipConfig holding values;
// false when the engine refuses the template.
bool Render(const std::string& strTemplate, const std::map<std::string, std::string>& values, std::string* pForm)
{
    const QDir dir = FreshFolder();
    const QString output = dir.filePath(QStringLiteral("form.frm"));
    I_CodeGenModule* engine = NewCodeGenModule();
    I_CodeGenTable* table = engine->NewTable();
    for (const auto& [strName, strValue] : values)
        table->SetValue(U16(QString::fromStdString(strName)), U16(QString::fromStdString(strValue)));
    engine->AddTable(u"ChipConfig", table);
    const int rendered = engine->Render(strTemplate.c_str(), U16(output), u"FormFuzz");
    engine->Release();
    if (!rendered)
        return false;
    *pForm = ReadFile(output).toStdString();
    return true;
}

// "ChipConfig.Key" -> "Key"; false for a name of another table, or for a
// value that is no UTF-8 text or holds a NUL (the engine takes its values as
// NUL-terminated text, so only such values come out of it unchanged).
bool TableValues(const std::map<std::string, std::string>& read, std::map<std::string, std::string>* pValues)
{
    for (const auto& [strName, strValue] : read) {
        if (strName.rfind("ChipConfig.", 0) != 0 || QString::fromStdString(strValue).toStdString() != strValue
            || strValue.find('\0') != std::string::npos)
            return false;
        (*pValues)[strName.substr(11)] = strValue;
    }
    return true;
}

// Every name the template uses is one the reader read.
bool ReadsEveryName(const std::string& strTemplate, const std::map<std::string, std::string>& read)
{
    for (const TemplateTag& tag : ScanTemplateTags(strTemplate))
        if (read.find(tag.name) == read.end())
            return false;
    return true;
}

void CheckRoundTrip(const std::string& strTemplate, const std::string& strForm, const TemplateMatch& match)
{
    std::map<std::string, std::string> values;
    if (!match.bMatched || !TableValues(match.values, &values) || !ReadsEveryName(strTemplate, match.values))
        return;
    std::string strAgain;
    FUZZ_CHECK(Render(strTemplate, values, &strAgain));
    FUZZ_CHECK(strAgain == strForm);
}

void FormAgainstRealTemplates(const QByteArray& bytes)
{
    const FormTrailer trailer = ReadFormTrailer(bytes);
    FUZZ_CHECK(trailer.bWellFormed ? trailer.bPresent : !trailer.strProblem.isEmpty());
    FUZZ_CHECK(trailer.body.size() <= bytes.size());
    const VX36FormFields fields = ReadVX36Form(bytes);
    FUZZ_CHECK(fields.bBlockRead || !fields.strProblem.isEmpty());
    if (fields.bBlockRead)
        FUZZ_CHECK(HasVX36Block(bytes));
    const std::string strBody = trailer.body.toStdString();
    for (const std::string& strTemplate : RealTemplates()) {
        const TemplateMatch match = MatchTemplate(strTemplate, strBody);
        FUZZ_CHECK(match.bMatched || !match.strProblem.isEmpty());
        CheckRoundTrip(strTemplate, strBody, match);
    }
}

void RenderedThenRead(const std::string& strTemplate, const std::string& strValues)
{
    const char* const kKeys[] = {"PartNo", "Empty", "CustomerName"};
    std::map<std::string, std::string> values;
    std::size_t nPos = 0;
    for (const char* pszKey : kKeys) {
        const std::size_t nEnd = std::min(strValues.find('\n', nPos), strValues.size());
        std::string strValue = nPos < strValues.size() ? strValues.substr(nPos, nEnd - nPos) : std::string();
        strValue.erase(std::remove(strValue.begin(), strValue.end(), '\r'), strValue.end());
        strValue.erase(std::remove(strValue.begin(), strValue.end(), '\0'), strValue.end());
        values[pszKey] = strValue;
        nPos = nEnd + 1;
    }
    std::string strForm;
    if (!Render(strTemplate, values, &strForm))
        return;
    const TemplateMatch match = MatchTemplate(strTemplate, strForm);
    // The reader gives up only on forms too irregular for its step budget.
    FUZZ_CHECK(match.bMatched || match.strProblem.contains(QStringLiteral("too irregular")));
    if (!match.bMatched)
        return;
    std::map<std::string, std::string> read;
    FUZZ_CHECK(TableValues(match.values, &read));
    for (const auto& [strName, strValue] : values)
        if (read.find(strName) == read.end())
            read[strName] = strValue;  // a name only a section tests
    std::string strAgain;
    FUZZ_CHECK(Render(strTemplate, read, &strAgain));
    FUZZ_CHECK(strAgain == strForm);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    FormAgainstRealTemplates(bytes);
    const qsizetype nNul = bytes.indexOf('\0');
    if (nNul >= 0)
        RenderedThenRead(bytes.left(nNul).toStdString(), bytes.mid(nNul + 1).toStdString());
    return 0;
}
