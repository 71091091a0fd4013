/*
 * Checks how a chip property file becomes a table of FormInfo records keyed by chip name. The
 * fixture writes a small file, opens its AureloKestra section as the root and gives
 * FillChipDefaults a callback that opens a chip's section by name. MakeChipDefaults is also tested
 * alone on one section, and ParseHexWord on single texts. Words that the file doesn't give stay
 * 0xFFFFFFFF while the counts tell how many were read, so the tests look beyond the counts too.
 */
#include "ChipDefaults.h"
#include "ItemProperty.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A plain (not enciphered) chip property file: the store reads both.
const char* const kFixture =
    "[AureloKestra]\n"
    "AvailableChips = {TQ600, VX3100, Bare, Long, Missing}\n"
    "\n"
    "[TQ600]\n"
    "DefaultCfg = {FFFFFF7F, 0x0001F000}\n"
    "DefaultMap = {12345678}\n"
    "\n"
    "[VX3100]\n"
    "DefaultCfg = {ffffff3e, FFFFFFFF, 5}\n"
    "\n"
    "[Bare]\n"
    "ApRomSize = 0x10000\n"
    "\n"
    "[Long]\n"
    "DefaultCfg = {0,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11}\n"
    "DefaultMap = {F0,F1,F2,F3,F4,F5,F6,F7,F8,F9,FA,FB,FC,FD,FE,FF,100}\n";

class ChipDefaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("ChipProperty.cfg"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kFixture);
        // Closing flushes the text to disk before C_ItemProperty opens the same path.
        file.close();
        m_root = std::make_unique<C_ItemProperty>(QStringLiteral("AureloKestra"), path);
        ASSERT_TRUE(m_root->IsValid()) << m_root->GetErrorText().toStdString();
    }

    I_ItemProperty* Chip(const QString& name)
    {
        // The vector owns the items and the callback hands out raw pointers. When the vector grows
        // it moves the unique_ptrs, not the items, so pointers given out earlier stay valid until
        // the fixture goes.
        m_chips.push_back(std::make_unique<C_ItemProperty>(m_root->Document(), name));
        return m_chips.back().get();
    }

    ChipDefaultTable Fill()
    {
        ChipDefaultTable table;
        FillChipDefaults(table, m_root.get(), [this](const QString& name) { return Chip(name); });
        return table;
    }

    // Members are destroyed from the last to the first: the chip items, then the root whose
    // document they were built from, then the folder with the file.
    QTemporaryDir m_dir;
    std::unique_ptr<C_ItemProperty> m_root;
    std::vector<std::unique_ptr<C_ItemProperty>> m_chips;
};

} // namespace

TEST_F(ChipDefaults, ListedChipsGetTheirHexadecimalWords)
{
    const ChipDefaultTable table = Fill();
    // Five names are listed, and Missing counts although it has no section of its own.
    ASSERT_EQ(table.size(), 5u);

    const FormInfo& tq = table.at(QStringLiteral("TQ600"));
    EXPECT_EQ(tq.nConfigCount, 2);
    EXPECT_EQ(tq.dwConfig[0], 0xFFFFFF7Fu);
    EXPECT_EQ(tq.dwConfig[1], 0x0001F000u);
    // First word past the two given, so it must still hold the reset value.
    EXPECT_EQ(tq.dwConfig[2], 0xFFFFFFFFu);
    EXPECT_EQ(tq.nMapCount, 1);
    EXPECT_EQ(tq.dwMap[0], 0x12345678u);
    EXPECT_EQ(tq.dwMap[1], 0xFFFFFFFFu);
    EXPECT_TRUE(tq.strCustomerName.isEmpty());
    EXPECT_TRUE(tq.strCustomerCode.isEmpty());
    EXPECT_EQ(tq.bShowDialog, 1);

    const FormInfo& vx = table.at(QStringLiteral("VX3100"));
    EXPECT_EQ(vx.nConfigCount, 3);
    EXPECT_EQ(vx.dwConfig[0], 0xFFFFFF3Eu);
    EXPECT_EQ(vx.dwConfig[2], 5u);
    EXPECT_EQ(vx.nMapCount, 0);
}

TEST_F(ChipDefaults, ChipWithoutListsOrSectionKeepsTheResetRecord)
{
    const ChipDefaultTable table = Fill();
    for (const char* name : {"Bare", "Missing"})
    {
        const FormInfo& info = table.at(QString::fromLatin1(name));
        EXPECT_EQ(info.nConfigCount, 0) << name;
        EXPECT_EQ(info.nMapCount, 0) << name;
        for (int i = 0; i < FormInfo::kMaxWords; ++i)
        {
            EXPECT_EQ(info.dwConfig[i], 0xFFFFFFFFu) << name << " config " << i;
            EXPECT_EQ(info.dwMap[i], 0xFFFFFFFFu) << name << " map " << i;
        }
    }
}

TEST_F(ChipDefaults, MoreThanSixteenValuesKeepTheFirstSixteen)
{
    // Long gives 18 config words (0 to F, 10, 11) and 17 map words (F0 to FF, 100). The surplus is
    // dropped, so index 15 holds F and FF and the counts stop at 16.
    const FormInfo info = MakeChipDefaults(Chip(QStringLiteral("Long")));
    EXPECT_EQ(info.nConfigCount, 16);
    EXPECT_EQ(info.nMapCount, 16);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(info.dwConfig[i], quint32(i));
        EXPECT_EQ(info.dwMap[i], 0xF0u + quint32(i));
    }
}

TEST_F(ChipDefaults, TableIsCaseSensitiveAndLookupOfMissingNameInsertsResetRecord)
{
    ChipDefaultTable table = Fill();
    EXPECT_EQ(table.count(QStringLiteral("tq600")), 0u);

    // Unlike at(), which throws for an unknown key, the index operator inserts a default record;
    // the size therefore goes from 5 to 6.
    FormInfo& inserted = table[QStringLiteral("tq600")];
    EXPECT_EQ(inserted.nConfigCount, 0);
    EXPECT_EQ(inserted.dwConfig[0], 0xFFFFFFFFu);
    EXPECT_EQ(table.size(), 6u);
    // The existing entry under the exact name is untouched.
    EXPECT_EQ(table.at(QStringLiteral("TQ600")).dwConfig[0], 0xFFFFFF7Fu);
    // Ordered by code unit: upper case before lower case.
    EXPECT_EQ(table.begin()->first, QStringLiteral("Bare"));
    // The t (0x74) sorts after the V (0x56) of VX3100.
    EXPECT_EQ(std::prev(table.end())->first, QStringLiteral("tq600"));
}

TEST(ChipDefaultsInput, NullItemsAddNothing)
{
    ChipDefaultTable table;
    // With a null root the call returns with the table still empty, even though no callback is
    // passed.
    FillChipDefaults(table, nullptr);
    EXPECT_TRUE(table.empty());
    const FormInfo info = MakeChipDefaults(nullptr);
    EXPECT_EQ(info.nConfigCount, 0);
    EXPECT_EQ(info.dwMap[15], 0xFFFFFFFFu);
}

// The expected values match strtoul in base 16 with a 32-bit result. 100000000 is 2^32 and is
// clamped, while -1 wraps to 2^32 - 1, so both give 0xFFFFFFFF by different rules. Text without
// digits gives 0, which a caller can't tell from a real zero.
TEST(ParseHexWord, ReadsHexadecimalLikeTheCRuntime)
{
    struct Case
    {
        const char* text;
        quint32 value;
    } const cases[] = {
        {"1F000", 0x1F000u},
        {"0001f000", 0x1F000u},
        {"0x1F", 0x1Fu},
        {"  \tAB", 0xABu},
        {"FG000", 0xFu},        // stops at the first non-hex character
        {"", 0u},
        {"xyz", 0u},
        {"0x", 0u},             // "0" then an unused "x"
        {"FFFFFFFF", 0xFFFFFFFFu},
        {"100000000", 0xFFFFFFFFu}, // past 32 bits saturates
        {"-1", 0xFFFFFFFFu},    // a minus wraps
        {"+10", 0x10u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseHexWord(QString::fromLatin1(c.text)), c.value) << '"' << c.text << '"';
}
