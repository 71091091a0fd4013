#include "ItemProperty.h"

#include "ChipPropertyDigest.h"
#include "EncryptNewPC1.h"
#include "IniDocument.h"
#include "KestraBuildConfig.h"
#include "RegularFile.h"
#include "ZyLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cwchar>

namespace {

const quint32 kMissingUInt = 0xFFFFFFFFu;
// Bounds an "ISA" chain; deeper chains are not followed.
const int kMaxIsaDepth = 32;
// Sections one lookup may search before the file counts as bad. Real files
// search a handful; only inheritance graphs built to explode come near.
const int kMaxVisitsPerLookup = 4096;
// Sections the load check may search over all sections of one file, and
// sections all lookups of one document may search for answers that cannot
// be kept (cut by a cycle or the depth limit, which real files never reach),
// so every file answers all its lookups quickly.
const int kMaxVisitsWhenLoading = 1 << 18;
const int kMaxUnsettledVisits = 1 << 18;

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

// A text with a digest must match it; one without is an older file and loads.
bool HasIntactText(const QString& path, const QByteArray& text, QString* error)
{
    if (CheckChipDigest(text) != ChipDigestState::Mismatch)
        return true;
    *error = QStringLiteral("The chip property file %1 is damaged: its text does not match its digest").arg(path);
    return false;
}

// The plain text of the chip property file, read once. A container is
// deciphered in memory, so its plain text never touches the disk. A file
// that carries the container magic but whose header is broken is a damaged
// container, not INI text.
bool ReadChipText(const QString& path, QByteArray* text, QString* error)
{
    QFile file;
    if (!OpenRegularFile(path, &file, error))
        return false;
    // The container adds a small header to the text; a larger file is no
    // chip property file and is never read into memory.
    if (file.size() > kTextFileLimit) {
        *error = QStringLiteral("%1 is too large: more than %2 bytes").arg(path).arg(kTextFileLimit);
        return false;
    }
    C_EncryptNewPC1 current;
    C_EncryptPC1 older;
    C_EncryptPC1* engine = &current;
    bool container = current.ReadHeader(file);
    if (!container) {
        file.seek(0);
        const bool magic = file.read(4) == QByteArrayLiteral("WENC");
        file.seek(0);
        if (magic) {
            *error = QStringLiteral("Cannot decipher %1 (code %2)").arg(path).arg(int(ENCRYPT_NOT_CONTAINER));
            return false;
        }
        // Only a "*.wif" name is taken for the older format, which has no magic.
        if (QFileInfo(path).suffix() == QLatin1String("wif")) {
            container = older.ReadHeader(file);
            engine = &older;
        }
    }
    if (!container) {
        file.seek(0);
        *text = file.readAll();
        return file.error() == QFileDevice::NoError && HasIntactText(path, *text, error);
    }
    // The container's password rule: any stored password opens it and the
    // first one is the key; without a stored password the data is enciphered
    // with the default key.
    const QList<QByteArray>& passwords = engine->Passwords();
    const QByteArray password(KESTRA_CHIP_PROPERTY_PASSWORD);
    if (!passwords.isEmpty() && !passwords.contains(password)) {
        *error = QStringLiteral("Cannot decipher %1 (code %2)").arg(path).arg(int(ENCRYPT_WRONG_PASSWORD));
        return false;
    }
    const QByteArray key = passwords.isEmpty() ? QByteArray(KESTRA_DEFAULT_KEY) : passwords.first();
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Cannot decipher %1 (code %2)").arg(path).arg(int(ENCRYPT_SOURCE_ERROR));
        return false;
    }
    C_PC1Stream stream;
    stream.Setup(key.constData());
    stream.Decipher(reinterpret_cast<quint8*>(data.data()), data.size());
    *text = std::move(data);
    return HasIntactText(path, *text, error);
}

} // namespace

// One item per referenced section name (exact text), shared by every item
// bound through the pool, so a section reached along many "ISA" paths is one
// item with one set of caches.
struct C_ItemProperty::SectionPool {
    std::map<QString, std::unique_ptr<C_ItemProperty>> items;
    // Set when a lookup hit the visit bound: the file is bad, and every item
    // of the pool then answers as if it had no document.
    bool bad = false;
    int unsettledVisits = 0;
};

// The state of one top-level lookup.
struct C_ItemProperty::Lookup {
    QStringList chain;             // sections being searched on the way here
    QHash<QString, int> cutMisses; // misses cut short, with the levels they had
    int visits = 0;
    int* sharedVisits = nullptr;   // the load check's count over all lookups
    int sharedLimit = 0;
    bool overBound = false;
};

struct C_ItemProperty::StringKind {
    using Value = const QString*;
    const QString& key;
    Value Own(C_ItemProperty& item) const { return item.OwnString(key); }
    const Settled<Value>* Find(C_ItemProperty& item) const
    {
        const auto found = item.m_settledStrings.find(key);
        return found == item.m_settledStrings.end() ? nullptr : &found->second;
    }
    void Store(C_ItemProperty& item, const Settled<Value>& settled) const { item.m_settledStrings[key] = settled; }
};

struct C_ItemProperty::IsAKind {
    using Value = bool;
    const QString& name;
    Value Own(C_ItemProperty& item) const { return name == item.m_strName; }
    const Settled<Value>* Find(C_ItemProperty& item) const
    {
        const auto found = item.m_settledIsA.find(name);
        return found == item.m_settledIsA.end() ? nullptr : &found->second;
    }
    void Store(C_ItemProperty& item, const Settled<Value>& settled) const { item.m_settledIsA[name] = settled; }
};

// A lookup that never finds anything: it walks all that any lookup could.
struct C_ItemProperty::WalkKind {
    using Value = bool;
    Value Own(C_ItemProperty&) const { return false; }
    const Settled<Value>* Find(C_ItemProperty& item) const
    {
        return item.m_settledWalk ? &*item.m_settledWalk : nullptr;
    }
    void Store(C_ItemProperty& item, const Settled<Value>& settled) const { item.m_settledWalk = settled; }
};

C_ItemProperty::C_ItemProperty()
    : m_pOwnedPool(std::make_unique<SectionPool>())
    , m_pPool(m_pOwnedPool.get())
{
}

C_ItemProperty::C_ItemProperty(const QString& name, const QString& filePath)
    : m_strName(name)
    , m_pOwnedPool(std::make_unique<SectionPool>())
    , m_pPool(m_pOwnedPool.get())
{
    if (!filePath.isNull())
        Load(filePath);
}

C_ItemProperty::C_ItemProperty(const C_IniDocument* document, const QString& name)
    : C_ItemProperty(document, name, nullptr)
{
}

C_ItemProperty::C_ItemProperty(const C_IniDocument* document, const QString& name, SectionPool* pool)
    : m_strName(name)
    , m_pDocument(document)
    , m_pPool(pool)
{
    if (!m_pPool) {
        m_pOwnedPool = std::make_unique<SectionPool>();
        m_pPool = m_pOwnedPool.get();
    }
}

// Pool items are destroyed before the pool's owner gives up its document.
C_ItemProperty::~C_ItemProperty() = default;

std::unique_ptr<C_ItemProperty> C_ItemProperty::Bind(const QString& name) const
{
    if (!m_pDocument)
        return nullptr;
    return std::unique_ptr<C_ItemProperty>(new C_ItemProperty(m_pDocument, name, m_pPool));
}

void C_ItemProperty::Load(const QString& filePath)
{
    m_strFilePath = QFileInfo(filePath).absoluteFilePath();
    QByteArray text;
    if (ReadChipText(m_strFilePath, &text, &m_strErrorText)) {
        m_pOwnedDocument = std::make_unique<C_IniDocument>();
        // A parser error leaves what was read so far; it is not reported further.
        m_pOwnedDocument->Parse(text);
        m_pDocument = m_pOwnedDocument.get();
        // Every section a lookup can reach is named by a header or a
        // reference, each with a "[", and a lookup searches a section at most
        // once per depth: a file with few of them cannot reach the bound.
        const bool canExplode = qint64(text.count('[')) * (kMaxIsaDepth + 1) > kMaxVisitsPerLookup;
        if (canExplode && !CheckInheritance(m_strFilePath)) {
            m_pPool->items.clear();
            m_pDocument = nullptr;
            m_pOwnedDocument.reset();
        }
    }
    if (!m_strErrorText.isEmpty())
        ZYLOG_AT(ZYLOG_ERROR, "ItemProperty", m_strErrorText);
}

// Walks the whole inheritance of every section once, which is at least the
// work of any later lookup. A file whose "ISA" lists would make a lookup
// search more sections than any real file has is bad and loads nothing.
bool C_ItemProperty::CheckInheritance(const QString& filePath)
{
    int visits = 0;
    for (const QString& section : m_pDocument->SectionNames()) {
        C_ItemProperty* item = ReferencedItem(section);
        Lookup lookup;
        lookup.sharedVisits = &visits;
        lookup.sharedLimit = kMaxVisitsWhenLoading;
        item->Search(lookup, kMaxIsaDepth, WalkKind{});
        if (lookup.overBound) {
            m_strErrorText = QStringLiteral("The chip property file %1 is bad: the \"ISA\" lists from [%2] "
                                            "lead through too many sections.")
                                 .arg(filePath, section);
            return false;
        }
    }
    return true;
}

I_ItemProperty* C_ItemProperty::Clone() const
{
    if (!m_pDocument || m_pDocument->SectionCount() == 0)
        return nullptr;
    return new C_ItemProperty(m_pDocument, m_strName, m_pPool);
}

int C_ItemProperty::IsValid()
{
    return m_pDocument && !m_pPool->bad && m_pDocument->SectionCount() > 0 && !m_strName.isEmpty()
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

// An item's own non-empty value of key, kept in its string cache.
const QString* C_ItemProperty::OwnString(const QString& key)
{
    const auto cached = m_stringCache.find(key);
    if (cached != m_stringCache.end())
        return &cached->second;
    if (m_strName.isEmpty())
        return nullptr;
    const QString own = m_pDocument->Value(m_strName, key);
    return own.isEmpty() ? nullptr : &m_stringCache.emplace(key, own).first->second;
}

// levelsLeft: how many "ISA" levels, this one included, may still be
// searched. An answer is settled (cached for good) only when nothing cut its
// search; a miss that was cut is remembered for this lookup only, with the
// levels it had, so no section is searched twice with the same levels.
template <typename Kind>
C_ItemProperty::Outcome<typename Kind::Value> C_ItemProperty::Search(Lookup& lookup, int levelsLeft,
                                                                     const Kind& kind)
{
    using Value = typename Kind::Value;
    if (!m_pDocument || m_pPool->bad)
        return {};
    if (levelsLeft <= 0 || lookup.overBound)
        return {Value{}, 0, true};
    for (const QString& name : lookup.chain) {
        if (name.compare(m_strName, Qt::CaseInsensitive) == 0)
            return {Value{}, 0, true};
    }
    if (const Settled<Value>* settled = kind.Find(*this); settled && settled->height <= levelsLeft)
        return {settled->value, settled->height, false};
    const auto cut = lookup.cutMisses.constFind(m_strName);
    if (cut != lookup.cutMisses.constEnd() && cut.value() >= levelsLeft)
        return {Value{}, 0, true};
    const bool overShared = lookup.sharedVisits && ++*lookup.sharedVisits > lookup.sharedLimit;
    if (++lookup.visits > kMaxVisitsPerLookup || overShared) {
        lookup.overBound = true;
        return {Value{}, 0, true};
    }

    BuildParents();
    Outcome<Value> outcome{kind.Own(*this), 1, false};
    if (!outcome.value) {
        lookup.chain.push_back(m_strName);
        for (auto& parent : m_parents) {
            const Outcome<Value> inherited = parent.second->Search(lookup, levelsLeft - 1, kind);
            outcome.height = std::max(outcome.height, inherited.height + 1);
            outcome.cut = outcome.cut || inherited.cut;
            if (inherited.value) {
                outcome.value = inherited.value;
                break;
            }
        }
        lookup.chain.pop_back();
    }
    if (lookup.overBound)
        outcome.cut = true;
    if (!outcome.cut)
        kind.Store(*this, {outcome.value, outcome.height});
    else if (!outcome.value)
        lookup.cutMisses[m_strName] = std::max(lookup.cutMisses.value(m_strName), levelsLeft);
    return outcome;
}

template <typename Kind>
typename Kind::Value C_ItemProperty::Inherited(const Kind& kind)
{
    Lookup lookup;
    const auto outcome = Search(lookup, kMaxIsaDepth, kind);
    if (outcome.cut)
        m_pPool->unsettledVisits += lookup.visits;
    if ((lookup.overBound || m_pPool->unsettledVisits > kMaxUnsettledVisits) && !m_pPool->bad) {
        m_pPool->bad = true;
        ZYLOG_AT(ZYLOG_ERROR, "ItemProperty",
                 QStringLiteral("The chip property document is bad: the \"ISA\" lists from [%1] lead through "
                                "too many sections.")
                     .arg(m_strName));
        return {};
    }
    return outcome.value;
}

int C_ItemProperty::IsA(const QString& name)
{
    return Inherited(IsAKind{name});
}

const QString* C_ItemProperty::GetString(const QString& key)
{
    return Inherited(StringKind{key});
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
    auto& slot = m_pPool->items[sectionName];
    if (!slot)
        slot.reset(new C_ItemProperty(m_pDocument, sectionName, m_pPool));
    return slot.get();
}

C_ItemProperty* C_ItemProperty::EmptyItem()
{
    if (!m_pEmptyItem)
        m_pEmptyItem = std::make_unique<C_ItemProperty>();
    return m_pEmptyItem.get();
}
