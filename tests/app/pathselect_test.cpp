// The image selectors inside the main dialog: the information line with its
// colours and limits, the shortened path and the per-user entries.

#include "AppFixture.h"

#include "DialogDriver.h"
#include "FirmwareFixtures.h"
#include "KestraDeskDlg.h"
#include "KestraDeskResource.h"
#include "RomImage.h"
#include "headless/ScriptedUi.h"

#include <QColor>
#include <QFileInfo>

namespace {
const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
// The values are the indexes that DialogDriver::Child takes for the four selectors of the main
// dialog, so their order has to match the order of the selectors there.
enum { APROM, LDROM, DATAF, SPIF };
}

// Each test queues answers and a script on ui, then opens a real CKestraDeskDlg through Run. The
// answers have to be queued before the click that uses them, because the file dialog or menu opens
// inside that click. What ui recorded and what wizards received can still be read once the dialog
// has closed.
class PathSelect : public AppFolderTest
{
protected:
    // The script is registered before DoModal, since it runs while the dialog is open. Each script
    // here ends with a click on IDCANCEL, which closes the dialog so that DoModal returns. Every
    // call builds a new dialog, while ui, wizards and the test folder carry over from one call to
    // the next.
    void Run(const std::function<void(DialogDriver&)>& script)
    {
        ui.OnDialog(IDD_KESTRADESK_DIALOG, script);
        CKestraDeskDlg dlg(wizards);
        dlg.DoModal();
    }
    void Browse(DialogDriver& s, const QString& path)
    {
        ui.AnswerFileDialog(path);
        s.Click(IDC_SELECT_BROWSER);
    }

    ScriptedUi ui;
    FakeWizardSource wizards;
};

TEST_F(PathSelect, InformationLineShowsTheSummaryOrTheReasonInItsColour)
{
    // VX31A64D: LDROM limit 4,096 bytes; VX31B32F has no APROM size at all.
    struct Case {
        // nChipCommand is the offset from ID_CHIP_FIRST, and bTicked is the state the box must
        // have when the line is read. The text depends on the size and the limit; the tick only
        // decides the colour of a refusal.
        int nSelector; int nChipCommand; int nBytes; bool bTicked; QString strInfo; QColor colour;
    };
    // The sizes sit on the limits: 4,096 bytes still fit the LDROM and 4,097 do not, while 0x10001
    // is 65,537, one more than the APROM's 65,536. For the SPI flash, 0x8000 bits are 32,768 / 8 =
    // 4,096 bytes. The two LDROM rows with 4,097 bytes differ in the tick alone, so they show that
    // the same message goes from blue to red.
    const Case cases[] = {
        {LDROM, 0, 4096, true, "size: 4,096 Bytes, checksum:", kBlue},
        {LDROM, 0, 4097, false, "File size (4,097 bytes) is too large to load(4,096 bytes)", kBlue},
        {LDROM, 0, 4097, true, "File size (4,097 bytes) is too large to load(4,096 bytes)", kRed},
        {APROM, 1, 70000, true, "size: 70,000 Bytes, checksum:", kBlue},  // no limit: never too large
        {APROM, 0, 0x10001, true, "File size (65,537 bytes) is too large to load(65,536 bytes)", kRed},
        // VX36S32A: 0x8000 bits of SPI flash.
        {SPIF, 2, 4097, true, "File size (4,097 bytes) is too large to load(4,096 bytes)", kRed},
    };
    for (const Case& c : cases) {
        // Two rows expect the same text, so the tick is added to tell them apart in a failure
        // message.
        SCOPED_TRACE(c.strInfo.toStdString() + (c.bTicked ? " ticked" : ""));
        const QString image = WriteImage("image.bin", c.nBytes);
        ui.AnswerMenu(ID_CHIP_FIRST + c.nChipCommand);
        Run([&](DialogDriver& d) {
            d.Click(IDC_MENU_BUTTON);
            DialogDriver& s = d.Child(c.nSelector);
            Browse(s, image);  // ticks the box
            // A click toggles the box, so it is made only when the state differs from the wanted
            // one. After Browse that is the case for the unticked row.
            if (s.IsChecked(IDC_SELECT_ENABLE) != c.bTicked)
                s.Click(IDC_SELECT_ENABLE);
            // Only the start is compared, because in the rows that fit the checksum value follows
            // the expected text.
            EXPECT_TRUE(s.Text(IDC_SELECT_INFO).startsWith(c.strInfo)) << s.Text(IDC_SELECT_INFO).toStdString();
            EXPECT_EQ(s.TextColor(IDC_SELECT_INFO), c.colour);
            d.Click(IDCANCEL);
        });
    }
}

TEST_F(PathSelect, TickingAnErrorTurnsItRedAtOnceAndBlueAgainWhenUnticked)
{
    // One byte over an LDROM of 4,096 bytes. No chip is picked from the menu, so the test relies
    // on the chip the dialog starts with having that limit.
    const QString image = WriteImage("big.bin", 4097);
    Run([&](DialogDriver& d) {
        DialogDriver& s = d.Child(LDROM);
        Browse(s, image);
        EXPECT_TRUE(s.IsChecked(IDC_SELECT_ENABLE)) << "a file chosen through Browser takes part";
        EXPECT_EQ(s.TextColor(IDC_SELECT_INFO), kRed);
        // The colour is read straight after each click, with no change of focus or file between,
        // so the tick alone has to repaint the line.
        s.Click(IDC_SELECT_ENABLE);
        EXPECT_EQ(s.TextColor(IDC_SELECT_INFO), kBlue);
        s.Click(IDC_SELECT_ENABLE);
        EXPECT_EQ(s.TextColor(IDC_SELECT_INFO), kRed);
        d.Click(IDCANCEL);
    });
}

TEST_F(PathSelect, LongPathIsShortenedUnlessEditedAndWholeInTheToolTip)
{
    ASSERT_TRUE(QDir().mkpath(Path("a/very/long/folder/name/that/does/not/fit/in/the/field")));
    const QString image = WriteImage("a/very/long/folder/name/that/does/not/fit/in/the/field/app.bin", 8);
    const QString typed = WriteImage("typed.bin", 8);
    Run([&](DialogDriver& d) {
        DialogDriver& s = d.Child(APROM);
        Browse(s, image);
        // The text is taken before the field gets the focus, because focusing it puts the whole
        // path back for editing.
        const QString shown = s.Text(IDC_SELECT_PATH);
        EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("/app.bin"));
        EXPECT_EQ(s.HoverToolTip(IDC_SELECT_PATH), image);
        s.Focus(IDC_SELECT_PATH);
        EXPECT_EQ(s.Text(IDC_SELECT_PATH), image);
        // Typed text counts once the field has lost the focus.
        s.SelectText(IDC_SELECT_PATH, 0, -1);
        // The selection covers the whole field, so one backspace empties it and the typed path
        // replaces the old one instead of being added to it.
        s.Backspace(IDC_SELECT_PATH);
        s.Type(IDC_SELECT_PATH, typed);
        // The field still has the focus here, so the tool tip keeps naming the file in use and not
        // the text being typed.
        EXPECT_EQ(s.HoverToolTip(IDC_SELECT_PATH), image);
        // Focus moves to the tick box without a click on it, which ends the edit and leaves the
        // tick as it was.
        s.Focus(IDC_SELECT_ENABLE);
        EXPECT_EQ(s.HoverToolTip(IDC_SELECT_PATH), typed);
        EXPECT_TRUE(s.Text(IDC_SELECT_INFO).startsWith("size: 8 Bytes"));
        d.Click(IDCANCEL);
    });
}

TEST_F(PathSelect, TicksAndPathsAreKeptPerUserUnderEachSelectorsName)
{
    const QString aprom = WriteImage("ap.bin", 8);
    const QString ldrom = WriteImage("ld.bin", 8);
    const QString spi = WriteImage("spi.bin", 8);
    {
        // The block destroys this QSettings before the dialog opens, which writes its values out
        // for the dialog to read.
        QSettings store = Store();
        store.setValue("Kestra/LastSelectChip", "VX36S32A");  // no LDROM on this chip
        store.setValue("Kestra/APROMEnable", 1);
        store.setValue("Kestra/APROMLastAccess", aprom);
        store.setValue("Kestra/LDROMEnable", 1);
        store.setValue("Kestra/LDROMLastAccess", ldrom);
        // The selector's name is the key prefix, space included. No SPI FlashEnable is stored, so
        // this selector starts with a path but without a tick.
        store.setValue("Kestra/SPI FlashLastAccess", spi);
    }
    Run([&](DialogDriver& d) {
        EXPECT_TRUE(d.Child(APROM).IsChecked(IDC_SELECT_ENABLE));
        EXPECT_EQ(d.Child(APROM).Text(IDC_SELECT_PATH), aprom);
        EXPECT_EQ(d.Child(LDROM).Text(IDC_SELECT_PATH), "");
        EXPECT_FALSE(d.Child(LDROM).IsChecked(IDC_SELECT_ENABLE));
        EXPECT_EQ(d.Child(SPIF).Text(IDC_SELECT_PATH), spi);
        // This tick is the one change made by hand. The dialog is then left through IDCANCEL, so
        // the values checked below show that closing it this way stores them too.
        d.Child(SPIF).Click(IDC_SELECT_ENABLE);
        d.Click(IDCANCEL);
    });
    QSettings store = Store();
    EXPECT_EQ(store.value("Kestra/APROMEnable").toInt(), 1);
    EXPECT_EQ(store.value("Kestra/APROMLastAccess").toString(), aprom);
    // The chip at start had no LDROM: unticked, its stored path kept for the
    // next chip that has one.
    EXPECT_EQ(store.value("Kestra/LDROMEnable").toInt(), 0);
    EXPECT_EQ(store.value("Kestra/LDROMLastAccess").toString(), ldrom);
    EXPECT_EQ(store.value("Kestra/SPI FlashEnable").toInt(), 1);
    EXPECT_EQ(store.value("Kestra/SPI FlashLastAccess").toString(), spi);
    // toInt() gives 0 for a missing key as well, so this holds whether an unticked DATAF is stored
    // as 0 or not at all.
    EXPECT_EQ(store.value("Kestra/DATAFEnable").toInt(), 0);
    EXPECT_EQ(store.value("Kestra/LastSelectChip").toString(), "VX36S32A");
}

TEST_F(PathSelect, ConvertedFileShowsItsFormatAndImageOrTheLayersRefusal)
{
    // VX31A64D: APROM of 65,536 bytes, LDROM of 4,096 bytes.
    const QString raw = WriteImage("image.bin", 12288);
    const QString ldromRaw = WriteImage("boot.bin", 4000);
    QString output;
    ASSERT_TRUE(ConvertRawImage(raw, Path("app.hex"), "ihex", 0, &output)) << output.toStdString();
    ASSERT_TRUE(ConvertRawImage(ldromRaw, Path("boot.s19"), "srec", 0x100000, &output)) << output.toStdString();
    // Its text is larger than the LDROM; the image it makes is not.
    ASSERT_GT(QFileInfo(Path("boot.s19")).size(), 4096);
    const QByteArray good = IntelHexRecord(0, 0, "\x01\x02") + IntelHexEnd();
    QByteArray badSum = good;
    // This changes the last checksum digit of the first record and keeps it a hex digit. The
    // record's bytes 02 00 00 00 01 02 add up to 5, so its checksum is FB; flipping the lowest bit
    // of the character B makes it C, and FC no longer matches.
    badSum[good.indexOf("\r\n") - 1] ^= 1;
    ASSERT_TRUE(WriteTestFile(Path("bad.hex"), badSum));
    // The type 4 record sets the upper address half to 0x0001, so the data record at 0x20 lands at
    // 0x00010000 + 0x20 = 0x00010020, beyond an APROM that ends at 0xFFFF. The length 2 is given
    // because the data starts with a zero byte, which would otherwise end the string.
    ASSERT_TRUE(WriteTestFile(Path("far.hex"), IntelHexRecord(4, 0, QByteArray("\x00\x01", 2))
                                                   + IntelHexRecord(0, 0x20, "\x01") + IntelHexEnd()));
    // The checksum and CRC-32 of the raw summary, of the raw image.
    const auto sums = [](const QString& rawImage) {
        QString summary;
        FileSummary(rawImage, &summary);
        // Everything from the checksum on is taken from the raw file's summary. The converted file
        // must show the same figures, which proves that they are computed over the image and not
        // over the HEX or S-record text.
        return summary.mid(summary.indexOf(", checksum:"));
    };
    struct Case {
        int nSelector; QString strFile; QString strInfo; QColor colour;
    };
    const Case cases[] = {
        {APROM, Path("app.hex"), "Intel HEX \u2192 12,288 bytes" + sums(raw), kBlue},
        {LDROM, Path("boot.s19"), "Motorola S-record \u2192 4,000 bytes" + sums(ldromRaw), kBlue},
        {APROM, Path("bad.hex"), "bad.hex: line 1: bad record checksum (address 0x00000000)", kRed},
        {APROM, Path("far.hex"),
         "far.hex: line 2: data at address 0x00010020 lies beyond the APROM (65536 bytes from 0x00000000)", kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strFile.toStdString());
        Run([&](DialogDriver& d) {
            DialogDriver& s = d.Child(c.nSelector);
            Browse(s, c.strFile);
            EXPECT_EQ(s.Text(IDC_SELECT_INFO), c.strInfo);
            EXPECT_EQ(s.TextColor(IDC_SELECT_INFO), c.colour);
            d.Click(IDCANCEL);
        });
    }
}

TEST_F(PathSelect, NextCountsAConvertedFileByTheImageItMakes)
{
    // A HEX text over twice the LDROM's 4,096 bytes that makes exactly 4,096.
    const QString aprom = WriteImage("ap.bin", 64);
    const QString raw = WriteImage("boot.bin", 4096);
    QString output;
    ASSERT_TRUE(ConvertRawImage(raw, Path("boot.hex"), "ihex", 0x100000, &output)) << output.toStdString();
    // Each byte takes two hex digits, so 4,096 bytes need 8,192 characters before any record
    // overhead. A check on the file's own size would refuse this file.
    ASSERT_GT(QFileInfo(Path("boot.hex")).size(), 2 * 4096);
    Run([&](DialogDriver& d) {
        Browse(d.Child(APROM), aprom);
        Browse(d.Child(LDROM), Path("boot.hex"));
        // IDOK passes the choices on to the wizard source; the main dialog is still there
        // afterwards and is closed by IDCANCEL.
        d.Click(IDOK);
        d.Click(IDCANCEL);
    });
    EXPECT_FALSE(ui.TranscriptContains("is too large to save")) << ui.Transcript().join('\n').toStdString();
    // A fatal check, because the next line indexes the first request. That request has to name the
    // HEX file itself, not a converted copy.
    ASSERT_EQ(wizards.requests.size(), 1u);
    EXPECT_EQ(wizards.requests[0].strLdromFile, Path("boot.hex"));
}

TEST_F(PathSelect, OneHexFileForTwoMemoriesIsRefusedWhereTheChipStatesNoBases)
{
    // 256 bytes fit both memories, so size cannot be the reason for the refusal.
    const QString raw = WriteImage("image.bin", 256);
    QString output;
    ASSERT_TRUE(ConvertRawImage(raw, Path("both.hex"), "ihex", 0, &output)) << output.toStdString();
    Run([&](DialogDriver& d) {
        Browse(d.Child(APROM), Path("both.hex"));
        // One memory alone takes the file without complaint; the conflict arises only when the
        // second selector gets the same path.
        EXPECT_TRUE(d.Child(APROM).Text(IDC_SELECT_INFO).startsWith("Intel HEX \u2192 256 bytes"));
        Browse(d.Child(LDROM), Path("both.hex"));
        EXPECT_EQ(d.Child(LDROM).Text(IDC_SELECT_INFO),
                  "the file " + Path("both.hex") + " is chosen for the LDROM and the APROM, and the chip data does "
                  "not state where both memories start to tell their data apart: give each memory a file of its own.");
        EXPECT_EQ(d.Child(LDROM).TextColor(IDC_SELECT_INFO), kRed);
        d.Click(IDCANCEL);
    });
}

TEST_F(PathSelect, BrowserAsksForFirmwareImagesBesideBinOrRomFilesFromTheCurrentPath)
{
    const QString aprom = WriteImage("ap.bin", 8);
    Run([&](DialogDriver& d) {
        Browse(d.Child(APROM), aprom);
        // The first Browse gave the selector a path, so this second dialog has a current file to
        // start from and to keep when cancelled.
        ui.CancelFileDialog();
        d.Child(APROM).Click(IDC_SELECT_BROWSER);
        EXPECT_EQ(d.Child(APROM).HoverToolTip(IDC_SELECT_PATH), aprom);  // a cancel keeps the file
        d.Click(IDCANCEL);
    });
    // The filter holds three pairs of label and patterns and ends with two bars. The name and the
    // cancelled result tie the match to the second dialog, which opened with the path chosen in
    // the first.
    EXPECT_TRUE(ui.TranscriptContains(
        "OpenFileDialog filter=\"Firmware images (*.bin *.rom *.hex *.ihx *.s19 *.srec *.mot *.elf *.axf)|"
        "*.bin;*.rom;*.hex;*.ihx;*.s19;*.srec;*.mot;*.elf;*.axf|Bin/ROM Files(*.bin;*.rom)|*.bin;*.rom|"
        "All Files(*.*)|*.*||\" "
        "defext=\"bin\" name=\"" + aprom + "\" -> cancelled"));
}
