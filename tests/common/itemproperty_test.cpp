// Chip items on small INI fixtures: the INI dialect, typed lookups, lists,
// inheritance through "ISA", caching and loading (plain and enciphered).

#include "EncryptNewPC1.h"
#include "IniDocument.h"
#include "ItemProperty.h"
#include "KestraBuildConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Writes small INI texts to a temporary folder, loads chip items from them and checks what lookups
// return, from raw parsing up to enciphered files. Most item tests go through ItemFixture::Load,
// which writes a fixture file and builds a root item on it; further items are bound to the root's
// document, directly or with Bind. The dialect tests skip items and parse bytes straight into a
// C_IniDocument. Returned pointers are compared as well as values, because caching and sharing are
// part of what is checked. The enciphered tests also point TMPDIR at a second folder and look
// there for leftovers.
QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

// ASSERT macros need a function returning void, and a failure leaves only this helper: the calling
// test is marked failed but runs on with a missing or short file. Truncating drops the old
// content, so a shorter second fixture under the same name keeps no tail of the first.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A null list becomes an empty vector whatever the count says, so a comparison of the result
// cannot tell null from empty; callers that care check the pointer themselves.
std::vector<QString> Strings(const QString* items, int count)
{
    return items ? std::vector<QString>(items, items + count) : std::vector<QString>();
}

// An INI fixture on disk and a root item loaded from it.
class ItemFixture : public ::testing::Test {
protected:
    // Uses one fixed file name, so a second call within a test overwrites the first fixture on
    // disk while the earlier item may still be in use.
    std::unique_ptr<C_ItemProperty> Load(const QByteArray& ini, const QString& name)
    {
        const QString path = m_dir.filePath(QStringLiteral("fixture.ini"));
        WriteFile(path, ini);
        return std::make_unique<C_ItemProperty>(name, path);
    }

    // Removed with its content when the fixture object dies; gtest builds a new fixture for each
    // test, so no file passes from one test to the next.
    QTemporaryDir m_dir;
};

// ---- The INI dialect -------------------------------------------------------

struct DialectCase {
    const char* what;
    const char* ini;
    const char* section;
    const char* key;
    // An empty string here means a key that is present without a value, which is a different
    // expectation from nullopt. The text is taken as UTF-8.
    std::optional<std::string> value;  // nullopt: the key must be absent
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of DialectCase.
// It makes a failing case show its description instead of a dump of the struct.
void PrintTo(const DialectCase& c, std::ostream* os)
{
    *os << c.what;
}

class IniDialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(IniDialect, ReadsAsTheDialectSays)
{
    const DialectCase& c = GetParam();
    C_IniDocument document;
    document.Parse(QByteArray(c.ini));
    const QString value = document.Value(Q(c.section), Q(c.key));
    if (c.value) {
        EXPECT_EQ(value, Q(c.value->c_str())) << c.what;
    } else {
        // Absence is a null string. Testing for an empty one would also accept a key that is
        // present with nothing after its equals sign.
        EXPECT_TRUE(value.isNull()) << c.what << ": got " << value.toStdString();
    }
}

// Each case isolates one rule. In "[A]\nx=1\n[Broken\nk=v" the unclosed header opens no section,
// so k still lands in A; the case after it asks for Broken and must get nothing. In the Latin-1
// case the lone byte E9 is not valid UTF-8 and must come out as the character that UTF-8 writes as
// C3 A9. When adding cases, note that a hex escape swallows any hex digits that follow it in the
// literal.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniDialect,
    ::testing::Values(
        DialectCase{"blanks in brackets", "[  Sec \t]\nk=v\n", "Sec", "k", "v"},
        DialectCase{"text after bracket", "[Sec] trailing words\nk=v\n", "Sec", "k", "v"},
        DialectCase{"header without bracket is ignored", "[A]\nx=1\n[Broken\nk=v\n", "A", "k", "v"},
        DialectCase{"no bogus section from unclosed header", "[A]\n[Broken\nk=v\n", "Broken", "k", std::nullopt},
        DialectCase{"bare bracket line does not swallow the next header", "[\n[B]\nk=v\n", "B", "k", "v"},
        DialectCase{"key trimmed", "[S]\n   my key \t = v\n", "S", "my key", "v"},
        DialectCase{"value trimmed", "[S]\nk =  \t v w \t \n", "S", "k", "v w"},
        DialectCase{"semicolon inside value", "[S]\nk = a;b # c\n", "S", "k", "a;b # c"},
        DialectCase{"quotes are text", "[S]\nk = \"v\"\n", "S", "k", "\"v\""},
        DialectCase{"<<< literal", "[S]\nk = <<<END\nx = 1\nEND\n", "S", "k", "<<<END"},
        DialectCase{"line after <<< is a key", "[S]\nk = <<<END\nx = 1\nEND\n", "S", "x", "1"},
        DialectCase{"last duplicate wins", "[S]\nk=1\nk=2\n", "S", "k", "2"},
        DialectCase{"repeated section continues", "[S]\na=1\n[T]\nb=2\n[S]\nc=3\n", "S", "a", "1"},
        DialectCase{"repeated section adds keys", "[S]\na=1\n[T]\nb=2\n[S]\nc=3\n", "S", "c", "3"},
        DialectCase{"entries before first section", "k=v\n[S]\nx=1\n", "", "k", "v"},
        DialectCase{"names are case-insensitive", "[Sec]\nKey=v\n", "SEC", "kEY", "v"},
        DialectCase{"comment lines", "[S]\n; k=1\n  # k=2\n", "S", "k", std::nullopt},
        DialectCase{"line without equals ignored", "[S]\nlonely\nk=v\n", "S", "lonely", std::nullopt},
        DialectCase{"empty key ignored", "[S]\n  = v\nk=w\n", "S", "k", "w"},
        DialectCase{"value keeps later equals", "[S]\nk = a=b\n", "S", "k", "a=b"},
        DialectCase{"CR line ends", "[S]\ra=1\rb=2\r", "S", "b", "2"},
        DialectCase{"CR LF line ends", "[S]\r\na=1\r\nb=2\r\n", "S", "a", "1"},
        DialectCase{"empty value is present", "[S]\nk=\n", "S", "k", ""},
        DialectCase{"byte-order mark skipped", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
        DialectCase{"8-bit text as Latin-1", "[S]\nk=caf\xE9\n", "S", "k", "caf\xC3\xA9"}));

TEST(IniDocument, CountsSectionsInLoadOrder)
{
    C_IniDocument document;
    EXPECT_TRUE(document.Parse(QByteArray("[b]\nx=1\n[A]\ny=2\nz=3\n[B]\nw=4\n")));
    // [B] continues [b], because section names ignore case: three headers give two sections. The
    // name list keeps the spelling met first, "b".
    EXPECT_EQ(document.SectionCount(), 2);
    EXPECT_EQ(document.SectionNames(), QStringList({Q("b"), Q("A")}));
    EXPECT_EQ(document.KeyNames(Q("a")), QStringList({Q("y"), Q("z")}));
    EXPECT_TRUE(document.HasSection(Q("B")));
    EXPECT_FALSE(document.HasSection(Q("C")));

    C_IniDocument empty;
    // Empty input is a successful parse with no sections, not an error.
    EXPECT_TRUE(empty.Parse(QByteArray()));
    EXPECT_EQ(empty.SectionCount(), 0);
}

// ---- Lookups ---------------------------------------------------------------

const char kLookupIni[] =
    "[Chip]\n"
    "Name = chip\n"
    "Blank =\n"
    "Number = 12abc\n"
    "Hex = 0x1F\n"
    "Octal = 010\n"
    "Letters = abc\n"
    "Big = 4294967296\n"
    "Minus = -1\n"
    "Empty = {}\n"
    "Spaced = {a, ,b}\n"
    "Doubled = {a,,b}\n"
    "Bare = a, b\n"
    "Edges = {,a,}\n"
    "Bools = {0, FALSE, no,}\n"
    "BoolsBlank = {0, FALSE, no, }\n"
    "Words = {0x10, 12, 9z, 010}\n"
    "Ranges = {4294967295, 4294967296, -1, , 0x}\n"
    "Zero = 0\n"
    "Lower = false\n"
    "Mixed = False\n"
    "DoubleZero = 00\n"
    "No = no\n"
    "Ref = [Base]\n"
    "SameRef = [Base]\n"
    "Missing = [Nowhere]\n"
    "Plain = Base\n"
    "Refs = {[Base], Other, [Family], [Nowhere]}\n"
    "[Base]\n"
    "Blank = from base\n"
    "[Family]\n"
    "Kind = family\n";

class Lookups : public ItemFixture {
protected:
    // Each test gets its own item and so starts with empty caches; the pointer comparisons below
    // depend only on lookups made in the same test.
    void SetUp() override { m_item = Load(kLookupIni, Q("Chip")); }
    std::unique_ptr<C_ItemProperty> m_item;
};

TEST_F(Lookups, StringsAndEmptyValues)
{
    ASSERT_TRUE(m_item->IsValid());
    const QString* name = m_item->GetString(Q("Name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, Q("chip"));
    // Compares addresses, not text: a second lookup with the same spelling must return the very
    // same stored string.
    EXPECT_EQ(m_item->GetString(Q("Name")), name) << "served from the cache";
    EXPECT_EQ(m_item->GetString(Q("NoSuchKey")), nullptr);
    // The cache is keyed by exact text, the document is not.
    ASSERT_NE(m_item->GetString(Q("NAME")), nullptr);
    EXPECT_EQ(*m_item->GetString(Q("NAME")), Q("chip"));
}

TEST_F(Lookups, StringLists)
{
    struct Case { const char* key; std::vector<QString> expected; };
    const Case cases[] = {
        {"Empty", {}},
        {"Spaced", {Q("a"), Q(""), Q("b")}},
        {"Doubled", {Q("a"), Q("b")}},
        {"Bare", {}},
        {"Edges", {Q("a")}},
        {"Name", {}},
        {"NoSuchKey", {}},
    };
    // Blank and missing elements differ. "{a, ,b}" gives three strings, since the blank between
    // the commas is kept as an empty one, while "{a,,b}" gives two, since nothing stands between
    // them. "{,a,}" likewise gives only a. Values without braces, such as "a, b", are no list at
    // all.
    for (const Case& c : cases) {
        // Starts at -1 so that a lookup which forgets to write the count, even for a missing key,
        // is caught.
        int count = -1;
        const QString* list = m_item->GetStringList(Q(c.key), &count);
        EXPECT_EQ(Strings(list, count), c.expected) << c.key;
        EXPECT_EQ(count, int(c.expected.size())) << c.key;
        // An empty list is reported as a null pointer with count 0, never as a pointer to no
        // elements.
        EXPECT_EQ(list == nullptr, c.expected.empty()) << c.key;
    }
    int count = 0;
    // Keeps the address of one list while two more are built, one of them of another type. Callers
    // hold on to such pointers, so growing the cache must not relocate lists already handed out.
    const QString* first = m_item->GetStringList(Q("Spaced"), &count);
    m_item->GetStringList(Q("Doubled"), &count);
    m_item->GetUIntList(Q("Words"), &count);
    EXPECT_EQ(m_item->GetStringList(Q("Spaced"), &count), first) << "list storage must not move";
}

TEST_F(Lookups, BoolLists)
{
    int count = 0;
    // "{0, FALSE, no,}" gives 0, 0, 1: the word "no" is not a false value, and the comma before
    // the closing brace adds no element.
    const int* bools = m_item->GetBoolList(Q("Bools"), &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<int>(bools, bools + count), (std::vector<int>{0, 0, 1}));
    // One blank after the last comma makes a fourth element, and a blank element counts as true
    // because it is neither 0 nor false.
    bools = m_item->GetBoolList(Q("BoolsBlank"), &count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::vector<int>(bools, bools + count), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(m_item->GetBoolList(Q("Empty"), &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(Lookups, UIntListsKeepOnlyCompleteInRangeElements)
{
    int count = 0;
    // "0x10" is read as hexadecimal 16 and "010" as octal 8. "9z" is dropped whole instead of
    // giving 9, so positions in the result need not match positions in the text.
    const quint32* words = m_item->GetUIntList(Q("Words"), &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::vector<quint32>(words, words + count), (std::vector<quint32>{16, 12, 8}));
    // Two of five elements survive: 4294967295 fits exactly and -1 wraps to the same 0xFFFFFFFF.
    // 4294967296 is one too large, and the blank and the bare "0x" hold no number.
    words = m_item->GetUIntList(Q("Ranges"), &count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::vector<quint32>(words, words + count), (std::vector<quint32>{0xFFFFFFFFu, 0xFFFFFFFFu}));
}

TEST_F(Lookups, UIntConversion)
{
    struct Case { const char* key; quint32 value; int ok; };
    // A failed conversion can still give a value: "12abc" yields 12 with ok 0, and 4294967296 is
    // held at 0xFFFFFFFF with ok 0. A missing key also yields 0xFFFFFFFF, and so does "-1", but
    // with ok 1; only the flag tells these apart.
    const Case cases[] = {
        {"Number", 12, 0},         {"Hex", 31, 1},       {"Octal", 8, 1},
        {"Letters", 0, 0},         {"Big", 0xFFFFFFFFu, 0}, {"Minus", 0xFFFFFFFFu, 1},
        {"NoSuchKey", 0xFFFFFFFFu, 0}, {"Blank", 0xFFFFFFFFu, 0} /* empty counts as missing */,
    };
    for (const Case& c : cases) {
        int ok = -1;
        EXPECT_EQ(m_item->TryGetUInt(Q(c.key), &ok), c.value) << c.key;
        EXPECT_EQ(ok, c.ok) << c.key;
        EXPECT_EQ(m_item->GetUInt(Q(c.key)), c.value) << c.key;
    }
    // The flag pointer is optional.
    EXPECT_EQ(m_item->TryGetUInt(Q("Hex"), nullptr), 31u);
}

TEST_F(Lookups, Booleans)
{
    struct Case { const char* key; int value; int found; };
    // Falsehood is decided by the text, not by a number: "0" and "false" in any of the tested
    // spellings are false, while "00", "no" and "chip" are true. A missing key is also false, and
    // only the found flag separates it from a stated 0.
    const Case cases[] = {
        {"Zero", 0, 1}, {"Lower", 0, 1}, {"Mixed", 0, 1}, {"DoubleZero", 1, 1},
        {"No", 1, 1},   {"Name", 1, 1},  {"NoSuchKey", 0, 0},
    };
    for (const Case& c : cases) {
        int found = -1;
        EXPECT_EQ(m_item->TryGetBool(Q(c.key), &found), c.value) << c.key;
        EXPECT_EQ(found, c.found) << c.key;
        EXPECT_EQ(m_item->GetBool(Q(c.key)), c.value) << c.key;
    }
}

TEST_F(Lookups, ItemsAreSharedPerSection)
{
    // The value "[Base]" is a reference because of its brackets, which are not part of the item's
    // name.
    I_ItemProperty* base = m_item->GetItem(Q("Ref"));
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->GetName(), Q("Base"));
    EXPECT_TRUE(base->IsValid());
    EXPECT_EQ(m_item->GetItem(Q("Ref")), base);
    EXPECT_EQ(m_item->GetItem(Q("SameRef")), base) << "two keys, one section, one item";

    // A reference to a section that does not exist still gives an item, with its name kept for
    // messages but not valid. Callers must ask IsValid instead of testing for null.
    I_ItemProperty* missing = m_item->GetItem(Q("Missing"));
    EXPECT_EQ(missing->GetName(), Q("Nowhere"));
    EXPECT_FALSE(missing->IsValid());

    // "Base" without brackets is no reference, even though such a section exists. The lookup
    // answers with an empty item, so a chained call such as GetString on the result gives null
    // instead of crashing.
    I_ItemProperty* empty = m_item->GetItem(Q("Plain"));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->IsValid());
    EXPECT_EQ(empty->GetString(Q("Kind")), nullptr);
    EXPECT_EQ(m_item->GetItem(Q("Plain")), empty);
    EXPECT_EQ(m_item->GetItem(Q("NoSuchKey")), empty) << "one empty item per item";

    int count = 0;
    // "Other" has no brackets and is skipped, while "[Nowhere]" is kept as an invalid item: four
    // elements give three items. They are the same objects that GetItem hands out, as the
    // comparisons with base and missing show.
    I_ItemProperty* const* refs = m_item->GetItemList(Q("Refs"), &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(refs[0], base);
    EXPECT_EQ(refs[1]->GetName(), Q("Family"));
    ASSERT_NE(refs[1]->GetString(Q("Kind")), nullptr);
    EXPECT_EQ(*refs[1]->GetString(Q("Kind")), Q("family"));
    EXPECT_EQ(refs[2], missing);
    EXPECT_EQ(m_item->GetItemList(Q("Bare"), &count), nullptr);
    EXPECT_EQ(count, 0);
}

// ---- Inheritance -----------------------------------------------------------

TEST_F(ItemFixture, InheritsDepthFirstInListOrder)
{
    // Sections are searched in the order Child, Base, Grand, Family. Deep is therefore "grand":
    // the whole branch under Base comes before Family. Shadow is blank in Child, which counts as
    // missing, so the search goes on and finds "base".
    auto item = Load("[Child]\n"
                     "ISA = [Base], Other, [Family]\n"
                     "Own = child\n"
                     "Shadow =\n"
                     "[Base]\n"
                     "ISA = [Grand]\n"
                     "Both = base\n"
                     "Shadow = base\n"
                     "[Grand]\n"
                     "Deep = grand\n"
                     "[Family]\n"
                     "Both = family\n"
                     "Deep = family\n"
                     "Only = family\n"
                     "Own = family\n",
                     Q("Child"));
    struct Case { const char* key; const char* value; };
    const Case cases[] = {
        {"Own", "child"},   {"Both", "base"},     {"Deep", "grand"},
        {"Only", "family"}, {"Shadow", "base"},
    };
    for (const Case& c : cases) {
        const QString* value = item->GetString(Q(c.key));
        ASSERT_NE(value, nullptr) << c.key;
        EXPECT_EQ(*value, Q(c.value)) << c.key;
    }
    // "ISA" itself is read from the own section only.
    EXPECT_TRUE(item->IsA(Q("Grand")));
    // A name without brackets in the list is not a parent.
    EXPECT_FALSE(item->IsA(Q("Other")));
}

TEST_F(ItemFixture, IsAComparesNamesExactly)
{
    // The list spells the parent "base" while the section is "Base". IsA compares with the
    // spelling in the list, so it accepts only "base", yet values of the section are still
    // inherited.
    auto item = Load("[Chip]\nISA = [base]\n[Base]\nKind = base\n", Q("Chip"));
    EXPECT_TRUE(item->IsA(Q("Chip")));
    EXPECT_FALSE(item->IsA(Q("chip")));
    EXPECT_TRUE(item->IsA(Q("base")));
    EXPECT_FALSE(item->IsA(Q("Base")));
    ASSERT_NE(item->GetString(Q("Kind")), nullptr) << "section lookup ignores case";

    C_ItemProperty empty;
    // An item without a document is not even its own empty name.
    EXPECT_FALSE(empty.IsA(QString()));
}

TEST_F(ItemFixture, IsaCyclesEnd)
{
    // A hit may end before the cycle closes, so the misses matter most here: they have to follow A
    // to B, meet A again and stop. Self is the shortest cycle, and "[x]" names X once more in
    // another case.
    auto item = Load("[A]\nISA = [B]\nInA = a\n"
                     "[B]\nISA = [A]\nInB = b\n"
                     "[Self]\nISA = [Self]\n"
                     // Every section names every other: a search that only
                     // counted depth would walk 3^32 paths.
                     "[X]\nISA = [Y], [Z], [x]\n"
                     "[Y]\nISA = [X], [Z], [Y]\n"
                     "[Z]\nISA = [X], [Y], [Z]\nInZ = z\n",
                     Q("A"));
    ASSERT_NE(item->GetString(Q("InB")), nullptr);
    EXPECT_EQ(item->GetString(Q("Nothing")), nullptr);
    EXPECT_TRUE(item->IsA(Q("B")));
    EXPECT_FALSE(item->IsA(Q("Nothing")));

    // Bound to the document of item, which stays alive to the end of the test.
    C_ItemProperty self(item->Document(), Q("Self"));
    EXPECT_EQ(self.GetString(Q("Nothing")), nullptr);
    EXPECT_FALSE(self.IsA(Q("Nothing")));

    C_ItemProperty x(item->Document(), Q("X"));
    EXPECT_EQ(x.GetString(Q("Nothing")), nullptr);
    EXPECT_FALSE(x.IsA(Q("Nothing")));
    ASSERT_NE(x.GetString(Q("InZ")), nullptr);
    EXPECT_TRUE(x.IsA(Q("Z")));
}

TEST_F(ItemFixture, LongIsaChainsStopAtTheDepthLimit)
{
    QByteArray ini;
    // QString::arg fills all places with the lowest number at once, so i = 3 gives "[S3]", "ISA =
    // [S4]" and "At3 = 3". Each key exists in one section only, which makes it a probe for how
    // deep a search goes.
    for (int i = 0; i < 40; ++i)
        ini += QStringLiteral("[S%1]\nISA = [S%2]\nAt%1 = %1\n").arg(i).arg(i + 1).toLatin1();
    auto item = Load(ini, Q("S0"));
    // At31 lies 31 steps below S0 and must be found, At39 lies 39 steps below and must not.
    // GetString and IsA have to stop at compatible depths.
    EXPECT_NE(item->GetString(Q("At31")), nullptr);
    EXPECT_TRUE(item->IsA(Q("S31")));
    EXPECT_EQ(item->GetString(Q("At39")), nullptr);
    EXPECT_FALSE(item->IsA(Q("S39")));
}

// Inheritance graphs that are small on disk but wide when unrolled: every
// level names its parent twice, or two parents that share the next level.
// Each section must be searched once per lookup, not once per path.
QByteArray DoubledParents(int levels)
{
    // For 2 levels: S0 names S1 twice, S1 names S2 twice, and S2 holds LDROM. 30 levels take only
    // 31 sections, but each level doubles the number of paths.
    QByteArray ini;
    for (int i = 0; i < levels; ++i)
        ini += QStringLiteral("[S%1]\nISA = [S%2], [S%2]\n").arg(i).arg(i + 1).toLatin1();
    return ini + QStringLiteral("[S%1]\nLDROM = 1\n").arg(levels).toLatin1();
}

QByteArray TwoParentsPerLevel(int levels)
{
    // Both sides of a level name both sides of the next. The last A section is empty and LDROM
    // sits in the last B, so a search for it has to get through the A side before it succeeds.
    QByteArray ini = "[S0]\nISA = [A1], [B1]\n";
    for (int i = 1; i < levels; ++i) {
        for (const char* side : {"A", "B"})
            ini += QStringLiteral("[%1%2]\nISA = [A%3], [B%3]\n").arg(QLatin1String(side)).arg(i).arg(i + 1).toLatin1();
    }
    return ini + QStringLiteral("[A%1]\n[B%1]\nLDROM = 1\n").arg(levels).toLatin1();
}

TEST_F(ItemFixture, SharedAncestorsAreSearchedOncePerLookup)
{
    const struct {
        const char* what;
        QByteArray ini;
    } cases[] = {
        {"doubled parent, 30 levels", DoubledParents(30)},
        {"two parents per level, 30 levels", TwoParentsPerLevel(30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto item = Load(c.ini, Q("S0"));
        // Also shows that the graph is not taken for a bad file: many paths over few sections must
        // stay acceptable.
        ASSERT_TRUE(item->IsValid()) << item->GetErrorText().toStdString();
        // Misses walk everything reachable: 2^30 paths if walked per path.
        EXPECT_EQ(item->GetString(Q("Missing")), nullptr);
        EXPECT_FALSE(item->IsA(Q("Missing")));
        EXPECT_EQ(item->GetUInt(Q("ApRomSize")), 0xFFFFFFFFu);
        // The hit lies at the very bottom, 30 steps down, and so within the depth limit.
        EXPECT_TRUE(item->GetBool(Q("LDROM")));
        EXPECT_TRUE(item->IsA(Q("S0")));
    }
}

// An answer cached while searching from a deeper section must not carry a
// lookup from the top past the depth limit.
TEST_F(ItemFixture, CachedAnswersKeepTheDepthLimit)
{
    QByteArray ini;
    for (int i = 0; i < 40; ++i)
        ini += QStringLiteral("[S%1]\nISA = [S%2]\nAt%1 = %1\n").arg(i).arg(i + 1).toLatin1();
    auto item = Load(ini, Q("S0"));
    // The lookups through S10 must come first, so that their answers are already cached when S0
    // asks. At39 is 29 steps below S10 and found from there, but 39 steps below S0 and out of
    // reach.
    std::unique_ptr<C_ItemProperty> middle = item->Bind(Q("S10"));
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(middle->GetString(Q("At39")), nullptr);
    EXPECT_TRUE(middle->IsA(Q("S39")));
    EXPECT_EQ(item->GetString(Q("At39")), nullptr);
    EXPECT_FALSE(item->IsA(Q("S39")));
    // The refusal above must not spoil keys that are within reach of S0.
    EXPECT_NE(item->GetString(Q("At31")), nullptr);
}

TEST_F(ItemFixture, BoundItemsShareOneItemPerSection)
{
    auto root = Load("[A]\nISA = [Base]\nRef = [Base]\n[B]\nISA = [Base]\nRef = [Base]\n[Base]\nk = v\n", Q("A"));
    std::unique_ptr<C_ItemProperty> b = root->Bind(Q("B"));
    ASSERT_NE(b, nullptr);
    // Both comparisons are between addresses: items bound to one document share the referenced
    // item and also the stored string of an inherited value.
    EXPECT_EQ(root->GetItem(Q("Ref")), b->GetItem(Q("Ref")));
    ASSERT_NE(b->GetString(Q("k")), nullptr);
    EXPECT_EQ(root->GetString(Q("k")), b->GetString(Q("k")));
    C_ItemProperty empty;
    // Without a document there is nothing to bind to, and the result is null.
    EXPECT_EQ(empty.Bind(Q("A")), nullptr);
}

// A file whose "ISA" lists make one lookup search more sections than any real
// file has is reported as bad and loads nothing.
TEST_F(ItemFixture, InheritanceBeyondTheVisitBoundMakesTheFileBad)
{
    QByteArray isa = "[S0]\nISA = ";
    // Of the 5000 parents named, only P5000 exists as a section. The bound is thus exceeded by the
    // names a lookup has to try, not by the size of the file's section table.
    for (int i = 1; i <= 5000; ++i)
        isa += "[P" + QByteArray::number(i) + "],";
    auto item = Load(isa + "\n[P5000]\nk = v\n", Q("S0"));
    EXPECT_EQ(item->Document(), nullptr);
    EXPECT_FALSE(item->IsValid());
    EXPECT_EQ(item->GetString(Q("k")), nullptr);
    EXPECT_TRUE(item->GetErrorText().contains(Q("is bad"))) << item->GetErrorText().toStdString();
    // The message names the section from which the search became too large, so that the faulty
    // list can be found.
    EXPECT_TRUE(item->GetErrorText().contains(Q("[S0]"))) << item->GetErrorText().toStdString();

    // A document bound directly was never checked: the lookup that hits the
    // bound finds nothing, and from then on the document counts as bad.
    C_IniDocument document;
    document.Parse(isa + "\n[P5000]\nk = v\n");
    // The order of the checks matters: the item is valid until its first inherited lookup, which
    // changes the state of the document.
    C_ItemProperty bound(&document, Q("S0"));
    ASSERT_TRUE(bound.IsValid());
    EXPECT_EQ(bound.GetString(Q("k")), nullptr);
    EXPECT_FALSE(bound.IsValid());
    // IsA accepts an item's own name elsewhere; once the document counts as bad, even that is
    // refused.
    EXPECT_FALSE(bound.IsA(Q("S0")));
}

// ---- Construction, validity, cloning -----------------------------------------

TEST_F(ItemFixture, ValidityAndClones)
{
    auto root = Load("k=unnamed\n[Chip]\nk=v\n", Q("Chip"));
    EXPECT_TRUE(root->IsValid());
    EXPECT_TRUE(root->GetErrorText().isEmpty());

    // Clone hands over a new object that the caller must delete.
    std::unique_ptr<I_ItemProperty> clone(root->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone.get(), root.get());
    EXPECT_EQ(clone->GetName(), Q("Chip"));
    ASSERT_NE(clone->GetString(Q("k")), nullptr);
    EXPECT_EQ(*clone->GetString(Q("k")), Q("v"));

    C_ItemProperty other(root->Document(), Q("Other"));
    EXPECT_FALSE(other.IsValid());
    // The fixture has a key before its first header, but a null name must not reach it.
    C_ItemProperty unnamed(root->Document(), QString());
    EXPECT_FALSE(unnamed.IsValid());
    EXPECT_EQ(unnamed.GetString(Q("k")), nullptr) << "no item addresses the unnamed section";

    // An empty path loads no document, and an item without one cannot be cloned: Clone gives null.
    C_ItemProperty noPath(Q("Chip"), QString());
    EXPECT_EQ(noPath.Document(), nullptr);
    EXPECT_FALSE(noPath.IsValid());
    EXPECT_EQ(noPath.Clone(), nullptr);

    C_ItemProperty empty;
    EXPECT_TRUE(empty.GetName().isEmpty());
    EXPECT_EQ(empty.GetString(Q("k")), nullptr);
    EXPECT_EQ(empty.GetUInt(Q("k")), 0xFFFFFFFFu);
    EXPECT_EQ(empty.Clone(), nullptr);

    // Loading the file and finding the section are separate outcomes: here the document exists,
    // but the item is not valid.
    auto sectionless = Load("k=v\n", Q("Chip"));
    ASSERT_NE(sectionless->Document(), nullptr);
    EXPECT_FALSE(sectionless->IsValid());
}

TEST_F(ItemFixture, ByteOrderMarkKeepsFirstSection)
{
    // Covers the mark on the way through a file. If it stayed in the text, the first line would
    // not begin with a bracket and the section would be lost.
    auto item = Load("\xEF\xBB\xBF[Chip]\nk=v\n", Q("Chip"));
    EXPECT_TRUE(item->IsValid());
    EXPECT_NE(item->GetString(Q("k")), nullptr);
}

TEST_F(ItemFixture, RelativePathIsResolvedAgainstTheCurrentFolder)
{
    WriteFile(m_dir.filePath(Q("rel.ini")), "[Chip]\nk=v\n");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    C_ItemProperty item(Q("Chip"), Q("rel.ini"));
    // The current folder belongs to the whole process, so it is put back before anything is
    // checked. The item must have resolved its path during construction.
    QDir::setCurrent(previous);
    EXPECT_TRUE(item.IsValid());
}

// ---- Enciphered files ------------------------------------------------------

class EncipheredFile : public ItemFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        m_previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        // Makes sure Qt really uses the new folder; otherwise the leftover checks would look in
        // the wrong place and pass without proving anything.
        ASSERT_EQ(QDir::tempPath(), QDir(m_temp.path()).absolutePath());
        WriteFile(PlainPath(), "[Chip]\nApRomSize = 0x10000\n");
    }
    // gtest calls this after a failed assertion in a test too, so the changed variable does not
    // reach later tests.
    void TearDown() override { qputenv("TMPDIR", m_previousTemp); }

    QString PlainPath() { return m_dir.filePath(Q("plain.ini")); }
    // Returns the path of the container; a null password makes one without a password. Each call
    // writes the same file, so a test can hold only one container at a time. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    QString Encipher(const char* password)
    {
        const QString path = m_dir.filePath(Q("ChipProperty.cfg"));
        C_EncryptNewPC1 engine;
        EXPECT_EQ(engine.EncryptFile(PlainPath(), path, password, nullptr), 0);
        return path;
    }
    // Hidden entries are included, as a temporary file may have a name that begins with a dot.
    QStringList TempLeftovers()
    {
        return QDir(m_temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_temp;
    QByteArray m_previousTemp;
};

TEST_F(EncipheredFile, DeciphersWithTheChipPropertyPassword)
{
    C_ItemProperty item(Q("Chip"), Encipher(KESTRA_CHIP_PROPERTY_PASSWORD));
    EXPECT_TRUE(item.IsValid()) << item.GetErrorText().toStdString();
    // A value read back shows that the text was deciphered correctly, not merely that some
    // document was accepted.
    EXPECT_EQ(item.GetUInt(Q("ApRomSize")), 0x10000u);
    EXPECT_TRUE(TempLeftovers().isEmpty()) << TempLeftovers().join(u' ').toStdString();
}

// A container written without a password holds data enciphered with the
// default key; the store's own password must not change that key.
TEST_F(EncipheredFile, ContainerWithoutPasswordDeciphersWithTheDefaultKey)
{
    C_ItemProperty item(Q("Chip"), Encipher(nullptr));
    EXPECT_TRUE(item.IsValid()) << item.GetErrorText().toStdString();
    EXPECT_EQ(item.GetUInt(Q("ApRomSize")), 0x10000u);
}

TEST_F(EncipheredFile, UnreadableContainersLeaveNoDocumentAndNoPlainText)
{
    const QString wrong = Encipher("WRONGPW1");
    QFile file(wrong);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray container = file.readAll();
    file.close();
    const QString damaged = m_dir.filePath(Q("damaged.cfg"));
    WriteFile(damaged, QByteArray("WENC") + QByteArray(64, '\x5A'));
    const QString truncated = m_dir.filePath(Q("truncated.cfg"));
    WriteFile(truncated, container.left(20));

    // The four failures must look alike to a caller: the item exists but has no document, lookups
    // give null, and some reason is given. The wording of the reason is left open here.
    for (const QString& path : {wrong, damaged, truncated, m_dir.filePath(Q("absent.cfg"))}) {
        C_ItemProperty item(Q("Chip"), path);
        EXPECT_EQ(item.Document(), nullptr) << path.toStdString();
        EXPECT_FALSE(item.IsValid());
        EXPECT_EQ(item.GetString(Q("ApRomSize")), nullptr);
        EXPECT_FALSE(item.GetErrorText().isEmpty());
        EXPECT_TRUE(TempLeftovers().isEmpty()) << path.toStdString();
    }
}

// The plain text is deciphered in memory: no temporary folder is needed, so a
// TMPDIR that does not exist (where the temporary path once fell back to "/")
// changes nothing.
TEST_F(EncipheredFile, DeciphersWithoutATemporaryFolder)
{
    const QString cfg = Encipher(KESTRA_CHIP_PROPERTY_PASSWORD);
    // Set only after the container has been written. The missing folder lies inside m_temp, so if
    // loading created it, it would show up among the leftovers.
    qputenv("TMPDIR", m_temp.filePath(Q("missing/folder")).toLocal8Bit());
    C_ItemProperty item(Q("Chip"), cfg);
    EXPECT_TRUE(item.IsValid()) << item.GetErrorText().toStdString();
    EXPECT_EQ(item.GetUInt(Q("ApRomSize")), 0x10000u);
    EXPECT_TRUE(TempLeftovers().isEmpty()) << TempLeftovers().join(u' ').toStdString();
}

TEST_F(EncipheredFile, PlainFileIsParsedInPlace)
{
    // Goes through the same constructor as the containers, with nothing to say which kind of file
    // it is; the content decides.
    C_ItemProperty item(Q("Chip"), PlainPath());
    EXPECT_TRUE(item.IsValid());
    EXPECT_EQ(item.GetUInt(Q("ApRomSize")), 0x10000u);
    EXPECT_TRUE(TempLeftovers().isEmpty());
}

} // namespace
