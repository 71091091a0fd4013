/*
 * Runs the template engine through its I_CodeGenModule interface: tables of values go in, Render
 * takes a template text, an output path and a name, and the tests then look at the result code,
 * the error text and the files left in a temporary folder. The CodeGenEngine fixture gives each
 * test a fresh engine and an empty folder, with the table ChipConfig already filled. Bad templates
 * run as one parameterised test over a table of cases. RenderedAsParsed renders the same text with
 * the mustache library directly, as a yardstick for the engine's output. The error text belongs to
 * the latest Render, so tests read it before rendering again.
 */
#include "CodeGenModule.h"
#include "CodeGenTestSupport.h"
#include "FileSizeLimit.h"
#include "TemplateTags.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <kainjow/mustache.hpp>

#include <memory>

namespace {

// An engine is given back through Release, never through delete, so unique_ptr needs this deleter.
// It is not called for a null pointer.
struct EngineDeleter
{
    void operator()(I_CodeGenModule* p) const { p->Release(); }
};
using EnginePtr = std::unique_ptr<I_CodeGenModule, EngineDeleter>;

// Fixture for the engine tests. The values of ChipConfig are chosen for their edge cases:
// CustomerName holds characters that HTML escaping would change, and Empty is set but has no text,
// which differs from a name that was never set.
class CodeGenEngine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A new engine for each test, so tables and error text cannot carry over from one test to
        // the next.
        m_engine.reset(NewCodeGenModule());
        AddValues(m_engine.get(), "ChipConfig",
                  {{"PartNo", "VX3100A"}, {"CustomerName", "A&B <1>"}, {"Empty", ""}});
    }

    QString Path(const QString& strName) const { return m_dir.filePath(strName); }

    // The template goes in as a plain C string without a length, so a zero byte inside text would
    // end it early. strName is the name the engine puts in front of its error texts, as in
    // "FormVX31: ".
    int Render(const QByteArray& text, const QString& strPath, const QString& strName = "FormVX31")
    {
        return m_engine->Render(text.constData(), U16(strPath), U16(strName));
    }

    // Hidden files are listed too, so that a leftover temporary whose name starts with a dot is
    // also noticed. Folders are not listed.
    QStringList Entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // Declared before m_engine, so it is destroyed after it: the engine is released while the
    // folder still exists.
    QTemporaryDir m_dir;
    EnginePtr m_engine;
};

TEST_F(CodeGenEngine, RendersValuesUnescapedAndKeepsTheTemplatesBytes)
{
    // CR LF line ends, a standalone section line (dropped with its line end)
    // and every variable form, none of which may HTML-escape.
    const QByteArray text = "Part: {{ChipConfig.PartNo}}\r\n"
                            "{{#ChipConfig.PartNo}}\r\n"
                            "A {{ChipConfig.CustomerName}}|{{{ChipConfig.CustomerName}}}|{{& ChipConfig.CustomerName}}\r\n"
                            "{{/ChipConfig.PartNo}}\r\n"
                            "{{! a comment }}end";
    ASSERT_NE(Render(text, Path("out.frm")), 0) << ErrorOf(m_engine.get()).toStdString();
    // The two section lines leave nothing behind, not even their CR LF, while the line between
    // them keeps its own. The comment tag prints nothing, so "end" follows directly.
    EXPECT_EQ(ReadAll(Path("out.frm")), QByteArray("Part: VX3100A\r\nA A&B <1>|A&B <1>|A&B <1>\r\nend"));
    EXPECT_TRUE(ErrorOf(m_engine.get()).isEmpty());
}

TEST_F(CodeGenEngine, EmptyValueIsFalseForSections)
{
    // Only two of the four pieces leave output: the variable prints nothing between its brackets,
    // and the inverted section of Empty is shown. PartNo has text, so its inverted section stays
    // hidden.
    const QByteArray text = "[{{ChipConfig.Empty}}]"
                            "{{#ChipConfig.Empty}}shown-if-set{{/ChipConfig.Empty}}"
                            "{{^ChipConfig.Empty}}(not used){{/ChipConfig.Empty}}"
                            "{{^ChipConfig.PartNo}}never{{/ChipConfig.PartNo}}";
    ASSERT_NE(Render(text, Path("out.frm")), 0) << ErrorOf(m_engine.get()).toStdString();
    EXPECT_EQ(ReadAll(Path("out.frm")), QByteArray("[](not used)"));
}

TEST_F(CodeGenEngine, NonAsciiValuesComeOutAsUtf8)
{
    AddValues(m_engine.get(), "ChipConfig", {{"CustomerName", QString::fromUtf8("Société Générale 5 €")}});
    ASSERT_NE(Render("Kunde: {{ChipConfig.CustomerName}} ü", Path("out.frm")), 0);
    const QByteArray bytes = ReadAll(Path("out.frm"));
    // The value's é must come out as C3 A9 and its euro sign as E2 82 AC. The last two bytes, C3
    // BC, are the ü of the template's own text, which must pass through without being encoded a
    // second time.
    EXPECT_EQ(bytes, QByteArray("Kunde: Soci\xC3\xA9t\xC3\xA9 G\xC3\xA9n\xC3\xA9rale 5 \xE2\x82\xAC \xC3\xBC"));
    EXPECT_TRUE(IsValidUtf8(bytes));
}

TEST_F(CodeGenEngine, ReplacesAnExistingFileAndLeavesNoTemporaries)
{
    QFile old(Path("out.frm"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the seven bytes of the new form, so overwriting in place without cutting the
    // file would leave a visible tail.
    old.write("a much longer previous content that must vanish entirely");
    old.close();
    ASSERT_NE(Render("{{ChipConfig.PartNo}}", Path("out.frm")), 0);
    EXPECT_EQ(ReadAll(Path("out.frm")), QByteArray("VX3100A"));
    EXPECT_EQ(Entries(), QStringList{"out.frm"});
}

// Every failure: result 0, an error naming the template and the problem, no
// new file, and an existing file at the path untouched.
struct FailureCase
{
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores, as gtest demands.
    const char* label;
    QByteArray text;
    // Each part must occur somewhere in the error text; the wording between them is left open.
    QStringList expectedParts;
};

// gtest finds this by argument lookup when it prints a parameter. Without it the failure output
// would show the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.label;
}

class CodeGenEngineFailure : public CodeGenEngine, public ::testing::WithParamInterface<FailureCase>
{};

// Renders each bad template twice: first to a path with no file, then over an existing one. The
// order matters, because the folder must still be empty when the first half is checked.
TEST_P(CodeGenEngineFailure, FailsWithClearTextAndWritesNothing)
{
    const FailureCase& c = GetParam();
    ASSERT_EQ(Render(c.text, Path("new.frm")), 0);
    const QString strError = ErrorOf(m_engine.get());
    EXPECT_TRUE(strError.startsWith("FormVX31: ")) << strError.toStdString();
    for (const QString& part : c.expectedParts)
        EXPECT_TRUE(strError.contains(part)) << strError.toStdString() << " lacks " << part.toStdString();
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(",").toStdString();

    QFile existing(Path("old.frm"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("previous form");
    existing.close();
    EXPECT_EQ(Render(c.text, Path("old.frm")), 0);
    EXPECT_EQ(ReadAll(Path("old.frm")), QByteArray("previous form"));
    // Covers both halves: new.frm has not turned up late, and the second attempt left no temporary
    // beside the old file.
    EXPECT_EQ(Entries(), QStringList{"old.frm"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodeGenEngineFailure,
    ::testing::Values(
        FailureCase{"UnknownKey", "A\r\nB {{ChipConfig.Foo}}", {"unknown value ChipConfig.Foo (line 2)"}},
        FailureCase{"UnknownTable", "{{Other.PartNo}}", {"unknown value Other.PartNo"}},
        FailureCase{"NoTableName", "{{PartNo}}", {"unknown value PartNo"}},
        FailureCase{"TableAsValue", "{{ChipConfig}}", {"unknown value ChipConfig"}},
        // Names in a section that would not render are checked all the same.
        FailureCase{"InSkippedSection", "{{#ChipConfig.Empty}}{{ChipConfig.Typo}}{{/ChipConfig.Empty}}",
                    {"unknown value ChipConfig.Typo"}},
        FailureCase{"UnknownSection", "{{^ChipConfig.Nope}}x{{/ChipConfig.Nope}}", {"unknown value ChipConfig.Nope"}},
        FailureCase{"SeveralUnknown", "{{ChipConfig.A}}\n{{{ChipConfig.B}}}",
                    {"unknown values ChipConfig.A (line 1), ChipConfig.B (line 2)"}},
        FailureCase{"AfterDelimiterChange", "{{=<% %>=}}<% ChipConfig.PartNo %><%ChipConfig.Foo%>",
                    {"unknown value ChipConfig.Foo"}},
        FailureCase{"Partial", "{{> header}}", {"partial header is not supported"}},
        FailureCase{"UnclosedSection", "x\n{{#ChipConfig.PartNo}}\ny", {"syntax error", "Unclosed section", "line 2"}},
        FailureCase{"UnopenedSection", "x\n\n{{/ChipConfig.PartNo}}", {"syntax error", "Unopened section", "line 3"}},
        FailureCase{"UnclosedTag", "Part {{ChipConfig.PartNo", {"syntax error", "Unclosed tag", "line 1"}},
        FailureCase{"BadDelimiter", "{{=<%%>=}}", {"syntax error", "Invalid set delimiter"}},
        FailureCase{"NotUtf8", "caf\xE9 {{ChipConfig.PartNo}}", {"not UTF-8"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

TEST_F(CodeGenEngine, UnwritableFolderFailsNamingThePath)
{
    // A regular file standing where the folder should be stops even root.
    QFile blocker(Path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Two different causes: in the first path the parent is a file, in the second it does not
    // exist. The engine must not create the missing folder and succeed.
    for (const QString& strPath : {Path("blocker/out.frm"), Path("missing/out.frm")}) {
        EXPECT_EQ(Render("{{ChipConfig.PartNo}}", strPath), 0);
        const QString strError = ErrorOf(m_engine.get());
        EXPECT_TRUE(strError.startsWith("FormVX31: cannot write " + strPath + ": ")) << strError.toStdString();
        // Something must follow the colon, so the message gives a reason and not just the path.
        EXPECT_GT(strError.size(), QString("FormVX31: cannot write " + strPath + ": ").size());
    }
    EXPECT_EQ(Entries(), QStringList{"blocker"});
}

TEST_F(CodeGenEngine, AWriteThatCannotCompleteKeepsTheOldForm)
{
    QFile old(Path("out.frm"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous form");
    old.close();
    {
        // The output would be 31 bytes, 7 for the part number and 24 for the text after it, well
        // over the limit of 8. The old form is written before the limit starts, and the block ends
        // the limit before the file is read back.
        C_FileSizeLimit limit(8);
        // Without a limit in force the render would simply succeed, and the failure below would
        // point at the engine instead of the test's setup.
        ASSERT_TRUE(limit.Active());
        EXPECT_EQ(Render("{{ChipConfig.PartNo}} and more text than fits", Path("out.frm")), 0);
    }
    EXPECT_TRUE(ErrorOf(m_engine.get()).startsWith("FormVX31: cannot write ")) << ErrorOf(m_engine.get()).toStdString();
    EXPECT_EQ(ReadAll(Path("out.frm")), QByteArray("previous form"));
    EXPECT_EQ(Entries(), QStringList{"out.frm"});
}

TEST_F(CodeGenEngine, NullArgumentsFailWithoutCrashing)
{
    EXPECT_EQ(m_engine->Render(nullptr, U16(Path("out.frm")), u"FormVX48"), 0);
    EXPECT_EQ(ErrorOf(m_engine.get()), "FormVX48: no template text");
    // The text is present this time, so the check for the path is reached. With no name given,
    // "template" takes its place in the message.
    EXPECT_EQ(m_engine->Render("x", nullptr, nullptr), 0);
    EXPECT_EQ(ErrorOf(m_engine.get()), "template: no output path");
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(CodeGenEngine, TablesFollowTheirLatestValuesAndNames)
{
    // A later AddTable under the same name replaces the table; a value set
    // after AddTable is seen; a table the engine did not hand out is ignored.
    I_CodeGenTable* pSecond = m_engine->NewTable();
    pSecond->SetValue(u"PartNo", u"first");
    m_engine->AddTable(u"ChipConfig", pSecond);
    // Set after AddTable, so "second" in the output shows that the engine reads the table when it
    // renders and not when it is added.
    pSecond->SetValue(u"PartNo", u"second");
    // A null value still defines the name: it prints as nothing instead of failing as an unknown
    // value.
    pSecond->SetValue(u"Extra", nullptr);

    // A local object that ends before the fixture releases the engine, so an engine that kept its
    // address would be left with a dangling pointer. Had it been accepted, Extra would be unknown
    // and the render below would fail.
    C_CodeGenTable foreign;
    foreign.SetValue(u"PartNo", u"foreign");
    m_engine->AddTable(u"ChipConfig", &foreign);

    ASSERT_NE(Render("{{ChipConfig.PartNo}}[{{ChipConfig.Extra}}]", Path("out.frm")), 0)
        << ErrorOf(m_engine.get()).toStdString();
    EXPECT_EQ(ReadAll(Path("out.frm")), QByteArray("second[]"));
    // The first table is no longer reachable under that name.
    EXPECT_EQ(Render("{{ChipConfig.CustomerName}}", Path("out2.frm")), 0);
}

TEST_F(CodeGenEngine, ErrorTextIsClearedBySuccess)
{
    ASSERT_EQ(Render("{{ChipConfig.Foo}}", Path("out.frm")), 0);
    ASSERT_FALSE(ErrorOf(m_engine.get()).isEmpty());
    ASSERT_NE(Render("", Path("out.frm")), 0);
    EXPECT_TRUE(ErrorOf(m_engine.get()).isEmpty());
    // An empty template is valid and gives a file of zero bytes, so the file's existence is
    // checked apart from its contents.
    EXPECT_TRUE(QFile::exists(Path("out.frm")));
    EXPECT_EQ(ReadAll(Path("out.frm")), QByteArray());
}

// The guide: a line that holds nothing but section tags is left out with its
// line break, whether the section is shown or not.
TEST_F(CodeGenEngine, StandaloneSectionLinesVanishWhetherShownOrHidden)
{
    // Blanks and tabs before a lone tag go with its line. A closing tag on the last line has no
    // line break of its own, and the break before it stays, hence "a\r\n". A section that shares
    // its line with text loses only itself, so "a " keeps its blank and its line end.
    const struct {
        const char* what;
        QByteArray text;
        QByteArray expected;
    } cases[] = {
        {"hidden section", "a\r\n{{#ChipConfig.Empty}}\r\nX\r\n{{/ChipConfig.Empty}}\r\nb",
         "a\r\nb"},
        {"hidden inverted section", "a\r\n{{^ChipConfig.PartNo}}\r\nX\r\n{{/ChipConfig.PartNo}}\r\nb",
         "a\r\nb"},
        {"shown inverted section", "a\r\n  {{^ChipConfig.Empty}}\r\nX\r\n\t{{/ChipConfig.Empty}}\r\nb",
         "a\r\nX\r\nb"},
        {"hidden sections in a row, LF ends",
         "a\n{{#ChipConfig.Empty}}\nX\n{{/ChipConfig.Empty}}\n{{^ChipConfig.PartNo}}\nY\n{{/ChipConfig.PartNo}}\nb",
         "a\nb"},
        {"hidden section at the start", "{{#ChipConfig.Empty}}\r\nX\r\n{{/ChipConfig.Empty}}\r\nb", "b"},
        {"hidden section at the end", "a\r\n{{#ChipConfig.Empty}}\r\nX\r\n{{/ChipConfig.Empty}}", "a\r\n"},
        {"inline hidden section keeps its line", "a {{#ChipConfig.Empty}}X{{/ChipConfig.Empty}}\r\nb",
         "a \r\nb"},
        {"hidden section nested in a shown one",
         "{{#ChipConfig.PartNo}}\r\nP\r\n{{#ChipConfig.Empty}}\r\nX\r\n{{/ChipConfig.Empty}}\r\nQ\r\n"
         "{{/ChipConfig.PartNo}}\r\nb",
         "P\r\nQ\r\nb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Render(c.text, Path("out.frm")), 0) << ErrorOf(m_engine.get()).toStdString();
        EXPECT_EQ(ReadAll(Path("out.frm")), c.expected);
    }
}

// What the renderer makes of the cut template when its parser reads the text
// itself, word by word: the bytes the engine must give with SetUp's values.
std::string RenderedAsParsed(const std::string& text)
{
    namespace mustache = kainjow::mustache;
    // The library gets the text with the standalone tag lines already cut out, so the comparison
    // covers how the remaining text is rendered, not the cutting itself.
    mustache::mustache tmpl(WithoutStandaloneTagLines(text, ScanTemplateSpans(text)));
    mustache::data table(mustache::data::type::object);
    table.set("PartNo", "VX3100A");
    table.set("CustomerName", "A&B <1>");
    // Matches the empty string of SetUp: false for a section, true for an inverted one, and
    // nothing when printed. These values must be kept in step with SetUp's.
    table.set("Empty", mustache::data(mustache::data::type::bool_false));
    mustache::data root(mustache::data::type::object);
    root.set("ChipConfig", table);
    // By default the library escapes HTML in the two-brace form, which would change the & and the
    // angle brackets of CustomerName.
    tmpl.set_custom_escape([](const std::string& s) { return s; });
    return tmpl.render(root);
}

TEST_F(CodeGenEngine, TextTakenWholeRendersAsTheParserReadsIt)
{
    // Expected bytes are not written out here; they come from RenderedAsParsed. The non-ASCII
    // literal is split after \x9F because the e that follows would otherwise be read as another
    // hex digit.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"blanks, tabs and every line end", "a  b\t\tc \r\nd\re\nf   \n\n  \n"},
        {"a shown section's line that renders blank is dropped",
         "x\n  {{#ChipConfig.PartNo}}{{ChipConfig.Empty}}  {{/ChipConfig.PartNo}}\ny\n"},
        {"a hidden section between words", "one {{#ChipConfig.Empty}}two three{{/ChipConfig.Empty}} four\n"},
        {"an inverted section around text", "{{^ChipConfig.Empty}}  shown  text  {{/ChipConfig.Empty}}|\r\n"},
        {"values beside text, every form",
         "[{{ChipConfig.PartNo}}] {{{ChipConfig.CustomerName}}} {{& ChipConfig.CustomerName}}!"},
        {"a comment over two lines", "a {{! note\n  more }} b\n"},
        {"braces that are text", "}} a } b {\n"},
        {"non-ASCII text", "Gr\xC3\xB6\xC3\x9F" "e: {{ChipConfig.PartNo}} \xE2\x80\x94 ok\r\n"},
        {"changed delimiters", "{{=<% %>=}}a <%ChipConfig.PartNo%> b\n<%={{ }}=%>c {{ChipConfig.PartNo}}\n"},
        {"nested sections with text",
         "{{#ChipConfig.PartNo}}A {{#ChipConfig.CustomerName}} B {{/ChipConfig.CustomerName}} C{{/ChipConfig.PartNo}}\n"},
        {"standalone section lines among text",
         "head  line\r\n  {{#ChipConfig.PartNo}}\r\n  body  {{ChipConfig.PartNo}}\r\n{{/ChipConfig.PartNo}}\r\ntail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Render(QByteArray::fromStdString(c.text), Path("out.frm")), 0) << ErrorOf(m_engine.get()).toStdString();
        EXPECT_EQ(ReadAll(Path("out.frm")).toStdString(), RenderedAsParsed(c.text));
    }
}

TEST(TemplateTextAsValues, TakesOutTheTextBetweenTagsAndLineBreaksOrLeavesTheTemplateAlone)
{
    // No value in expected means the template is not rewritten. In the first case "ab " becomes
    // value 0 and "cd" value 1, while the tag and the CR LF between them stay in place.
    const struct {
        const char* what;
        std::string text;
        std::optional<std::string> expected;
        std::vector<std::string> texts;
    } cases[] = {
        {"text, a tag and a line end", "ab {{T.X}}\r\ncd",
         "{{" + TextValueName(0) + "}}{{T.X}}\r\n{{" + TextValueName(1) + "}}", {"ab ", "cd"}},
        {"lone line ends stay", "\n\r\n", std::string("\n\r\n"), {}},
        {"changed delimiters", "a {{=<% %>=}} b", std::nullopt, {}},
        {"a tag never closed", "a {{#T.X}} b {{T.Y", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> texts;
        EXPECT_EQ(TemplateWithTextAsValues(c.text, ScanTemplateSpans(c.text), &texts), c.expected);
        // The collected texts have a meaning only together with a rewritten template, so they are
        // not compared when there is none.
        if (c.expected) {
            EXPECT_EQ(texts, c.texts);
        }
    }
}

// Hostile templates: a huge name in a syntax error, deep nesting and sheer
// size fail with a clear error instead of taking the caller down.
TEST_F(CodeGenEngine, HostileTemplatesFailCleanly)
{
    // Each case breaks one limit only: the deep nesting is properly closed, so depth alone can
    // stop it, and the large text has no tags and is a single byte over 1024 * 1024.
    const struct {
        const char* what;
        QByteArray text;
        QString expected;
    } cases[] = {
        {"long unclosed section name", "{{#" + QByteArray(30000, 'A') + "}}", "syntax error: Unclosed section"},
        {"long unopened section name", "{{/" + QByteArray(50000, 'B') + "}}", "syntax error: Unopened section"},
        {"deep nesting", QByteArray("{{#ChipConfig.PartNo}}").repeated(10000)
                             + QByteArray("{{/ChipConfig.PartNo}}").repeated(10000),
         "sections nested deeper than"},
        {"too large", QByteArray(1024 * 1024 + 1, 'x'), "larger than"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Render(c.text, Path("out.frm")), 0);
        const QString error = ErrorOf(m_engine.get());
        EXPECT_TRUE(error.contains(c.expected)) << error.left(300).toStdString();
        // A quoted name is shortened; the error stays readable.
        EXPECT_LT(error.size(), 300) << error.left(300).toStdString();
        EXPECT_TRUE(Entries().isEmpty());
    }
    // At the limits a template still renders.
    const QByteArray nested = QByteArray("{{#ChipConfig.PartNo}}").repeated(64) + "x"
                            + QByteArray("{{/ChipConfig.PartNo}}").repeated(64);
    ASSERT_NE(Render(nested, Path("out.frm")), 0) << ErrorOf(m_engine.get()).toStdString();
    // PartNo has text, so all 64 nested sections are shown, and each renders its content once,
    // leaving a single x.
    EXPECT_EQ(ReadAll(Path("out.frm")), QByteArray("x"));
    ASSERT_NE(Render(QByteArray(1024 * 1024, 'y'), Path("big.frm")), 0) << ErrorOf(m_engine.get()).toStdString();
}

} // namespace
