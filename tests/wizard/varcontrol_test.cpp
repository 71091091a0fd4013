/*
 * Tests the bindings that tie a member variable to a bit field of a configuration word, to an
 * entry of an ini file and to a dialog control. Each kind of binding (check box, combo box, radio
 * group, text) is first tested on plain variables, in both directions and with values it must
 * refuse. The profile tests then save to and load from a file in a temporary folder, and the last
 * ones run a real dialog on the headless backend. Bindings hold pointers to the variables, so
 * tests change a variable and call the binding again. Creating a binding moves no data; that takes
 * an explicit call.
 */
#include "HexConverters.h"
#include "VarCheck.h"
#include "VarCombo.h"
#include "VarRadio.h"
#include "VarString.h"

#include "Dialog.h"
#include "DialogDriver.h"
#include "headless/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The order matters: an item's index is the value stored in the field, so LDROM is 0 and APROM is
// 1.
const QStringList kBootItems = {QStringLiteral("LDROM"), QStringLiteral("APROM")};
} // namespace

// The shift is the position of the lowest set bit and the count is the width of the field. For
// 0x00E00000 bits 21 to 23 are set, which gives 21 and 3.
TEST(VarControlMask, ShiftAndBitCount)
{
    struct Case
    {
        quint32 mask;
        int shift;
        int bits;
    } const cases[] = {
        {0x1u, 0, 1}, {0x80u, 7, 1}, {0xC0u, 6, 2}, {0x00E00000u, 21, 3},
        {0x000FF000u, 12, 8}, {0x80000000u, 31, 1}, {0xFFFFFFFFu, 0, 32},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(MaskShift(c.mask), c.shift) << std::hex << c.mask;
        EXPECT_EQ(MaskBitCount(c.mask), c.bits) << std::hex << c.mask;
    }
}

// The mask 0x80000 is bit 19. Words that start as all ones or all zeros show that only this bit
// moves; 0xFFFFFFFF, for example, becomes 0xFFF7FFFF when it is cleared.
TEST(VarCheck, SetsOrClearsTheMaskBitsWithAndWithoutInvert)
{
    struct Case
    {
        bool invert;
        int member;
        quint32 before;
        quint32 after;
    } const cases[] = {
        {false, 1, 0x00000000u, 0x00080000u},
        {false, 0, 0xFFFFFFFFu, 0xFFF7FFFFu},
        {false, 5, 0x00000001u, 0x00080001u}, // any nonzero member is on
        {true, 1, 0xFFFFFFFFu, 0xFFF7FFFFu},  // inverted: checked clears bit 19
        {true, 0, 0x00000000u, 0x00080000u},
    };
    for (const Case& c : cases)
    {
        int member = c.member;
        quint32 word = c.before;
        C_VarCheck check(1000, &member, &word, 0x80000u, c.invert);
        EXPECT_TRUE(check.MemberToConfig());
        EXPECT_EQ(word, c.after) << "invert " << c.invert << " member " << c.member;
    }
}

TEST(VarCheck, ReadsTheMemberFromTheWord)
{
    struct Case
    {
        bool invert;
        quint32 word;
        int member;
    } const cases[] = {
        {false, 0x00080000u, 1}, {false, 0xFFF7FFFFu, 0},
        {true, 0xFFF7FFFFu, 1}, {true, 0x00080000u, 0},
        {false, 0x00040000u, 1}, // any set bit of a wider mask counts
    };
    for (const Case& c : cases)
    {
        // Starts at 7, which is neither result, so a binding that writes nothing cannot pass.
        int member = 7;
        quint32 word = c.word;
        // Only the 0x00040000 case uses the two-bit mask 0xC0000. It has bit 18 set and bit 19
        // clear, so the member must become 1 although the field is not full.
        const quint32 mask = c.word == 0x00040000u ? 0x000C0000u : 0x80000u;
        C_VarCheck check(1000, &member, &word, mask, c.invert);
        EXPECT_TRUE(check.ConfigToMember());
        EXPECT_EQ(member, c.member) << std::hex << c.word << " invert " << c.invert;
        EXPECT_EQ(word, c.word); // reading never changes the word
    }
}

TEST(VarCheck, AccessorsDescribeTheBinding)
{
    int member = 0;
    quint32 word = 0;
    C_VarCheck check(26016, &member, &word, 0x2u, false);
    const I_VarControl& binding = check;
    EXPECT_EQ(binding.GetControlId(), 26016u);
    // The type numbers checked in these tests are 0 for a check box, 1 for a combo box, 2 for text
    // and 3 for a radio group.
    EXPECT_EQ(binding.GetVarType(), 0);
    EXPECT_EQ(binding.GetIntMember(), &member);
    // A binding has either an int or a string member, and the accessor for the other kind returns
    // null, so callers can tell them apart.
    EXPECT_EQ(binding.GetStringMember(), nullptr);
}

TEST(VarCombo, StoresTheIndexOfTheSelectedText)
{
    QString member = QStringLiteral("APROM");
    quint32 word = 0xFFFFFF7Fu;
    C_VarCombo combo(26003, &member, kBootItems, &word, 0x80u);
    // Bit 7 clear gives the first item.
    EXPECT_TRUE(combo.ConfigToMember());
    EXPECT_EQ(member, QStringLiteral("LDROM"));

    // Item 1 sets bit 7 and item 0 clears it again, while the other bits stay set both times.
    member = QStringLiteral("APROM");
    EXPECT_TRUE(combo.MemberToConfig());
    EXPECT_EQ(word, 0xFFFFFFFFu);

    member = QStringLiteral("LDROM");
    EXPECT_TRUE(combo.MemberToConfig());
    EXPECT_EQ(word, 0xFFFFFF7Fu);

    EXPECT_EQ(combo.GetVarType(), 1);
    EXPECT_EQ(combo.GetStringMember(), &member);
    EXPECT_EQ(combo.GetIntMember(), nullptr);
}

TEST(VarCombo, UnknownTextOrIndexChangesNothing)
{
    QString member;
    quint32 word = 0x12345678u;
    const QStringList items = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    // In 0x12345678 bits 8 and 9 hold binary 10, which is index 2 and therefore the third item.
    C_VarCombo combo(1181, &member, items, &word, 0x00000300u); // field value 2 -> "C"
    EXPECT_TRUE(combo.ConfigToMember());
    EXPECT_EQ(member, QStringLiteral("C"));

    // The text must match an item exactly: an empty text, another case, a trailing blank and an
    // unknown item are all refused, and the word stays untouched.
    for (const char* text : {"", "c", "A ", "D"})
    {
        member = QString::fromLatin1(text);
        EXPECT_FALSE(combo.MemberToConfig()) << '"' << text << '"';
        EXPECT_EQ(word, 0x12345678u) << '"' << text << '"';
    }

    word = 0x00000300u; // field value 3: no fourth item
    member = QStringLiteral("kept");
    // The field can hold 3 but the list ends at index 2, so the read reports failure and the old
    // text survives.
    EXPECT_FALSE(combo.ConfigToMember());
    EXPECT_EQ(member, QStringLiteral("kept"));
}

TEST(VarCombo, IndexTooLargeForTheFieldStaysInsideTheMask)
{
    QString member = QStringLiteral("C");
    quint32 word = 0u;
    const QStringList items = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    C_VarCombo combo(1, &member, items, &word, 0x2u); // one bit holds 0 or 1 only
    member = QStringLiteral("C");
    EXPECT_TRUE(combo.MemberToConfig());
    // Index 2 shifted by one would land on bit 2, outside the mask. The call still succeeds, so
    // what counts is that no neighbouring bit is set.
    EXPECT_EQ(word & ~0x2u, 0u);
}

TEST(VarRadio, MappedAndPlainFieldValues)
{
    // The mapping turns a button index into the field value, and reading has to undo it. With the
    // table {1,3,0,2} index 1 is stored as 3 and 3 reads back as index 1; with 7 minus index, 2 is
    // stored as 5. An empty mapping stores the index itself.
    struct Case
    {
        const char* name;
        quint32 mask;
        VarRadioMapping mapping;
        int index;
        quint32 field; // field value written for index, and read back to index
    };
    const std::vector<Case> cases = {
        {"table {1,3,0,2} index 1", 0xC0u, VarRadioTable({1, 3, 0, 2}), 1, 3},
        {"table {1,3,0,2} index 2", 0xC0u, VarRadioTable({1, 3, 0, 2}), 2, 0},
        {"7 minus index", 0x00E00000u, [](int i) { return 7 - i; }, 2, 5},
        {"table {1,0}", 0x400u, VarRadioTable({1, 0}), 0, 1},
        {"plain", 0x04000000u, {}, 1, 1},
    };
    for (const Case& c : cases)
    {
        int member = 0;
        // Starting with all ones makes a lost neighbour bit visible: the word combined with the
        // mask must still be all ones after the write.
        quint32 word = 0xFFFFFFFFu;
        C_VarRadio radio(26041, &member, &word, c.mask, c.mapping);
        member = c.index;
        EXPECT_TRUE(radio.MemberToConfig()) << c.name;
        EXPECT_EQ((word & c.mask) >> MaskShift(c.mask), c.field) << c.name;
        EXPECT_EQ(word | c.mask, 0xFFFFFFFFu) << c.name << ": bits outside the mask changed";

        // No case uses this index, so a correct result must come from the word and not from the
        // value stored before.
        member = -5;
        EXPECT_TRUE(radio.ConfigToMember()) << c.name;
        EXPECT_EQ(member, c.index) << c.name;
    }
}

TEST(VarRadio, FirstMappedIndexAndUnmappedValueKeepsTheMember)
{
    int member = 9;
    quint32 word = 0x00000000u; // field 0 -> index 2 with {1,3,0,2}
    C_VarRadio radio(26041, &member, &word, 0xC0u, VarRadioTable({1, 3, 0, 2}));
    EXPECT_EQ(member, 9);  // construction only stores
    EXPECT_TRUE(radio.ConfigToMember());
    EXPECT_EQ(member, 2);
    EXPECT_EQ(radio.GetVarType(), 3);

    // {1,0} on a two-bit field: values 2 and 3 have no index.
    int other = 9;
    quint32 otherWord = 0x3u;
    C_VarRadio partial(1, &other, &otherWord, 0x3u, VarRadioTable({1, 0}));
    EXPECT_EQ(other, 9);
    // Unlike a combo box, a radio binding returns true for a value it cannot map. Callers can only
    // tell from the unchanged member that nothing was read.
    EXPECT_TRUE(partial.ConfigToMember());
    EXPECT_EQ(other, 9);
}

// The field under 0x30 starts as 2 in 0xA5A5A5A5. A refused index must leave all 32 bits as they
// are; writing -1 unchecked, for instance, would fill the field with ones.
TEST(VarRadio, IndexOutsideTheFieldIsRefused)
{
    struct Case
    {
        int index;
        VarRadioMapping mapping;
    };
    // The limit is the field width without a mapping and the table length with one: 2 fits into
    // two bits but has no entry in {1,0}.
    const std::vector<Case> cases = {
        {-1, {}},                          // no button checked
        {4, {}},                           // a two-bit field holds 0..3
        {-1, VarRadioTable({1, 3, 0, 2})},
        {2, VarRadioTable({1, 0})},        // inside the field, but the table has no value
    };
    for (const Case& c : cases)
    {
        int member = 0;
        quint32 word = 0xA5A5A5A5u;
        C_VarRadio radio(1, &member, &word, 0x30u, c.mapping);
        member = c.index;
        EXPECT_FALSE(radio.MemberToConfig()) << "index " << c.index;
        EXPECT_EQ(word, 0xA5A5A5A5u) << "index " << c.index;
    }
}

TEST(HexConverters, TextAndWordThroughMask)
{
    // The word is masked but not shifted, then written as eight upper case digits: 0x0001FFFF
    // through 0x000FF000 gives 0001F000.
    EXPECT_EQ(ToHexText(0x0001FFFFu, 0x000FF000u), QStringLiteral("0001F000"));
    EXPECT_EQ(ToHexText(0xDEADBEEFu, 0xFFFFFFFFu), QStringLiteral("DEADBEEF"));
    EXPECT_EQ(ToHexText(0u, 0xFFFFFFFFu), QStringLiteral("00000000"));

    // The masked bits are replaced and the others kept: 0xFFFFFFFF without the field is
    // 0xFFF00FFF, and adding 0x1F000 gives 0xFFF1FFFF.
    EXPECT_EQ(FromHexText(QStringLiteral("1F000"), 0xFFFFFFFFu, 0x000FF000u), 0xFFF1FFFFu);
    EXPECT_EQ(FromHexText(QStringLiteral("1F000"), 0x00000000u, 0x000FF000u), 0x0001F000u);
    // Low bits typed below the mask are dropped: the next lower multiple.
    EXPECT_EQ(FromHexText(QStringLiteral("1F7FF"), 0u, 0x000FF000u), 0x0001F000u);
    // Text that is no hexadecimal number counts as 0, so the field is cleared and not left as it
    // was.
    EXPECT_EQ(FromHexText(QStringLiteral("zz"), 0xFFFFFFFFu, 0x000FF000u), 0xFFF00FFFu);
}

TEST(VarString, HexEditThroughConverters)
{
    QString member;
    quint32 word = 0x0001FFFFu; // bits 12..19 hold 0x1F, low 12 bits set
    C_VarString edit(26054, &member, &word);
    // Both converters get the same mask, so the bits written from the text are the ones shown
    // again later.
    edit.SetConverters(HexToWordConverter(0xFF000u), HexToTextConverter(0xFF000u));
    EXPECT_EQ(edit.GetVarType(), 2);

    EXPECT_TRUE(edit.ConfigToMember());
    EXPECT_EQ(member, QStringLiteral("0001F000"));

    word = 0xFFFFFFFFu;
    member = QStringLiteral("1F000");
    EXPECT_TRUE(edit.MemberToConfig());
    EXPECT_EQ(word, 0xFFF1FFFFu);

    // Removing the converters leaves text and word alone.
    edit.SetConverters({}, {});
    member = QStringLiteral("0");
    EXPECT_TRUE(edit.MemberToConfig());
    EXPECT_TRUE(edit.ConfigToMember());
    EXPECT_EQ(word, 0xFFF1FFFFu);
    EXPECT_EQ(member, QStringLiteral("0"));

    // A text without word (customer fields) has no conversion either.
    QString customer = QStringLiteral("ACME");
    C_VarString plain(1122, &customer, nullptr);
    // Converters are set here on purpose: with no word to work on they must not be used, and the
    // null pointer must not be followed.
    plain.SetConverters(HexToWordConverter(0xFFu), HexToTextConverter(0xFFu));
    EXPECT_TRUE(plain.MemberToConfig());
    EXPECT_TRUE(plain.ConfigToMember());
    EXPECT_EQ(customer, QStringLiteral("ACME"));
}

// Gives each test a fresh folder and the path of an ini file in it. The file itself is not created
// until a test writes it or a binding saves, which lets a test check that nothing was written at
// all.
class VarProfile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_profile = m_dir.filePath(QStringLiteral("config.ini"));
    }

    void Write(const char* text)
    {
        // The file is closed when this object goes out of scope, so the text is on disk before a
        // binding reads it. Opening for writing also drops any earlier content.
        QFile file(m_profile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir m_dir;
    QString m_profile;
};

TEST_F(VarProfile, MissingSectionGivesEveryDefault)
{
    // The keys are the right ones but stand under another section, so a lookup that ignored the
    // section would return these values and not the defaults.
    Write("[Other]\nLock=1\nBoot=APROM\nBase=1F000\nVoltage=3\n");
    int lock = 5;
    int voltage = 5;
    QString boot = QStringLiteral("x");
    QString base = QStringLiteral("x");
    quint32 word = 0xFFFFFFFFu;

    C_VarCheck check(1, &lock, &word, 0x2u, true, {m_profile, QStringLiteral("Lock")});
    // The third value of the location is the default text. The check box and radio bindings here
    // have none and fall back to 0, as checked below.
    C_VarCombo combo(2, &boot, kBootItems, &word, 0x80u, {m_profile, QStringLiteral("Boot"), QStringLiteral("LDROM")});
    C_VarRadio radio(3, &voltage, &word, 0x00E00000u, {}, {m_profile, QStringLiteral("Voltage")});
    C_VarString edit(4, &base, &word, {m_profile, QStringLiteral("Base"), QStringLiteral("F000")});

    // Construction only stores; nothing is read until asked.
    EXPECT_EQ(lock, 5);
    EXPECT_EQ(boot, QStringLiteral("x"));
    EXPECT_EQ(voltage, 5);
    EXPECT_EQ(base, QStringLiteral("x"));
    for (I_VarControl* binding : std::initializer_list<I_VarControl*>{&check, &combo, &radio, &edit})
        EXPECT_TRUE(binding->LoadProfile());
    EXPECT_EQ(lock, 0);
    EXPECT_EQ(boot, QStringLiteral("LDROM"));
    EXPECT_EQ(voltage, 0);
    EXPECT_EQ(base, QStringLiteral("F000"));
    // Loading a profile fills the members only; a separate MemberToConfig call is needed to bring
    // the values into the word.
    EXPECT_EQ(word, 0xFFFFFFFFu);
}

TEST_F(VarProfile, SaveThenLoadRoundTrip)
{
    quint32 word = 0xFFFFFFFFu;
    int lock = 1;
    int voltage = 6;
    QString boot = QStringLiteral("APROM");
    QString base = QStringLiteral("1F000");
    QString customer = QStringLiteral("A&B <1>");
    {
        // The saving bindings live in this block only, and the loading ones below are new objects
        // with new variables, so the values can only have come from the file.
        std::vector<std::unique_ptr<I_VarControl>> list;
        list.push_back(std::make_unique<C_VarCheck>(1, &lock, &word, 0x2u, false,
                                                    C_VarProfileLocation(m_profile, QStringLiteral("Lock"))));
        list.push_back(std::make_unique<C_VarCombo>(
            2, &boot, kBootItems, &word, 0x80u,
            C_VarProfileLocation(m_profile, QStringLiteral("Boot"), QStringLiteral("LDROM"))));
        list.push_back(std::make_unique<C_VarRadio>(3, &voltage, &word, 0x00E00000u, VarRadioMapping(),
                                                    C_VarProfileLocation(m_profile, QStringLiteral("Voltage"))));
        list.push_back(std::make_unique<C_VarString>(
            4, &base, &word, C_VarProfileLocation(m_profile, QStringLiteral("Base"), QStringLiteral("F000"))));
        // A text without a word still has a profile entry. Its value holds characters that are
        // special in markup, which must come back unchanged.
        list.push_back(std::make_unique<C_VarString>(1122, &customer, nullptr,
                                                     C_VarProfileLocation(m_profile, QStringLiteral("Customer"))));
        for (auto& binding : list)
            EXPECT_TRUE(binding->SaveProfile());
    }

    int lock2 = 0;
    int voltage2 = 0;
    QString boot2;
    QString base2;
    QString customer2;
    C_VarCheck check(1, &lock2, &word, 0x2u, false, {m_profile, QStringLiteral("lock")}); // names ignore case
    C_VarCombo combo(2, &boot2, kBootItems, &word, 0x80u, {m_profile, QStringLiteral("Boot")});
    C_VarRadio radio(3, &voltage2, &word, 0x00E00000u, {}, {m_profile, QStringLiteral("Voltage")});
    C_VarString edit(4, &base2, &word, {m_profile, QStringLiteral("Base")});
    C_VarString name(1122, &customer2, nullptr, {m_profile, QStringLiteral("Customer")});
    for (I_VarControl* binding : std::initializer_list<I_VarControl*>{&check, &combo, &radio, &edit, &name})
        EXPECT_TRUE(binding->LoadProfile());
    EXPECT_EQ(lock2, 1);
    EXPECT_EQ(boot2, QStringLiteral("APROM"));
    EXPECT_EQ(voltage2, 6);
    EXPECT_EQ(base2, QStringLiteral("1F000"));
    EXPECT_EQ(customer2, QStringLiteral("A&B <1>"));

    QFile file(m_profile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw text is checked as well, since saving and loading with the same wrong section or key
    // name would still pass the round trip.
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[GenformWizard]")) << text.constData();
    EXPECT_TRUE(text.contains("Voltage=6")) << text.constData();
}

TEST_F(VarProfile, ProfileTextIsCutTo255Characters)
{
    // 300 characters lie clearly above the limit, and the load still succeeds with a shortened
    // text. Nothing compares it with the items at this stage, so a text that is no boot item is
    // accepted too.
    const QByteArray longText(300, 'x');
    Write(QByteArray("[GenformWizard]\nBoot=" + longText + "\n").constData());
    QString boot;
    quint32 word = 0;
    C_VarCombo combo(2, &boot, kBootItems, &word, 0x80u, {m_profile, QStringLiteral("Boot")});
    EXPECT_TRUE(combo.LoadProfile());
    EXPECT_EQ(boot.size(), 255);
}

TEST_F(VarProfile, RequestModeBindingsNeitherReadNorWrite)
{
    int lock = 1;
    QString base = QStringLiteral("F000");
    quint32 word = 0u;
    // No profile location is given, which turns saving and loading into calls that succeed without
    // effect. The members keep their values and are not reset to a default.
    C_VarCheck check(1, &lock, &word, 0x2u, false);
    C_VarString edit(4, &base, &word);
    EXPECT_TRUE(check.SaveProfile());
    EXPECT_TRUE(edit.SaveProfile());
    EXPECT_TRUE(check.LoadProfile());
    EXPECT_TRUE(edit.LoadProfile());
    EXPECT_EQ(lock, 1);
    EXPECT_EQ(base, QStringLiteral("F000"));
    EXPECT_FALSE(QFile::exists(m_profile));
    // The whole folder is checked, so a file under another name would be noticed too.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// Bindings moving members to and from real controls of a small dialog on the
// headless backend, in both directions.
namespace
{

constexpr int IDD_BINDINGS = 9100;
constexpr int IDC_LOCK = 9101;
constexpr int IDC_BOOT = 9102;
constexpr int IDC_BASE = 9103;
constexpr int IDC_VOLT_FIRST = 9104; // radios 9104, 9105, 9106, 9107

// A dialog with one binding of each kind over two configuration words. Its members are filled
// before it opens, the exchange moves them to the controls and back, and the words change only
// when the test calls MembersToConfig.
class BindingsDialog : public Dialog
{
public:
    BindingsDialog() : Dialog(MakeTemplate())
    {
        m_bindings.push_back(std::make_unique<C_VarCheck>(IDC_LOCK, &m_nLock, &m_dwConfig0, 0x2u, true));
        m_bindings.push_back(std::make_unique<C_VarCombo>(IDC_BOOT, &m_strBoot, kBootItems, &m_dwConfig0, 0x80u));
        auto pBase = std::make_unique<C_VarString>(IDC_BASE, &m_strBase, &m_dwConfig1);
        // The converters must be set before the pointer is moved into the list, and before the
        // loop below reads the base address from its word.
        pBase->SetConverters(HexToWordConverter(0xFF000u), HexToTextConverter(0xFF000u));
        m_bindings.push_back(std::move(pBase));
        m_bindings.push_back(std::make_unique<C_VarRadio>(IDC_VOLT_FIRST, &m_nVoltage, &m_dwConfig0, 0xC00u,
                                                          VarRadioTable({1, 3, 0, 2})));
        // The words already have their initial values when the constructor body runs, so the
        // members match them before the dialog is shown.
        for (auto& binding : m_bindings)
            binding->ConfigToMember();
    }

    void MembersToConfig()
    {
        // Results are ignored, so one refused binding does not keep the later ones from writing
        // their fields.
        for (auto& binding : m_bindings)
            binding->MemberToConfig();
    }

    quint32 m_dwConfig0 = 0xFFFFFB7Du; // lock bit 1 clear, boot bit 7 clear, voltage field 2
    quint32 m_dwConfig1 = 0xFFF0EFFFu; // base field 0x0E
    int m_nLock = -1;
    QString m_strBoot;
    QString m_strBase;
    int m_nVoltage = -9;

protected:
    bool OnInitDialog() override
    {
        // The list is filled before the base class initializes the dialog, so the boot text has an
        // item to match when the members reach the controls.
        for (const QString& item : kBootItems)
            ComboAddString(IDC_BOOT, item);
        return Dialog::OnInitDialog();
    }

    void DoDataExchange(DataExchange* pDX) override
    {
        // One function serves both directions; pDX says whether members go to controls or controls
        // to members.
        for (auto& binding : m_bindings)
            DDX_VarControl(pDX, binding.get());
    }

private:
    static DialogTemplate MakeTemplate()
    {
        DialogTemplate tmpl(IDD_BINDINGS, QStringLiteral("Bindings"), 200, 120);
        tmpl.CheckBox(IDC_LOCK, QStringLiteral("Lock"), 5, 5, 60, 10);
        tmpl.ComboList(IDC_BOOT, 5, 20, 60, 40);
        tmpl.Edit(IDC_BASE, 5, 35, 60, 12);
        // The group flag here and the one on the OK button enclose the four radio buttons. Their
        // ids must be consecutive, because the binding knows only the first one and the member
        // holds the offset from it.
        tmpl.RadioButton(IDC_VOLT_FIRST, QStringLiteral("A"), 5, 50, 40, 10).Group();
        tmpl.RadioButton(IDC_VOLT_FIRST + 1, QStringLiteral("B"), 5, 60, 40, 10);
        tmpl.RadioButton(IDC_VOLT_FIRST + 2, QStringLiteral("C"), 5, 70, 40, 10);
        tmpl.RadioButton(IDC_VOLT_FIRST + 3, QStringLiteral("D"), 5, 80, 40, 10);
        tmpl.DefPushButton(IDOK, QStringLiteral("OK"), 140, 100, 50, 14).Group();
        return tmpl;
    }

    // Owns the bindings. They point at the members of this very object, so the dialog must not be
    // copied or moved.
    std::vector<std::unique_ptr<I_VarControl>> m_bindings;
};

} // namespace

TEST(VarDataExchange, MembersReachTheControlsAndUserChangesComeBack)
{
    ScriptedUi ui;
    BindingsDialog dlg;
    ASSERT_EQ(dlg.m_nLock, 1);                      // inverted: bit clear shows checked
    ASSERT_EQ(dlg.m_strBoot, QStringLiteral("LDROM"));
    ASSERT_EQ(dlg.m_strBase, QStringLiteral("0000E000"));
    ASSERT_EQ(dlg.m_nVoltage, 3);                   // field 2 is index 3 of {1,3,0,2}

    // The expectations in the script count only if it ran, so this flag is checked after DoModal;
    // otherwise a dialog that never opened would go unnoticed there.
    bool bScriptRan = false;
    ui.OnDialog(IDD_BINDINGS, [&](DialogDriver& d) {
        bScriptRan = true;
        // Members to controls, as the dialog opened.
        EXPECT_TRUE(d.IsChecked(IDC_LOCK));
        EXPECT_EQ(d.SelectedItem(IDC_BOOT), QStringLiteral("LDROM"));
        EXPECT_EQ(d.Text(IDC_BASE), QStringLiteral("0000E000"));
        EXPECT_FALSE(d.IsChecked(IDC_VOLT_FIRST + 2));
        EXPECT_TRUE(d.IsChecked(IDC_VOLT_FIRST + 3));

        // The user changes every control, then accepts.
        d.Click(IDC_LOCK);
        d.Select(IDC_BOOT, QStringLiteral("APROM"));
        // Selects the whole text from 0 to the end (-1), so that the typing below replaces
        // 0000E000 and does not add to it.
        d.SelectText(IDC_BASE, 0, -1);
        d.Type(IDC_BASE, QStringLiteral("1F000"));
        d.Click(IDC_VOLT_FIRST + 1);
        d.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_TRUE(bScriptRan);

    // Controls to members.
    EXPECT_EQ(dlg.m_nLock, 0);
    EXPECT_EQ(dlg.m_strBoot, QStringLiteral("APROM"));
    // The text comes back as typed. The eight-digit form appears only when it is read from the
    // word again.
    EXPECT_EQ(dlg.m_strBase, QStringLiteral("1F000"));
    EXPECT_EQ(dlg.m_nVoltage, 1);

    dlg.MembersToConfig();
    // Unchecking the inverted lock sets bit 1, APROM sets bit 7, and radio index 1 maps to 3,
    // which sets bits 10 and 11. Those were the only zero bits of 0xFFFFFB7D.
    EXPECT_EQ(dlg.m_dwConfig0, 0xFFFFFFFFu);        // lock set (unchecked), APROM, voltage value 3
    EXPECT_EQ(dlg.m_dwConfig1, 0xFFF1FFFFu);
}

TEST(VarDataExchange, NoCheckedRadioReadsAsMinusOneAndIsRefused)
{
    ScriptedUi ui;
    BindingsDialog dlg;
    // Replaces the index 3 that the constructor read from the word, so the dialog opens with an
    // empty selection.
    dlg.m_nVoltage = -1; // shown as no button checked
    ui.OnDialog(IDD_BINDINGS, [&](DialogDriver& d) {
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(d.IsChecked(IDC_VOLT_FIRST + i)) << i;
        d.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nVoltage, -1);
    // The other bindings still apply; the radio field keeps its bits.
    dlg.MembersToConfig();
    // The field started as 2, which is 0x800 under the mask 0xC00. Storing -1 would have changed
    // these bits.
    EXPECT_EQ(dlg.m_dwConfig0 & 0xC00u, 0x800u);
    EXPECT_EQ(dlg.m_dwConfig0 & 0x2u, 0u); // lock still shown checked: bit cleared
}
