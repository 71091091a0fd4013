// kestra-order make with images as a build gives them: the order from a HEX
// file equals the order from the raw image in every archived byte and every
// checksum line of the form, --raw packs the file as it is, and a bad file
// is refused with its line and address and nothing written.

#include "FirmwareFixtures.h"
#include "QStringPrinter.h"
#include "TestFiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the built kestra-order as a child process and judges it from outside: by exit code, the
// JSON on standard output, the text on standard error and the files left on disk. Each test writes
// its images into the fixture's work folder, turns them into HEX with Hex where needed, and starts
// the tool through Tool, mostly by way of Make, which adds the arguments the orders share.
// ArchiveOf and ChecksumLines then pull the comparable parts out of the JSON and the form. The
// image files must exist before the tool is started, and a run's exit code is checked before its
// output is read.
struct ToolRun
{
    // Stays -1 when the tool did not start, crashed or ran out of time; out and err are then empty
    // too.
    int exit = -1;
    QByteArray out;
    QByteArray err;
};

class ToolFormatsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_work.isValid() && m_home.isValid()); }

    QString Work(const QString& name) const { return m_work.filePath(name); }

    ToolRun Tool(const QStringList& args) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Home and configuration folder point into an empty temporary folder, so settings of the
        // person running the tests have no part in the result.
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
        // The tool has to work without an X display, as on a build server.
        env.remove(QStringLiteral("DISPLAY"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_work.path());
        process.start(QStringLiteral(KESTRA_BIN_DIR "/kestra-order"), args);
        // A tool that reads standard input gets end of file at once instead of waiting until the
        // timeout.
        process.closeWriteChannel();
        ToolRun run;
        // waitForFinished also returns false when the program could not be started. The exit
        // status is checked as well because an exit code means nothing after a crash.
        if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
            return run;
        run.exit = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // make for VX31A64D in folder with the images given as flag, path pairs.
    ToolRun Make(const QString& folder, const QStringList& images, const QStringList& extra = {}) const
    {
        // EXPECT, since ASSERT does not compile in a function that returns a value. mkpath also
        // succeeds for a folder that already exists, so a test may create it first and put its
        // image there.
        EXPECT_TRUE(QDir().mkpath(Work(folder)));
        return Tool(QStringList{QStringLiteral("make"), QStringLiteral("--chip"), QStringLiteral("VX31A64D"),
                                QStringLiteral("--form"), Work(folder + QStringLiteral("/order.frm")),
                                QStringLiteral("--customer"), QStringLiteral("Acme"), QStringLiteral("--code"),
                                QStringLiteral("0042"), QStringLiteral("--json")}
                    + images + extra);
    }

    // Writes the raw image as Intel HEX with its first byte at address and returns the new file's
    // full path. The path comes back even if the conversion failed; the failure is recorded with
    // the converter's output.
    QString Hex(const QString& raw, const QString& name, quint64 address) const
    {
        QString output;
        EXPECT_TRUE(ConvertRawImage(raw, Work(name), QStringLiteral("ihex"), address, &output)) << output.toStdString();
        return Work(name);
    }

    // The form's checksum and CRC lines.
    static QList<QByteArray> ChecksumLines(const QString& form)
    {
        QList<QByteArray> lines;
        // "hecksum" matches the word with a capital or a small c, and "0x" keeps only lines that
        // carry a value. File names are left out this way, as they differ between a HEX order and
        // a raw one.
        for (const QByteArray& line : ReadTestFile(form).split('\n'))
            if (line.contains("0x") && (line.contains("hecksum") || line.contains("CRC")))
                lines << line.trimmed();
        return lines;
    }

    QTemporaryDir m_work;
    // Kept apart from m_work so that whatever the tool stores under its home never mixes with the
    // order files.
    QTemporaryDir m_home;
};

// Output that is not JSON gives an empty array here, so callers check the size before they index.
QJsonArray ArchiveOf(const ToolRun& run)
{
    return QJsonDocument::fromJson(run.out).object()[QStringLiteral("archive")].toArray();
}

TEST_F(ToolFormatsTest, AHexOrderEqualsTheRawOrderInEveryByteAndChecksum)
{
    const QString apromBin = Work(QStringLiteral("firmware.bin"));
    const QString ldromBin = Work(QStringLiteral("boot.bin"));
    // 0x2345 is 9029 bytes, an odd length, so padding added on the way through HEX would show in
    // the size.
    ASSERT_TRUE(WriteTestFile(apromBin, PatternBytes(0x2345, 3)) && WriteTestFile(ldromBin, PatternBytes(0x800, 5)));
    const ToolRun raw = Make(QStringLiteral("raw"), {QStringLiteral("--aprom"), apromBin, QStringLiteral("--ldrom"), ldromBin});
    ASSERT_EQ(raw.exit, 0) << raw.err.toStdString();
    // The LDROM file starts at 0x100000, beyond the 16-bit address of a data record. Its archived
    // size must still be 0x800: the start address must not become leading fill.
    const ToolRun hex = Make(QStringLiteral("hex"), {QStringLiteral("--aprom"), Hex(apromBin, QStringLiteral("firmware.hex"), 0),
                                                     QStringLiteral("--ldrom"), Hex(ldromBin, QStringLiteral("boot.hex"), 0x100000)});
    ASSERT_EQ(hex.exit, 0) << hex.err.toStdString();

    const QJsonArray rawImages = ArchiveOf(raw);
    const QJsonArray hexImages = ArchiveOf(hex);
    ASSERT_EQ(hexImages.size(), 2);
    ASSERT_EQ(rawImages.size(), 2);
    const QStringList names = {QStringLiteral("firmware.hex.bin"), QStringLiteral("boot.hex.bin")};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(names[i].toStdString());
        const QJsonObject fromHex = hexImages[i].toObject();
        const QJsonObject fromRaw = rawImages[i].toObject();
        EXPECT_EQ(fromHex[QStringLiteral("name")].toString(), names[i]);
        EXPECT_EQ(fromHex[QStringLiteral("sourceFormat")].toString(), QStringLiteral("Intel HEX"));
        EXPECT_EQ(fromRaw[QStringLiteral("sourceFormat")].toString(), QStringLiteral("raw"));
        for (const char* key : {"size", "byteSum", "crc32", "sha256"})
            EXPECT_EQ(fromHex[QLatin1String(key)], fromRaw[QLatin1String(key)]) << key;
    }
    const QList<QByteArray> lines = ChecksumLines(Work(QStringLiteral("raw/order.frm")));
    // Without this, two forms with no checksum lines at all would compare equal.
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_EQ(ChecksumLines(Work(QStringLiteral("hex/order.frm"))), lines);
    EXPECT_TRUE(ReadTestFile(Work(QStringLiteral("hex/order.frm"))).contains("firmware.hex.bin"));
}

TEST_F(ToolFormatsTest, RawPacksTheFileAsItIsInMakeReorderAndBatch)
{
    const QString apromBin = Work(QStringLiteral("firmware.bin"));
    ASSERT_TRUE(WriteTestFile(apromBin, PatternBytes(0x400, 3)));
    const QString hex = Hex(apromBin, QStringLiteral("firmware.hex"), 0);
    const ToolRun run = Make(QStringLiteral("raw"), {QStringLiteral("--aprom"), hex}, {QStringLiteral("--raw")});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    const QJsonArray images = ArchiveOf(run);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("firmware.hex"));
    EXPECT_EQ(images[0].toObject()[QStringLiteral("sourceFormat")].toString(), QStringLiteral("raw"));
    // The size is that of the HEX text itself, over twice the 0x400 bytes it describes.
    EXPECT_EQ(images[0].toObject()[QStringLiteral("size")].toInt(), ReadTestFile(hex).size());

    // A re-order takes the previous archive's bytes as they are, even when
    // they read as HEX.
    const ToolRun again = Tool({QStringLiteral("make"), QStringLiteral("--from"), Work(QStringLiteral("raw/order.frm")),
                                QStringLiteral("--form"), Work(QStringLiteral("raw/again.frm")), QStringLiteral("--json")});
    ASSERT_EQ(again.exit, 0) << again.err.toStdString();
    const QJsonArray kept = ArchiveOf(again);
    ASSERT_EQ(kept.size(), 1);
    // The second run was given neither --raw nor an image, so this follows from the previous order
    // alone.
    EXPECT_EQ(kept[0].toObject()[QStringLiteral("sourceFormat")].toString(), QStringLiteral("raw"));
    EXPECT_EQ(kept[0].toObject()[QStringLiteral("size")].toInt(), ReadTestFile(hex).size());

    // A batch line says the same with "raw"; without it the file is converted.
    ASSERT_TRUE(QDir().mkpath(Work(QStringLiteral("batch"))));
    // The common start of both batch lines, left open after the last comma; each line adds its own
    // form path and closes the object.
    const QByteArray order = QStringLiteral(R"({"chip":"VX31A64D","customer":"Acme","code":"0042","aprom":"%1",)")
                                 .arg(hex)
                                 .toUtf8();
    const QString list = Work(QStringLiteral("orders.jsonl"));
    ASSERT_TRUE(WriteTestFile(list, order + "\"form\":\"" + Work(QStringLiteral("batch/raw.frm")).toUtf8() + "\",\"raw\":true}\n"
                                        + order + "\"form\":\"" + Work(QStringLiteral("batch/hex.frm")).toUtf8() + "\"}\n"));
    const ToolRun batch = Tool({QStringLiteral("batch"), list});
    ASSERT_EQ(batch.exit, 0) << batch.err.toStdString();
    // Trimming drops the final newline, which would otherwise yield a third, empty entry. Results
    // are expected in the order of the batch lines.
    const QList<QByteArray> lines = batch.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject raw = QJsonDocument::fromJson(lines[0]).object()[QStringLiteral("archive")].toArray()[0].toObject();
    const QJsonObject converted = QJsonDocument::fromJson(lines[1]).object()[QStringLiteral("archive")].toArray()[0].toObject();
    EXPECT_EQ(raw[QStringLiteral("name")].toString(), QStringLiteral("firmware.hex"));
    EXPECT_EQ(raw[QStringLiteral("size")].toInt(), ReadTestFile(hex).size());
    EXPECT_EQ(converted[QStringLiteral("name")].toString(), QStringLiteral("firmware.hex.bin"));
    EXPECT_EQ(converted[QStringLiteral("sourceFormat")].toString(), QStringLiteral("Intel HEX"));
    EXPECT_EQ(converted[QStringLiteral("size")].toInt(), 0x400);
}

TEST_F(ToolFormatsTest, ABadFileIsRefusedWithItsLineAndAddressAndNothingIsWritten)
{
    const QByteArray good = IntelHexRecord(0, 0, PatternBytes(16)) + IntelHexRecord(0, 0x10, PatternBytes(16, 2)) + IntelHexEnd();
    QByteArray badSum = good;
    // Changes the last checksum digit of the first record, for example 4 to 5. The digit must not
    // be A or F, which would turn into a character that is not hexadecimal.
    badSum[good.indexOf("\r\n") - 1] ^= 1;
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString message;
    };
    const std::vector<Case> cases = {
        {"bad checksum", badSum, QStringLiteral("APROM Error: app.hex: line 1: bad record checksum (address 0x00000000)")},
        {"truncated", good.left(good.size() - 4),
         QStringLiteral("APROM Error: app.hex: line 3: record cut short, the file is truncated (address 0x00000000)")},
        {"overlap", IntelHexRecord(0, 0, "\x01\x02") + IntelHexRecord(0, 1, "\x07") + IntelHexEnd(),
         QStringLiteral("APROM Error: app.hex: line 2 puts other bytes at address 0x00000001 than line 1 does")},
        {"beyond the 64 KiB APROM",
         IntelHexRecord(4, 0, QByteArray("\x00\x01", 2)) + IntelHexRecord(0, 0x20, "\x01") + IntelHexEnd(),
         QStringLiteral("APROM Error: app.hex: line 2: data at address 0x00010020 lies beyond the APROM (65536 bytes from "
                        "0x00000000)")},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A folder for each case, so the listing below cannot see files of another one.
        const QString folder = QStringLiteral("bad%1").arg(n++);
        ASSERT_TRUE(QDir().mkpath(Work(folder)));
        const QString path = Work(folder + QStringLiteral("/app.hex"));
        ASSERT_TRUE(WriteTestFile(path, c.bytes));
        const ToolRun run = Make(folder, {QStringLiteral("--aprom"), path});
        // Exactly 1 means the tool itself refused the file; a crash or timeout would give -1.
        EXPECT_EQ(run.exit, 1);
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(c.message)) << run.err.toStdString();
        // The form would be written to this same folder, so finding only the input shows that no
        // form or archive was left behind.
        EXPECT_EQ(QDir(Work(folder)).entryList(QDir::Files), QStringList{QStringLiteral("app.hex")});
    }
}

}  // namespace
