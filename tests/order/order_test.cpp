// kestra-order through the built program: one order per family against the
// window's order for the same inputs, the options it names against the words
// it decodes, its JSON against the files, runs a second apart, every refusal
// and every malformed call.

#include "OrderToolFixture.h"

#include <QCryptographicHash>
#include <QThread>

#include <zlib.h>

namespace {

// ChangedOptions holds this key back while it walks the table and adds it after the loop together
// with the base address, so data flash is never turned on without an address to go with it.
const QString kDataFlashKey = QStringLiteral("DataFlash");
// The round-trip check compares this key as a number; the other keys are compared as text.
const QString kBaseKey = QStringLiteral("DataFlashBaseAddr");

struct FamilyOrder
{
    const char* pszChip;
    const char* pszFamily;
    // The index ties each size to the flag and file name at the same place in the test's kFlags
    // and kNames, so the three lists must keep one order. A 0 leaves out both the image and its
    // flag.
    int sizes[4];          // APROM, LDROM, data flash, SPI flash image sizes; 0: none
    quint32 nDataFlashBase; // where the data flash goes; 0 without one
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FamilyOrder. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const FamilyOrder& order, std::ostream* os) { *os << order.pszChip; }

// Every image kind each family's chips have (the one VX48 chip with an SPI
// flash is made for one customer only, so this delivery does not offer it);
// the data flash sits 4 KB below
// the top of the APROM, a multiple of every family's alignment.
const FamilyOrder kFamilyOrders[] = {
    {"VX31B32F", "VX31", {0x1234, 0x700, 0x800, 0x3000}, 0x7000},
    {"VX43F256C", "VX43", {0x2345, 0x900, 0x1000, 0x4000}, 0x3F000},
    {"VX48G256", "VX48", {0x3456, 0xA00, 0x600, 0}, 0x3F000},
    {"TQ600A16", "TQ600", {0x1234, 0x700, 0xC00, 0}, 0x3000},
    {"VX36S32A", "VX36", {0x2000, 0, 0, 0x1000}, 0},
};

// toHex gives lower-case digits and the summary's text is compared as it stands, so the tool has
// to print its hashes in lower case too.
QString Sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString Crc(const QByteArray& bytes)
{
    // The value has eight upper-case digits with leading zeros, so a checksum of 0xAB reads
    // 0x000000AB. The cast is needed because zlib returns an unsigned long, which can be wider
    // than the unsigned int that %X reads.
    return QString::asprintf("0x%08X", quint32(crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()),
                                                     uInt(bytes.size()))));
}

} // namespace

class FamilyOrderTest : public OrderToolTest, public ::testing::WithParamInterface<FamilyOrder>
{
protected:
    // Every option with configuration bits set to a value other than its
    // default, then data flash on at the order's base: what a customer who
    // changed everything would save.
    QList<QPair<QString, QString>> ChangedOptions(const QJsonArray& table, quint32 nBase) const
    {
        // The order of this list is the order of the lines in the options file: table order first,
        // then data flash and its base.
        QList<QPair<QString, QString>> options;
        bool bDataFlash = false;
        for (const QJsonValue& value : table) {
            const QJsonObject option = value.toObject();
            const QString key = option["key"].toString();
            // An entry without a key, a word or a list of values offers nothing to choose from
            // here, so it is left at whatever the tool takes for it.
            if (key.isEmpty() || !option.contains("word") || option["values"].toArray().isEmpty())
                continue;
            if (key == kDataFlashKey) {
                bDataFlash = true;
                continue;
            }
            const QJsonArray values = option["values"].toArray();
            // The last value is taken unless it is the default, and then the first. With values 0
            // and 1 and default 1 the result is 0; with default 0 it is 1. An option with a single
            // value that is also its default keeps it, since first and last are then the same.
            QString chosen = values.last()["value"].toString();
            if (chosen == option["default"].toString())
                chosen = values.first()["value"].toString();
            options.append({key, chosen});
        }
        // Both conditions are needed: the chip must list the option, and the order must have a
        // place for the data. VX36S32A has base 0, so its options file never mentions data flash.
        if (bDataFlash && nBase != 0) {
            options.append({kDataFlashKey, QStringLiteral("1")});
            // Eight digits without a 0x prefix: base 0x7000 is written as 00007000.
            options.append({kBaseKey, QString::asprintf("%08X", nBase)});
        }
        return options;
    }

    // The file name is fixed, so a second call in the same test replaces the first file. A failed
    // write is reported with EXPECT because the ASSERT macros can only be used in functions that
    // return void. The path comes back either way.
    QString WriteOptions(const QList<QPair<QString, QString>>& options)
    {
        QByteArray text = "[GenformWizard]\n";
        for (const auto& [key, value] : options)
            text += key.toUtf8() + "=" + value.toUtf8() + "\n";
        EXPECT_TRUE(WriteTestFile(Work("options.ini"), text));
        return Work("options.ini");
    }
};

TEST_P(FamilyOrderTest, ToolWritesWhatTheWindowWrites)
{
    const FamilyOrder& order = GetParam();
    const QString chip = QString::fromLatin1(order.pszChip);
    if (!KestraFactory::HasDialog(QString::fromLatin1(order.pszFamily)))
        GTEST_SKIP() << order.pszFamily << " has no dialog yet";

    const char* const kFlags[] = {"--aprom", "--ldrom", "--dataflash", "--spiflash"};
    const char* const kNames[] = {"app.bin", "boot.bin", "data.bin", "ext.bin"};
    // Four empty strings to start with. An empty one means that the order has no image of that
    // kind, and the position tells WindowOrder which kind a path belongs to.
    QStringList images(4);
    QStringList args = {"make", "--chip", chip, "--customer", "Acme Ltd", "--code", "0042"};
    for (int i = 0; i < 4; ++i)
        if (order.sizes[i] != 0) {
            images[i] = MakeImage(kNames[i], order.sizes[i], i + 1);
            args << kFlags[i] << images[i];
        }

    // If the output holds no options the table is empty: no options file is passed, and the test
    // ends before the decoding part.
    const ToolRun optionsRun = Tool({"options", chip, "--json"});
    const QJsonArray table = QJsonDocument::fromJson(optionsRun.out).object()["options"].toArray();
    // The same list goes to the tool as a file and to the window directly, so a difference between
    // the two orders cannot come from different choices.
    const QList<QPair<QString, QString>> options = ChangedOptions(table, order.nDataFlashBase);
    if (!options.isEmpty())
        args << "--options" << WriteOptions(options);

    // Both orders are named order.frm, each in a folder of its own, so their files can be paired
    // by name and neither run meets the other's archive.
    ASSERT_TRUE(QDir().mkpath(Work("tool")) && QDir().mkpath(Work("window")));
    const QJsonObject summary = ToolJson(args + QStringList{"--form", Work("tool/order.frm"), "--json"});
    // Everything below reads the files or the summary, so a failed run stops the test here instead
    // of causing a row of follow-up failures.
    ASSERT_EQ(summary["exitCode"].toInt(), 0);
    ASSERT_EQ(WindowOrder(chip, images, options, table, Work("window/order.frm")), 0) << m_transcript.join('\n').toStdString();

    // Byte for byte: the form and the read-me, the archive as bytes and as contents.
    for (const char* name : {"order.frm", "order_Readme.txt", "order.7z"})
        EXPECT_EQ(Read(Work(QStringLiteral("tool/") + name)), Read(Work(QStringLiteral("window/") + name))) << name;
    // The exact list also catches a stray file left beside the order, which the comparison by name
    // above would not notice.
    EXPECT_EQ(Entries(Work("tool")), (QStringList{"order.7z", "order.frm", "order_Readme.txt"}));
    const QMap<QString, QByteArray> members = Extract(Work("tool/order.7z"));
    // This compares member names as well as contents. Through EXPECT_TRUE a mismatch reports only
    // false, without printing the image bytes.
    EXPECT_TRUE(members == Extract(Work("window/order.7z")));
    // Tool and window could agree and both be wrong, so the members are also held against the
    // source images. Contents are compared without names, and sorting both lists takes the order
    // out of it. A missing, doubled or altered member still shows, because the lists then differ.
    QList<QByteArray> imageBytes;
    for (const QString& image : images)
        if (!image.isEmpty())
            imageBytes.append(Read(image));
    QList<QByteArray> memberBytes = members.values();
    std::sort(imageBytes.begin(), imageBytes.end());
    std::sort(memberBytes.begin(), memberBytes.end());
    EXPECT_EQ(memberBytes, imageBytes);

    // The summary's checksums are those of the files and the archive's entries.
    const QJsonArray files = summary["files"].toArray();
    // One entry each for the form, the archive and the read-me. The checks below read each file
    // again from the path the summary gives, so a wrong path fails as well.
    ASSERT_EQ(files.size(), 3);
    for (const QJsonValue& file : files) {
        const QByteArray bytes = Read(file["path"].toString());
        EXPECT_EQ(file["size"].toInt(), bytes.size());
        EXPECT_EQ(file["sha256"].toString(), Sha256(bytes));
        EXPECT_EQ(file["crc32"].toString(), Crc(bytes));
    }
    const QJsonArray entries = summary["archive"].toArray();
    EXPECT_EQ(entries.size(), members.size());
    for (const QJsonValue& entry : entries) {
        // A name that is not in the archive gives empty bytes, so its size and hash do not match a
        // real entry. Together with the equal counts above, this ties the summary to the members.
        const QByteArray bytes = members.value(entry["name"].toString());
        EXPECT_EQ(entry["size"].toInt(), bytes.size()) << entry["name"].toString().toStdString();
        EXPECT_EQ(entry["sha256"].toString(), Sha256(bytes));
    }

    // Decoding the words the options produced names exactly those options.
    if (table.isEmpty())
        return;
    QStringList decodeArgs = {"decode", chip};
    // The words are passed on in the summary's order, because decode takes them by position.
    for (const QJsonValue& word : summary["words"].toArray())
        decodeArgs << word.toString();
    const QJsonObject decoded = ToolJson(decodeArgs << "--json");
    for (const auto& [key, value] : options) {
        SCOPED_TRACE(key.toStdString());
        // It stays empty when decode does not name the key, and the comparison below then fails
        // rather than passing over the option.
        QString found;
        for (const QJsonValue& option : decoded["options"].toArray())
            if (option["key"].toString() == key)
                found = option["value"].toString();
        if (key == kBaseKey) {
            // The address may be printed with other padding or a prefix: 00007000 and 0x7000 both
            // read as 28672. Text that is no number reads as 0, which cannot match, since a base
            // is only passed when it is not 0.
            EXPECT_EQ(found.toUInt(nullptr, 16), value.toUInt(nullptr, 16));
        } else {
            EXPECT_EQ(found, value);
        }
    }
    // The loop covers only the options that were changed. This compares the full lists, so those
    // left at their defaults must agree too.
    EXPECT_EQ(summary["options"].toArray(), decoded["options"].toArray());
}

// The cases are numbered by their place in kFamilyOrders, from 0 for VX31B32F to 4 for VX36S32A,
// so a row put in the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(EveryFamily, FamilyOrderTest, ::testing::ValuesIn(kFamilyOrders));

TEST_F(OrderToolTest, AnOptionThatOnlyCountsWithAnotherOwnsItsBits)
{
    // TQ60's watchdog pair shares Config0 bits 31, 30, 4, 3 (off 1,1,1,1;
    // on 0,1,0,0; on with power-down 0,0,1,1): power-down moves bits only
    // while the watchdog is on.
    const quint32 kWatchdogBits = 0xC0000018u;
    const QJsonArray table = ToolJson({"options", "TQ600A16", "--json"})["options"].toArray();
    QMap<QString, quint32> masks;
    for (const QJsonValue& option : table)
        if (option["word"].toString() == QLatin1String("Config0"))
            masks.insert(option["key"].toString(), option["mask"].toString().toUInt(nullptr, 16));
    // The watchdog's mask takes in all four shared bits, as its on and off states differ in bit 31
    // and the others follow from the pair.
    EXPECT_EQ(masks.value("WatchDog"), kWatchdogBits);
    // These are bits 30, 4 and 3, the ones that differ between the two "on" words below: 3FFFFFBE
    // xor 7FFFFFA6 is 40000018. Bit 31 is left out because it is 0 in both.
    EXPECT_EQ(masks.value("WatchDogPowerDown"), 0x40000018u);

    const struct
    {
        const char* pszName;
        const char* pszConfig0;
        const char* pszWatchdog;
        const char* pszPowerDown;
    } cases[] = {
        {"on with power-down", "3FFFFFBE", "1", "1"},
        {"on without power-down", "7FFFFFA6", "1", "0"},
        {"off", "FFFFFFBE", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        const QJsonObject decoded = ToolJson({"decode", "TQ600A16", c.pszConfig0, "--json"});
        QMap<QString, QString> values;
        // Collects the Config0 bits that belong to some decoded option, to be held against the
        // bits decode reports as outside.
        quint32 dwOwned = 0;
        for (const QJsonValue& option : decoded["options"].toArray()) {
            values.insert(option["key"].toString(), option["value"].toString());
            if (option["word"].toString() == QLatin1String("Config0"))
                dwOwned |= option["mask"].toString().toUInt(nullptr, 16);
        }
        EXPECT_EQ(values.value("WatchDog"), c.pszWatchdog);
        EXPECT_EQ(values.value("WatchDogPowerDown"), c.pszPowerDown);
        const QJsonArray outside = decoded["outsideBits"].toArray();
        // Guards the at(0) below, which must not be used on an empty array.
        ASSERT_FALSE(outside.isEmpty());
        EXPECT_EQ(outside.at(0)["word"].toString(), "Config0");
        const quint32 dwOutside = outside.at(0)["mask"].toString().toUInt(nullptr, 16);
        // This must hold in the "off" case too: power-down does not count there, yet the shared
        // bits still belong to the watchdog and must not be reported as outside.
        EXPECT_EQ(dwOutside & kWatchdogBits, 0u);
        EXPECT_EQ(dwOutside & dwOwned, 0u);
    }
}

namespace {

struct Refusal
{
    // Also names the case's folder, with spaces turned into underscores, so two cases must not
    // share a name.
    const char* pszName;
    QStringList extraArgs;        // %W is the work folder, %O the order's folder
    const char* pszOptions;       // options file text; null: none
    bool bOldArchive;             // the order's folder holds an older archive
    // Looked for anywhere in standard error, so a leading piece such as "APROM Error: " is enough.
    QString expectedMessage;      // %W is the work folder
    // In the table below 1 is an order refused for its contents, 2 a call that does not fit the
    // chip, and 3 a failure while writing.
    int nExit;
};

} // namespace

class OrderRefusalTest : public OrderToolTest
{
};

TEST_F(OrderRefusalTest, EveryRefusalAndFailureShowsItsMessageAndWritesNothing)
{
    // VX43E64A: APROM 64 KB, alignment 512; an APROM image of 0x1234 bytes.
    const QList<Refusal> refusals = {
        {"no APROM and no LDROM", {"--dataflash", "%W/data.bin"}, nullptr, false,
         "You have to select at least one choice(APROM or LDROM)", 1},
        {"missing image", {"--aprom", "%W/none.bin"}, nullptr, false, "Cannot find APROM file %W/none.bin", 1},
        {"image too large", {"--aprom", "%W/big.bin"}, nullptr, false, "APROM Error: ", 1},
        {"data flash file without data flash", {"--aprom", "%W/app.bin", "--dataflash", "%W/data.bin"}, nullptr,
         false, "You have selected data flash file but didn't enable data flash function.", 1},
        {"data flash past the APROM", {"--aprom", "%W/app.bin", "--dataflash", "%W/data.bin"},
         "[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=0000FE00\n", false,
         "The size of data flash file is too large to merged to APROM using base address: 0xFE00.", 1},
        {"data flash over the APROM image", {"--aprom", "%W/app.bin", "--dataflash", "%W/data.bin"},
         "[GenformWizard]\nDataFlash=1\nDataFlashBaseAddr=00001000\n", false,
         "The Data Flash content will be overlay with APROM content using base address: 0x1000.", 1},
        {"existing archive", {"--aprom", "%W/app.bin"}, nullptr, true, "Processing Canceled!", 1},
        {"empty customer code", {"--aprom", "%W/app.bin", "--code", ""}, nullptr, false,
         "Customer code cannot be empty.", 1},
        {"image kind the chip lacks", {"--aprom", "%W/app.bin", "--spiflash", "%W/data.bin"}, nullptr, false,
         "VX43E64A has no SPI Flash", 2},
        // A folder that cannot be made (its parent is a file): a failure while
        // writing, and the order's files are still not there.
        {"form folder that cannot be made", {"--aprom", "%W/app.bin", "--form", "%W/app.bin/order.frm"}, nullptr,
         false, "Fail to create folder %W/app.bin. Abort!", 3},
    };
    MakeImage("app.bin", 0x1234, 1);
    // At base 0xFE00 these 0x800 bytes would end at 0x10600, past the 0x10000 bytes of APROM. At
    // 0x1000 they start inside app.bin, which ends at 0x1234. Both bases are multiples of 512, so
    // alignment is not what gets them refused.
    MakeImage("data.bin", 0x800, 2);
    // One byte more than the 64 KB APROM, the smallest size that has to be refused.
    MakeImage("big.bin", 0x10001, 3);
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.pszName);
        const QString folder = Work(QString(refusal.pszName).replace(' ', '_'));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (refusal.bOldArchive) {
            ASSERT_TRUE(WriteTestFile(folder + "/order.7z", "an older order"));
        }
        // The case's own arguments follow these. A case that gives --code or --form again relies
        // on the later value winning; otherwise its expected message would not appear.
        QStringList args = {"make", "--chip", "VX43E64A", "--form", folder + "/order.frm", "--customer", "Acme",
                            "--code", "7"};
        for (const QString& arg : refusal.extraArgs)
            args << QString(arg).replace("%W", m_work.path());
        if (refusal.pszOptions) {
            ASSERT_TRUE(WriteTestFile(Work("options.ini"), refusal.pszOptions));
            args << "--options" << Work("options.ini");
        }
        const ToolRun run = Tool(args);
        EXPECT_EQ(run.nExit, refusal.nExit) << run.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(QString(refusal.expectedMessage).replace("%W", m_work.path())))
            << run.err.toStdString();
        // The folder must look just as it did before the call: empty, or with only the older
        // archive, whose bytes are checked next.
        EXPECT_EQ(Entries(folder), refusal.bOldArchive ? QStringList{"order.7z"} : QStringList{});
        EXPECT_EQ(Read(folder + "/order.7z"), refusal.bOldArchive ? QByteArray("an older order") : QByteArray());
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // Checked once after the loop, so it covers temporary files left behind by any of the refused
    // calls.
    EXPECT_EQ(Entries(m_temp.path()), QStringList{});

    // With --overwrite the old archive gives way to the new order.
    const QString folder = Work("existing_archive");
    const ToolRun run = Tool({"make", "--chip", "VX43E64A", "--form", folder + "/order.frm", "--customer", "Acme",
                              "--code", "7", "--aprom", Work("app.bin"), "--overwrite"});
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_EQ(Entries(folder), (QStringList{"order.7z", "order.frm", "order_Readme.txt"}));
    // Only the new image may be inside: the archive is replaced, not added to.
    EXPECT_EQ(Extract(folder + "/order.7z").keys(), QStringList{"app.bin"});
    EXPECT_EQ(Extract(folder + "/order.7z").value("app.bin"), Pattern(0x1234, 1));
}

TEST_F(OrderRefusalTest, MalformedCallsAreUsageErrors)
{
    MakeImage("app.bin", 0x100, 1);
    const QString okOptions = Work("ok.ini");
    ASSERT_TRUE(WriteTestFile(okOptions, "[GenformWizard]\nBoot=APROM\n"));
    // Boot=APROM is valid here, so the message has to single out Turbo. In value.ini the key is
    // known and only its value is wrong.
    ASSERT_TRUE(WriteTestFile(Work("key.ini"), "[GenformWizard]\nBoot=APROM\nTurbo=1\n"));
    ASSERT_TRUE(WriteTestFile(Work("value.ini"), "[GenformWizard]\nBoot=FLASH\n"));
    // A complete call except for the chip, so each case built on it fails for the one thing it
    // adds. It is const, and the cases append to copies.
    const QStringList make = {"make", "--form", Work("o.frm"), "--aprom", Work("app.bin"), "--customer", "A",
                              "--code", "1"};
    const struct
    {
        const char* pszName;
        QStringList args;
        const char* pszMessage;
    } calls[] = {
        {"no command", {}, "no command given"},
        {"unknown command", {"order"}, "unknown command order"},
        {"unknown chip", QStringList(make) << "--chip" << "VX99", "unknown chip VX99"},
        {"chip made for another customer", QStringList(make) << "--chip" << "VX48H512",
         "chip VX48H512 is not offered in this delivery"},
        {"chip not named", make, "make needs --chip"},
        {"missing value", {"make", "--chip"}, "Missing value after '--chip'"},
        {"unknown key", QStringList(make) << "--chip" << "VX31B32F" << "--options" << Work("key.ini"),
         "unknown option key Turbo"},
        {"unknown value", QStringList(make) << "--chip" << "VX31B32F" << "--options" << Work("value.ini"),
         "Boot = FLASH is not one of: LDROM, APROM"},
        {"unreadable options file", QStringList(make) << "--chip" << "VX31B32F" << "--options" << Work("none.ini"),
         "cannot read the options file"},
        {"options of an unknown chip", {"options", "VX99"}, "unknown chip VX99"},
        {"word that is no word", {"decode", "VX31B32F", "FFFFFFFFF"}, "FFFFFFFFF is no 32-bit hexadecimal word"},
        {"too many words", {"decode", "VX31B32F", "1", "2", "3"}, "decode takes a chip name and one or two words"},
    };
    // The bad word FFFFFFFFF has nine digits, 36 bits, one digit more than a 32-bit word can have.
    for (const auto& call : calls) {
        SCOPED_TRACE(call.pszName);
        const ToolRun run = Tool(call.args);
        EXPECT_EQ(run.nExit, 2);
        EXPECT_TRUE(run.err.contains(call.pszMessage)) << run.err.toStdString();
        // The calls share this one form path, so a form written by any of them would make the
        // later ones fail as well.
        EXPECT_FALSE(QFile::exists(Work("o.frm")));
    }

    const ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.nExit, 0);
    // The usage text is accepted on either stream; only its presence and exit code 0 are required.
    EXPECT_TRUE(help.out.contains("kestra-order make --chip PART") || help.err.contains("kestra-order make --chip PART"));
    const ToolRun version = Tool({"--version"});
    EXPECT_EQ(version.nExit, 0);
    EXPECT_TRUE(version.out.startsWith("kestra-order ")) << version.out.toStdString();
}

TEST_F(OrderToolTest, SameOrderASecondApartGivesTheSameBytes)
{
    const QString samples = QStringLiteral(KESTRA_SOURCE_DIR "/data/samples/");
    const QStringList args = {"make", "--chip", "VX31A64D", "--aprom", samples + "app.bin", "--ldrom",
                              samples + "ldrom.bin", "--dataflash", samples + "dataflash.bin", "--customer",
                              "Sample Customer", "--code", "0001", "--options", samples + "sample-order.ini"};
    ASSERT_TRUE(QDir().mkpath(Work("first")) && QDir().mkpath(Work("second")));
    ASSERT_EQ(Tool(QStringList(args) << "--form" << Work("first/sample.frm")).nExit, 0);
    // More than a full second, so a time written in whole seconds into any of the three files
    // would differ between the runs.
    QThread::msleep(1100);
    ASSERT_EQ(Tool(QStringList(args) << "--form" << Work("second/sample.frm")).nExit, 0);
    for (const char* name : {"sample.frm", "sample.7z", "sample_Readme.txt"}) {
        const QByteArray first = Read(Work(QStringLiteral("first/") + name));
        // Two missing files would read as equal, so the first must be shown to have content before
        // the comparison means anything.
        EXPECT_FALSE(first.isEmpty()) << name;
        EXPECT_EQ(first, Read(Work(QStringLiteral("second/") + name))) << name;
    }
}

TEST_F(OrderToolTest, CustomerDeliveryKeepsItsCustomerName)
{
    // A delivery made for one customer: the tool and its run-time files in
    // a folder of their own, with that customer's name file, and a Kestra.ini
    // that locks the customer name.
    QTemporaryDir delivery;
    ASSERT_TRUE(delivery.isValid());
    for (const char* name : {"kestra-order", "libKestraUi.so", "libZyCodeGen.so", "ChipProperty.cfg", "FormTempl.info"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRA_BIN_DIR "/") + name, delivery.filePath(name))) << name;
    ASSERT_TRUE(WriteTestFile(delivery.filePath("Kestra.ini"),
                              "[Kestra]\nAppConfig=AureloKestra\nVersion=1.0.0\nCustomerEditable=0\n"));
    QProcess custver;
    custver.start(QStringLiteral(KESTRA_BIN_DIR "/kestra-custver"), {"write", "Lumetra GmbH", delivery.filePath("spcust.ver")});
    ASSERT_TRUE(custver.waitForFinished(30000) && custver.exitCode() == 0) << custver.readAll().toStdString();
    MakeImage("app.bin", 0x1234, 1);
    ASSERT_TRUE(QDir().mkpath(Work("out")));

    // The copy is started, not the built program, so that it runs beside the files of this
    // delivery. The process is therefore set up by hand below, with home and temporary folders
    // that belong to the test.
    const QString tool = delivery.filePath("kestra-order");
    const struct
    {
        const char* pszName;
        const char* pszChip;
        const char* pszCustomer;
        int nExit;
        const char* pszMessage;  // on standard error
    } cases[] = {
        {"another customer's name", "VX31B32F", "Acme Ltd", 1,
         "The customer name of this delivery is \"Lumetra GmbH\"; it cannot be changed."},
        {"the delivery's own name", "VX31B32F", "Lumetra GmbH", 0, "was saved."},
    };
    // The refused case has to come first. The form is not removed between cases, so after a
    // successful order the check that no form exists would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        QFile::remove(Work("out/order.7z"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", m_home.path());
        env.insert("TMPDIR", m_temp.path());
        p.setProcessEnvironment(env);
        p.start(tool, {"make", "--chip", c.pszChip, "--form", Work("out/order.frm"), "--aprom", Work("app.bin"),
                       "--customer", c.pszCustomer, "--code", "7", "--overwrite"});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), c.nExit) << err.toStdString();
        EXPECT_TRUE(err.contains(c.pszMessage)) << err.toStdString();
        EXPECT_EQ(QFile::exists(Work("out/order.frm")), c.nExit == 0);
    }
    // Reads the form left by the last case, the one that succeeded.
    EXPECT_TRUE(Read(Work("out/order.frm")).contains("Lumetra GmbH"));
}
