// The family dialogs on images as a build gives them: the window's order
// from HEX, S-record and ELF files is the tool's order from the same files and,
// in every archived byte and checksum line, the window's order from the raw
// images; a bad file stops the request with the order layer's message and
// nothing is written.

#include "../order/OrderToolFixture.h"

#include "ChipFacts.h"
#include "FirmwareFixtures.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

struct FormatOrder
{
    const char* pszChip;
    // Each image kind's raw size (0: none), the objcopy format its build
    // file is written in and the address of its first byte.
    int sizes[4];
    const char* formats[4];
    quint64 addresses[4];
};

void PrintTo(const FormatOrder& order, std::ostream* os) { *os << order.pszChip; }

const FormatOrder kFormatOrders[] = {
    {"VX31B32F", {0x1234, 0x700, 0, 0x3000}, {"ihex", "srec", nullptr, "ihex"}, {0, 0x100000, 0, 0}},
    {"VX36S32A", {0x2000, 0, 0, 0x1000}, {"ihex", nullptr, nullptr, "srec"}, {0, 0, 0, 0x200000}},
    {"VX43F256C", {0x2345, 0x900, 0, 0}, {"elf", "ihex", nullptr, nullptr}, {0, 0x100000, 0, 0}},
};

const char* const kFlags[] = {"--aprom", "--ldrom", "--dataflash", "--spiflash"};
const char* const kNames[] = {"app", "boot", "data", "ext"};
// The build file's name ending by its objcopy format.
QString SuffixOf(const char* format)
{
    if (qstrcmp(format, "srec") == 0)
        return QStringLiteral(".s19");
    return qstrcmp(format, "elf") == 0 ? QStringLiteral(".elf") : QStringLiteral(".hex");
}

// The form's checksum and CRC lines.
QList<QByteArray> ChecksumLines(const QString& form)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : ReadTestFile(form).split('\n'))
        if (line.contains("hecksum") || line.contains("CRC"))
            lines << line.trimmed();
    return lines;
}

QList<QByteArray> SortedValues(const QMap<QString, QByteArray>& members)
{
    QList<QByteArray> values = members.values();
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

class WindowFormatsTest : public OrderToolTest
{
protected:
    // "elf": an executable of two loadable segments, the raw file's halves
    // one after the other; else objcopy's output format.
    QString Convert(const QString& raw, const QString& out, const char* format, quint64 address) const
    {
        QString output;
        if (qstrcmp(format, "elf") != 0)
        {
            EXPECT_TRUE(ConvertRawImage(raw, out, QLatin1String(format), address, &output)) << output.toStdString();
            return out;
        }
        const QByteArray bytes = Read(raw);
        const int nHalf = int(bytes.size() / 2);
        const QString first = out + QStringLiteral(".first");
        const QString second = out + QStringLiteral(".second");
        EXPECT_TRUE(WriteTestFile(first, bytes.left(nHalf)) && WriteTestFile(second, bytes.mid(nHalf)));
        EXPECT_TRUE(MakeTwoSegmentElf(m_temp.path(), first, address, second, address + quint64(nHalf), out, &output))
            << output.toStdString();
        return out;
    }

    // The wizard's answer to a request for chip with images (by kind) whose
    // dialog, should it open, is filled and confirmed with the form file
    // form: a request that gets past its image check writes its order there.
    QString RequestError(const QString& chip, const QStringList& images, const QString& form, bool* pOpened)
    {
        WizardLibrary library(QStringLiteral(KESTRA_BIN_DIR "/libAureloKestra.so"));
        QString error;
        std::unique_ptr<WizardHandle> pWizard = library.Open(&error);
        EXPECT_TRUE(pWizard) << error.toStdString();
        if (!pWizard)
            return error;
        FormInfo info = MakeChipDefaults(GetChipItem(chip));
        info.strPartNo = chip;
        QString* paths[] = {&info.strApromFile, &info.strLdromFile, &info.strDataFlashFile, &info.strSpiFlashFile};
        for (int i = 0; i < 4; ++i)
            *paths[i] = images.value(i);
        *pOpened = false;
        ScriptedUi ui;
        ui.OnDialog(DialogIdOf(chip), [&](DialogDriver& d) {
            *pOpened = true;
            Replace(d, 1122, QStringLiteral("Acme Ltd"));
            Replace(d, 1123, QStringLiteral("0042"));
            ui.AnswerFileDialog(form);
            d.Click(1126);
            d.Click(IDOK);
        });
        ui.AnswerMessageBox(IDYES);
        EXPECT_NE((*pWizard)->Run(&info), 0);
        return (*pWizard)->GetErrorText();
    }
};

class WindowFormatOrderTest : public WindowFormatsTest, public ::testing::WithParamInterface<FormatOrder>
{
};

TEST_P(WindowFormatOrderTest, TheWindowsHexOrderIsTheToolsAndTheRawOrder)
{
    const FormatOrder& order = GetParam();
    const QString chip = QString::fromLatin1(order.pszChip);
    QStringList raw(4);
    QStringList converted(4);
    QStringList args = {"make", "--chip", chip, "--customer", "Acme Ltd", "--code", "0042"};
    for (int i = 0; i < 4; ++i)
    {
        if (order.sizes[i] == 0)
            continue;
        const QString name = QString::fromLatin1(kNames[i]);
        raw[i] = MakeImage(name + QStringLiteral(".bin"), order.sizes[i], i + 1);
        converted[i] = Convert(raw[i], Work(name + SuffixOf(order.formats[i])), order.formats[i], order.addresses[i]);
        args << kFlags[i] << converted[i];
    }
    for (const char* folder : {"tool", "window", "bin"})
        ASSERT_TRUE(QDir().mkpath(Work(QLatin1String(folder))));
    const QJsonObject summary = ToolJson(args + QStringList{"--form", Work("tool/order.frm"), "--json"});
    ASSERT_EQ(summary["exitCode"].toInt(), 0);
    ASSERT_EQ(WindowOrder(chip, converted, {}, {}, Work("window/order.frm")), 0) << m_transcript.join('\n').toStdString();
    ASSERT_EQ(WindowOrder(chip, raw, {}, {}, Work("bin/order.frm")), 0) << m_transcript.join('\n').toStdString();

    // The window and the tool, byte for byte.
    for (const char* name : {"order.frm", "order_Readme.txt", "order.7z"})
        EXPECT_EQ(Read(Work(QStringLiteral("tool/") + name)), Read(Work(QStringLiteral("window/") + name))) << name;

    // The same images; where the archive names a member after its file, a
    // converted one is named after its source with ".bin".
    const QMap<QString, QByteArray> fromHex = Extract(Work("window/order.7z"));
    const QMap<QString, QByteArray> fromRaw = Extract(Work("bin/order.7z"));
    QStringList expectedNames;
    for (const QString& member : fromRaw.keys())
    {
        QString name = member;
        for (int i = 0; i < 4; ++i)
            if (!raw[i].isEmpty() && member == QFileInfo(raw[i]).fileName())
                name = QFileInfo(converted[i]).fileName() + QStringLiteral(".bin");
        expectedNames << name;
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    EXPECT_EQ(fromHex.keys(), expectedNames);
    QList<QByteArray> rawBytes;
    for (const QString& image : raw)
        if (!image.isEmpty())
            rawBytes << Read(image);
    std::sort(rawBytes.begin(), rawBytes.end());
    EXPECT_EQ(SortedValues(fromHex), rawBytes);
    EXPECT_EQ(SortedValues(fromHex), SortedValues(fromRaw));
    const QList<QByteArray> lines = ChecksumLines(Work("bin/order.frm"));
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_EQ(ChecksumLines(Work("window/order.frm")), lines);
}

INSTANTIATE_TEST_SUITE_P(TemplateFamiliesAndVX36, WindowFormatOrderTest, ::testing::ValuesIn(kFormatOrders));

TEST_F(WindowFormatsTest, ABadFileStopsTheRequestWithItsMessageAndNothingIsWritten)
{
    ChipFacts facts;
    QString error;
    ASSERT_TRUE(LoadChipFacts(QStringLiteral("VX31B32F"), &facts, &error)) << error.toStdString();
    const QByteArray good = IntelHexRecord(0, 0, Pattern(16, 1)) + IntelHexRecord(0, 0x10, Pattern(16, 2)) + IntelHexEnd();
    QByteArray badSum = good;
    badSum[good.indexOf("\r\n") - 1] ^= 1;
    const QByteArray srecord = "S00600004844521B\r\nS107000001020304EE\r\nS9030000FC\r\n";
    const QByteArray beyond = IntelHexRecord(4, 0, QByteArray("\x00\x01", 2)) + IntelHexRecord(0, 0x20, "\x01") + IntelHexEnd();
    struct Case
    {
        const char* what;
        const char* chip;
        int kind;         // the image the file is given for; 4: APROM and LDROM
        const char* name;
        QByteArray bytes;
        QString message;  // "%1": the file's path
    };
    const std::vector<Case> cases = {
        {"bad checksum", "VX31B32F", 0, "app.hex", badSum,
         "APROM Error: app.hex: line 1: bad record checksum (address 0x00000000)"},
        {"truncated", "VX31B32F", 0, "app.hex", good.left(good.size() - 4),
         "APROM Error: app.hex: line 3: record cut short, the file is truncated (address 0x00000000)"},
        {"overlap", "VX31B32F", 0, "app.hex", IntelHexRecord(0, 0, "\x01\x02") + IntelHexRecord(0, 1, "\x07") + IntelHexEnd(),
         "APROM Error: app.hex: line 2 puts other bytes at address 0x00000001 than line 1 does"},
        {"beyond the APROM", "VX31B32F", 0, "app.hex", beyond,
         QStringLiteral("APROM Error: app.hex: line 2: data at address 0x00010020 lies beyond the APROM (%1 bytes from "
                        "0x00000000)")
             .arg(facts.apromSize)},
        {"S-record bad checksum as LDROM", "VX31B32F", 1, "boot.s19", QByteArray(srecord).replace("EE", "EF"),
         "LDROM Error: boot.s19: line 2: bad record checksum (address 0x00000000)"},
        {"S-record without termination as SPI flash", "VX31B32F", 3, "ext.s19", srecord.left(srecord.indexOf("S9")),
         "SPI Flash Error: ext.s19: the file is truncated: no termination record after line 2"},
        {"one file for two memories without stated bases", "VX31B32F", 4, "both.hex", good,
         "APROM Error: the file %1 is chosen for the APROM and the LDROM, and the chip data does not state where both "
         "memories start to tell their data apart: give each memory a file of its own."},
        {"VX36 bad checksum", "VX36S32A", 0, "app.hex", badSum,
         "APROM Error: app.hex: line 1: bad record checksum (address 0x00000000)"},
        {"VX36 SPI flash truncated", "VX36S32A", 3, "ext.hex", good.left(good.size() - 4),
         "SPI Flash Error: ext.hex: line 3: record cut short, the file is truncated (address 0x00000000)"},
    };
    const QString apromBin = MakeImage(QStringLiteral("app.bin"), 0x400, 1);
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const QString in = Work(QStringLiteral("in%1").arg(n));
        const QString out = Work(QStringLiteral("out%1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(in) && QDir().mkpath(out));
        const QString path = in + QLatin1Char('/') + QLatin1String(c.name);
        ASSERT_TRUE(WriteTestFile(path, c.bytes));
        QStringList images(4);
        if (c.kind == 4)
            images[0] = images[1] = path;
        else
            images[c.kind] = path;
        // An SPI flash goes with an APROM the window takes.
        if (c.kind == 3)
            images[0] = apromBin;
        bool bOpened = true;
        const QString message = QString(c.message).contains(QLatin1String("%1")) ? c.message.arg(path) : c.message;
        EXPECT_EQ(RequestError(QLatin1String(c.chip), images, out + QStringLiteral("/order.frm"), &bOpened), message);
        EXPECT_FALSE(bOpened);
        EXPECT_TRUE(Entries(out).isEmpty()) << Entries(out).join(' ').toStdString();
        EXPECT_EQ(Entries(in), QStringList{QLatin1String(c.name)});
        EXPECT_EQ(ReadTestFile(path), c.bytes);
    }
}
