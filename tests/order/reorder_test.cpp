// kestra-order make --from: a re-order of each family's order with a new
// APROM image, with one option changed, after the old image files were
// changed or deleted; a previous order that does not verify, a new form on
// the old one, and calls the re-order does not take.

#include "OrderCases.h"

namespace {

// Holds what a reported difference is about, not its old and new values, so a test can state
// exactly which differences it expects without knowing checksums or captions.
struct Difference
{
    QString kind;
    QString name;
    bool operator==(const Difference& other) const { return kind == other.kind && name == other.name; }
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison of two vectors prints
// lines such as "image APROM" instead of raw bytes.
void PrintTo(const Difference& d, std::ostream* os) { *os << d.kind.toStdString() << ' ' << d.name.toStdString(); }

// Keeps the order and the number of the array's entries, so comparing the result with a
// one-element vector also fails on an extra difference. A missing member becomes an empty string
// and shows up as a mismatch.
std::vector<Difference> Differences(const QJsonArray& array)
{
    std::vector<Difference> differences;
    for (const QJsonValue& d : array)
        differences.push_back({d["kind"].toString(), d["name"].toString()});
    return differences;
}

} // namespace

class ReorderTest : public FamilyOrderTest
{
protected:
    // The first option the chip lets an options file change, and a value of
    // it other than the one the verdict states.
    std::pair<QString, QString> OtherOptionValue(const QJsonObject& verdict)
    {
        const QJsonObject options = ToolJson({"options", GetParam().pszChip, "--json"});
        for (const QJsonValue& option : options["options"].toArray()) {
            const QJsonArray values = option["values"].toArray();
            // A fixed option, or one with a single value, has no other value to change to.
            if (option["fixed"].toBool() || values.size() < 2)
                continue;
            // Stays empty when the verdict does not state this option; the first listed value then
            // counts as another one.
            QString current;
            for (const QJsonValue& stated : verdict["options"].toArray())
                if (stated["key"] == option["key"])
                    current = stated["value"].toString();
            // With the values 0 and 1 and a stated 0, the first is skipped and 1 is returned.
            for (const QJsonValue& value : values)
                if (value["value"].toString() != current)
                    return {option["key"].toString(), value["value"].toString()};
        }
        // An ASSERT macro cannot be used in a function that returns a value, so the failure is
        // recorded here and an empty pair goes back to the caller.
        ADD_FAILURE() << "no option to change";
        return {};
    }

    // The old order's image files after it was made: the APROM changed, the
    // others gone. A re-order must not read any of them.
    void SpoilOldImages()
    {
        for (int i = 0; i < 4; ++i) {
            const QString image = Work(QStringLiteral("image%1.bin").arg(i));
            // A family's order need not have all four images; those that were not made are passed
            // over.
            if (QFile::exists(image))
            {
                ASSERT_TRUE(i == 0 ? WriteTestFile(image, "changed after the order") : QFile::remove(image));
            }
        }
    }
};

TEST_P(ReorderTest, NewApromOrOneOptionDiffersInExactlyThatAndTakesTheOldArchivesBytes)
{
    const FamilyCase& c = GetParam();
    const QString old = MakeOrder(c) + "/order.frm";
    // The verdict and the archive's members are taken before the images are spoiled; they are the
    // reference for all that follows.
    const QJsonObject oldVerdict = ToolJson({"verify", old, "--json"}, 0);
    const QMap<QString, QByteArray> oldMembers = Extract(Work("made/order.7z"));
    SpoilOldImages();

    // The size and seed are repeated where the members are compared below, because the new APROM
    // is recognised there by its content. Change both places together.
    const QString aprom = MakeImage("new-app.bin", c.sizes[0] - 0x10, 9);
    const QJsonObject summary =
        ToolJson({"make", "--from", old, "--form", Work("new/order.frm"), "--aprom", aprom, "--json"}, 0);
    EXPECT_EQ(Differences(summary["differences"].toArray()), (std::vector<Difference>{{"image", "APROM"}}));
    // diff has to agree with the summary make gave. Its exit code 1 means the orders differ, and
    // the checks on the start and the end of the output leave room for one difference only.
    const ToolRun diff = Tool({"diff", old, Work("new/order.frm")});
    EXPECT_EQ(diff.nExit, 1);
    EXPECT_TRUE(diff.out.startsWith("image APROM: ") && diff.out.endsWith("\n1 difference(s).\n")) << diff.out.toStdString();
    const QJsonObject newVerdict = ToolJson({"verify", Work("new/order.frm"), "--json"}, 0);
    EXPECT_EQ(newVerdict["words"], oldVerdict["words"]);
    EXPECT_EQ(newVerdict["customerName"], oldVerdict["customerName"]);
    EXPECT_EQ(newVerdict["customerCode"], oldVerdict["customerCode"]);
    // Every image but the new APROM is the old archive's member, byte for byte.
    const QMap<QString, QByteArray> newMembers = Extract(Work("new/order.7z"));
    // Together with the loop below this shows that no member was lost or added: each new member is
    // either the new APROM or is looked up by name in the old archive.
    EXPECT_EQ(newMembers.size(), oldMembers.size());
    int nApromMembers = 0;
    for (auto it = newMembers.cbegin(); it != newMembers.cend(); ++it) {
        // Recognised by content and not by name, since the new image file has a name of its own
        // that the old archive need not contain.
        if (it.value() == Pattern(c.sizes[0] - 0x10, 9)) {
            ++nApromMembers;
            continue;
        }
        SCOPED_TRACE(it.key().toStdString());
        // A name the old archive lacks gives an empty array here, so a renamed member with content
        // fails the comparison.
        EXPECT_EQ(it.value(), oldMembers.value(it.key()));
    }
    // Zero would mean the old APROM was carried over; two, that the new one was packed twice.
    EXPECT_EQ(nApromMembers, 1);

    // Nothing changed: the same form and the same archive, byte for byte.
    const ToolRun same = Tool({"make", "--from", old, "--form", Work("same/order.frm")});
    EXPECT_EQ(same.nExit, 0) << same.err.toStdString();
    EXPECT_TRUE(same.out.endsWith("The two orders are the same.\n")) << same.out.toStdString();
    EXPECT_EQ(Read(Work("same/order.7z")), Read(Work("made/order.7z")));
    // The two orders lie in different folders. Each form's own folder path is replaced by "@", so
    // that only other differences count.
    EXPECT_EQ(Read(Work("same/order.frm")).replace(Work("same").toUtf8(), "@"),
              Read(Work("made/order.frm")).replace(Work("made").toUtf8(), "@"));

    const auto [key, value] = OtherOptionValue(oldVerdict);
    SCOPED_TRACE((key + "=" + value).toStdString());
    // A dry run exits with 0 even though it lists a difference, unlike diff, which exits with 1
    // for the same finding.
    const ToolRun dry = Tool({"make", "--from", old, "--form", Work("set/order.frm"), "--set", key + "=" + value,
                              "--dry-run"});
    EXPECT_EQ(dry.nExit, 0) << dry.err.toStdString();
    EXPECT_TRUE(dry.out.startsWith("option " + key.toUtf8() + ": ") && dry.out.endsWith("\n1 difference(s).\n"))
        << dry.out.toStdString();
    // Not even the target folder may be created. This has to be checked before the real run below,
    // which writes to the same place.
    EXPECT_FALSE(QFileInfo::exists(Work("set")));
    const QJsonObject set =
        ToolJson({"make", "--from", old, "--form", Work("set/order.frm"), "--set", key + "=" + value, "--json"}, 0);
    EXPECT_EQ(Differences(set["differences"].toArray()), (std::vector<Difference>{{"option", key}}));
    ToolJson({"verify", Work("set/order.frm"), "--json"}, 0);
}

TEST_P(ReorderTest, PreviousOrderThatDoesNotVerifyIsRefusedWithNothingWritten)
{
    const FamilyCase& c = GetParam();
    const QString made = MakeOrder(c);
    // Numbers the copies, so each damage starts from the intact order and never adds to an earlier
    // one.
    int nCase = 0;
    for (const Damage& d : kDamages) {
        // Some damages make sense only for forms filled from a template, others only for the VX36
        // form.
        if ((d.applies == Damage::TemplateOnly && c.bVX36) || (d.applies == Damage::VX36Only && !c.bVX36))
            continue;
        SCOPED_TRACE(d.pszName);
        const QString folder = CopyOrder(made, QStringLiteral("case%1").arg(++nCase));
        ASSERT_TRUE(d.damage(folder));
        // The VX36 wording is used where the entry has one; otherwise both kinds of form share the
        // same text.
        const QString text(c.bVX36 && d.pszVX36Text ? d.pszVX36Text : d.pszText);
        const ToolRun run = Tool({"make", "--from", folder + "/order.frm", "--form", Work("new/order.frm")});
        EXPECT_EQ(run.nExit, 1);
        EXPECT_TRUE(run.err.contains("does not verify; nothing was written")) << run.err.toStdString();
        // The verdict on the previous order goes to standard output, the refusal itself to
        // standard error.
        EXPECT_TRUE(run.out.contains(text.toUtf8()) && run.out.contains("The order does not hold"))
            << run.out.toStdString();
        const QJsonObject json =
            ToolJson({"make", "--from", folder + "/order.frm", "--form", Work("new/order.frm"), "--json"}, 1);
        // Compared with false instead of read through toBool(), which would also give false if the
        // member were missing.
        EXPECT_EQ(json["previous"]["ok"], false);
        // All cases aim at the same folder, so it must still be absent after the text run and the
        // JSON run of each one.
        EXPECT_FALSE(QFileInfo::exists(Work("new")));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, ReorderTest, ::testing::ValuesIn(kFamilies));

TEST_F(OrderToolTest, ReorderOverThePreviousFormOnlyWithOverwrite)
{
    ASSERT_TRUE(QDir().mkpath(Work("o")));
    const QString form = Work("o/order.frm");
    ASSERT_EQ(Tool({"make", "--chip", "VX48G256", "--form", form, "--aprom", MakeImage("app.bin", 0x1000, 1),
                    "--customer", "Acme", "--code", "7"})
                  .nExit,
              0);
    // Form and archive are joined so that one comparison shows neither was touched by the refused
    // run.
    const QByteArray before = Read(form) + Read(Work("o/order.7z"));
    const ToolRun refused = Tool({"make", "--from", form, "--form", form, "--code", "8"});
    EXPECT_EQ(refused.nExit, 1);
    EXPECT_TRUE(refused.err.contains("is the previous order's; it is replaced only with --overwrite"))
        << refused.err.toStdString();
    EXPECT_EQ(Read(form) + Read(Work("o/order.7z")), before);

    // Source and target are the same form here, so the old code 7 must have been read before the
    // new form replaces it; otherwise the difference could not be reported.
    const QJsonObject json = ToolJson({"make", "--from", form, "--form", form, "--code", "8", "--overwrite", "--json"}, 0);
    EXPECT_EQ(Differences(json["differences"].toArray()), (std::vector<Difference>{{"customer", "CustomerCode"}}));
    // Verifying again shows that the replaced form and the replaced archive belong together.
    ToolJson({"verify", form, "--json"}, 0);
}

TEST_F(OrderToolTest, ReorderRefusesWhatItDoesNotTake)
{
    ASSERT_TRUE(QDir().mkpath(Work("o")));
    const QString form = Work("o/order.frm");
    ASSERT_EQ(Tool({"make", "--chip", "VX48G256", "--form", form, "--aprom", MakeImage("app.bin", 0x1000, 1),
                    "--customer", "Acme", "--code", "7"})
                  .nExit,
              0);
    // Exit code 2 stands for a call that cannot be carried out as given, 1 for a previous order
    // that cannot be read.
    const struct
    {
        const char* name;
        QStringList args;
        int nExit;
        const char* text;
    } cases[] = {
        {"an option the chip does not have", {"--from", form, "--set", "NoSuchOption=1"}, 2, "NoSuchOption"},
        {"a value the option does not have", {"--from", form, "--set", "Boot=Flash"}, 2, "Flash"},
        {"--set without =", {"--from", form, "--set", "Boot"}, 2, "--set takes KEY=VALUE"},
        {"--set of a new order", {"--chip", "VX48G256", "--customer", "A", "--code", "1", "--set", "Boot=APROM"}, 2,
         "--set is for a re-order"},
        {"another chip", {"--from", form, "--chip", "VX31B32F"}, 2, "give no --chip"},
        {"a memory the chip lacks", {"--from", form, "--spiflash", MakeImage("spi.bin", 0x100, 2)}, 2, "has no SPI Flash"},
        {"no previous order there", {"--from", Work("none.frm")}, 1, "cannot read the form"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Tool(QStringList{"make", "--form", Work("new/order.frm")} + c.args);
        EXPECT_EQ(run.nExit, c.nExit) << run.err.toStdString();
        // The message is accepted on either stream; what counts is that it names the cause.
        EXPECT_TRUE(run.err.contains(c.text) || run.out.contains(c.text)) << run.err.toStdString() << run.out.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Work("new")));
    }
}
