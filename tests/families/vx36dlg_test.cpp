/*
 * Plays scripted user actions against the VX36 dialog and compares its controls, config word,
 * message boxes, log and files with expected values. A test builds the dialog from a FormInfo or a
 * profile, registers a script for the template id and then calls Run, which plays it; the
 * registration has to come first. Once an option changes, the word is rebuilt through a mask that
 * depends on the part, and bits outside the mask become 1. The order tests add the OK press and
 * look at the work folder afterwards. Looped cases share that folder, the message transcript and
 * the remembered form location, so they clear or undo what they leave.
 */
#include "VX36Fixture.h"

#include "AureloKestraApp.h"
#include "ConfigurationDlgVX36F072.h"
#include "DialogDriver.h"
#include "FormInfo.h"
#include "IniProfile.h"
#include "Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <vector>

namespace {

using Dlg = C_ConfigurationDlgVX36F072;
// Scripts are registered under this id, so it is taken from the dialog class and cannot drift away
// from the template the dialog opens.
constexpr int kDlg = Dlg::kTemplateId;

enum : int
{
    kPart = 1103, kName = 1122, kCode = 1123, kFormPath = 1127, kOpen = 1126,
    kCoarse = 1181, kFine = 1182, kClock = 1184, kVd27 = 1183, kVd30 = 1190,
    kWatchdog = 1177, kVdEnable = 1178, k8K = 1179, kLock = 1180, kFilter = 1061,
    kConfigText = 1192, kMap0Text = 1130, kMap2Text = 1131, kApromSum = 1129,
    kSpiLabel = 26028, kSpiSum = 1132,
};

// These three forward to the dialog's own text lists, so the tests pick entries by index and stay
// valid when a wording changes. The index is also the field value for the timings: coarse 2 is
// stored as binary 10.
const QStringList& Coarse() { return Dlg::CoarseTimingTexts(); }
const QStringList& Fine() { return Dlg::FineTimingTexts(); }
const QStringList& Clocks() { return Dlg::ClockSourceTexts(); }

// The smallest request the dialog accepts: one config word and two map words. The two map values
// differ, so a mix-up of the fields would show. Tests that need an image or other counts change
// the returned copy.
FormInfo Request(const QString& strPart, quint32 dwConfig0)
{
    FormInfo info;
    info.strPartNo = strPart;
    info.nConfigCount = 1;
    info.dwConfig[0] = dwConfig0;
    info.nMapCount = 2;
    info.dwMap[0] = 0x13;
    info.dwMap[1] = 0x0000A5C3;
    info.strCustomerName = QStringLiteral("Acme Ltd");
    info.strCustomerCode = QStringLiteral("0042");
    return info;
}

// Reads the word with a count of exactly 1, the one count GetConfigs accepts here. The start value
// 0 is what a failed call would return, along with a reported failure.
quint32 ConfigOf(Dlg& dlg)
{
    quint32 word = 0;
    EXPECT_TRUE(dlg.GetConfigs(&word, 1));
    return word;
}

// Reads the setting directly, so a test can see what was stored without opening another dialog.
QString LastFormFile() { return CAurelo_KestraApp::Instance().Settings().GetProfileString("VX36", "FormFilePath"); }

} // namespace

// Collects what the dialog tests share: a run with an expected outcome, the message boxes alone,
// and the content of the work folder.
class VX36DialogTest : public VX36Fixture
{
protected:
    // The message boxes shown so far, as the transcript gives them.
    QStringList Boxes() const
    {
        // The transcript holds other entries too, such as file dialogs, so the lines are filtered
        // by their prefix. The order is kept, which lets a test compare the whole sequence of
        // boxes.
        QStringList boxes;
        for (const QString& line : m_pUi->Transcript())
            if (line.startsWith(QStringLiteral("MessageBox")))
                boxes << line;
        return boxes;
    }

    // Opens dlg with script and expects it to end with nExpected.
    void RunDialog(Dlg& dlg, std::function<void(DialogDriver&)> script, bool bExpectOk)
    {
        // The script is moved into the Ui and runs inside Run, so references it captures from the
        // test are still alive when it is called.
        Ui().OnDialog(kDlg, std::move(script));
        EXPECT_EQ(dlg.Run(true), bExpectOk);
    }

    // Folders and hidden entries are part of the list, so a temporary file or a half-made folder
    // fails a comparison just as a stray form would.
    QStringList WorkFiles() const { return QDir(WorkPath(".")).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden); }
};

// ---------------------------------------------------------------------------
// What the dialog shows

TEST_F(VX36DialogTest, TimingPartShowsItsOptionsAndDisablesTheClockSourceSet)
{
    // In 0x80A000F6 bit 31 is the watchdog, bit 21 selects 3.0v over 2.7v, and a set bit 23 leaves
    // the detector off. The low byte F6 is 1111 0110: coarse 3 in bits 7 and 6, fine 3 in bits 5
    // and 4, and bits 2 and 1 set for no 8K protection and no lock.
    FormInfo info = Request("VX36F072", 0x80A000F6);
    Dlg dlg(&info);
    ASSERT_TRUE(dlg.GetErrorText().isEmpty()) << dlg.GetErrorText().toStdString();
    // Bits 26..24 are 0: no clock text for them.
    EXPECT_EQ(LogText().count("Clock source config incorrect."), 1);
    EXPECT_TRUE(LogText().contains("ERROR: Clock source config incorrect.(ConfigurationDlgVX36F072:"));

    // One row type serves buttons, lists and text fields. nChecked decides whether a control is
    // treated as a button, and for the others the check looks at whether the control has list
    // items.
    struct Shown {
        int nID;
        const char* what;
        QString text;   // selection or text; null: not checked
        int nChecked;   // -1: not a button
        bool bEnabled;
    };
    RunDialog(dlg, [&](DialogDriver& d) {
        const std::vector<Shown> shown = {
            {kPart, "part", "VX36F072", -1, false},
            {kCoarse, "coarse", Coarse().at(3), -1, true},
            {kFine, "fine", Fine().at(3), -1, true},
            {kClock, "clock source", "", -1, false},
            {kVd27, "2.7v", QString(), 0, true},
            {kVd30, "3.0v", QString(), 1, true},
            {kWatchdog, "watchdog", QString(), 1, true},
            {kVdEnable, "detector", QString(), 0, true},
            {k8K, "8K protection", QString(), 0, true},
            {kLock, "security lock", QString(), 0, true},
            {kFilter, "clock filter", QString(), 0, false},
            {kName, "customer", "Acme Ltd", -1, true},
            {kCode, "customer code", "0042", -1, true},
            {kConfigText, "config", "0x80A000F6", -1, true},
            {kMap0Text, "map 0", "0x00000013", -1, true},
            {kApromSum, "APROM sum", "0x000000", -1, true},
        };
        for (const Shown& s : shown) {
            SCOPED_TRACE(s.what);
            if (s.nChecked >= 0)
                EXPECT_EQ(d.IsChecked(s.nID), s.nChecked == 1);
            else if (d.Items(s.nID).isEmpty())
                EXPECT_EQ(d.Text(s.nID), s.text);
            else
                EXPECT_EQ(d.SelectedItem(s.nID), s.text);
            EXPECT_EQ(d.IsEnabled(s.nID), s.bEnabled);
        }
        EXPECT_EQ(d.Title(), "VX36 Form File Generator");
        EXPECT_EQ(d.Items(kPart).size(), 30);
        EXPECT_EQ(d.Items(kPart).at(9), "VX36F065");
        EXPECT_EQ(d.Items(kCoarse), Coarse());
        EXPECT_EQ(d.Items(kFine), Fine());
        EXPECT_EQ(d.Items(kClock), Clocks());
        EXPECT_FALSE(d.IsVisible(kMap2Text));
        // The second map field is filled although it is hidden, so its text can be checked but
        // says nothing about what the user sees.
        EXPECT_EQ(d.Text(kMap2Text), "0x0000A5C3");
        EXPECT_FALSE(d.IsVisible(kSpiLabel));
        EXPECT_FALSE(d.IsVisible(kSpiSum));
        d.Click(IDCANCEL);
    }, false);
    EXPECT_EQ(dlg.GetResult(), KestraResultCancelled);
}

TEST_F(VX36DialogTest, ReadOnlyRequestLocksEverythingButTheSecurityLock)
{
    // The lock's click recomputes the word through each part's mask.
    for (const auto& [part, expected] : {std::pair{"VX36F072", "0xFFFFFF09"}, std::pair{"VX36F065", "0xFFFFFFFD"}}) {
        SCOPED_TRACE(part);
        // A copy in a plain variable, since a C++17 lambda cannot capture a structured binding.
        const QString strExpected = QLatin1String(expected);
        // The same word is used for both parts, so the result depends on the mask alone. The lock
        // clears bit 1. For the first part 0x80A00000 of the word is left inside the mask, and OR
        // with 0x7F5FFF09 gives 0xFFFFFF09; for the second, 0x97A00000 OR 0x685FFFFD gives
        // 0xFFFFFFFD.
        FormInfo info = Request(part, 0x97A00002);
        info.bReadOnly = 1;
        Dlg dlg(&info);
        RunDialog(dlg, [&](DialogDriver& d) {
            for (int nID : {kPart, kCoarse, kFine, kClock, kVd27, kVd30, kWatchdog, kVdEnable, k8K, kFilter, kName, kCode})
                EXPECT_FALSE(d.IsEnabled(nID)) << nID;
            EXPECT_TRUE(d.IsEnabled(kLock));
            // The lock stays usable in a read-only request, and its click goes through the same
            // recompute as other options. The word can therefore change in more than bit 1.
            d.Click(kLock);
            EXPECT_EQ(d.Text(kConfigText), strExpected);
            d.Click(IDCANCEL);
        }, false);
    }
}

// ---------------------------------------------------------------------------
// Option changes through the part's mask

TEST_F(VX36DialogTest, OptionChangesSetOnlyTheBitsInThePartsMask)
{
    // Each case makes one change and gives the complete word after it, so a change that also
    // touches a neighbouring field is caught.
    struct Case {
        const char* part;
        quint32 start;
        const char* what;
        std::function<void(DialogDriver&)> act;
        quint32 expected;
    };
    // The expected value is the option bits inside the mask combined with ones elsewhere. From
    // zero, the watchdog click sets bit 31, the other masked bits stay 0, and 0x80000000 OR
    // 0x7F5FFF09 gives 0xFF5FFF09. Crystal puts 001 into bits 26 to 24, so the top byte FF becomes
    // F9.
    const std::vector<Case> cases = {
        // 0x80A000F6 parts: clock source (26..24) and filter (28) stay 1.
        {"VX36F072", 0x80A000F6, "watchdog off", [](DialogDriver& d) { d.Click(kWatchdog); }, 0x7FFFFFFF},
        {"VX36F072", 0x80A000F6, "coarse 0", [](DialogDriver& d) { d.Select(kCoarse, Coarse().at(0)); }, 0xFFFFFF3F},
        {"VX36F072", 0x80A000F6, "coarse 2", [](DialogDriver& d) { d.Select(kCoarse, Coarse().at(2)); }, 0xFFFFFFBF},
        {"VX36F072", 0x80A000F6, "fine 1", [](DialogDriver& d) { d.Select(kFine, Fine().at(1)); }, 0xFFFFFFDF},
        {"VX36F072", 0x80A000F6, "2.7v", [](DialogDriver& d) { d.Click(kVd27); }, 0xFFDFFFFF},
        {"VX36F072", 0x80A000F6, "8K protected", [](DialogDriver& d) { d.Click(k8K); }, 0xFFFFFFFB},
        {"VX36F072", 0x80A000F6, "detector on", [](DialogDriver& d) { d.Click(kVdEnable); }, 0xFF7FFFFF},
        {"VX36F072", 0x80A000F6, "locked", [](DialogDriver& d) { d.Click(kLock); }, 0xFFFFFFFD},
        // A word with cleared bits outside the mask: the first change sets them.
        {"VX36F072", 0x00000000, "from zero", [](DialogDriver& d) { d.Click(kWatchdog); }, 0xFF5FFF09},
        // 0x97A00002 parts: the timings and 8K protection stay 1.
        {"VX36F065", 0x97A00002, "crystal", [](DialogDriver& d) { d.Select(kClock, Clocks().at(0)); }, 0xF9FFFFFF},
        {"VX36F065", 0x97A00002, "filter off", [](DialogDriver& d) { d.Click(kFilter); }, 0xEFFFFFFF},
        {"VX36U16A", 0x97A00002, "lock on", [](DialogDriver& d) { d.Click(kLock); }, 0xFFFFFFFD},
        {"VX36U16A", 0x97A00002, "detector on", [](DialogDriver& d) { d.Click(kVdEnable); }, 0xFF7FFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormInfo info = Request(c.part, c.start);
        Dlg dlg(&info);
        RunDialog(dlg, [&](DialogDriver& d) {
            c.act(d);
            // The field is checked while the dialog is open and the word again after Cancel:
            // cancelling closes the dialog but does not take the change back out of the object.
            EXPECT_EQ(d.Text(kConfigText), QString::asprintf("0x%08X", c.expected));
            d.Click(IDCANCEL);
        }, false);
        EXPECT_EQ(ConfigOf(dlg), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Clock source rules

TEST_F(VX36DialogTest, InvalidClockSourcesAreLoggedAndKeepTheText)
{
    // From the word: bits 26..24 = 3 keep the previous text.
    {
        // The top byte 93 is 1001 0011, so bits 26 to 24 hold 3. The constructor logs this once
        // and does not fail, and the list is left without a selection because there was no earlier
        // text to keep.
        FormInfo info = Request("VX36F065", 0x93A00002);
        Dlg dlg(&info);
        EXPECT_EQ(LogText().count("Clock source config incorrect."), 1);
        RunDialog(dlg, [](DialogDriver& d) {
            EXPECT_EQ(d.SelectedItem(kClock), "");
            d.Click(IDCANCEL);
        }, false);
    }
    // From a profile text that names no clock: the bits stay 0, logged with
    // the text, and the word's invalid clock keeps that text.
    const QString profile = WorkPath("wizard.ini");
    // The key is written before the dialog is made, because the profile is read during
    // construction.
    ProfileWriteString("GenformWizard", "ClockSource", "Quartz", profile);
    Dlg dlg(QStringLiteral("VX36F065"), profile);
    EXPECT_TRUE(LogText().contains("ERROR: Clock source info \"Quartz\"incorrect.(ConfigurationDlgVX36F072:"));
    EXPECT_EQ(ConfigOf(dlg) & 0x07000000u, 0u);
    // The count is 2 because the log still holds the entry of the first block. The message about
    // the profile text is worded differently and is not counted here.
    EXPECT_EQ(LogText().count("Clock source config incorrect."), 2);
    RunDialog(dlg, [](DialogDriver& d) {
        // Choosing a valid clock repairs the word: 111 goes into bits 26 to 24. In 0x6FDFFFFF the
        // remaining zeros are bit 31 for the watchdog, bit 28 for the filter and bit 21 for 2.7v.
        d.Select(kClock, Clocks().at(1));
        EXPECT_EQ(d.Text(kConfigText), "0x6FDFFFFF");  // RC, watchdog and filter off
        d.Click(IDCANCEL);
    }, false);
}

// ---------------------------------------------------------------------------
// Construction

TEST_F(VX36DialogTest, RequestChecksNameWhatIsWrong)
{
    struct Case {
        const char* what;
        std::function<void(FormInfo&)> change;
        QString expected;
    };
    // The sizes sit at the limits: 73728 is exactly 72 * 1024, and 73729 is one byte more. 70001
    // bytes are about 68.4 KB, yet the message names 68KB, so the number shown is rounded down to
    // whole KB. The SPI file is one byte above 4096.
    const QString tooLarge72 = MakeImage("big72.bin", 73729);
    const QString fits72 = MakeImage("fits72.bin", 73728);
    const QString tooLarge68 = MakeImage("big68.bin", 70001);
    const QString tooLargeSpi = MakeImage("bigspi.bin", 4097);
    // The lambdas change one thing in a request that is otherwise accepted, so the expected text
    // belongs to that change. The last case shows that the counts are minimums: three configs and
    // four maps are taken without complaint.
    const std::vector<Case> cases = {
        {"no config", [](FormInfo& i) { i.nConfigCount = 0; }, "For VX36 chip series, 1 config should be given instead of 0"},
        {"one map", [](FormInfo& i) { i.nMapCount = 1; }, "For VX36 chip series, 2 map should be given instead of 1"},
        {"APROM a byte too large", [&](FormInfo& i) { i.strApromFile = tooLarge72; },
         "The size of APROM file cannot be large than 72KB for VX36F072."},
        {"limit rounded down", [&](FormInfo& i) { i.strPartNo = "VX36H064"; i.strApromFile = tooLarge68; },
         "The size of APROM file cannot be large than 68KB for VX36H064."},
        {"SPI image too large", [&](FormInfo& i) { i.strPartNo = "VX36S32A"; i.strApromFile = fits72; i.strSpiFlashFile = tooLargeSpi; },
         "SPI Flash Error: The size of file " + tooLargeSpi + " is too large to save."},
        {"fits exactly", [&](FormInfo& i) { i.strApromFile = fits72; }, ""},
        // No embedded SPI flash: the SPI file is not even looked at.
        {"SPI ignored", [&](FormInfo& i) { i.strApromFile = fits72; i.strSpiFlashFile = tooLargeSpi; }, ""},
        {"more words", [](FormInfo& i) { i.nConfigCount = 3; i.nMapCount = 4; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FormInfo info = Request("VX36F072", 0x80A000F6);
        c.change(info);
        Dlg dlg(&info);
        EXPECT_EQ(dlg.GetErrorText(), c.expected);
        if (!c.expected.isEmpty())
        {
            EXPECT_TRUE(LogText().contains(c.expected));
        }
        // Run(false) answers false for accepted requests as well, so it says nothing about the
        // checks; GetErrorText does that. The empty transcript at the end shows that none of these
        // runs put anything on the screen.
        EXPECT_FALSE(dlg.Run(false));
        EXPECT_EQ(dlg.GetResult(), KestraResultCancelled);
    }
    EXPECT_TRUE(m_pUi->Transcript().isEmpty());
}

TEST_F(VX36DialogTest, GetConfigsGivesExactlyOneWord)
{
    FormInfo info = Request("VX36F072", 0x80A000F6);
    Dlg dlg(&info);
    // Unlike the request, where more words are allowed, this call needs the exact count, and 0, 2
    // and a negative number are refused alike. The buffer must stay untouched on refusal.
    for (int nCount : {0, 2, -1}) {
        SCOPED_TRACE(nCount);
        quint32 words[2] = {0x12345678, 0x12345678};
        EXPECT_FALSE(dlg.GetConfigs(words, nCount));
        EXPECT_EQ(dlg.GetErrorText(), QStringLiteral("Config array size should be 1. But %1 was given.").arg(nCount));
        EXPECT_EQ(words[0], 0x12345678u);
    }
    quint32 word = 0;
    EXPECT_TRUE(dlg.GetConfigs(&word, 1));
    // Reading does not apply the mask: without an option change the word comes back as it was
    // given, including its zeros outside the mask.
    EXPECT_EQ(word, 0x80A000F6u);
}

TEST_F(VX36DialogTest, ProfileModeReadsItsDefaultsAndSavesEveryKey)
{
    const QString profile = WorkPath("wizard.ini");
    // Defaults: coarse and fine 3, crystal, every number 0.
    {
        Dlg dlg(QStringLiteral("VX36F072"), profile);
        // Number 0 means 2.7v and the watchdog off, which clears bits 21 and 31 and gives
        // 0x7FDFFFFF. The other part also keeps filter and clock: bit 28 is 0 for filter off and
        // bits 26 to 24 are 001 for crystal, which gives 0x69DFFFFF.
        EXPECT_EQ(ConfigOf(dlg), 0x7FDFFFFFu);
        Dlg f065(QStringLiteral("VX36F065"), profile);
        EXPECT_EQ(ConfigOf(f065), 0x69DFFFFFu);
    }
    ProfileWriteString("GenformWizard", "VDIndex", "1", profile);
    ProfileWriteString("GenformWizard", "WatchDog", "1", profile);
    ProfileWriteString("GenformWizard", "SecurityLock", "1", profile);
    ProfileWriteString("GenformWizard", "CoarseTiming", Coarse().at(1), profile);
    Dlg dlg(QStringLiteral("VX36F072"), profile);
    // VDIndex and WatchDog set bits 21 and 31 again, so the upper half is all ones. Coarse 1 makes
    // bits 7 and 6 binary 01, and the lock clears bit 1: the low byte is 0111 1101, or 7D.
    EXPECT_EQ(ConfigOf(dlg), 0xFFFFFF7Du);
    const QString form = WorkPath("x.frm");
    RunDialog(dlg, [&](DialogDriver& d) {
        EXPECT_EQ(d.Text(kCode), "0000");
        EXPECT_EQ(d.Text(kFormPath), "");  // the remembered location replaces the profile's
        d.Type(kName, "Acme");
        d.Type(kFormPath, form);
        d.Click(kFilter);  // disabled for this part: nothing happens
        d.Select(kFine, Fine().at(2));
        d.Click(IDOK);     // no APROM image in profile mode: the dialog stays
        EXPECT_TRUE(d.IsOpen());
        d.Click(IDCANCEL);
    }, false);
    // The keys are written although the order is refused, so saving has to come before the check
    // for an APROM image. The form path and the customer name typed in the dialog are stored too,
    // not just the options.
    const std::vector<std::pair<const char*, QString>> saved = {
        {"FrmFilePath", form}, {"CustomerName", "Acme"}, {"CustomerCode", "0000"},
        {"CoarseTiming", Coarse().at(1)}, {"FineTiming", Fine().at(2)},
        // Outside the part's mask the word is all ones, which reads back as
        // the internal clock and the filter on.
        {"ClockSource", Clocks().at(1)}, {"ClockFilter", "1"},
        {"VDIndex", "1"}, {"WatchDog", "1"}, {"8KProtect", "0"}, {"VDEnable", "0"}, {"SecurityLock", "1"},
    };
    for (const auto& [key, value] : saved)
        EXPECT_EQ(ProfileGetString("GenformWizard", key, "(missing)", profile), value) << key;
    EXPECT_EQ(Boxes(), QStringList{"MessageBox NoIcon OK \"\": There is no APROM image to save. -> OK"});
    EXPECT_EQ(WorkFiles(), QStringList{"wizard.ini"});
}

// ---------------------------------------------------------------------------
// The OK flow

class VX36OkFlowTest : public VX36DialogTest
{
protected:
    // Runs after the base set-up, which prepares the work folder the image goes into. The bytes
    // are kept in memory, so later checks can prove that the user's own file was not altered by
    // packing.
    void SetUp() override
    {
        VX36DialogTest::SetUp();
        m_strAprom = MakeImage("ord.bin", 1000);
        m_apromBytes = ReadFile(m_strAprom);
        m_strForm = WorkPath("ord.frm");
    }

    // Runs the OK press for info with the form path typed over what the
    // field shows (the last order's location), then cancels when the dialog
    // stayed open.
    bool PressOk(FormInfo& info, const QString& strFormPath)
    {
        // A new dialog for each press, so nothing but the settings and the files can carry over
        // between two calls in one test.
        Dlg dlg(&info);
        bool bOpenAfterOk = false;
        Ui().OnDialog(kDlg, [&](DialogDriver& d) {
            // The field has to be emptied first: after a successful order it starts with that
            // order's path, and typing alone would add to it.
            d.SelectAll(kFormPath);
            d.Backspace(kFormPath);
            d.Type(kFormPath, strFormPath);
            d.Click(IDOK);
            // The state is recorded before Cancel closes the dialog. It is the one sign, apart
            // from the message box, that the OK press was refused.
            bOpenAfterOk = d.IsOpen();
            if (bOpenAfterOk)
                d.Click(IDCANCEL);
        });
        const bool bOk = dlg.Run(true);
        // Two independent signs must agree: Run answers true exactly when OK closed the dialog,
        // and the result then says that a form was produced.
        EXPECT_EQ(bOk, !bOpenAfterOk);
        EXPECT_EQ(dlg.GetResult(), bOk ? KestraResultFormProduced : KestraResultCancelled);
        return bOk;
    }

    FormInfo ApromRequest(const char* part, quint32 dwConfig0)
    {
        FormInfo info = Request(part, dwConfig0);
        info.strApromFile = m_strAprom;
        return info;
    }

    // A 7zr beside the library that fails every command.
    void WriteBrokenArchiver()
    {
        WriteFile(ModulePath("7zr"), "#!/bin/sh\necho broken\nexit 2\n");
        // A freshly written file has no execute permission, and without it the script could not be
        // started as a program at all, which would be a different failure from the exit code 2
        // meant here.
        QFile::setPermissions(ModulePath("7zr"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    QString m_strAprom;
    QByteArray m_apromBytes;
    QString m_strForm;
};

TEST_F(VX36OkFlowTest, MissingFieldsKeepTheDialogOpenWithTheirMessage)
{
    struct Case {
        const char* what;
        std::function<void(FormInfo&)> change;
        QString path;
        QString box;
    };
    // The last case uses an upper-case extension. x.7Z is refused as well, so the comparison with
    // the archive's extension ignores case.
    const std::vector<Case> cases = {
        {"no name", [](FormInfo& i) { i.strCustomerName.clear(); }, "x.frm", "Customer name cannot be empty!"},
        {"no code", [](FormInfo& i) { i.strCustomerCode.clear(); }, "x.frm", "Customer code cannot be empty!"},
        {"no location", [](FormInfo&) {}, "", "Form file location should be specified!"},
        {"form named like its archive", [](FormInfo&) {}, "x.7Z",
         "The form file " + WorkPath("x.7Z") + " would be replaced by its own image archive; choose a name whose extension is not .7z."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pUi->ClearTranscript();
        FormInfo info = ApromRequest("VX36F072", 0x80A000F6);
        c.change(info);
        // An empty path is passed on as it is; putting it through WorkPath would give the folder
        // itself and miss the check for a missing location.
        EXPECT_FALSE(PressOk(info, c.path.isEmpty() ? QString() : WorkPath(c.path)));
        EXPECT_EQ(Boxes(), QStringList{"MessageBox NoIcon OK \"\": " + c.box + " -> OK"});
    }
    EXPECT_EQ(WorkFiles(), QStringList{"ord.bin"});
}

TEST_F(VX36OkFlowTest, OrderHoldsTheFormAndTheImagesAndLeavesTheUsersImageAlone)
{
    FormInfo info = ApromRequest("VX36F072", 0x80A000F6);
    ASSERT_TRUE(PressOk(info, m_strForm));
    EXPECT_EQ(Boxes(), QStringList{"MessageBox Information OK \"\": Form file was saved to " + m_strForm + ". -> OK"});
    EXPECT_EQ(info.strFormFilePath, m_strForm);
    EXPECT_EQ(LastFormFile(), m_strForm);
    // The next dialog of the family starts from that location.
    Dlg next(&info);
    RunDialog(next, [&](DialogDriver& d) {
        EXPECT_EQ(d.Text(kFormPath), m_strForm);
        d.Click(IDCANCEL);
    }, false);
    EXPECT_EQ(ReadFile(m_strAprom), m_apromBytes);
    EXPECT_EQ(WorkFiles(), (QStringList{"ord.7z", "ord.bin", "ord.frm", "ord_Readme.txt"}));
    const QByteArray form = ReadFile(m_strForm);
    EXPECT_TRUE(form.startsWith("*****")) << form.left(80).toStdString();
    // OK recomputes the word: every bit outside the part's mask is 1.
    EXPECT_TRUE(form.contains("\r\nc0: FF FF FF FF\r\nbin_filename: ord.bin\r\n"));
    // The checksum is the plain sum of the image's bytes, printed as six hexadecimal digits. It is
    // computed here from the bytes read before the order.
    EXPECT_TRUE(form.contains(QString::asprintf("\tBinary Code Checksum: %06X\r\n", ByteSumBytes(m_apromBytes)).toLatin1()));
    // The log keeps a record of the order written: its files and words.
    EXPECT_TRUE(LogText().contains(QStringLiteral("INFO: Order written: chip=VX36F072 form=\"%1\"").arg(m_strForm)))
        << LogText().toStdString();
}

// A part with an embedded SPI flash names "<form>_SPIFlash.bin" in its form:
// without that image the order would name a file its archive lacks.
TEST_F(VX36OkFlowTest, EmbeddedSpiFlashPartIsRefusedWithoutItsSpiImage)
{
    const QString spi = MakeImage("spi.bin", 300);
    struct Case {
        const char* part;
        quint32 config0;
        bool withSpi;
    };
    // The refused cases come first, while the folder holds just the two images. Each part appears
    // with and without its SPI file, so a refusal cannot be blamed on something else in the
    // request.
    const std::vector<Case> cases = {
        {"VX36U16A", 0x97A00002, false}, {"VX36S32A", 0x80A000F6, false}, {"VX36U16A", 0x97A00002, true},
        {"VX36S32A", 0x80A000F6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (c.withSpi ? " with its SPI image" : " without an SPI image"));
        m_pUi->ClearTranscript();
        FormInfo info = ApromRequest(c.part, c.config0);
        if (c.withSpi)
            info.strSpiFlashFile = spi;
        EXPECT_EQ(PressOk(info, m_strForm), c.withSpi);
        if (c.withSpi) {
            EXPECT_EQ(Boxes(), QStringList{"MessageBox Information OK \"\": Form file was saved to " + m_strForm + ". -> OK"});
            EXPECT_TRUE(ReadFile(m_strForm).contains("ord_SPIFlash.bin"));
        } else {
            EXPECT_EQ(Boxes(), QStringList{QStringLiteral("MessageBox NoIcon OK \"\": The part %1 has an embedded SPI "
                                                          "flash: choose its SPI Flash image. -> OK").arg(c.part)});
            EXPECT_EQ(WorkFiles(), (QStringList{"ord.bin", "spi.bin"}));
        }
        // The produced files are removed between cases. Otherwise the next order would meet an
        // existing archive and ask about overwriting, and the list of boxes would no longer match.
        for (const char* name : {"ord.frm", "ord.7z", "ord_Readme.txt"})
            QFile::remove(WorkPath(name));
    }
}

TEST_F(VX36OkFlowTest, FailuresAfterTheFormTextLeaveNothingNew)
{
    const QString archive = WorkPath("ord.7z");
    struct Case {
        const char* what;
        const char* part;
        quint32 config0;
        std::function<void()> arrange;
        std::vector<int> answers;
        QStringList boxes;  // without the "MessageBox " prefix and the answer
    };
    // The rows go from the form text to the archiver. The expected texts are beginnings only,
    // because the real messages go on with a source position or the answer given. 0x93A00002 holds
    // clock value 3, for which no form can be written.
    const std::vector<Case> cases = {
        {"invalid clock source", "VX36F065", 0x93A00002, [] {}, {},
         {"NoIcon OK \"\": Fail to generate form file.(ConfigurationDlgVX36F072:"}},
        {"no clause file", "VX36F072", 0x80A000F6, [&] { QFile::remove(ModulePath("VX36Clauses.txt")); }, {},
         {"NoIcon OK \"\": Fail to generate form file.(ConfigurationDlgVX36F072:"}},
        {"archive kept", "VX36F072", 0x80A000F6, [&] { WriteFile(archive, "old archive"); }, {IDNO},
         {"Question YesNo \"\": File " + archive + " already exists. Overwrite it?", "Error OK \"\": Process canceled."}},
        {"archive is a folder", "VX36F072", 0x80A000F6, [&] { QDir().mkpath(archive + "/inside"); }, {IDYES},
         {"Question YesNo", "NoIcon OK \"\": Fail to pack files into 7-zip format(" + archive + ")"}},
        {"archiver fails", "VX36F072", 0x80A000F6, [&] { WriteBrokenArchiver(); }, {},
         {"NoIcon OK \"\": Fail to pack files into 7-zip format(" + archive + ")"}},
        // Agreeing to replace an old archive loses nothing when packing fails.
        {"archiver fails over an old archive", "VX36F072", 0x80A000F6,
         [&] {
             WriteFile(archive, "old archive");
             WriteBrokenArchiver();
         },
         {IDYES}, {"Question YesNo", "NoIcon OK \"\": Fail to pack files into 7-zip format(" + archive + ")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pUi->ClearTranscript();
        c.arrange();
        // Taken after arrange, because the arrangement itself adds or removes files. What counts
        // is that the OK press changes nothing beyond that state.
        const QStringList before = WorkFiles();
        const QByteArray archiveBefore = ReadFile(archive);
        for (int nAnswer : c.answers)
            Ui().AnswerMessageBox(nAnswer);
        FormInfo info = ApromRequest(c.part, c.config0);
        EXPECT_FALSE(PressOk(info, m_strForm));
        const QStringList boxes = Boxes();
        // ASSERT, not EXPECT: the loop below indexes both lists by the same number and would run
        // past the end of the shorter one.
        ASSERT_EQ(boxes.size(), c.boxes.size()) << boxes.join('\n').toStdString();
        for (int i = 0; i < boxes.size(); ++i)
            EXPECT_TRUE(boxes[i].startsWith("MessageBox " + c.boxes[i])) << boxes[i].toStdString();
        EXPECT_EQ(WorkFiles(), before);
        EXPECT_EQ(ReadFile(archive), archiveBefore);
        EXPECT_EQ(ReadFile(m_strAprom), m_apromBytes);
        // The request must not name a form after a failure, since a caller could take the path as
        // proof that the order exists.
        EXPECT_TRUE(info.strFormFilePath.isEmpty());
        // Undo the arrangement for the next case.
        QDir(archive).removeRecursively();
        QFile::remove(archive);
        // A failing archiver left in place would make later cases fail for the wrong reason. The
        // clause file is restored just below for the same purpose.
        QFile::remove(ModulePath("7zr"));
        WriteFile(ModulePath("VX36Clauses.txt"), Fixture("clauses.txt"));
    }
    EXPECT_TRUE(LogText().contains("ERROR: Process canceled.(ConfigurationDlgVX36F072:"));
}

TEST_F(VX36OkFlowTest, UnsupportedPartIsReportedAndStillOrdered)
{
    // The part has no mask the dialog knows, so the word is passed through as it stands. The lock
    // click therefore leaves 0x12345678 unchanged, even in bit 1.
    FormInfo info = ApromRequest("VX36ODD", 0x12345678);
    Dlg dlg(&info);
    Ui().OnDialog(kDlg, [](DialogDriver& d) {
        EXPECT_EQ(d.SelectedItem(kPart), "");
        for (int nID : {kCoarse, kFine, kClock, kVd27, kVd30, kWatchdog, kVdEnable, k8K, kFilter})
            EXPECT_FALSE(d.IsEnabled(nID)) << nID;
        d.Click(kLock);  // never disabled; its change recomputes
        EXPECT_EQ(d.Text(kConfigText), "0x12345678");
    });
    // The script ends without closing the dialog, and the run still counts as not accepted. The
    // error text describes the part but, unlike a failed request check, does not keep the dialog
    // from opening.
    EXPECT_FALSE(dlg.Run(true));
    EXPECT_EQ(dlg.GetErrorText(), "PartNo is not supported!");
    EXPECT_TRUE(LogText().contains("ERROR: PartNo is not supported!(ConfigurationDlgVX36F072:"));

    // The order is made by a second dialog inside PressOk. The form prints the word from its
    // highest byte down, so 0x12345678 appears as 12 34 56 78.
    ASSERT_TRUE(PressOk(info, m_strForm));
    const QByteArray form = ReadFile(m_strForm);
    EXPECT_TRUE(form.contains("\r\nPart No: VX36ODD(72KB Flash)\r\nCUSTOMER CODE: VX36ODD-0042\r\n"));
    EXPECT_TRUE(form.contains("\r\nc0: 12 34 56 78\r\n"));
}

TEST_F(VX36OkFlowTest, BrowseFillsTheFormLocation)
{
    FormInfo info = ApromRequest("VX36F072", 0x80A000F6);
    Dlg dlg(&info);
    Ui().AnswerFileDialog(WorkPath("chosen"));
    Ui().OnDialog(kDlg, [&](DialogDriver& d) {
        d.Click(kOpen);
        EXPECT_EQ(d.Text(kFormPath), WorkPath("chosen.frm"));
        d.Click(IDCANCEL);
    });
    EXPECT_FALSE(dlg.Run(true));
    // The file dialog is offered the current content of the field as its name, and that is empty
    // because no order has been remembered yet.
    EXPECT_TRUE(m_pUi->TranscriptContains("SaveFileDialog filter=\"*.frm(form file)|*.frm||\" defext=\"frm\" name=\"\""));
}

TEST_F(VX36OkFlowTest, MissingFolderIsNamedAndCreatedOnlyWhenTheUserAgrees)
{
    const QString folder = WorkPath("orders");
    const QString form = folder + "/ord.frm";
    const QString question = "MessageBox Question YesNo \"\": Folder " + folder + " didn't exist. Create it? -> ";
    struct Case {
        const char* what;
        int answer;
        bool ordered;
        QStringList boxes;
    };
    // The order of the cases matters: declining leaves the folder missing, so the second case is
    // asked again. The other way round, the folder would exist and the question would not appear.
    const std::vector<Case> cases = {
        {"declined", IDNO, false, {question + "No", "MessageBox Information OK \"\": Abort -> OK"}},
        {"agreed", IDYES, true,
         {question + "Yes", "MessageBox Information OK \"\": Form file was saved to " + form + ". -> OK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_pUi->ClearTranscript();
        Ui().AnswerMessageBox(c.answer);
        FormInfo info = ApromRequest("VX36F072", 0x80A000F6);
        EXPECT_EQ(PressOk(info, form), c.ordered);
        EXPECT_EQ(Boxes(), c.boxes);
        // Checks both directions at once: the folder appears after Yes, and a declined question
        // leaves no folder behind.
        EXPECT_EQ(QFileInfo(folder).isDir(), c.ordered);
        if (c.ordered) {
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"ord.7z", "ord.frm", "ord_Readme.txt"}));
        }
    }
}
