// VX36 orders end to end: the fixed-layout form and the image archive made
// by the real wizard library, driven on real widgets by a scripted user.

#include "TemplateFamilyOrder.h"

namespace {

enum : int { kFormPath = 1127, kWatchdog = 1177, kLock = 1180, kClock = 1184, kConfigText = 1192, kSpiSum = 1132 };
constexpr int kVX36Dialog = 26000;

class VX36OrderTest : public TemplateFamilyOrderTest
{
protected:
    // One configuration word and the two map words of a VX36 request.
    static FormInfo VX36Request(const char* part, quint32 dwConfig0)
    {
        FormInfo info = Request(part, dwConfig0, 0);
        info.nConfigCount = 1;
        info.nMapCount = 2;
        info.dwMap[0] = 0x13;
        info.dwMap[1] = 0;
        return info;
    }

    // The whole 32-bit byte sum the VX36 form shows, computed here.
    static quint32 ByteSumOf(const QByteArray& bytes)
    {
        quint32 dwSum = 0;
        for (char ch : bytes)
            dwSum += quint8(ch);
        return dwSum;
    }
};

} // namespace

// The user's own APROM image is ord.bin beside the form ord.frm: the natural
// choice, and the very name the archive holds.
TEST_F(VX36OrderTest, PartWithSpiFlashOrdersBothImagesAndKeepsTheUsersFiles)
{
    const QString aprom = MakeImage("ord.bin", 70000, 5);
    const QString spi = MakeImage("external.spi", 300000, 11);
    const QByteArray apromBytes = ReadFile(aprom);
    const QByteArray spiBytes = ReadFile(spi);
    const QString form = WorkPath("ord.frm");

    FormInfo info = VX36Request("VX36S32A", 0x80A000F6);
    info.strApromFile = aprom;
    info.strSpiFlashFile = spi;
    const int nResult = RunWizard(info, kVX36Dialog, [&](DialogDriver& d) {
        d.Click(kWatchdog);
        d.Click(kLock);
        EXPECT_EQ(d.Text(kConfigText), "0x7FFFFFFD");
        EXPECT_TRUE(d.IsVisible(kSpiSum));
        d.Type(kFormPath, form);
        SaveScreenshot(d, "vx36_dialog");
        d.Click(IDOK);
    });
    ASSERT_EQ(nResult, 0) << Transcript().toStdString() << m_strWizardError.toStdString();
    EXPECT_EQ(info.strFormFilePath, form);

    const QByteArray text = ReadFile(form);
    EXPECT_TRUE(text.contains("\r\nPart No: VX36S32A(72KB Flash)\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\r\nFILE NAME: ord.bin, ord_SPIFlash.bin\r\n"));
    EXPECT_TRUE(text.contains(QString::asprintf("\r\n\tBinary Code Checksum: %06X\r\n\tSPI Flash Checksum: %06X\r\n",
                                                unsigned(ByteSumOf(apromBytes)), unsigned(ByteSumOf(spiBytes)))
                                  .toLatin1()));
    EXPECT_TRUE(text.contains("\r\nc0: 7F FF FF FD\r\nbin_filename: ord.bin\r\nspiflash_filename: ord_SPIFlash.bin\r\n"));
    // The closing block ends with the last clause line of the file beside the library.
    const QByteArray lastClause = ReadFile(KESTRA_BIN_DIR "/VX36Clauses.txt").trimmed().split('\n').last();
    EXPECT_TRUE(lastClause.startsWith("              "));
    EXPECT_TRUE(text.endsWith(lastClause + "\r\n"));

    const Members members = Extract(WorkPath("ord.7z"));
    EXPECT_EQ(members.keys(), (QStringList{"ord.bin", "ord_SPIFlash.bin"}));
    EXPECT_TRUE(members.value("ord.bin") == apromBytes);
    EXPECT_TRUE(members.value("ord_SPIFlash.bin") == spiBytes);

    EXPECT_TRUE(ReadFile(aprom) == apromBytes);
    EXPECT_TRUE(ReadFile(spi) == spiBytes);
    EXPECT_EQ(Entries(WorkPath(".")), (QStringList{"external.spi", "ord.7z", "ord.bin", "ord.frm", "ord_Readme.txt"}));
    EXPECT_EQ(Entries(TempPath()), QStringList{});
}

TEST_F(VX36OrderTest, ClockSourcePartOrdersItsApromImageOverAnOldArchive)
{
    const QString aprom = MakeImage("ord.bin", 65536, 3);
    const QByteArray apromBytes = ReadFile(aprom);
    const QString form = WorkPath("ord.frm");
    ASSERT_TRUE(WriteFile(WorkPath("ord.7z"), "an older order"));

    FormInfo info = VX36Request("VX36F065", 0x97A00002);
    info.strApromFile = aprom;
    info.strSpiFlashFile = aprom;  // ignored: the part has no SPI flash
    const int nResult = RunWizard(info, kVX36Dialog, [&](DialogDriver& d) {
        d.Select(kClock, "External 12MHz/6MHz crystal clock");
        EXPECT_FALSE(d.IsVisible(kSpiSum));
        d.Type(kFormPath, form);
        d.Click(IDOK);
    }, {IDYES});
    ASSERT_EQ(nResult, 0) << Transcript().toStdString() << m_strWizardError.toStdString();
    EXPECT_TRUE(Transcript().contains("File " + WorkPath("ord.7z") + " already exists. Overwrite it? -> Yes"))
        << Transcript().toStdString();

    const QByteArray text = ReadFile(form);
    EXPECT_TRUE(text.contains("\r\n\tUSB: YES\r\n\tConfig0: F9FFFFFF\r\n\t\tClock Source: Ext Xtal\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("SPI"));

    const Members members = Extract(WorkPath("ord.7z"));
    EXPECT_EQ(members.keys(), QStringList{"ord.bin"});
    EXPECT_TRUE(members.value("ord.bin") == apromBytes);
    EXPECT_TRUE(ReadFile(aprom) == apromBytes);
    EXPECT_EQ(Entries(WorkPath(".")), (QStringList{"ord.7z", "ord.bin", "ord.frm", "ord_Readme.txt"}));
    EXPECT_EQ(Entries(TempPath()), QStringList{});
}
