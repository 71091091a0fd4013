#pragma once
// Chip items: one section of the chip property document with typed,
// inherited ("ISA") and cached lookups.

#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class C_IniDocument;

// Every pointer an item hands out points into the item's own caches and stays
// valid for the life of that item; the caller never frees it.
class I_ItemProperty
{
public:
    virtual ~I_ItemProperty() = default;

    // A new, caller-owned item on the same document and name; null when the
    // item has no document or the document has no section.
    virtual I_ItemProperty* Clone() const = 0;
    // True when the document has sections, the name is set and its section exists.
    virtual int IsValid() = 0;
    virtual const QString& GetName() = 0;
    // Exact (case-sensitive) name match on this item or any ancestor.
    virtual int IsA(const QString& name) = 0;

    // "{a, b, c}": array of count strings; null and count 0 when missing,
    // not brace-enclosed or without element.
    virtual const QString* GetStringList(const QString& key, int* count) = 0;
    // The value, inherited through "ISA"; null when missing or empty everywhere.
    virtual const QString* GetString(const QString& key) = 0;
    // One int per string-list element: 0 for "0"/"false" (any case), else 1.
    virtual const int* GetBoolList(const QString& key, int* count) = 0;
    // False when missing, "0" or "FALSE" in any case; true otherwise.
    virtual int GetBool(const QString& key) = 0;
    // The elements that convert completely and within 32 bits; others left out.
    virtual const quint32* GetUIntList(const QString& key, int* count) = 0;
    // Automatic base, trailing text ignored; 0xFFFFFFFF when missing.
    virtual quint32 GetUInt(const QString& key) = 0;
    // Items for the "[name]" elements of a brace list; other elements skipped.
    virtual I_ItemProperty* const* GetItemList(const QString& key, int* count) = 0;
    // The item for a "[name]" value, else this item's empty item; never null.
    virtual I_ItemProperty* GetItem(const QString& key) = 0;
    // As GetBool; *found (may be null) tells whether the value is present.
    virtual int TryGetBool(const QString& key, int* found) = 0;
    // 0xFFFFFFFF and *ok false when missing; *ok (may be null) true only when
    // the whole text converted within 32 bits.
    virtual quint32 TryGetUInt(const QString& key, int* ok) = 0;
};

class C_ItemProperty : public I_ItemProperty
{
public:
    // Empty item: no document, no name; every lookup finds nothing.
    C_ItemProperty();
    // Root item: reads filePath once, deciphers a container in memory (its
    // plain text never reaches the disk), parses it and owns the document.
    // A file whose "ISA" lists would make a lookup search more sections than
    // any real file has loads nothing, with the reason in GetErrorText. A null
    // path gives an item without document.
    C_ItemProperty(const QString& name, const QString& filePath);
    // Bound item: shares an existing document (not owned); no I/O. Its
    // referenced sections come from a section pool of its own.
    C_ItemProperty(const C_IniDocument* document, const QString& name);
    ~C_ItemProperty() override;

    C_ItemProperty(const C_ItemProperty&) = delete;
    C_ItemProperty& operator=(const C_ItemProperty&) = delete;

    I_ItemProperty* Clone() const override;
    int IsValid() override;
    const QString& GetName() override;
    int IsA(const QString& name) override;
    const QString* GetStringList(const QString& key, int* count) override;
    const QString* GetString(const QString& key) override;
    const int* GetBoolList(const QString& key, int* count) override;
    int GetBool(const QString& key) override;
    const quint32* GetUIntList(const QString& key, int* count) override;
    quint32 GetUInt(const QString& key) override;
    I_ItemProperty* const* GetItemList(const QString& key, int* count) override;
    I_ItemProperty* GetItem(const QString& key) override;
    int TryGetBool(const QString& key, int* found) override;
    quint32 TryGetUInt(const QString& key, int* ok) override;

    // A new item for section name on this item's document that shares this
    // item's section pool, so the items of one document share one item per
    // referenced section and what those items have cached. Like the document,
    // the pool belongs to the item that created it, which must outlive the
    // new item. Null when this item has no document.
    std::unique_ptr<C_ItemProperty> Bind(const QString& name) const;

    // The document this item reads (owned or shared); null without one.
    const C_IniDocument* Document() const { return m_pDocument; }
    // Why the root item has no document; empty when it loaded or is not a root.
    const QString& GetErrorText() const { return m_strErrorText; }

private:
    struct SectionPool;
    struct Lookup;
    // An inherited answer with the depth of "ISA" levels its search needed;
    // kept only when no depth limit, cycle or visit bound cut that search, so
    // it is the answer from any path that still has that many levels left.
    // No default member initializers: clang (14) then drops the Search
    // instantiations these types appear in, and the fuzz build fails to
    // link. Every use is brace-initialised, which zeroes them all the same.
    template <typename T>
    struct Settled {
        T value;
        int height;
    };
    template <typename T>
    struct Outcome {
        T value;
        int height;
        bool cut;
    };

    C_ItemProperty(const C_IniDocument* document, const QString& name, SectionPool* pool);

    void Load(const QString& filePath);
    bool CheckInheritance(const QString& filePath);
    void BuildParents();
    // Depth-first search through the "ISA" lists: own answers first, then
    // each parent in order. Kind gives an item's own answer and its cache of
    // settled answers for this kind of lookup.
    template <typename Kind>
    Outcome<typename Kind::Value> Search(Lookup& lookup, int levelsLeft, const Kind& kind);
    template <typename Kind>
    typename Kind::Value Inherited(const Kind& kind);
    struct StringKind;
    struct IsAKind;
    struct WalkKind;
    const QString* OwnString(const QString& key);
    const std::vector<QString>& StringListOf(const QString& key);
    C_ItemProperty* ReferencedItem(const QString& sectionName);
    C_ItemProperty* EmptyItem();

    QString m_strName;
    QString m_strFilePath;
    QString m_strErrorText;
    std::unique_ptr<C_IniDocument> m_pOwnedDocument;
    const C_IniDocument* m_pDocument = nullptr;

    // Referenced sections, one item per section name for all items of the
    // pool; m_pPool is m_pOwnedPool or the pool of the item this was bound from.
    std::unique_ptr<SectionPool> m_pOwnedPool;
    SectionPool* m_pPool = nullptr;

    bool m_bParentsBuilt = false;
    std::vector<std::pair<QString, C_ItemProperty*>> m_parents;

    // Keys compared as exact text; std::map never moves its elements, and a
    // cached vector is never changed once stored, so handed-out pointers hold.
    std::map<QString, QString> m_stringCache;  // own non-empty values
    std::map<QString, Settled<const QString*>> m_settledStrings;
    std::map<QString, Settled<bool>> m_settledIsA;
    std::optional<Settled<bool>> m_settledWalk;  // the whole walk, for the load check
    std::map<QString, I_ItemProperty*> m_itemCache;
    std::map<QString, std::vector<QString>> m_stringListCache;
    std::map<QString, std::vector<int>> m_boolListCache;
    std::map<QString, std::vector<quint32>> m_uintListCache;
    std::map<QString, std::vector<I_ItemProperty*>> m_itemListCache;

    std::unique_ptr<C_ItemProperty> m_pEmptyItem;
};
