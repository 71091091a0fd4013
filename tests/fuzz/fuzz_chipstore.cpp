// The chip property store on arbitrary text (plain or enciphered), with
// lookups through "ISA" from every section. Inputs starting with "G" are read
// as a recipe for an inheritance graph instead (deep, shared and repeated
// parents, some cycles), which plain coverage guidance does not find. A
// lookup answers the same the second time, and a section is always IsA itself.

#include "FuzzSupport.h"
#include "IniDocument.h"
#include "ItemProperty.h"

#include <QString>

namespace {

const QString kKeys[] = {QStringLiteral("ISA"), QStringLiteral("K"), QStringLiteral("ApRomSize"),
                         QStringLiteral("LDROM"), QStringLiteral("AvailableChips"), QStringLiteral("L")};

// Byte by byte: a level count, then per section its parents (forward, so
// most graphs are deep; a set high bit points back and makes a cycle).
QByteArray GraphFromRecipe(const QByteArray& recipe)
{
    int at = 1;
    const auto next = [&recipe, &at]() { return at < recipe.size() ? quint8(recipe[at++]) : quint8(0); };
    const int sections = 2 + next() % 120;
    QByteArray text = "[Root]\nAvailableChips = {S0, S1}\n";
    for (int i = 0; i < sections; ++i) {
        text += "[S" + QByteArray::number(i) + "]\n";
        const int parents = next() % 4;
        QByteArray isa;
        for (int p = 0; p < parents; ++p) {
            const quint8 pick = next();
            const int target = pick & 0x80 ? (pick & 0x7F) % (i + 1) : i + 1 + (pick & 0x03);
            isa += (isa.isEmpty() ? "" : ", ") + QByteArray("[S") + QByteArray::number(target) + "]";
        }
        if (!isa.isEmpty())
            text += "ISA = " + isa + "\n";
        const quint8 value = next();
        if (value % 5 == 0)
            text += "K = v" + QByteArray::number(i) + "\nL = {[S" + QByteArray::number(value % sections) + "], x}\n";
    }
    return text;
}

void Probe(I_ItemProperty* item, int depth)
{
    FUZZ_CHECK(!item->IsValid() || item->IsA(item->GetName()));
    for (const QString& key : kKeys) {
        const QString* first = item->GetString(key);
        const QString firstText = first ? *first : QString();
        const QString* again = item->GetString(key);
        FUZZ_CHECK(bool(first) == bool(again) && (!again || *again == firstText));
        FUZZ_CHECK(!first || !first->isEmpty());
        if (!first)
            FUZZ_CHECK(item->GetUInt(key) == 0xFFFFFFFFu);
        int count = 0;
        item->GetStringList(key, &count);
        item->GetBoolList(key, &count);
        item->GetUIntList(key, &count);
        int ok = 0;
        item->TryGetUInt(key, &ok);
        FUZZ_CHECK(first || !ok);
        I_ItemProperty* const* items = item->GetItemList(key, &count);
        FUZZ_CHECK(count >= 0);
        I_ItemProperty* referenced = item->GetItem(key);
        FUZZ_CHECK(referenced != nullptr);
        if (depth < 1) {
            for (int i = 0; i < count && i < 4; ++i)
                Probe(items[i], depth + 1);
            Probe(referenced, depth + 1);
        }
    }
    item->IsA(QStringLiteral("VX36"));
    item->IsA(QStringLiteral("S1"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (bytes.startsWith('G'))
        bytes = GraphFromRecipe(bytes);
    const QDir dir = FreshFolder();
    const QString path = WriteFile(dir, QStringLiteral("ChipProperty.cfg"), bytes);

    C_ItemProperty root(QStringLiteral("Root"), path);
    FUZZ_CHECK(ReadFile(path) == bytes);
    Probe(&root, 0);
    const C_IniDocument* document = root.Document();
    if (!document)
        return 0;
    const QStringList sections = document->SectionNames();
    for (qsizetype i = 0; i < sections.size() && i < 24; ++i) {
        const std::unique_ptr<C_ItemProperty> item = root.Bind(sections[i]);
        FUZZ_CHECK(item != nullptr);
        Probe(item.get(), 0);
    }
    return 0;
}
