// The bundled chip property data: the enciphered file beside the programs,
// the rules the dialogs and the application rely on, and the chip lister.

#include "ChipItemRegistry.h"
#include "IniDocument.h"
#include "ItemProperty.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace {

QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

// The paths below are built from kBinDir during static initialization, which runs in order of
// definition, so it has to stay above them.
const QString kBinDir = QStringLiteral(KESTRA_BIN_DIR);
const QString kCfgPath = kBinDir + QStringLiteral("/ChipProperty.cfg");
const QString kIniPath = QStringLiteral(KESTRA_SOURCE_DIR "/data/ChipProperty.ini");
// The names asked of IsA. F065 is left out because it divides the VX36 chips further, and a chip
// is expected to match exactly one name here.
const char* const kFamilies[] = {"VX36", "VX31", "VX48", "VX43", "TQ600"};

// VX36 parts whose option mask is 0x97A00002; they use the F065 form.
const std::set<QString> kF065Parts = {
    Q("VX36F065"), Q("VX36F065G"), Q("VX36C065"), Q("VX36U08A"), Q("VX36U16A"), Q("VX36U32A"), Q("VX36U64A"),
    Q("VX36U128"), Q("VX36U08B"), Q("VX36U16B"), Q("VX36U32B"), Q("VX36U64B"), Q("VX36U129"), Q("VX36U130")};
// The remaining VX36 parts. A VX36 chip found in neither set fails the family test, so a new part
// has to be entered in one of them.
const std::set<QString> kF072Parts = {
    Q("VX36F072"), Q("VX36H064"), Q("VX36H16A"), Q("VX36F072G"), Q("VX36S64A"), Q("VX36C072"), Q("VX36C072G"),
    Q("VX36P072"), Q("VX36P072G"), Q("VX36S08A"), Q("VX36S16A"), Q("VX36S32A"), Q("VX36S08B"), Q("VX36S16B"),
    Q("VX36S32B"), Q("VX36S64B")};

// Copies the item's array into a list. A missing key (null) gives an empty list, so callers cannot
// tell it from a key with no entries.
QStringList List(I_ItemProperty* item, const char* key)
{
    int count = 0;
    const QString* values = item->GetStringList(Q(key), &count);
    return values ? QStringList(values, values + count) : QStringList();
}

// The family a chip's name says it belongs to.
QString FamilyByName(const QString& chip)
{
    // The family name has one more character than the chip prefix, so a TQ60 chip maps to TQ600;
    // for the others the first four characters do, as VX36U16A gives VX36.
    return chip.startsWith(Q("TQ60")) ? Q("TQ600") : chip.left(4);
}

// The registry is set up once for the whole suite, so its tests share the loaded chips and the
// messages collected in s_messages.
class BundledData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder is set before the reset, so that the next lookup starts without cached items
        // and reads the bundled file.
        SetModuleFolderForTesting(kBinDir);
        ResetChipItemRegistryForTesting();
        SetChipItemReporter([](const QString& message) { s_messages << message; });
    }
    static void TearDownTestSuite()
    {
        ResetChipItemRegistryForTesting();
        SetChipItemReporter(nullptr);
        SetModuleFolderForTesting(QString());
    }

    I_ItemProperty* Root() { return GetChipItem(KestraAppConfig(kBinDir)); }
    QStringList Chips() { return List(Root(), "AvailableChips"); }

    // Not cleared between tests: a message raised by an earlier test also fails the check that the
    // list is empty.
    static QStringList s_messages;
};
QStringList BundledData::s_messages;

TEST_F(BundledData, FileIsEncipheredAndHoldsTheSourceText)
{
    QFile file(kCfgPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kCfgPath.toStdString();
    // The tag at the front of an enciphered file; plain text would begin with a section or a
    // comment.
    EXPECT_EQ(file.read(4), QByteArrayLiteral("WENC"));
    file.close();

    // The same class loads both files, so any difference found below comes from the contents and
    // not from two ways of reading.
    C_ItemProperty deciphered(Q("AureloKestra"), kCfgPath);
    C_ItemProperty plain(Q("AureloKestra"), kIniPath);
    // Fatal, because the references below dereference both documents.
    ASSERT_NE(deciphered.Document(), nullptr) << deciphered.GetErrorText().toStdString();
    ASSERT_NE(plain.Document(), nullptr);
    const C_IniDocument& a = *deciphered.Document();
    const C_IniDocument& b = *plain.Document();
    // The build adds the digest section in front of the source's sections.
    ASSERT_EQ(a.SectionNames(), QStringList{Q("ChipPropertyDigest")} + b.SectionNames());
    for (const QString& section : b.SectionNames()) {
        // The key lists are compared in order, and a mismatch ends the test before values are
        // looked up under differing keys.
        ASSERT_EQ(a.KeyNames(section), b.KeyNames(section)) << section.toStdString();
        for (const QString& key : b.KeyNames(section))
            EXPECT_EQ(a.Value(section, key), b.Value(section, key)) << section.toStdString() << "/" << key.toStdString();
    }
}

TEST_F(BundledData, EveryChipBelongsToExactlyItsFamily)
{
    EXPECT_EQ(KestraAppConfig(kBinDir), Q("AureloKestra"));
    ASSERT_TRUE(Root()->IsValid());
    const QStringList chips = Chips();
    // The smallest total that the family minimums below allow: three chips for each of four
    // families and four for VX36, 3 * 4 + 4 = 16.
    ASSERT_GE(chips.size(), 16);
    EXPECT_EQ(QSet<QString>(chips.begin(), chips.end()).size(), chips.size()) << "no chip listed twice";

    std::map<QString, int> perFamily;
    int f065 = 0;
    for (const QString& chip : chips) {
        I_ItemProperty* item = GetChipItem(chip);
        ASSERT_TRUE(item->IsValid()) << chip.toStdString();
        // Collects every match instead of stopping at the first, so a chip that inherits from two
        // families fails as clearly as one that has none.
        QStringList families;
        for (const char* family : kFamilies) {
            if (item->IsA(Q(family)))
                families << Q(family);
        }
        EXPECT_EQ(families, QStringList{FamilyByName(chip)}) << chip.toStdString();
        ++perFamily[FamilyByName(chip)];
        if (FamilyByName(chip) == Q("VX36")) {
            const bool isF065 = kF065Parts.count(chip) > 0;
            EXPECT_TRUE(isF065 || kF072Parts.count(chip) > 0) << chip.toStdString() << " is not a VX36 part";
            EXPECT_EQ(bool(item->IsA(Q("F065"))), isF065) << chip.toStdString();
            // Adds 1 for an F065 part and 0 otherwise; the rest of the VX36 count are then F072
            // parts.
            f065 += isF065;
        } else {
            EXPECT_FALSE(item->IsA(Q("F065"))) << chip.toStdString();
        }
    }
    EXPECT_TRUE(s_messages.isEmpty()) << s_messages.join(u'\n').toStdString();
    // VX36 is checked separately below, because it needs at least one part of each of its two
    // forms.
    for (const char* family : {"TQ600", "VX31", "VX43", "VX48"})
        EXPECT_GE(perFamily[Q(family)], 3) << family;
    EXPECT_GE(perFamily[Q("VX36")], 4);
    EXPECT_GE(f065, 1);
    EXPECT_GE(perFamily[Q("VX36")] - f065, 1);
}

TEST_F(BundledData, ChipsCarryTheKeysTheDialogsRead)
{
    // Exactly eight digits, in upper case: "0x97A00002" matches, "0x97a00002" does not.
    const QRegularExpression hexWord(Q("^0x[0-9A-F]{8}$"));
    std::set<QString> familiesWithSpiFlash;
    int customerCodes = 0, dedicated = 0, otp = 0;
    for (const QString& chip : Chips()) {
        I_ItemProperty* item = GetChipItem(chip);
        const std::string name = chip.toStdString();
        const bool vx36 = item->IsA(Q("VX36"));

        // Tells a key that is missing or unreadable from one whose value is zero.
        int ok = 0;
        EXPECT_GT(item->TryGetUInt(Q("ApRomSize"), &ok), 0u) << name;
        EXPECT_TRUE(ok) << name;
        if (item->GetBool(Q("LDROM"))) {
            EXPECT_GT(item->TryGetUInt(Q("LdRomSize"), &ok), 0u) << name;
            EXPECT_TRUE(ok) << name;
        }
        int found = 0;
        // The value is ignored, since a chip may well have no data flash; what counts is that the
        // key is there.
        item->TryGetBool(Q("HasDataFlash"), &found);
        EXPECT_TRUE(found) << name;
        // The call fills found whichever way the condition goes, and the check after the block
        // uses it, so the key is required even where its value is false.
        if (item->TryGetBool(Q("HasEmbeddedSPIF"), &found)) {
            const quint32 bits = item->TryGetUInt(Q("EmbeddedSPIFSize"), &ok);
            EXPECT_TRUE(ok) << name;
            EXPECT_GT(bits, 0u) << name;
            // A whole number of bytes; a size entered with a stray digit would often fail here.
            EXPECT_EQ(bits % 8, 0u) << name << ": the size is in bits";
            familiesWithSpiFlash.insert(FamilyByName(chip));
        }
        EXPECT_TRUE(found) << name;

        const QStringList cfg = List(item, "DefaultCfg");
        // VX36 chips carry one configuration word, the others two. The two DefaultMap words belong
        // to VX36 alone, so elsewhere that list must be empty.
        EXPECT_EQ(cfg.size(), vx36 ? 1 : 2) << name;
        for (const QString& word : cfg + List(item, "DefaultMap"))
            EXPECT_TRUE(hexWord.match(word).hasMatch()) << name << ": " << word.toStdString();
        EXPECT_EQ(List(item, "DefaultMap").size(), vx36 ? 2 : 0) << name;

        EXPECT_EQ(List(item, "MultiLevelMenuGroup").size(), 2) << name;
        // Counts the chips that have the key at all; across the whole file exactly one is
        // expected.
        customerCodes += item->GetString(Q("CustomerCodeChip")) != nullptr;
        if (!List(item, "DedicatedChipFor").isEmpty()) {
            ++dedicated;
            EXPECT_EQ(List(item, "DedicatedChipFor").size(), 1) << name;
        }
        if (item->GetBool(Q("IsOTP"))) {
            ++otp;
            EXPECT_TRUE(vx36) << name;
        }
    }
    // Set equality works both ways: each of these families has a chip with embedded SPI flash, and
    // no TQ600 chip does.
    EXPECT_EQ(familiesWithSpiFlash, (std::set<QString>{Q("VX31"), Q("VX36"), Q("VX43"), Q("VX48")}));
    EXPECT_EQ(customerCodes, 1);
    EXPECT_EQ(dedicated, 1);
    EXPECT_GE(otp, 1);
}

// ---- The chip lister ---------------------------------------------------------

struct ListerRun {
    // Stays -1 when the program does not start, crashes or runs out of time, so such a run matches
    // neither of the expected codes 0 and 1.
    int code = -1;
    QString out;
    QString err;
};

ListerRun RunLister(const QString& program)
{
    QProcess process;
    process.start(program, {});
    ListerRun run;
    if (!process.waitForFinished(30000))
        return run;
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TEST_F(BundledData, ListerPrintsEveryChipWithItsFamily)
{
    const ListerRun run = RunLister(kBinDir + Q("/kestra-chips"));
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    for (const QString& chip : Chips()) {
        // Multiline mode lets ^ match at each row. The space or slash after the family ends the
        // name, so a longer one does not pass, and both "VX36" and "VX36/F065" fit. Chip names go
        // in as pattern text and must hold no special characters.
        const QRegularExpression row(QStringLiteral("^%1 +%2[ /]").arg(chip, FamilyByName(chip)),
                                     QRegularExpression::MultilineOption);
        EXPECT_TRUE(row.match(run.out).hasMatch()) << chip.toStdString() << " in\n" << run.out.toStdString();
    }
    EXPECT_TRUE(run.out.contains(Q("VX36U16A   VX36/F065")));
}

TEST(ChipLister, ReportsAMissingOrDamagedFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(Q("kestra-chips"));
    // The lister looks for ChipProperty.cfg beside itself, so a copy in an empty folder sees just
    // the file that the test puts there.
    ASSERT_TRUE(QFile::copy(kBinDir + Q("/kestra-chips"), program));
    const QString cfg = dir.filePath(Q("ChipProperty.cfg"));

    // The first run finds no file at all, which has its own message; the second finds one that
    // does not load.
    ListerRun run = RunLister(program);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot find file %1 to load chip item info[AureloKestra]").arg(cfg)))
        << run.err.toStdString();

    QFile file(cfg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The right tag followed by filler gets past the recognition of the format and fails in
    // deciphering.
    file.write(QByteArray("WENC") + QByteArray(30, '\x7F'));
    file.close();
    run = RunLister(program);
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Fail to load chip item [AureloKestra] from file %1").arg(cfg)))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// Inheritance graphs of a few hundred bytes whose unrolled search has 2^24
// paths: the lister answers them at once, and a file whose lookups would
// search more sections than any real file has is reported, not walked.
TEST(ChipLister, AnswersInheritanceThatExplodesWhenUnrolled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(Q("kestra-chips"));
    ASSERT_TRUE(QFile::copy(kBinDir + Q("/kestra-chips"), program));
    // Builds a chain of levels under S0. The template takes side, level and next level, so the
    // first case gives "[A1]" with "ISA = [A2], [A2]". With 24 levels, the two parents of S0
    // double 23 more times, which makes 2^24 paths. The last level holds the keys, so a lookup has
    // to get all the way down.
    const auto levels = [](const char* parents, int count) {
        QByteArray ini = "[AureloKestra]\nAvailableChips = {S0}\n[S0]\nISA = [A1], [B1]\n";
        for (int i = 1; i < count; ++i) {
            for (const char* side : {"A", "B"})
                ini += QString::fromLatin1(parents).arg(QLatin1String(side)).arg(i).arg(i + 1).toLatin1();
        }
        return ini + QStringLiteral("[A%1]\nApRomSize = 0x8000\n[B%1]\nLDROM = 1\n").arg(count).toLatin1();
    };
    QByteArray wide = "[AureloKestra]\nAvailableChips = {S0}\n[S0]\nISA = ";
    // None of these parents has a section of its own; the sheer number of them is what the file is
    // refused for.
    for (int i = 1; i <= 5000; ++i)
        wide += "[P" + QByteArray::number(i) + "],";
    const struct {
        const char* what;
        QByteArray ini;
        int code;
        // Searched for in the normal and error output joined, so one field serves the cases that
        // succeed and the one that fails.
        const char* shown;
    } cases[] = {
        {"the same parent twice per level", levels("[%1%2]\nISA = [A%3], [A%3]\n", 24), 0, "S0 "},
        {"two shared parents per level", levels("[%1%2]\nISA = [A%3], [B%3]\n", 20), 0, "S0 "},
        {"five thousand parents", wide + "\n", 1, "Fail to load chip item [AureloKestra]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(dir.filePath(Q("ChipProperty.cfg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written as plain text, which the lister accepts as well as the enciphered form.
        file.write(c.ini);
        file.close();
        // The time limit in RunLister is part of the test: a search that walked all the paths
        // would be cut off and come back as -1.
        const ListerRun run = RunLister(program);
        EXPECT_EQ(run.code, c.code) << run.err.toStdString();
        EXPECT_TRUE((run.out + run.err).contains(Q(c.shown))) << run.out.toStdString() << run.err.toStdString();
    }
}

} // namespace
