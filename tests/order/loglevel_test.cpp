// --log-level on kestra-order: the diagnostic log of one run on standard
// error up to the level asked for, on every command, as on the other tools;
// a level it does not know is a usage error before anything is written.

#include "OrderToolFixture.h"

#include <QFileInfo>

namespace {

const char kChip[] = "TQ600A16";
// The text stops right after the opening quote. A test can append a form path and a closing quote
// to look for one order, or count the bare text to learn how many orders were logged.
const QByteArray kOrderLine = "INFO: Order written: chip=TQ600A16 form=\"";

} // namespace

class LogLevelTest : public OrderToolTest
{
protected:
    // The image is written once per test, after the base fixture's own setup, and serves all the
    // orders the test makes.
    void SetUp() override
    {
        OrderToolTest::SetUp();
        ASSERT_TRUE(WriteTestFile(Work("app.bin"), QByteArray(2048, '\x5A')));
    }

    // Only the form path varies between calls. A second real run with the same form would be
    // refused because its archive exists, so tests that write several orders pass a new folder
    // each time.
    QStringList Make(const QString& form) const
    {
        return {"make", "--chip", kChip, "--form", Work(form), "--customer", "Acme", "--code", "0042",
                "--aprom", Work("app.bin")};
    }
};

TEST_F(LogLevelTest, LevelDecidesWhetherTheWrittenOrderIsLogged)
{
    struct Case {
        QStringList options;
        bool logged;
    };
    // Names are taken in either case, and a number works too: 4 is enough for the INFO line, while
    // warning lies below it. Without the option nothing is logged.
    const std::vector<Case> cases = {
        {{}, false},
        {{"--log-level=info"}, true},
        {{"--log-level", "4"}, true},
        {{"--log-level=TRACE", "-q"}, true},  // -q quiets the tool's own notes, not an asked-for log
        {{"--log-level=warning"}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // The counter gives o0, o1 and so on, so no run meets the archive of the one before.
        const QString form = QStringLiteral("o%1/order.frm").arg(n++);
        const ToolRun run = Tool(Make(form) << c.options);
        EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(Work(form)));
        // Comparing with the flag checks both directions: the line must be there when asked for
        // and absent otherwise.
        EXPECT_EQ(run.err.contains(kOrderLine + Work(form).toUtf8() + '"'), c.logged) << run.err.toStdString();
    }
}

TEST_F(LogLevelTest, EveryCommandTakesItAndItsOutputStaysAsItIs)
{
    ASSERT_EQ(Tool(Make("o/order.frm")).nExit, 0);
    // Each command runs twice, so none of them may leave anything behind; that is why make is
    // given --dry-run here. The diff compares the order with itself to get exit code 0.
    const std::vector<QStringList> commands = {
        {"verify", Work("o/order.frm"), "--json"},
        {"diff", Work("o/order.frm"), Work("o/order.frm")},
        {"options", kChip},
        {"decode", kChip, "0xFFFFFFFF"},
        {"chips", "--json"},
        {"make", "--from", Work("o/order.frm"), "--form", Work("again/order.frm"), "--dry-run"},
    };
    for (const QStringList& command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const ToolRun plain = Tool(command);
        const ToolRun logged = Tool(QStringList(command) << "--log-level=debug");
        EXPECT_EQ(plain.nExit, 0) << plain.err.toStdString();
        EXPECT_EQ(logged.nExit, 0) << logged.err.toStdString();
        // The log goes to standard error, so even at debug level a script reading standard output,
        // JSON included, must get the same bytes.
        EXPECT_EQ(logged.out, plain.out);
    }
    const ToolRun help = Tool({"--help"});
    EXPECT_TRUE(help.out.contains("--log-level LEVEL")) << help.out.toStdString();
}

TEST_F(LogLevelTest, BatchLogsEachOrderItWrites)
{
    const QString list = Work("list.jsonl");
    QByteArray lines;
    for (const char* form : {"b1/order.frm", "b2/order.frm"})
        lines += QJsonDocument(QJsonObject{{"chip", kChip}, {"form", Work(form)}, {"customer", "Acme"},
                                           {"code", "0042"}, {"aprom", Work("app.bin")}})
                     .toJson(QJsonDocument::Compact) + '\n';
    ASSERT_TRUE(WriteTestFile(list, lines));
    // Here the option stands before the command name, while the other tests put it last; both
    // places must work.
    const ToolRun run = Tool({"--log-level=info", "batch", list});
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_EQ(run.err.count(kOrderLine), 2) << run.err.toStdString();
}

TEST_F(LogLevelTest, AnUnknownLevelIsAUsageErrorAndWritesNothing)
{
    // The value 6x starts with a digit but is no number as a whole, so a parser that stops at the
    // first odd character would wrongly accept it.
    for (const char* value : {"loud", "fatal", "", "6x"}) {
        SCOPED_TRACE(value);
        const ToolRun run = Tool(Make("bad/order.frm") << QStringLiteral("--log-level=") + value);
        EXPECT_EQ(run.nExit, 2);
        // The message must come first on standard error, before anything else the tool might
        // print.
        EXPECT_TRUE(run.err.startsWith(QByteArray("kestra-order: --log-level takes FETAL, ERROR, WARNING, INFO, DEBUG, "
                                                  "TRACE or a number, not \"") + value + "\"\n"))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // The folder is checked rather than the form, since make creates missing folders and must
        // not get that far.
        EXPECT_FALSE(QFileInfo::exists(Work("bad")));
    }
}
