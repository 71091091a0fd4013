// The template engine on arbitrary templates up to 64 KB: it renders or
// fails with an error, never leaves a file after a failure, and a render
// that succeeds used only names the tables have.

#include "CodeGenModule.h"
#include "FuzzSupport.h"
#include "TemplateTags.h"

#include <QSet>

namespace {

const QSet<QString> kKeys = {QStringLiteral("PartNo"), QStringLiteral("Empty"), QStringLiteral("CustomerName")};

const char16_t* U16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    // The engine takes NUL-terminated text.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    const QDir dir = FreshFolder();
    const QString output = dir.filePath(QStringLiteral("form.frm"));

    I_CodeGenModule* engine = NewCodeGenModule();
    I_CodeGenTable* table = engine->NewTable();
    table->SetValue(u"PartNo", u"VX3100A");
    table->SetValue(u"Empty", u"");
    table->SetValue(u"CustomerName", u"A&B <1> {{x}}");
    engine->AddTable(u"ChipConfig", table);
    const int rendered = engine->Render(text.c_str(), U16(output), u"FormFuzz");
    const QString error = QString::fromUtf16(engine->GetErrorText());
    engine->Release();

    if (!rendered) {
        FUZZ_CHECK(error.startsWith(QStringLiteral("FormFuzz: ")));
        FUZZ_CHECK(Snapshot(dir).isEmpty());
        return 0;
    }
    FUZZ_CHECK(error.isEmpty());
    FUZZ_CHECK(QFile::exists(output));
    for (const TemplateTag& tag : ScanTemplateTags(text)) {
        FUZZ_CHECK(tag.kind != TemplateTag::Partial);
        const QStringList parts = QString::fromStdString(tag.name).split(u'.');
        FUZZ_CHECK(parts.size() == 2 && parts[0] == QLatin1String("ChipConfig") && kKeys.contains(parts[1]));
    }
    return 0;
}
