// kestra-order make on the order layer, through the built program: options
// files read strictly and from the chip's default words, the default every
// option lists, the refusals and warnings of the order's rules, file options
// taken once and as given, the dry run, and the call's conventions (help per
// command, quiet, a lost standard output, one JSON schema). A test here runs
// against another build with KESTRA_ORDER_UNDER_TEST=<path of its tool>.

#include "OrderToolFixture.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Callers append their own flags to this fresh list with << or +. The chip and form come from the
// caller, while customer and code are fixed, so a refusal in these tests comes from the images,
// the options or the chip.
QStringList MakeArgs(const QString& chip, const QString& form)
{
    return {"make", "--chip", chip, "--form", form, "--customer", "Acme", "--code", "0042"};
}

// Base 16 accepts the "0x" prefix, so "0xFFFFFF7F" reads as that number. A missing entry or an
// unreadable text gives 0, which fails a comparison with a nonzero word instead of crashing.
quint32 Word(const QJsonObject& json, int i)
{
    return json["words"].toArray().at(i).toString().toUInt(nullptr, 16);
}

} // namespace

class MakeTest : public OrderToolTest
{
protected:
    // The JSON answer of a call whatever its exit code.
    QJsonObject AnyJson(const QStringList& args) const
    {
        // Output that is no JSON object becomes an empty object, and its fields read as 0, false
        // or empty. A test that compares two such answers must first check that one of them holds
        // something.
        return QJsonDocument::fromJson(Tool(args).out).object();
    }

    // All calls share one file name, so each call replaces the text of the one before. Run the
    // tool on a text before asking for the next one. The write is checked with EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    QString Options(const QByteArray& text)
    {
        EXPECT_TRUE(WriteTestFile(Work("options.ini"), text));
        return Work("options.ini");
    }
};

// Boot is bit 7 of Config0 here: 0xFFFFFF7F has it clear for LDROM, and Boot=APROM sets it, giving
// 0xFFFFFFFF. The last case therefore proves that the other 31 bits stay at their defaults.
TEST_F(MakeTest, AKeyLeftOutKeepsTheChipsDefaultWords)
{
    // VX31B32F's default words: Config0 0xFFFFFF7F (BOD 4.6 V, boot from LDROM).
    const struct
    {
        const char* name;
        const char* text;
        quint32 config0;
    } cases[] = {
        {"empty file", "", 0xFFFFFF7Fu},
        {"comments only", "; the chip's defaults\n# nothing else\n", 0xFFFFFF7Fu},
        {"section only", "[GenformWizard]\n", 0xFFFFFF7Fu},
        {"one key changes only its own bit", "[GenformWizard]\nBoot=APROM\n", 0xFFFFFFFFu},
    };
    const QString aprom = MakeImage("app.bin", 0x1234, 1);
    const QString ldrom = MakeImage("boot.bin", 0x700, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, such as "empty_file", because make refuses to replace an
        // earlier order unless --overwrite is given.
        const QString folder = Work(QString(c.name).replace(' ', '_'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QJsonObject summary =
            ToolJson(MakeArgs("VX31B32F", folder + "/order.frm")
                     << "--aprom" << aprom << "--ldrom" << ldrom << "--options" << Options(c.text) << "--json");
        EXPECT_EQ(Word(summary, 0), c.config0) << summary["words"].toArray().at(0).toString().toStdString();
        // The word is checked in the written form as well as in the JSON summary, as eight
        // upper-case digits after "0x", so the two cannot drift apart unnoticed.
        EXPECT_TRUE(Read(folder + "/order.frm").contains(QString::asprintf("0x%08X", c.config0).toLatin1()));
    }
}

TEST_F(MakeTest, ABadLineIsAUsageErrorNamingTheFileAndTheLine)
{
    // Lines are counted from 1, and the number is that of the offending line: a second section on
    // the third line is reported as 3. The "boot" after "Boot" case shows that keys are matched
    // without regard to case and reported in their listed spelling.
    const struct
    {
        const char* name;
        const char* text;
        const char* message;  // after "<file>:"
    } cases[] = {
        {"misspelt section", "[GenformWizzard]\nBoot=APROM\n", "1: unknown section [GenformWizzard]"},
        {"second section", "[GenformWizard]\nBoot=APROM\n[Other]\n", "3: unknown section [Other]"},
        {"unknown key", "[GenformWizard]\nBoot=APROM\nTurbo=1\n", "3: unknown option key Turbo for VX31B32F"},
        {"unknown value", "[GenformWizard]\nBoot=FLASH\n", "2: Boot = FLASH is not one of: LDROM, APROM"},
        {"key given twice", "[GenformWizard]\nBoot=APROM\nboot=LDROM\n", "3: Boot is given twice (first on line 2)"},
        {"key outside the section", "Boot=APROM\n[GenformWizard]\n", "1: Boot stands outside section [GenformWizard]"},
        {"line of no kind", "[GenformWizard]\nBoot\n", "2: \"Boot\" is neither a section"},
        {"address that is no number", "[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=7000h\n",
         "3: DataFlashBaseAddr = 7000h is no hexadecimal address"},
    };
    const QString aprom = MakeImage("app.bin", 0x1234, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString options = Options(c.text);
        const ToolRun run = Tool(MakeArgs("VX31B32F", Work("o/order.frm")) << "--aprom" << aprom << "--options" << options);
        // Exit code 2 stands for a call or options file that cannot be understood; an order that
        // is understood but refused by a rule ends with 1, as later tests expect.
        EXPECT_EQ(run.nExit, 2) << run.err.toStdString();
        // The expected text is built as path, colon, then the case's message, for example
        // "<path>/options.ini:3: unknown section [Other]". A message without the file name in
        // front fails.
        EXPECT_TRUE(run.err.contains((options + ":" + c.message).toUtf8())) << run.err.toStdString();
        // The cases share the folder "o" because none may create it: a bad options file has to be
        // refused before the form's folder is made.
        EXPECT_FALSE(QFileInfo::exists(Work("o")));
    }
}

TEST_F(MakeTest, OnlyARegularOptionsFileOfBoundedSizeIsRead)
{
    // Nothing ever writes to this FIFO, so opening it for reading in the ordinary way would block.
    // The tool has to look at the file's type before it reads.
    const QString fifo = Work("fifo.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The link leads to a device that never ends. The type that counts is that of the link's
    // target, not of the link itself.
    ASSERT_TRUE(QFile::link("/dev/zero", Work("zero.ini")));
    // The bulk is one long comment line after a valid section, so the content gives no reason to
    // refuse the file; its size alone does.
    ASSERT_TRUE(WriteTestFile(Work("huge.ini"), "[GenformWizard]\n" + QByteArray(5 * 1024 * 1024, ';')));
    const struct
    {
        const char* name;
        QString path;
        const char* message;
    } cases[] = {
        {"a FIFO", fifo, "not a regular file"},
        {"a link to a device", Work("zero.ini"), "not a regular file"},
        {"a file of 5 MiB", Work("huge.ini"), "is too large"},
        {"a missing file", Work("none.ini"), "cannot read the options file"},
    };
    const QString aprom = MakeImage("app.bin", 0x1234, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Tool(MakeArgs("VX31B32F", Work("o/order.frm")) << "--aprom" << aprom << "--options" << c.path);
        EXPECT_EQ(run.nExit, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
}

// For each chip the words made with an empty options file are the baseline. Each listed default is
// then written out by itself and has to give the same words and the same exit code, which ties the
// output of "options" to what make applies.
TEST_F(MakeTest, EveryListedDefaultIsWhatMakeAppliesForAnAbsentKey)
{
    const QJsonArray chips = ToolJson({"chips", "--json"})["chips"].toArray();
    ASSERT_GE(chips.size(), 5);
    MakeImage("app.bin", 0x100, 1);
    MakeImage("spi.bin", 0x100, 2);
    int walked = 0;
    for (const QJsonValue& entry : chips) {
        const QString chip = entry["chip"].toString();
        SCOPED_TRACE(chip.toStdString());
        // The dry run lets hundreds of calls share one form path: no order is left behind that
        // would make the next call refuse.
        QStringList args = MakeArgs(chip, Work("o/order.frm")) << "--aprom" << Work("app.bin") << "--dry-run" << "--json";
        // A chip with an embedded SPI flash is refused without its image, so the image is added
        // where the chip list says that memory is present.
        for (const QJsonValue& memory : entry["memories"].toArray())
            if (memory["name"].toString() == "SPI Flash" && memory["present"].toBool())
                args << "--spiflash" << Work("spi.bin");
        // AnyJson is used because the exit code is not fixed here; it is compared with the later
        // runs instead. This answer must be taken before the loop below, which overwrites the same
        // options file.
        const QJsonObject empty = AnyJson(QStringList(args) << "--options" << Options(""));
        const QJsonArray words = empty["words"].toArray();
        // Without this check two answers without words would compare as equal and the test would
        // pass for nothing.
        ASSERT_FALSE(words.isEmpty());
        for (const QJsonValue& option : ToolJson({"options", chip, "--json"})["options"].toArray()) {
            const QString line = option["key"].toString() + "=" + option["default"].toString();
            SCOPED_TRACE(line.toStdString());
            const QJsonObject given =
                AnyJson(QStringList(args) << "--options" << Options(("[GenformWizard]\n" + line + "\n").toUtf8()));
            EXPECT_EQ(given["exitCode"].toInt(), empty["exitCode"].toInt());
            EXPECT_EQ(given["words"].toArray(), words);
            ++walked;
        }
    }
    // A lower bound on the pairs tried keeps the test from passing when the option lists come back
    // empty and the inner loop never runs.
    EXPECT_GT(walked, 100);
    EXPECT_FALSE(QFileInfo::exists(Work("o")));
}

// Each case checks four things together: the exit code, the message on standard error, the exit
// code repeated in the JSON summary, and what is left in the form's folder. The two clamped cases
// differ just in strict, which turns a warning with exit 0 into a refusal with exit 1.
TEST_F(MakeTest, EachRuleOfTheOrderRefusesOrWarns)
{
    const struct
    {
        // In the bit 20 case the address 0x10F000 is 0x100000 + 0xF000. A reader that kept 20 bits
        // would see 0xF000, so the message has to show the whole number.
        const char* name;
        const char* chip;
        QStringList images;      // flag, file name in the work folder
        const char* options;     // options file text; null: none
        bool strict;
        int exit;
        const char* message;     // on standard error
    } cases[] = {
        {"form over the APROM image", "VX31A64D", {"--aprom", "o/order.frm"}, nullptr, false, 1,
         "is the APROM image"},
        {"embedded SPI flash without its image", "VX36U16A", {"--aprom", "app.bin"}, nullptr, false, 1,
         "The part VX36U16A has an embedded SPI flash: choose its SPI Flash image."},
        {"base with bit 20 beyond the APROM", "VX43E64A", {"--aprom", "app.bin"},
         "[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=10F000\n", false, 1, "base address: 0x10F000."},
        {"base clamped to the APROM", "TQ600A16", {"--aprom", "app.bin", "--ldrom", "boot.bin"},
         "[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=FF000\n", false, 0,
         "warning: The data flash base address 0xFF000 is beyond the APROM of TQ600A16"},
        {"base clamped, strict", "TQ600A16", {"--aprom", "app.bin", "--ldrom", "boot.bin"},
         "[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=FF000\n", true, 1, "(--strict)"},
        {"power-down without the watchdog", "TQ600A16", {"--aprom", "app.bin", "--ldrom", "boot.bin"},
         "[GenformWizard]\nWatchDogPowerDown=1\n", false, 1, "needs Watch Dog"},
    };
    MakeImage("app.bin", 0x1234, 1);
    MakeImage("boot.bin", 0x700, 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied for each case, since the archive and readme of a written order
        // would otherwise show up in the next case's listing.
        QDir(Work("o")).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Work("o")));
        // The image that is also the form: the customer's firmware, which must survive.
        const QByteArray firmware = Pattern(0x800, 7);
        // The form's path is taken by a file in every case, not just the first. In the case that
        // succeeds the form replaces it without --overwrite; in the refused cases its bytes must
        // stay as they are.
        ASSERT_TRUE(WriteTestFile(Work("o/order.frm"), firmware));
        QStringList args = MakeArgs(c.chip, Work("o/order.frm")) << "--json";
        // The list is read in pairs: "--aprom", "app.bin" becomes the flag followed by the file's
        // path in the work folder.
        for (int i = 0; i + 1 < c.images.size(); i += 2)
            args << c.images[i] << Work(c.images[i + 1]);
        if (c.options)
            args << "--options" << Options(c.options);
        if (c.strict)
            args << "--strict";
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.nExit, c.exit) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        const QJsonObject summary = QJsonDocument::fromJson(run.out).object();
        EXPECT_EQ(summary["exitCode"].toInt(), c.exit);
        const bool written = c.exit == 0;
        // The form still equals the firmware exactly when the order was not written, so one
        // comparison covers both outcomes.
        EXPECT_EQ(Read(Work("o/order.frm")) == firmware, !written);
        EXPECT_EQ(Entries(Work("o")),
                  written ? (QStringList{"order.7z", "order.frm", "order_Readme.txt"}) : QStringList{"order.frm"});
        // Standard error puts "warning: " before the text and the JSON list does not. The prefix
        // has 9 characters, hence mid(9) before the two are compared.
        if (QByteArray(c.message).startsWith("warning: ")) {
            const QString warning = QString::fromUtf8(c.message).mid(9);
            ASSERT_FALSE(summary["warnings"].toArray().isEmpty());
            EXPECT_TRUE(summary["warnings"].toArray().at(0).toString().startsWith(warning));
        }
    }
}

// The first part expects exit 2 and no folder for paths that are empty or repeated. The second
// part orders the file "fw" once alone and once beside "fw.bin", and looks into the archive to see
// which of them was taken.
TEST_F(MakeTest, FileOptionsAreGivenOnceAndTakenAsGiven)
{
    const QString aprom = MakeImage("app.bin", 0x1234, 1);
    const struct
    {
        const char* name;
        QStringList args;
        const char* message;
    } calls[] = {
        {"empty image path", {"--aprom", ""}, "--aprom needs a path"},
        {"empty options path", {"--aprom", aprom, "--options", ""}, "--options needs a path"},
        {"image given twice", {"--aprom", aprom, "--aprom", aprom}, "--aprom is given 2 times"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        const ToolRun run = Tool(MakeArgs("VX31B32F", Work("o/order.frm")) + call.args);
        EXPECT_EQ(run.nExit, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(call.message)) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Work("o")));
    }

    // An image without an extension is that file, also beside one with ".bin".
    MakeImage("fw", 0x1000, 3);
    const struct
    {
        const char* name;
        bool withBin;
    } images[] = {{"alone", false}, {"beside fw.bin", true}};
    for (const auto& image : images) {
        SCOPED_TRACE(image.name);
        // Removing the neighbour first makes each round start from "fw" alone, whatever the order
        // of the rounds.
        QFile::remove(Work("fw.bin"));
        if (image.withBin)
            MakeImage("fw.bin", 0x1000, 4);
        const QString folder = Work(QStringLiteral("fw_") + (image.withBin ? "bin" : "alone"));
        // The LDROM image goes along because the chip's default boots from LDROM; without it the
        // order would carry a warning that has nothing to do with this test.
        const ToolRun run = Tool(MakeArgs("VX31B32F", folder + "/order.frm") << "--aprom" << Work("fw") << "--ldrom"
                                                                              << MakeImage("boot.bin", 0x700, 2));
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        const QMap<QString, QByteArray> members = Extract(folder + "/order.7z");
        // The seeds tell the files apart: "fw" is filled with pattern 3 and "fw.bin" with pattern
        // 4, both 0x1000 bytes long, so a mix-up shows in the content and not in the size.
        EXPECT_EQ(members.value("fw"), Pattern(0x1000, 3)) << members.keys().join(' ').toStdString();
        EXPECT_FALSE(members.contains("fw.bin"));
    }
}

TEST_F(MakeTest, DryRunShowsTheWordsOptionsAndWarningsAndWritesNothing)
{
    const QString aprom = MakeImage("app.bin", 0x1234, 1);
    // The folder "new" does not exist, and the test ends by checking that it still does not.
    const QStringList args = MakeArgs("VX31B32F", Work("new/order.frm")) << "--aprom" << aprom << "--dry-run";

    const ToolRun text = Tool(args);
    EXPECT_EQ(text.nExit, 0) << text.err.toStdString();
    EXPECT_TRUE(text.out.contains("Config0 0xFFFFFF7F")) << text.out.toStdString();
    EXPECT_TRUE(text.out.contains("Boot = LDROM")) << text.out.toStdString();
    EXPECT_TRUE(text.err.contains("warning: The chip boots from LDROM, but the order has no LDROM image."))
        << text.err.toStdString();

    // The same call is repeated as JSON and must report the same word, option and warning as the
    // text did. The list is copied because args is const.
    const QJsonObject json = ToolJson(QStringList(args) << "--json");
    EXPECT_TRUE(json["dryRun"].toBool());
    EXPECT_EQ(Word(json, 0), 0xFFFFFF7Fu);
    EXPECT_EQ(json["warnings"].toArray().size(), 1);
    bool bootNamed = false;
    for (const QJsonValue& option : json["options"].toArray())
        bootNamed = bootNamed || (option["key"] == "Boot" && option["value"] == "LDROM");
    EXPECT_TRUE(bootNamed);
    // With a dry run the list of written files is present but empty.
    EXPECT_TRUE(json["files"].toArray().isEmpty());

    // A dry run refuses what make would refuse, and still writes nothing.
    ASSERT_TRUE(QDir().mkpath(Work("old")) && WriteTestFile(Work("old/order.7z"), "an older order"));
    // An old archive alone is enough for the refusal, although neither a form nor a readme lies
    // beside it.
    const ToolRun exists = Tool(MakeArgs("VX31B32F", Work("old/order.frm")) << "--aprom" << aprom << "--dry-run");
    EXPECT_EQ(exists.nExit, 1);
    EXPECT_TRUE(exists.err.contains("--overwrite")) << exists.err.toStdString();
    EXPECT_EQ(Entries(Work("old")), QStringList{"order.7z"});
    EXPECT_FALSE(QFileInfo::exists(Work("new")));
    EXPECT_EQ(Entries(m_temp.path()), QStringList{});
}

TEST_F(MakeTest, ToolLinksNoWindowLibrary)
{
    QProcess ldd;
    // Merging the channels puts complaints from ldd into the text that the failure messages print.
    ldd.setProcessChannelMode(QProcess::MergedChannels);
    ldd.start(QStringLiteral("ldd"), {ToolPath()});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    ASSERT_EQ(ldd.exitCode(), 0);
    const QString libraries = QString::fromLocal8Bit(ldd.readAll());
    // This is the counter-check: if ldd listed no libraries at all, the search for unwanted ones
    // below would pass without proving anything.
    ASSERT_TRUE(libraries.contains("libQt6Core")) << libraries.toStdString();
    // The dot in "libGL." limits the match to that library itself, so that libGLdispatch does not
    // count; libGLX has an entry of its own.
    for (const char* pattern : {"Qt6Widgets", "Qt6Gui", "libX11", "libxcb", "libGL.", "libGLX", "libEGL", "libOpenGL",
                                "libKestraUi"})
        EXPECT_FALSE(libraries.contains(pattern)) << pattern << " in\n" << libraries.toStdString();
}

TEST_F(MakeTest, EveryCommandHasItsHelpAndEveryDocumentItsSchema)
{
    for (const char* command : {"make", "options", "decode", "verify", "diff", "chips"}) {
        SCOPED_TRACE(command);
        const ToolRun help = Tool({command, "--help"});
        EXPECT_EQ(help.nExit, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.contains(QByteArray("kestra-order ") + command)) << help.out.toStdString();
    }
    const QString aprom = MakeImage("app.bin", 0x1234, 1);
    // One call for each kind of JSON document tried here. The make call is a dry run, so it needs
    // no folder and leaves none.
    const QList<QStringList> documents = {
        {"options", "VX31B32F", "--json"},
        {"decode", "VX31B32F", "FFFFFF7F", "--json"},
        {"chips", "--json"},
        MakeArgs("VX31B32F", Work("o/order.frm")) << "--aprom" << aprom << "--dry-run" << "--json",
    };
    for (const QStringList& args : documents) {
        SCOPED_TRACE(args.join(' ').toStdString());
        EXPECT_EQ(ToolJson(args)["schema"].toString(), "kestra-order/1");
    }
}

TEST_F(MakeTest, QuietKeepsOnlyErrorsAndALostStandardOutputIsAnError)
{
    const QString aprom = MakeImage("app.bin", 0x1234, 1);
    // This order has no LDROM image and would normally warn about it, so an empty standard error
    // shows that -q silences warnings.
    const ToolRun quiet = Tool(MakeArgs("VX31B32F", Work("o/order.frm")) << "--aprom" << aprom << "-q");
    EXPECT_EQ(quiet.nExit, 0);
    EXPECT_TRUE(quiet.err.isEmpty()) << quiet.err.toStdString();
    // The identical call now meets the order written by the first one. The refusal must still be
    // printed, because -q does not cover errors.
    const ToolRun refused = Tool(MakeArgs("VX31B32F", Work("o/order.frm")) << "--aprom" << aprom << "-q");
    EXPECT_EQ(refused.nExit, 1);
    EXPECT_TRUE(refused.err.contains("--overwrite")) << refused.err.toStdString();

    QProcess p;
    // /dev/full opens normally but every write to it fails as if the disk were full. The tool
    // therefore has to check the result of its writes, not just that the output is open.
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    p.start(ToolPath(), {"options", "VX31B32F", "--json"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("standard output"));
}

// A chip list that cannot be read must be reported as such. Blaming the chip name would send the
// user looking for a typing error, which is why "unknown chip" is ruled out as well.
TEST_F(MakeTest, ADamagedChipDataFileIsNamedNotItsChipsCalledUnknown)
{
    // The tool in a folder of its own beside a chip data file cut short.
    QTemporaryDir delivery;
    ASSERT_TRUE(delivery.isValid());
    ASSERT_TRUE(QFile::copy(ToolPath(), delivery.filePath("kestra-order")));
    // The first 3000 bytes are kept, so the file exists and begins properly but breaks off.
    ASSERT_TRUE(WriteTestFile(delivery.filePath("ChipProperty.cfg"),
                              Read(QStringLiteral(KESTRA_BIN_DIR "/ChipProperty.cfg")).left(3000)));
    const QString aprom = MakeImage("app.bin", 0x1234, 1);
    const struct
    {
        const char* name;
        QStringList args;
        int exit;
    } calls[] = {
        {"make", MakeArgs("VX31B32F", Work("o/order.frm")) << "--aprom" << aprom, 1},
        {"options", {"options", "VX31B32F"}, 2},
        {"chips", {"chips"}, 1},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        // The copy is started directly, so that the tool which runs is the one lying beside the
        // shortened data file.
        QProcess p;
        p.start(delivery.filePath("kestra-order"), call.args);
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), call.exit) << err.toStdString();
        EXPECT_TRUE(err.contains("ChipProperty.cfg cannot be read or is damaged")) << err.toStdString();
        EXPECT_FALSE(err.contains("unknown chip")) << err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(Work("o")));
}

// The pack starts from the command line before the chip data is read; an
// order whose images it named right is packed once, whatever way its
// options are written, and one it named wrong (two images of one file name,
// which the family renames in its own order) is packed again as always.
// Either way the archive holds the order's images and nothing else is left
// in the folder.
TEST_F(MakeTest, APackStartedFromTheCommandLineIsTheOrdersOrIsPackedAgain)
{
    const QString log = Work("packs.log");
    ASSERT_TRUE(QDir().mkpath(Work("programs")));
    ASSERT_TRUE(WriteTestFile(Work("programs/7zr"), "#!/bin/sh\n[ \"$1\" = a ] && echo pack >> '" + log.toUtf8()
                                                        + "'\nexec '" + QStandardPaths::findExecutable("7zr").toUtf8()
                                                        + "' \"$@\"\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(Work("programs/7zr")).constData(), 0755), 0);
    m_programsFirst = Work("programs");
    const QString app = MakeImage("app.bin", 0x1234, 1);
    const QString boot = MakeImage("boot.bin", 0x700, 2);
    // The record holds 16 bytes, 00 to 0F, at address 0. Its checksum is right: 0x10 + 0x78 =
    // 0x88, and 0x100 - 0x88 = 0x78. The second record ends the file.
    ASSERT_TRUE(WriteTestFile(Work("app.hex"), ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n"));
    ASSERT_TRUE(QDir().mkpath(Work("l")) && QDir().mkpath(Work("d")));
    // Both images are called x.bin but lie in different folders and have different patterns. In
    // the archive the LDROM one becomes "x(LDROM).bin" and the data flash one keeps its name,
    // which the command line alone does not tell; hence the 2 packs.
    const QString ldromX = MakeImage("l/x.bin", 0x400, 5);
    const QString dataX = MakeImage("d/x.bin", 0x400, 6);
    const QString dataFlashOn = Options("[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=00007000\n");
    QByteArray counting(16, '\0');
    for (int i = 0; i < 16; ++i)
        counting[i] = char(i);
    const struct
    {
        const char* name;
        const char* chip;
        QStringList args;
        int packs;
        QMap<QString, QByteArray> members;
    } cases[] = {
        {"raw images", "VX31B32F", {"--aprom", app, "--ldrom", boot}, 1,
         {{"app.bin", Pattern(0x1234, 1)}, {"boot.bin", Pattern(0x700, 2)}}},
        {"options written with '=', quiet, JSON", "VX31B32F", {"--aprom=" + app, "--ldrom=" + boot, "-q", "--json"}, 1,
         {{"app.bin", Pattern(0x1234, 1)}, {"boot.bin", Pattern(0x700, 2)}}},
        {"a HEX file, converted", "VX31B32F", {"--aprom", Work("app.hex"), "--ldrom", boot}, 1,
         {{"app.hex.bin", counting}, {"boot.bin", Pattern(0x700, 2)}}},
        {"a family that names its image after the form", "VX36F072", {"--aprom", app}, 1,
         {{"order.bin", Pattern(0x1234, 1)}}},
        {"two images of one file name", "VX31B32F",
         {"--aprom", app, "--ldrom", ldromX, "--dataflash", dataX, "--options", dataFlashOn}, 2,
         {{"app.bin", Pattern(0x1234, 1)}, {"x(LDROM).bin", Pattern(0x400, 5)}, {"x.bin", Pattern(0x400, 6)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(log);
        // The distance from the start of the array is the case's index, giving orders_0 to
        // orders_4. It works because c is a reference into the array; with a copy the subtraction
        // would be meaningless.
        const QString folder = Work(QStringLiteral("orders_%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(folder));
        const ToolRun run = Tool(MakeArgs(c.chip, folder + "/order.frm") + c.args);
        ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
        EXPECT_EQ(Read(log).count("pack\n"), c.packs);
        // The whole map is compared, so a surplus member fails just like a missing one or one with
        // other bytes.
        EXPECT_EQ(Extract(folder + "/order.7z"), c.members);
        EXPECT_EQ(Entries(folder), QStringList({"order.7z", "order.frm", "order_Readme.txt"}));
    }

    // An order refused once the pack runs: the pack goes, and nothing with it.
    QFile::remove(log);
    ASSERT_TRUE(QDir().mkpath(Work("refused")));
    const ToolRun run = Tool(MakeArgs("VX36U16A", Work("refused/order.frm")) << "--aprom" << app);
    EXPECT_EQ(run.nExit, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("choose its SPI Flash image")) << run.err.toStdString();
    // The count of 1 proves that the pack had really started before the refusal. Otherwise the
    // empty folder below would say nothing about cleaning up.
    EXPECT_EQ(Read(log).count("pack\n"), 1);
    EXPECT_EQ(Entries(Work("refused")), QStringList());
}
