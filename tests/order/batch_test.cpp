// kestra-order batch: a list of orders made by one process, one JSON line
// each with its own exit code and line number, the same files as make
// writes, a bad line that stops nothing, and the run's exit code.

#include "OrderToolFixture.h"

#include <QCryptographicHash>

#include <vector>

namespace {

// Compact output holds no line breaks, so the object stays on one line of the list; the added
// newline ends it.
QByteArray Line(const QJsonObject& order)
{
    return QJsonDocument(order).toJson(QJsonDocument::Compact) + '\n';
}

// A line that fails to parse is reported but still appended, as an empty object, so the count and
// the positions in the result match the non-empty lines printed.
QList<QJsonObject> Answers(const QByteArray& out)
{
    QList<QJsonObject> answers;
    for (const QByteArray& line : out.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        answers << doc.object();
    }
    return answers;
}

} // namespace

class BatchTest : public OrderToolTest
{
protected:
    // The fields each order shares. Tests add images and switches under further keys, and the
    // image keys are spelled as make's options without their dashes.
    QJsonObject Order(const QString& chip, const QString& form) const
    {
        return {{"chip", chip}, {"form", form}, {"customer", "Acme"}, {"code", "0042"}};
    }

    // Each call writes to the same orders.jsonl, so a list holds only until the next call. That is
    // enough here, as Tool waits for its process to end.
    QString List(const QByteArray& text) const
    {
        EXPECT_TRUE(WriteTestFile(Work("orders.jsonl"), text));
        return Work("orders.jsonl");
    }

    // These names fit only orders whose form is called order.frm.
    static const QStringList& OrderFiles()
    {
        static const QStringList files = {"order.frm", "order.7z", "order_Readme.txt"};
        return files;
    }
};

TEST_F(BatchTest, EachOrderIsWhatMakeWritesAndABadLineStopsNothing)
{
    const QString aprom = MakeImage("app.bin", 0x1234, 1);
    const QString ldrom = MakeImage("boot.bin", 0x700, 2);
    const QString spi = MakeImage("spi.bin", 0x8000, 3);
    QJsonObject vx31 = Order("VX31B32F", Work("vx31/order.frm"));
    vx31["aprom"] = aprom;
    vx31["ldrom"] = ldrom;
    QJsonObject vx43 = Order("VX43F256C", Work("vx43/order.frm"));
    vx43["aprom"] = aprom;
    vx43["spiflash"] = spi;
    QJsonObject unknownKey = Order("VX31B32F", Work("bad/order.frm"));
    unknownKey["colour"] = "red";
    const QJsonObject unknownChip = Order("VX99", Work("none/order.frm"));
    QJsonObject noImage = Order("VX31B32F", Work("noimage/order.frm"));
    noImage["aprom"] = Work("missing.bin");

    // What make writes for the same two orders, at the same paths.
    QMap<QString, QByteArray> made;
    // Make runs first and its files are removed once read. Batch then starts without an archive in
    // the way, which it would refuse without "overwrite", and what is compared later can only be
    // its own output. The folders themselves stay.
    for (const QJsonObject& order : {vx31, vx43}) {
        const QString folder = QFileInfo(order["form"].toString()).absolutePath();
        ASSERT_TRUE(QDir().mkpath(folder));
        QStringList args = {"make", "-q"};
        // A key the order lacks is passed over: vx31 gives no --spiflash and vx43 no --ldrom.
        for (const char* key : {"chip", "form", "customer", "code", "aprom", "ldrom", "spiflash"})
            if (order.contains(key))
                args << QStringLiteral("--") + key << order[key].toString();
        ASSERT_EQ(Tool(args).nExit, 0);
        for (const QString& file : OrderFiles()) {
            made.insert(folder + "/" + file, Read(folder + "/" + file));
            ASSERT_TRUE(QFile::remove(folder + "/" + file));
        }
    }

    const QByteArray list = Line(vx31) + "\n" + Line(unknownKey) + "{\"chip\": \n" + Line(unknownChip)
                            + Line(noImage) + Line(vx43);
    const ToolRun run = Tool({"batch", List(list)});
    // The orders end with 0, 2, 2, 2, 1 and 0. The run ends with 2, even though a failure with 1
    // and a success come after the last 2.
    EXPECT_EQ(run.nExit, 2) << run.err.toStdString();
    const QList<QJsonObject> answers = Answers(run.out);
    const struct
    {
        int line;
        int exitCode;
        const char* message;  // part of the first message; empty: none
    } expected[] = {
        {1, 0, ""},
        {3, 2, "unknown key \"colour\""},
        {4, 2, "not a JSON object"},
        {5, 2, "unknown chip VX99"},
        {6, 1, "missing.bin"},
        {7, 0, ""},
    };
    // This must stop the test on a mismatch, since the loop below uses the answer's index to read
    // expected.
    ASSERT_EQ(answers.size(), int(std::size(expected))) << run.out.toStdString();
    for (int i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(expected[i].line);
        const QJsonObject& answer = answers[i];
        EXPECT_EQ(answer["schema"].toString(), "kestra-order/1");
        EXPECT_EQ(answer["line"].toInt(), expected[i].line);
        EXPECT_EQ(answer["exitCode"].toInt(), expected[i].exitCode);
        const QJsonArray messages = answer["messages"].toArray();
        if (*expected[i].message == '\0')
            EXPECT_TRUE(messages.isEmpty()) << QJsonDocument(messages).toJson().toStdString();
        else
            EXPECT_TRUE(!messages.isEmpty() && messages.at(0).toString().contains(expected[i].message))
                << QJsonDocument(messages).toJson().toStdString();
    }
    // Six files, three for each good order. The comparison is byte for byte, so even the archives
    // of two separate runs must be identical.
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        EXPECT_EQ(Read(it.key()), it.value());
    }
    for (const char* folder : {"bad", "none", "noimage"})
        EXPECT_FALSE(QFileInfo::exists(Work(folder) + "/order.frm")) << folder;
}

TEST_F(BatchTest, TheRunsExitCodeSaysWhetherEveryOrderWasWritten)
{
    const QString aprom = MakeImage("app.bin", 0x1234, 1);
    ASSERT_TRUE(QDir().mkpath(Work("out")));
    QJsonObject first = Order("VX31B32F", Work("out/first.frm"));
    first["aprom"] = aprom;
    QJsonObject second = first;
    second["form"] = Work("out/second.frm");
    QJsonObject again = first;  // its archive exists by then
    QJsonObject replaced = first;
    replaced["overwrite"] = true;
    QJsonObject dry = first;
    dry["form"] = Work("out/dry.frm");
    dry["dryRun"] = true;
    QJsonObject wrongKind = first;
    wrongKind["overwrite"] = "yes";
    // The cases share the folder "out" and depend on their order. The first writes first.frm and
    // second.frm; only then does "again", which has no overwrite, meet an existing archive and get
    // refused with 1, while the order after it is still answered.
    const struct
    {
        const char* label;
        QByteArray list;
        int exitCode;
        int lines;
    } cases[] = {
        {"all written", Line(first) + Line(second), 0, 2},
        {"one replaced, a dry run", Line(replaced) + Line(dry), 0, 2},
        {"one refused", Line(again) + Line(replaced), 1, 2},
        {"a switch that is no switch", Line(wrongKind), 2, 1},
        {"empty list", "\n\n", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolRun run = Tool({"batch", List(c.list)});
        EXPECT_EQ(run.nExit, c.exitCode) << run.err.toStdString();
        EXPECT_EQ(Answers(run.out).size(), c.lines) << run.out.toStdString();
    }
    // The dry run counted as a success above, yet no form may exist for it.
    EXPECT_FALSE(QFileInfo::exists(Work("out/dry.frm")));

    // A list that can't be read fails the run as a whole: no answer lines, only an error naming
    // the path.
    const ToolRun missing = Tool({"batch", Work("no-such-list")});
    EXPECT_EQ(missing.nExit, 2);
    EXPECT_TRUE(missing.out.isEmpty());
    EXPECT_TRUE(missing.err.contains("no-such-list")) << missing.err.toStdString();
}

// Orders made one after another overlap (the next is made while the one
// before puts its files in place): every answer still tells of its own
// files, and orders that write the same files take their turns.
TEST_F(BatchTest, OverlappingOrdersEachAnswerForTheirOwnFiles)
{
    ASSERT_TRUE(QDir().mkpath(Work("out")));
    ASSERT_TRUE(QDir().mkpath(Work("alone")));
    // Equal neighbours (a, a and b, b) make overlapping orders write the same files; the later a
    // and b return to files written earlier in the run.
    const char* const kForms[] = {"a", "a", "b", "b", "a", "c", "b"};
    QByteArray list;
    QStringList archives;  // each line's archive as make writes it on its own
    for (int i = 0; i < int(std::size(kForms)); ++i) {
        // Size and seed both change with i, from 0x3000 bytes and seed 10 up to 0x3600 and 16.
        // Orders for the same form thus hold different images, and an answer giving another
        // order's hash is noticed.
        const QString image = MakeImage(QStringLiteral("app%1.bin").arg(i), 0x3000 + 0x100 * i, 10 + i);
        QJsonObject order = Order("VX31B32F", Work(QStringLiteral("out/%1.frm").arg(kForms[i])));
        order["aprom"] = image;
        order["overwrite"] = true;
        list += Line(order);
        const QString alone = Work(QStringLiteral("alone/%1.frm").arg(kForms[i]));
        ASSERT_EQ(Tool({"make", "-q", "--chip", "VX31B32F", "--form", alone, "--customer", "Acme", "--code", "0042",
                        "--aprom", image, "--overwrite"})
                      .nExit,
                  0);
        archives << QString::fromLatin1(
            QCryptographicHash::hash(Read(Work(QStringLiteral("alone/%1.7z").arg(kForms[i]))), QCryptographicHash::Sha256)
                .toHex());
    }
    const ToolRun run = Tool({"batch", List(list)});
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    const QList<QJsonObject> answers = Answers(run.out);
    ASSERT_EQ(answers.size(), int(std::size(kForms))) << run.out.toStdString();
    for (int i = 0; i < answers.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(answers[i]["line"].toInt(), i + 1);
        EXPECT_EQ(answers[i]["exitCode"].toInt(), 0) << QJsonDocument(answers[i]).toJson().toStdString();
        // Stays empty when the answer lists no archive, which then fails the comparison below.
        QString archive;
        for (const QJsonValue file : answers[i]["files"].toArray())
            if (file["kind"].toString() == "archive")
                archive = file["sha256"].toString();
        EXPECT_EQ(archive, archives[i]);
    }
    // What is left is each form's last order.
    for (const char* form : {"a", "b", "c"}) {
        SCOPED_TRACE(form);
        EXPECT_EQ(Read(Work(QStringLiteral("out/%1.7z").arg(form))),
                  Read(Work(QStringLiteral("alone/%1.7z").arg(form))));
    }
}
