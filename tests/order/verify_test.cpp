// kestra-order verify and diff through the built program, on orders the
// tool itself makes: each family's order verifies clean; each kind of damage
// is found and named; two re-orders differ in exactly what was changed.

#include "OrderCases.h"

// Drives the built tool on orders it makes in a work folder, then judges the exit code, the JSON
// and the printed text. The family test makes an order, verifies it, then damages one copy after
// another and looks for the matching failed check. The remaining tests take the plain tool fixture
// and cover refusals, line breaks in typed fields and diff. Exit codes carry the verdict
// throughout: 0 when the order holds or two orders are the same, 1 when something was found, 2
// when the command or form is refused.
class VerifyTest : public FamilyOrderTest
{
};

TEST_P(VerifyTest, OrderVerifiesCleanAndEachDamageIsNamed)
{
    const FamilyCase& c = GetParam();
    const QString made = MakeOrder(c);

    const QJsonObject clean = ToolJson({"verify", made + "/order.frm", "--json"}, 0);
    EXPECT_TRUE(clean["ok"].toBool());
    EXPECT_EQ(Failed(clean), QStringList());
    EXPECT_EQ(clean["chip"].toString(), QString(c.pszChip));
    EXPECT_EQ(clean["customerName"].toString(), "Acme Ltd");
    EXPECT_FALSE(clean["options"].toArray().isEmpty());
    // A size of 0 marks an image the family's case leaves out, so sizes of 0x1000, 0 and 0x800
    // would make two images for verify to list.
    int nImages = 0;
    for (int size : c.sizes)
        nImages += size != 0 ? 1 : 0;
    EXPECT_EQ(clean["images"].toArray().size(), nImages);
    const ToolRun text = Tool({"verify", made + "/order.frm"});
    EXPECT_EQ(text.nExit, 0);
    EXPECT_TRUE(text.out.contains("The order holds")) << text.out.toStdString();

    int nCase = 0;
    for (const Damage& d : kDamages) {
        // Damage meant for one kind of form is passed over for the other. nCase counts just the
        // damages that are applied, so the folders are numbered case1, case2 and so on without
        // gaps.
        if ((d.applies == Damage::TemplateOnly && c.bVX36) || (d.applies == Damage::VX36Only && !c.bVX36))
            continue;
        SCOPED_TRACE(d.pszName);
        // Each damage gets its own copy of the good order; damaging the same folder again would
        // let an earlier fault satisfy a later case.
        const QString folder = CopyOrder(made, QStringLiteral("case%1").arg(++nCase));
        ASSERT_TRUE(d.damage(folder));
        const QJsonObject verdict = ToolJson({"verify", folder + "/order.frm", "--json"}, 1);
        EXPECT_FALSE(verdict["ok"].toBool());
        const QString check = QString(c.bVX36 ? d.pszVX36Check : d.pszTemplateCheck);
        const QStringList failed = Failed(verdict);
        // One damage may fail several checks, so it is enough that one of them matches. Check name
        // and text must match in the same finding, and a VX36 case without a text of its own falls
        // back to pszText.
        const bool bNamed = std::any_of(failed.begin(), failed.end(), [&](const QString& f) {
            return f.startsWith(check) && f.contains(QString(c.bVX36 && d.pszVX36Text ? d.pszVX36Text : d.pszText));
        });
        EXPECT_TRUE(bNamed) << failed.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, VerifyTest, ::testing::ValuesIn(kFamilies));

// A refusal exits with 2 and gives its reason on stderr, which keeps it apart from an order that
// was read and found wrong (exit 1, findings on stdout).
TEST_F(OrderToolTest, VerifyRefusesWhatIsNoOrderForm)
{
    // The file exists and can be read, so "is not an order form" comes from its content. The
    // missing none.frm covers the other reason, "cannot read".
    ASSERT_TRUE(WriteTestFile(Work("notes.frm"), "Dear Corvane,\r\nplease find our order attached.\r\n"));
    const struct
    {
        const char* pszName;
        QStringList args;
        const char* pszText;
    } cases[] = {
        {"a text that is no form", {"verify", Work("notes.frm")}, "is not an order form"},
        {"a missing form", {"verify", Work("none.frm")}, "cannot read"},
        {"no form named", {"verify"}, "verify takes one form file"},
        {"one form for diff", {"diff", Work("notes.frm")}, "diff takes two form files"},
        {"diff with no order form", {"diff", Work("notes.frm"), Work("notes.frm")}, "is not an order form"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.nExit, 2);
        EXPECT_TRUE(run.err.contains(c.pszText)) << run.err.toStdString();
    }
}

// verify starts the archiver from the raw command line, before the form is
// read; a run that verify does not take over (no order form, or a command
// line it refuses) is stopped and leaves nothing in the temporary folder.
TEST_F(OrderToolTest, AnArchiverRunVerifyDoesNotTakeLeavesNothing)
{
    ASSERT_TRUE(WriteTestFile(Work("notes.frm"), "Dear Corvane,\r\nplease find our order attached.\r\n"));
    // 4 << 20 is 4194304 bytes. Packed as notes.7z beside notes.frm, as order.7z lies beside
    // order.frm, they give an early archiver run something real to unpack.
    ASSERT_TRUE(WriteTestFile(Work("notes.bin"), QByteArray(4 << 20, '\x5A')));
    QProcess archiver;
    archiver.setWorkingDirectory(Work(""));
    archiver.start(QStandardPaths::findExecutable("7zr"), {"a", "-bd", Work("notes.7z"), "notes.bin"});
    // waitForFinished also returns false when the process never started, so a missing 7zr fails
    // here and not in the cases below.
    ASSERT_TRUE(archiver.waitForFinished(60000) && archiver.exitCode() == 0);
    const struct
    {
        const char* pszName;
        QStringList args;
        const char* pszText;
    } cases[] = {
        {"no order form", {"verify", Work("notes.frm")}, "is not an order form"},
        {"two forms", {"verify", Work("notes.frm"), Work("notes.frm")}, "verify takes one form file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.nExit, 2);
        EXPECT_TRUE(run.err.contains(c.pszText)) << run.err.toStdString();
        // Looked at after each run, so a leftover is reported under the case that caused it.
        EXPECT_EQ(Entries(m_temp.path()), QStringList{});
    }
}

// A line break in a typed field must not split or forge a line of the form:
// the order still reads back through its template.
TEST_F(OrderToolTest, LineBreaksInTheCustomerFieldsStayOnTheirLine)
{
    ASSERT_TRUE(QDir().mkpath(Work("made")));
    // One field carries a line feed and the other a carriage return; each must come out as a
    // single space, "Acme\nLtd" as "Acme Ltd" and "00\r42" as "00 42".
    const ToolRun run = Tool({"make", "--chip", "VX31B32F", "--form", Work("made/order.frm"), "--aprom",
                              MakeImage("app.bin", 0x1234, 1), "--ldrom", MakeImage("boot.bin", 0x700, 2),
                              "--customer", "Acme\nLtd", "--code", "00\r42"});
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    QFile form(Work("made/order.frm"));
    ASSERT_TRUE(form.open(QIODevice::ReadOnly));
    const QByteArray text = form.readAll();
    EXPECT_TRUE(text.contains("Acme Ltd")) << text.constData();
    EXPECT_TRUE(text.contains("00 42")) << text.constData();
    EXPECT_FALSE(text.contains("Acme\n")) << text.constData();
    const ToolRun verify = Tool({"verify", Work("made/order.frm")});
    EXPECT_EQ(verify.nExit, 0) << verify.out.toStdString() << verify.err.toStdString();
}

TEST_F(OrderToolTest, DiffNamesExactlyTheOptionAndTheImageThatChanged)
{
    // Both orders use this same LDROM file, so it must not turn up among the differences.
    const QString ldrom = MakeImage("boot.bin", 0x700, 2);
    const QString oldAprom = MakeImage("app.bin", 0x1234, 1);
    ASSERT_TRUE(QDir().mkpath(Work("old")) && QDir().mkpath(Work("new")));
    ASSERT_TRUE(WriteTestFile(Work("old.ini"), "[GenformWizard]\nBoot=LDROM\n"));
    ASSERT_TRUE(WriteTestFile(Work("new.ini"), "[GenformWizard]\nBoot=APROM\n"));
    const QStringList common = {"make", "--chip", "VX31B32F", "--ldrom", ldrom, "--customer", "Acme", "--code", "0042"};
    ASSERT_EQ(Tool(common + QStringList{"--aprom", oldAprom, "--options", Work("old.ini"), "--form", Work("old/order.frm")}).nExit, 0);
    // Same file name and size as the old image but another seed, so only the bytes differ and diff
    // has to tell the images apart by checksum.
    const QString newAprom = MakeImage("new/app.bin", 0x1234, 9);
    ASSERT_EQ(Tool(common + QStringList{"--aprom", newAprom, "--options", Work("new.ini"), "--form", Work("new/order.frm")}).nExit, 0);

    const QJsonObject diff = ToolJson({"diff", Work("old/order.frm"), Work("new/order.frm"), "--json"}, 1);
    EXPECT_FALSE(diff["same"].toBool());
    QStringList named;
    // Flattens each difference to one string, kind and name first, then old and new value, as in
    // "option Boot: LDROM -> APROM".
    for (const QJsonValue& d : diff["differences"].toArray())
        named.append(d["kind"].toString() + " " + d["name"].toString() + ": " + d["old"].toString() + " -> "
                     + d["new"].toString());
    // Exactly two entries: a further one, such as a "word" entry beside the Boot option, fails the
    // test. The assert also guards the indexing below.
    ASSERT_EQ(named.size(), 2) << named.join('\n').toStdString();
    EXPECT_EQ(named[0], "option Boot: LDROM -> APROM");
    EXPECT_TRUE(named[1].startsWith("image APROM: app.bin checksum 0x")) << named[1].toStdString();

    // An order compared with itself must give exit code 0, the counterpart of the 1 expected
    // above.
    const ToolRun same = Tool({"diff", Work("old/order.frm"), Work("old/order.frm")});
    EXPECT_EQ(same.nExit, 0);
    EXPECT_TRUE(same.out.contains("The two orders are the same.")) << same.out.toStdString();
}
