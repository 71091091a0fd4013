/*
 * Follows the bundled order form templates from the packed archive to a rendered form. Each case
 * takes one Family row: SetUp unpacks that family's template from FormTempl.info with 7zr, and the
 * tests then compare it with the source tree, match its ChipConfig tags against kValueTable, and
 * render it into a temporary directory. UsedKeys and ValueFor tie filling and checking together,
 * since both sides derive the same value from the same key. Cases share no state, as each fixture
 * extracts its own copy of the text.
 */
#include "CodeGenModule.h"
#include "CodeGenTestSupport.h"
#include "TemplateTags.h"

#include "KestraBuildConfig.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Which value-table keys each family's form sets (the families' OK flows).
struct KeyRow
{
    // Spelled as in the template but without the "ChipConfig." prefix, and compared exactly, upper
    // and lower case included.
    const char* key;
    bool tq60, vx31, vx43, vx48;
};
// A column has to agree with its template in both directions, because the key test compares whole
// sets. SpiFlashFile is false for tq60, so a tag for it in FormTQ600 fails just as a missing
// PartNo tag would.
const KeyRow kValueTable[] = {
    {"Config0", true, true, true, true},
    {"Config1", true, true, true, true},
    {"PartNo", true, true, true, true},
    {"CustomerCodeChip", false, true, true, false},
    {"CustomerCode", true, true, true, true},
    {"CustomerName", true, true, true, true},
    {"ApRomFile", true, true, true, true},
    {"LdRomFile", true, true, true, true},
    {"SpiFlashFile", false, true, true, true},
    {"DataFlashFile", true, true, true, true},
    {"CheckSum_Aprom", true, true, true, true},
    {"CheckSum_Ldrom", true, true, true, true},
    {"CheckSum_SpiFlash", false, true, true, true},
    {"CheckSum_DataFlash", true, true, true, true},
    {"CRC32_Aprom", true, true, true, true},
    {"CRC32_Ldrom", true, true, true, true},
    {"CRC32_SpiFlash", false, true, true, true},
    {"CRC32_DataFlash", true, true, true, true},
    // Set for VX48 too; its template explains the naming rule instead.
    {"ApRomArchiveName", true, true, true, false},
    {"LdRomArchiveName", true, true, true, false},
    {"SpiFlashArchiveName", false, true, true, false},
    {"DataFlashArchiveName", true, true, true, false},
};

// One test parameter. The column is a pointer to a KeyRow member, so the same loop reads the flag
// of whichever family is under test.
struct Family
{
    // Serves as archive entry name, source file name, the name given to the engine and the test
    // name suffix, so it must also keep to the letters, digits and underscores that gtest accepts
    // in names.
    const char* templateName;
    bool KeyRow::*column;
    const char* familyLine; // the form's title line names the family
};
const Family kFamilies[] = {
    {"FormTQ600", &KeyRow::tq60, "CHIP ORDER REQUEST FORM - TQ60 FAMILY"},
    {"FormVX31", &KeyRow::vx31, "CHIP ORDER REQUEST FORM - VX31 FAMILY"},
    {"FormVX43", &KeyRow::vx43, "CHIP ORDER REQUEST FORM - VX43 FAMILY"},
    {"FormVX48", &KeyRow::vx48, "CHIP ORDER REQUEST FORM - VX48 FAMILY"},
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Family;
// otherwise a failure would print the parameter as raw bytes.
void PrintTo(const Family& f, std::ostream* os)
{
    *os << f.templateName;
}

// For FormTQ600 this leaves out CustomerCodeChip and the four SpiFlash rows.
QStringList FamilyKeys(const Family& f)
{
    QStringList keys;
    for (const KeyRow& row : kValueTable)
        if (row.*(f.column))
            keys << row.key;
    return keys;
}

// Ignores the family columns: a key of another family still counts as a shared key, so it reaches
// the set comparison and fails there instead of passing for an addition.
bool IsTableKey(const std::string& key)
{
    for (const KeyRow& row : kValueTable)
        if (key == row.key)
            return true;
    return false;
}

// The keys the families add after the shared ones, as the template guide
// names them ("`OptBoot`").
std::set<std::string> DocumentedAddedKeys()
{
    // A guide that cannot be opened gives an empty set, which makes any added key fail as
    // undocumented.
    QFile guide(KESTRA_SOURCE_DIR "/data/templates/README.md");
    std::set<std::string> keys;
    if (!guide.open(QIODevice::ReadOnly))
        return keys;
    const QString text = QString::fromUtf8(guide.readAll());
    // The backquotes must be there but stay outside the capture, so `OptBoot` yields OptBoot and a
    // name in plain prose does not count as documented.
    static const QRegularExpression name(QStringLiteral("`(Opt[A-Za-z0-9_]+)`"));
    for (auto it = name.globalMatch(text); it.hasNext();)
        keys.insert(it.next().captured(1).toStdString());
    return keys;
}

// The value names a template uses, without the table name.
std::set<std::string> UsedKeys(const QByteArray& text)
{
    // The set folds repeated tags into one key. "ChipConfig.PartNo" becomes "PartNo"; a tag with
    // another prefix is skipped here and reported by the key test.
    std::set<std::string> used;
    for (const TemplateTag& tag : ScanTemplateTags(text.toStdString()))
        if (tag.name.rfind("ChipConfig.", 0) == 0)
            used.insert(tag.name.substr(std::string("ChipConfig.").size()));
    return used;
}

// A distinct value per key, with what a form must carry through untouched.
QString ValueFor(const QString& key)
{
    // Markup characters and non-ASCII letters show whether the engine escapes a value or loses its
    // encoding.
    if (key == "CustomerName")
        return QString::fromUtf8("A&B <1> Café €");
    if (key.endsWith("File"))
        return "/home/user/My Images/" + key + ".bin";
    // The dash keeps one value from hiding in another: "CustomerCode-value" is not part of
    // "CustomerCodeChip-value".
    return key + "-value";
}

// Returns the unpacked bytes, or nothing with the reason in *pProblem when 7zr fails. pProblem
// must not be null and is left alone on success.
QByteArray ExtractTemplate(const QString& strName, QString* pProblem)
{
    QProcess process;
    // With the null device as input, 7zr reads end of file instead of waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(KESTRA_7ZR_PATH, {"e", KESTRA_BIN_DIR "/FormTempl.info", "-so",
                                    QStringLiteral("-p") + KESTRA_TEMPLATE_PASSWORD, "--", strName});
    // The wait also fails when the program could not start. The exit status is tested before the
    // exit code, which has no meaning after a crash.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *pProblem = "7zr failed: " + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    return process.readAllStandardOutput();
}

class BundledTemplate : public ::testing::TestWithParam<Family>
{
protected:
    void SetUp() override
    {
        QString strProblem;
        m_text = ExtractTemplate(GetParam().templateName, &strProblem);
        // A fatal failure in SetUp skips the test body, so the tests may rely on a non-empty
        // m_text.
        ASSERT_FALSE(m_text.isEmpty()) << strProblem.toStdString();
        ASSERT_TRUE(m_dir.isValid());
    }

    // Renders with every key of the family set as ValueFor gives, then with
    // the overrides applied.
    QByteArray Render(const QList<std::pair<QString, QString>>& overrides = {})
    {
        I_CodeGenModule* pEngine = NewCodeGenModule();
        I_CodeGenTable* pTable = pEngine->NewTable();
        // The keys come from the template and not from kValueTable, so keys that a family adds get
        // a value too.
        for (const std::string& key : UsedKeys(m_text))
            pTable->SetValue(U16(QString::fromStdString(key)), U16(ValueFor(QString::fromStdString(key))));
        for (const auto& [key, value] : overrides)
            pTable->SetValue(U16(key), U16(value));
        pEngine->AddTable(u"ChipConfig", pTable);
        const QString strPath = m_dir.filePath("form.frm");
        // Zero means failure, and the error text has to be read before Release. The check is not
        // fatal because a function returning a value cannot use ASSERT, and the engine still has
        // to be released.
        const int nResult = pEngine->Render(m_text.constData(), U16(strPath), U16(GetParam().templateName));
        EXPECT_NE(nResult, 0) << ErrorOf(pEngine).toStdString();
        pEngine->Release();
        return ReadAll(strPath);
    }

    QByteArray m_text;
    QTemporaryDir m_dir;
};

TEST_P(BundledTemplate, IsPackedUnchangedWithCrLfLineEnds)
{
    EXPECT_EQ(m_text, ReadAll(QString(KESTRA_SOURCE_DIR "/data/templates/") + GetParam().templateName));
    // Equal counts mean that no line feed stands without its carriage return. The next check keeps
    // a text without line ends from passing as 0 == 0.
    EXPECT_EQ(m_text.count('\n'), m_text.count("\r\n"));
    EXPECT_GT(m_text.count("\r\n"), 20);
    EXPECT_TRUE(IsValidUtf8(m_text));
}

// Every shared key of the family and none of another family's; besides
// them only keys a family adds, each documented in the template guide.
TEST_P(BundledTemplate, UsesTheFamilysKeysAndOnlyDocumentedAdditions)
{
    std::set<std::string> shared;
    for (const TemplateTag& tag : ScanTemplateTags(m_text.toStdString())) {
        EXPECT_EQ(tag.name.rfind("ChipConfig.", 0), 0u) << tag.name;
        const std::string key = tag.name.substr(std::string("ChipConfig.").size());
        if (IsTableKey(key))
            shared.insert(key);
        else
            EXPECT_EQ(DocumentedAddedKeys().count(key), 1u) << key << " is not in data/templates/README.md";
    }
    std::set<std::string> expected;
    for (const QString& key : FamilyKeys(GetParam()))
        expected.insert(key.toStdString());
    EXPECT_EQ(shared, expected);
}

TEST_P(BundledTemplate, RendersAReadableFormWithEveryValue)
{
    const QByteArray form = Render();
    ASSERT_FALSE(form.isEmpty());
    EXPECT_TRUE(IsValidUtf8(form));
    // A "{{" left in the form would be a tag the engine did not replace.
    EXPECT_FALSE(form.contains("{{")) << form.constData();
    EXPECT_EQ(form.count('\n'), form.count("\r\n"));
    EXPECT_TRUE(form.contains(GetParam().familyLine));

    const QString text = QString::fromUtf8(form);
    for (const std::string& key : UsedKeys(m_text))
        EXPECT_TRUE(text.contains(ValueFor(QString::fromStdString(key)))) << key;
    // Labels and values stand on one line, as the reader at Corvane sees them.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Customer name           : A&B <1> Café €\r\n")));
    EXPECT_TRUE(text.contains("Part number             : PartNo-value\r\n"));
    EXPECT_TRUE(text.contains("Config0                 : Config0-value\r\n"));
    EXPECT_TRUE(text.contains("Config1                 : Config1-value\r\n"));
    // The three lines are matched as one block, so a checksum printed under the wrong image fails
    // even though its value is somewhere in the form.
    EXPECT_TRUE(text.contains("    File                  : /home/user/My Images/ApRomFile.bin\r\n"
                              "    Checksum              : CheckSum_Aprom-value\r\n"
                              "    CRC-32                : CRC32_Aprom-value\r\n"));
    EXPECT_FALSE(text.contains("(not used)"));
}

TEST_P(BundledTemplate, MarksImagesThatWereNotChosen)
{
    // An empty file name is what brings up the "(not used)" mark; the zero sums are printed as
    // given. This relies on a later SetValue replacing the earlier one for the same key.
    const QString text = QString::fromUtf8(
        Render({{"LdRomFile", ""}, {"CheckSum_Ldrom", "0x0000"}, {"CRC32_Ldrom", "0x00000000"}}));
    EXPECT_TRUE(text.contains("  LDROM\r\n"
                              "    File                  : (not used)\r\n"
                              "    Checksum              : 0x0000\r\n"
                              "    CRC-32                : 0x00000000\r\n"))
        << text.toStdString();
    // One mark in the whole form shows that the other images kept their file names.
    EXPECT_EQ(text.count("(not used)"), 1);
}

INSTANTIATE_TEST_SUITE_P(Families, BundledTemplate, ::testing::ValuesIn(kFamilies),
                         [](const ::testing::TestParamInfo<Family>& info) {
                             // Names the cases after the template, ending in FormVX31 for example,
                             // where the default would be an index.
                             return std::string(info.param.templateName);
                         });

} // namespace
