#include "IniDocument.h"

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <algorithm>

struct C_IniDocument::Parser
{
    // Case-insensitive names, one value per key, no multi-line values.
    CSimpleIniW ini{/*isUtf8*/ true, /*multiKey*/ false, /*multiLine*/ false};
    int sectionCount = 0;
};

namespace {

const char kUtf8Mark[] = "\xEF\xBB\xBF";

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

const UChar* Wide(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

QString FromWide(const UChar* text)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text));
}

// Blanks a line whose first non-blank character is "[" and which has no "]":
// the parser would otherwise run on into the next line looking for the name
// and file the following keys under a bogus section.
void BlankUnclosedHeader(QString& text, qsizetype begin, qsizetype end)
{
    qsizetype first = begin;
    while (first < end && IsBlank(text.at(first)))
        ++first;
    if (first == end || text.at(first) != u'[')
        return;
    for (qsizetype i = first + 1; i < end; ++i) {
        if (text.at(i) == u']')
            return;
    }
    for (qsizetype i = begin; i < end; ++i)
        text[i] = u' ';
}

template <typename Names>
QStringList InLoadOrder(Names names)
{
    names.sort(typename CSimpleIniW::Entry::LoadOrder());
    QStringList result;
    for (const auto& entry : names)
        result << FromWide(entry.pItem);
    return result;
}

} // namespace

C_IniDocument::C_IniDocument()
    : m_pParser(std::make_unique<Parser>())
{
    m_pParser->ini.SetQuotes(false);
}

C_IniDocument::~C_IniDocument() = default;

QString C_IniDocument::PrepareText(const QByteArray& bytes)
{
    QString text = bytes.startsWith(kUtf8Mark) ? QString::fromUtf8(bytes.mid(3))
                                               : QString::fromLatin1(bytes);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == u'\n' || text.at(i) == u'\r') {
            BlankUnclosedHeader(text, lineStart, i);
            lineStart = i + 1;
        }
    }
    return text;
}

bool C_IniDocument::Parse(const QByteArray& bytes)
{
    // Handed over as UTF-8 so the parser's own conversion cannot fail or
    // depend on the locale.
    const QByteArray utf8 = PrepareText(bytes).toUtf8();
    const SI_Error rc = m_pParser->ini.LoadData(utf8.constData(), size_t(utf8.size()));
    CSimpleIniW::TNamesDepend names;
    m_pParser->ini.GetAllSections(names);
    m_pParser->sectionCount = int(names.size());
    return rc >= 0;
}

int C_IniDocument::SectionCount() const
{
    return m_pParser->sectionCount;
}

bool C_IniDocument::HasSection(const QString& section) const
{
    return m_pParser->ini.GetSection(Wide(section)) != nullptr;
}

QString C_IniDocument::Value(const QString& section, const QString& key) const
{
    const UChar* value = m_pParser->ini.GetValue(Wide(section), Wide(key), nullptr);
    return value ? FromWide(value) : QString();
}

QStringList C_IniDocument::SectionNames() const
{
    CSimpleIniW::TNamesDepend names;
    m_pParser->ini.GetAllSections(names);
    return InLoadOrder(names);
}

QStringList C_IniDocument::KeyNames(const QString& section) const
{
    CSimpleIniW::TNamesDepend names;
    m_pParser->ini.GetAllKeys(Wide(section), names);
    return InLoadOrder(names);
}
