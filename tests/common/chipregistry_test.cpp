// The chip item registry: one item per chip name, one shared document, and
// one message per chip for a missing file or a chip that cannot be loaded.

#include "ChipItemRegistry.h"
#include "EncryptNewPC1.h"
#include "ItemProperty.h"
#include "KestraBuildConfig.h"
#include "ModuleInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

// Each test gets a module folder of its own that starts empty, so a chip file exists only once the
// test has written one. The registry, its reporter and the module folder are reached through free
// functions and outlive a test, which is why both ends of the fixture reset them.
class ChipRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        SetModuleFolderForTesting(m_dir.path());
        ResetChipItemRegistryForTesting();
        // Keeps each report in order instead of showing it. The lambda holds the fixture's this
        // pointer, so it must not stay set longer than the fixture lives.
        SetChipItemReporter([this](const QString& message) { m_messages << message; });
    }
    void TearDown() override
    {
        ResetChipItemRegistryForTesting();
        // Taken away before the fixture is destroyed; a report from a later test would otherwise
        // write into a dead m_messages.
        SetChipItemReporter(nullptr);
        SetModuleFolderForTesting(QString());
    }

    QString CfgPath() { return m_dir.filePath(Q("ChipProperty.cfg")); }
    // Truncation makes a second call replace the whole file. The QFile destructor flushes and
    // closes on return, so the registry reads complete content afterwards.
    void WriteCfg(const QByteArray& bytes)
    {
        QFile file(CfgPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // Goes through a plain file because the engine works from path to path. The tests that use it
    // expect the registry to load the result without being given a password.
    void WriteEncipheredCfg(const QByteArray& ini)
    {
        const QString plain = m_dir.filePath(Q("plain.ini"));
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
        // Closed by hand, since the QFile is still in scope when the engine opens the same path;
        // bytes left in its buffer would be missing from the enciphered file.
        file.close();
        C_EncryptNewPC1 engine;
        ASSERT_EQ(engine.EncryptFile(plain, CfgPath(), KESTRA_CHIP_PROPERTY_PASSWORD, nullptr), 0);
        QFile::remove(plain);
    }

    QTemporaryDir m_dir;
    QStringList m_messages;
};

TEST_F(ChipRegistry, MissingFileGivesAnEmptyItemAndOneMessage)
{
    I_ItemProperty* chip = GetChipItem(Q("VX31A64D"));
    ASSERT_NE(chip, nullptr);
    EXPECT_FALSE(chip->IsValid());
    // An empty item answers a string query with a null pointer, not with an empty string, so a
    // caller has to check before using it.
    EXPECT_EQ(chip->GetString(Q("ApRomSize")), nullptr);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QStringLiteral("Cannot find file %1 to load chip item info[VX31A64D]").arg(CfgPath()));

    // The same pointer comes back: the empty item itself is kept, and that is why no second
    // message follows.
    EXPECT_EQ(GetChipItem(Q("VX31A64D")), chip);
    EXPECT_EQ(m_messages.size(), 1) << "the second request is silent";
}

TEST_F(ChipRegistry, ChipsShareOneDocumentAndMissingSectionsAreReportedOnce)
{
    WriteEncipheredCfg("[Root]\nAvailableChips = {A, B}\n[A]\nSize = 1\n[B]\nSize = 2\n");
    I_ItemProperty* root = GetChipItem(Q("Root"));
    ASSERT_TRUE(root->IsValid());
    I_ItemProperty* a = GetChipItem(Q("A"));
    I_ItemProperty* b = GetChipItem(Q("B"));
    EXPECT_TRUE(a->IsValid());
    EXPECT_EQ(b->GetUInt(Q("Size")), 2u);
    // The registry hands out the interface, while Document() is asked of the concrete class, hence
    // the casts. Equal results mean that the file was turned into one document for all three
    // items.
    const auto* rootItem = dynamic_cast<C_ItemProperty*>(root);
    ASSERT_NE(rootItem, nullptr);
    EXPECT_EQ(dynamic_cast<C_ItemProperty*>(a)->Document(), rootItem->Document());
    EXPECT_EQ(dynamic_cast<C_ItemProperty*>(b)->Document(), rootItem->Document());
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();

    // Names are exact: "a" is another entry, valid since sections ignore case.
    I_ItemProperty* lower = GetChipItem(Q("a"));
    EXPECT_NE(lower, a);
    EXPECT_TRUE(lower->IsValid());

    I_ItemProperty* ghost = GetChipItem(Q("Ghost"));
    EXPECT_FALSE(ghost->IsValid());
    EXPECT_EQ(GetChipItem(Q("Ghost")), ghost);
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QStringLiteral("Fail to load chip item [Ghost] from file %1").arg(CfgPath()));
}

TEST_F(ChipRegistry, DamagedFileIsReportedOncePerChip)
{
    // The file is 44 bytes long: the letters WENC and forty equal bytes. It is taken for an
    // enciphered file and refused as such, not read as plain ini text.
    WriteCfg(QByteArray("WENC") + QByteArray(40, '\x11'));
    // Two rounds over two chips make four requests but only two messages, since the second round
    // gets the items already kept.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(GetChipItem(Q("A"))->IsValid());
        EXPECT_FALSE(GetChipItem(Q("B"))->IsValid());
    }
    // Each message says why the file did not load, after naming the chip.
    const QString reason = QStringLiteral("\nCannot decipher %1 (code 6)").arg(CfgPath());
    // Comparing whole lists checks the number, the order and the text of the messages at once.
    EXPECT_EQ(m_messages, QStringList({QStringLiteral("Fail to load chip item [A] from file %1").arg(CfgPath()) + reason,
                                       QStringLiteral("Fail to load chip item [B] from file %1").arg(CfgPath()) + reason}));
}

TEST_F(ChipRegistry, ChipAfterAFailedLoadReadsTheFileAgain)
{
    // A is asked for while there is no file, which gives the single message counted at the end and
    // fixes A as an empty item.
    EXPECT_FALSE(GetChipItem(Q("A"))->IsValid());
    // The file now has A with 7 and B with 8. B is a new name, so its request tries the file again
    // and gets 8; A keeps its empty item although its section now exists. Plain ini text is
    // accepted as well as enciphered.
    WriteCfg("[A]\nSize = 7\n[B]\nSize = 8\n");
    EXPECT_EQ(GetChipItem(Q("B"))->GetUInt(Q("Size")), 8u);
    EXPECT_FALSE(GetChipItem(Q("A"))->IsValid()) << "kept as first answered";
    EXPECT_EQ(m_messages.size(), 1);
}

TEST_F(ChipRegistry, ResetStartsAgainFromTheFile)
{
    EXPECT_FALSE(GetChipItem(Q("A"))->IsValid());
    WriteCfg("[A]\nSize = 7\n");
    // Drops the kept empty item, so the next request for A reads the file and finds 7. The one
    // message dates from before the reset.
    ResetChipItemRegistryForTesting();
    EXPECT_EQ(GetChipItem(Q("A"))->GetUInt(Q("Size")), 7u);
    EXPECT_EQ(m_messages.size(), 1);
}

TEST_F(ChipRegistry, TheRootReadsTheFileOnceForItselfAndTheChips)
{
    WriteEncipheredCfg("[Root]\nAvailableChips = {A}\n[A]\nSize = 1\n");
    C_ItemProperty* root = GetChipPropertyRoot(Q("Root"));
    ASSERT_TRUE(root->IsValid());
    int count = 0;
    ASSERT_NE(root->GetStringList(Q("AvailableChips"), &count), nullptr);
    EXPECT_EQ(count, 1);
    // Whatever the file says now, the chips answer from the one reading.
    WriteCfg("[A]\nSize = 9\n");
    // The file now says 9, so an answer of 1 can only come from the document that the root loaded.
    I_ItemProperty* a = GetChipItem(Q("A"));
    EXPECT_EQ(a->GetUInt(Q("Size")), 1u);
    EXPECT_EQ(dynamic_cast<C_ItemProperty*>(a)->Document(), root->Document());
    EXPECT_EQ(GetChipPropertyRoot(Q("Root")), root);
    // Another root name is another item on the same document.
    C_ItemProperty* other = GetChipPropertyRoot(Q("A"));
    EXPECT_NE(other, root);
    EXPECT_EQ(other->Document(), root->Document());
    EXPECT_FALSE(GetChipPropertyRoot(Q("NoSuchRoot"))->IsValid());
    EXPECT_TRUE(m_messages.isEmpty()) << "a root is never reported: " << m_messages.join(u'\n').toStdString();
}

TEST_F(ChipRegistry, ARootThatCannotBeReadIsNotKept)
{
    const struct {
        const char* name;
        QByteArray file;  // empty: no file
    } cases[] = {{"missing file", QByteArray()}, {"damaged container", QByteArray("WENC") + QByteArray(40, '\x11')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous pass ended with a loaded document and a readable file; both have to go, or
        // this pass would not start from a failure.
        ResetChipItemRegistryForTesting();
        QFile::remove(CfgPath());
        if (!c.file.isEmpty())
            WriteCfg(c.file);
        C_ItemProperty* root = GetChipPropertyRoot(Q("Root"));
        EXPECT_FALSE(root->IsValid());
        EXPECT_EQ(root->Document(), nullptr);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
        EXPECT_TRUE(ChipPropertyFileError().isEmpty()) << "the chips' reason is theirs to give";
        // Once the file can be read, the next call reads it.
        WriteCfg("[Root]\nAvailableChips = {A}\n[A]\nSize = 3\n");
        // The pointer is fetched anew because an unreadable root is not kept; the one from the
        // failed call is not used again.
        root = GetChipPropertyRoot(Q("Root"));
        EXPECT_TRUE(root->IsValid());
        EXPECT_EQ(GetChipItem(Q("A"))->GetUInt(Q("Size")), 3u);
        EXPECT_EQ(dynamic_cast<C_ItemProperty*>(GetChipItem(Q("A")))->Document(), root->Document());
    }
}

TEST_F(ChipRegistry, APreloadedRootAnswersTheNextCallWithoutReadingAgain)
{
    // In the first row A = 1 is read ahead, the file changes to B = 2, and A still answers 1. In
    // the second row the reading ahead fails: the next call reports that failure although the file
    // is good by then, and the call after it reads B = 2.
    const struct {
        const char* name;
        QByteArray file;  // as read ahead; the file then lists B of size 2
        bool valid;       // the next call's answer
        const char* chip; // a chip of the document the registry then keeps
        quint32 size;
    } cases[] = {{"loaded", "[Root]\nAvailableChips = {A}\n[A]\nSize = 1\n", true, "A", 1},
                 {"damaged", QByteArray("WENC") + QByteArray(40, '\x11'), false, "B", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetChipItemRegistryForTesting();
        WriteCfg(c.file);
        PreloadChipPropertyRoot(Q("Root"));
        WriteCfg("[Root]\nAvailableChips = {B}\n[B]\nSize = 2\n");
        C_ItemProperty* root = GetChipPropertyRoot(Q("Root"));
        EXPECT_EQ(bool(root->IsValid()), c.valid) << "answered from the reading ahead";
        // Only a root that loaded is kept; a failed one is read again after.
        EXPECT_TRUE(GetChipPropertyRoot(Q("Root"))->IsValid());
        EXPECT_EQ(GetChipItem(Q(c.chip))->GetUInt(Q("Size")), c.size);
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();
    }
}

} // namespace
