#include "ItemProperty.h"

#include "EncryptNewPC1.h"
#include "IniDocument.h"
#include "KestraBuildConfig.h"
#include "ZyLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cwchar>

namespace {

const quint32 kMissingUInt = 0xFFFFFFFFu;
// Bounds an "ISA" chain; deeper chains are not followed.
const int kMaxIsaDepth = 32;

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text.at(begin)))
        ++begin;
    while (end > begin && IsBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Pieces between commas, each trimmed of blanks; empty pieces (consecutive,
// leading or trailing commas) give no element, all-blank pieces an empty one.
std::vector<QString> SplitElements(const QString& text)
{
    std::vector<QString> elements;
    for (const QString& piece : text.split(u',', Qt::SkipEmptyParts))
        elements.push_back(TrimBlanks(piece));
    return elements;
}

// The name inside "[name]", or a null string for any other text.
QString SectionReference(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(u'[') && text.endsWith(u']'))
        return text.mid(1, text.size() - 2);
    return QString();
}

bool IsFalseText(const QString& text)
{
    return text == QLatin1String("0") || text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0;
}

struct UIntConversion {
    quint32 value = 0;
    bool complete = false;  // consumed something and stopped at the end
    bool inRange = true;
};

// Automatic base as wcstoul with base 0 on a 32-bit unsigned long: blanks and
// a sign may lead, "0x" is hexadecimal, a leading "0" octal, a minus wraps.
UIntConversion ConvertUInt(const QString& text)
{
    const std::wstring wide = text.toStdWString();
    const wchar_t* begin = wide.c_str();
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long raw = std::wcstoull(begin, &end, 0);
    UIntConversion result;
    result.complete = end != begin && *end == L'\0';
    // wcstoull wraps a minus sign on 64 bits; a 32-bit magnitude is in range
    // when it fits, either as given or negated.
    const bool negative = end != begin && wide.find(L'-') < size_t(end - begin);
    const unsigned long long magnitude = negative ? (0ULL - raw) : raw;
    result.inRange = errno != ERANGE && magnitude <= 0xFFFFFFFFULL;
    if (!result.inRange)
        result.value = kMissingUInt;
    else
        result.value = negative ? quint32(0u - quint32(magnitude)) : quint32(magnitude);
    return result;
}

// A file that carries the container magic but whose header is broken is a
// damaged container, not INI text: deciphering then fails and loads nothing.
bool IsEnciphered(const QString& path)
{
    C_EncryptNewPC1 engine;
    quint16 count = 0;
    int listSize = 0;
    if (engine.QueryFile(path, &count, &listSize))
        return true;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("WENC");
}

} // namespace

C_ItemProperty::C_ItemProperty() = default;

C_ItemProperty::C_ItemProperty(const QString& name, const QString& filePath)
    : m_strName(name)
{
    if (!filePath.isNull())
        Load(filePath);
}

C_ItemProperty::C_ItemProperty(const C_IniDocument* document, const QString& name)
    : m_strName(name)
    , m_pDocument(document)
{
}

C_ItemProperty::~C_ItemProperty() = default;

void C_ItemProperty::Load(const QString& filePath)
{
    m_strFilePath = QFileInfo(filePath).absoluteFilePath();
    if (IsEnciphered(m_strFilePath))
        LoadEnciphered(m_strFilePath);
    else
        ParseFile(m_strFilePath);
    if (!m_strErrorText.isEmpty())
        ZYLOG_AT(ZYLOG_ERROR, "ItemProperty", m_strErrorText);
}

// The plain text lives only in a private folder (0700) that is removed, with
// everything the engine may have written into it, as soon as it is parsed.
void C_ItemProperty::LoadEnciphered(const QString& filePath)
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/DecIP-XXXXXX"));
    if (!folder.isValid()) {
        m_strErrorText = QStringLiteral("Cannot create a temporary folder to decipher %1").arg(filePath);
        return;
    }
    QString plainPath = folder.filePath(QStringLiteral("DecIP.tmp"));
    C_EncryptNewPC1 engine;
    const int code = engine.DecryptFile(filePath, plainPath, KESTRA_CHIP_PROPERTY_PASSWORD, nullptr);
    if (code != ENCRYPT_OK) {
        m_strErrorText = QStringLiteral("Cannot decipher %1 (code %2)").arg(filePath).arg(code);
        QFile::remove(plainPath);
        return;
    }
    ParseFile(plainPath);
    // Normally inside the folder; the engine may have chosen another name.
    QFile::remove(plainPath);
}

void C_ItemProperty::ParseFile(const QString& plainPath)
{
    QFile file(plainPath);
    if (!file.open(QIODevice::ReadOnly)) {
        m_strErrorText = QStringLiteral("Cannot open %1: %2").arg(plainPath, file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    m_pOwnedDocument = std::make_unique<C_IniDocument>();
    // A parser error leaves what was read so far; it is not reported further.
    m_pOwnedDocument->Parse(bytes);
    m_pDocument = m_pOwnedDocument.get();
}

I_ItemProperty* C_ItemProperty::Clone() const
{
    if (!m_pDocument || m_pDocument->SectionCount() == 0)
        return nullptr;
    return new C_ItemProperty(m_pDocument, m_strName);
}

int C_ItemProperty::IsValid()
{
    return m_pDocument && m_pDocument->SectionCount() > 0 && !m_strName.isEmpty()
        && m_pDocument->HasSection(m_strName);
}

const QString& C_ItemProperty::GetName()
{
    return m_strName;
}

void C_ItemProperty::BuildParents()
{
    if (m_bParentsBuilt)
        return;
    m_bParentsBuilt = true;
    if (!m_pDocument || m_strName.isEmpty())
        return;
    const QString isa = m_pDocument->Value(m_strName, QStringLiteral("ISA"));
    for (const QString& element : SplitElements(isa)) {
        const QString parent = SectionReference(element);
        if (!parent.isNull())
            m_parents.emplace_back(parent, ReferencedItem(parent));
    }
}

// chain: the sections already being searched on the way here; meeting one
// of them again means the "ISA" lists form a cycle.
bool C_ItemProperty::EntersCycle(const IsaChain& chain) const
{
    if (int(chain.size()) >= kMaxIsaDepth)
        return true;
    for (const QString& name : chain) {
        if (name.compare(m_strName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

template <typename Result, typename Search>
Result C_ItemProperty::FirstFromParents(IsaChain& chain, Search search)
{
    chain.push_back(m_strName);
    Result found{};
    for (auto& parent : m_parents) {
        found = search(*parent.second);
        if (found)
            break;
    }
    chain.pop_back();
    return found;
}

const QString* C_ItemProperty::FindString(const QString& key, IsaChain& chain)
{
    if (!m_pDocument || EntersCycle(chain))
        return nullptr;
    BuildParents();
    const auto cached = m_stringCache.find(key);
    if (cached != m_stringCache.end())
        return &cached->second;
    if (!m_strName.isEmpty()) {
        const QString own = m_pDocument->Value(m_strName, key);
        if (!own.isEmpty())
            return &m_stringCache.emplace(key, own).first->second;
    }
    return FirstFromParents<const QString*>(
        chain, [&](C_ItemProperty& parent) { return parent.FindString(key, chain); });
}

bool C_ItemProperty::FindIsA(const QString& name, IsaChain& chain)
{
    if (!m_pDocument || EntersCycle(chain))
        return false;
    BuildParents();
    if (name == m_strName)
        return true;
    return FirstFromParents<bool>(chain, [&](C_ItemProperty& parent) { return parent.FindIsA(name, chain); });
}

int C_ItemProperty::IsA(const QString& name)
{
    IsaChain chain;
    return FindIsA(name, chain);
}

const QString* C_ItemProperty::GetString(const QString& key)
{
    IsaChain chain;
    return FindString(key, chain);
}

const std::vector<QString>& C_ItemProperty::StringListOf(const QString& key)
{
    const auto cached = m_stringListCache.find(key);
    if (cached != m_stringListCache.end())
        return cached->second;
    std::vector<QString> elements;
    const QString* text = GetString(key);
    if (text && text->size() >= 2 && text->startsWith(u'{') && text->endsWith(u'}'))
        elements = SplitElements(text->mid(1, text->size() - 2));
    return m_stringListCache.emplace(key, std::move(elements)).first->second;
}

template <typename T>
static const T* HandOut(const std::vector<T>& list, int* count)
{
    if (count)
        *count = int(list.size());
    return list.empty() ? nullptr : list.data();
}

const QString* C_ItemProperty::GetStringList(const QString& key, int* count)
{
    return HandOut(StringListOf(key), count);
}

const int* C_ItemProperty::GetBoolList(const QString& key, int* count)
{
    auto cached = m_boolListCache.find(key);
    if (cached == m_boolListCache.end()) {
        std::vector<int> values;
        for (const QString& element : StringListOf(key))
            values.push_back(IsFalseText(element) ? 0 : 1);
        cached = m_boolListCache.emplace(key, std::move(values)).first;
    }
    return HandOut(cached->second, count);
}

int C_ItemProperty::GetBool(const QString& key)
{
    return TryGetBool(key, nullptr);
}

int C_ItemProperty::TryGetBool(const QString& key, int* found)
{
    const QString* text = GetString(key);
    if (found)
        *found = text != nullptr;
    return text && !IsFalseText(*text);
}

const quint32* C_ItemProperty::GetUIntList(const QString& key, int* count)
{
    auto cached = m_uintListCache.find(key);
    if (cached == m_uintListCache.end()) {
        std::vector<quint32> values;
        for (const QString& element : StringListOf(key)) {
            const UIntConversion converted = ConvertUInt(element);
            if (converted.complete && converted.inRange)
                values.push_back(converted.value);
        }
        cached = m_uintListCache.emplace(key, std::move(values)).first;
    }
    return HandOut(cached->second, count);
}

quint32 C_ItemProperty::GetUInt(const QString& key)
{
    const QString* text = GetString(key);
    return text ? ConvertUInt(*text).value : kMissingUInt;
}

quint32 C_ItemProperty::TryGetUInt(const QString& key, int* ok)
{
    const QString* text = GetString(key);
    if (!text) {
        if (ok)
            *ok = 0;
        return kMissingUInt;
    }
    const UIntConversion converted = ConvertUInt(*text);
    if (ok)
        *ok = converted.complete && converted.inRange;
    return converted.value;
}

I_ItemProperty* const* C_ItemProperty::GetItemList(const QString& key, int* count)
{
    auto cached = m_itemListCache.find(key);
    if (cached == m_itemListCache.end()) {
        std::vector<I_ItemProperty*> items;
        for (const QString& element : StringListOf(key)) {
            const QString section = SectionReference(element);
            if (!section.isNull())
                items.push_back(ReferencedItem(section));
        }
        cached = m_itemListCache.emplace(key, std::move(items)).first;
    }
    return HandOut(cached->second, count);
}

I_ItemProperty* C_ItemProperty::GetItem(const QString& key)
{
    const auto cached = m_itemCache.find(key);
    if (cached != m_itemCache.end())
        return cached->second;
    const QString* text = GetString(key);
    const QString section = text ? SectionReference(*text) : QString();
    I_ItemProperty* item = section.isNull() ? static_cast<I_ItemProperty*>(EmptyItem())
                                            : ReferencedItem(section);
    m_itemCache.emplace(key, item);
    return item;
}

C_ItemProperty* C_ItemProperty::ReferencedItem(const QString& sectionName)
{
    auto& slot = m_referencedItems[sectionName];
    if (!slot)
        slot = std::make_unique<C_ItemProperty>(m_pDocument, sectionName);
    return slot.get();
}

C_ItemProperty* C_ItemProperty::EmptyItem()
{
    if (!m_pEmptyItem)
        m_pEmptyItem = std::make_unique<C_ItemProperty>();
    return m_pEmptyItem.get();
}
