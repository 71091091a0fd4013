// VX31 orders end to end: the user ticks, chooses and presses in the real
// dialog; the form comes from the real engine and template archive, the
// images go into the archive through the real 7zr.

#include "ReadmeText.h"
#include "TemplateFamilyOrder.h"

namespace {

enum : int
{
    IDD_VX31 = 26002,
    kSecurityLock = 26000,
    kBodVoltage = 26001,
    kBoot = 26003,
    kBodEnable = 26004,
    kLvr = 26007,
    kDataFlash = 26017,
    kOpen = 1126,
    kFormPath = 1127,
    kConfig0 = 26010,
    kConfig1 = 1194,
    kMessage = 26014,
    kBase = 26054,
    IDC_CUSTOMER_CODE_EDIT = 1123,
};

class VX31OrderTest : public TemplateFamilyOrderTest
{
protected:
    // VX31B32F: APROM 0x8000, LDROM 2 KB, SPI flash 512 KB. Config1 0 lets
    // the chosen data flash image switch data flash on above the APROM image.
    FormInfo FullRequest()
    {
        FormInfo info = Request("VX31B32F", 0xFFFFFF7F, 0);
        info.strApromFile = MakeImage("app.bin", 0x1234, 1);
        info.strLdromFile = MakeImage("boot.bin", 0x700, 2);
        info.strDataFlashFile = MakeImage("data.bin", 0x800, 3);
        info.strSpiFlashFile = MakeImage("ext.bin", 0x3000, 4);
        return info;
    }
};

} // namespace

TEST_F(VX31OrderTest, AnsweredOkProducesTheFormAndTheArchive)
{
    FormInfo info = FullRequest();
    const QString form = WorkPath("order.frm");
    const Members images = {{"app.bin", Pattern(0x1234, 1)}, {"boot.bin", Pattern(0x700, 2)},
                            {"data.bin", Pattern(0x800, 3)}, {"ext.bin", Pattern(0x3000, 4)}};
    const int nResult = RunWizard(info, IDD_VX31, [&](DialogDriver& d) {
        EXPECT_EQ(d.Title(), QStringLiteral("VX31 From File Generator"));
        EXPECT_TRUE(d.IsChecked(kDataFlash));
        EXPECT_EQ(d.Text(kBase), QStringLiteral("00001400"));
        SaveScreenshot(d, "vx31_dialog");
        d.Click(kBodEnable);
        d.Select(kBodVoltage, QStringLiteral("2.8V"));
        d.Click(kLvr);
        d.Click(kSecurityLock);
        d.Select(kBoot, QStringLiteral("LDROM"));
        EXPECT_EQ(d.Text(kConfig0), QStringLiteral("0xF5EFFF7C"));
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0x00001400"));
        EXPECT_TRUE(d.Text(kMessage).isEmpty()) << d.Text(kMessage).toStdString();
        d.Click(kOpen);
        EXPECT_EQ(d.Text(kFormPath), form);
        d.Click(IDOK);
    }, {}, {form});
    ASSERT_EQ(nResult, 0) << Transcript().toStdString();
    EXPECT_EQ(info.strFormFilePath, form);
    EXPECT_TRUE(m_transcript.contains(QStringLiteral("MessageBox Information OK \"\": %1 was saved. -> OK").arg(form)))
        << Transcript().toStdString();

    const QString text = ExpectCompleteForm(form);
    SaveArtefact(form, "vx31_order.frm");
    for (const QString& expected :
         {QStringLiteral("VX31B32F"), QStringLiteral("Acme Ltd"), QStringLiteral("0042"), QStringLiteral("0xF5EFFF7C"),
          QStringLiteral("0x00001400"), QStringLiteral("Boot selection          : LDROM"),
          QStringLiteral("BOD voltage             : 2.8V"), QStringLiteral("Security lock           : Locked")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    for (const auto& [name, bytes] : images.toStdMap())
    {
        EXPECT_TRUE(text.contains(WorkPath(name))) << name.toStdString();
        EXPECT_TRUE(text.contains(SumText(bytes))) << name.toStdString();
        EXPECT_TRUE(text.contains(CrcText(bytes))) << name.toStdString();
    }

    EXPECT_EQ(ArchiveNames(WorkPath("order.7z")), images.keys());
    EXPECT_TRUE(Extract(WorkPath("order.7z")) == images);
    EXPECT_EQ(Entries(m_work.path()),
              (QStringList{"app.bin", "boot.bin", "data.bin", "ext.bin", "order.7z", "order.frm", "order_Readme.txt"}));
    EXPECT_EQ(ReadFile(WorkPath("order_Readme.txt")), ReadmeBytes(form));
    EXPECT_EQ(Entries(TempPath()), QStringList{});
}

TEST_F(VX31OrderTest, ExistingArchiveKeptWhenTheUserSaysNo)
{
    FormInfo info = FullRequest();
    ASSERT_TRUE(WriteFile(WorkPath("order.7z"), "an older order"));
    const int nResult = RunWizard(info, IDD_VX31, [&](DialogDriver& d) {
        // The longest message of the line, in full.
        d.Click(kDataFlash);
        EXPECT_TRUE(d.Text(kMessage).startsWith("You have selected data flash file"));
        SaveScreenshot(d, "vx31_message");
        d.Click(kDataFlash);
        EXPECT_TRUE(d.Text(kMessage).isEmpty());
        d.Type(kFormPath, WorkPath("order.frm"));
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        EXPECT_EQ(d.Text(kFormPath), WorkPath("order.frm"));
        d.PressEsc();
    }, {IDNO});
    EXPECT_EQ(nResult, 1);
    EXPECT_TRUE(m_transcript.filter("Overwrite it?").size() == 1) << Transcript().toStdString();
    EXPECT_TRUE(m_transcript.contains("MessageBox NoIcon OK \"\": Processing Canceled! -> OK")) << Transcript().toStdString();
    EXPECT_EQ(ReadFile(WorkPath("order.7z")), QByteArray("an older order"));
    EXPECT_EQ(Entries(m_work.path()), (QStringList{"app.bin", "boot.bin", "data.bin", "ext.bin", "order.7z"}));
    EXPECT_EQ(Entries(TempPath()), QStringList{});
    EXPECT_TRUE(info.strFormFilePath.isEmpty());
}

// Replacing an older order: the old archive stays until the new one is
// complete, so an archiver that fails leaves it as it was.
TEST_F(VX31OrderTest, OlderArchiveSurvivesAFailedPackAfterYes)
{
    const QString runtime = CopyRuntimeFolder(true);
    const QString archiver = runtime + "/7zr";
    // It still takes the form template out (the form is made before the
    // images are packed); only packing fails.
    ASSERT_TRUE(WriteFile(archiver, "#!/bin/sh\nif [ \"$1\" = a ]; then echo broken archiver; exit 2; fi\n"
                                    "exec 7zr \"$@\"\n"));
    ASSERT_TRUE(QFile::setPermissions(archiver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ASSERT_TRUE(LoadWizardLibrary(runtime));
    FormInfo info = FullRequest();
    ASSERT_TRUE(WriteFile(WorkPath("order.7z"), "an older order"));
    const int nResult = RunWizard(info, IDD_VX31, [&](DialogDriver& d) {
        d.Type(kFormPath, WorkPath("order.frm"));
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        d.PressEsc();
    }, {IDYES});
    EXPECT_EQ(nResult, 1);
    EXPECT_TRUE(Transcript().contains(QStringLiteral("Fail to pack the images into %1.").arg(WorkPath("order.7z"))))
        << Transcript().toStdString();
    EXPECT_EQ(ReadFile(WorkPath("order.7z")), QByteArray("an older order"));
    EXPECT_EQ(Entries(m_work.path()), (QStringList{"app.bin", "boot.bin", "data.bin", "ext.bin", "order.7z"}));
    EXPECT_EQ(Entries(TempPath()), QStringList{});
}

TEST_F(VX31OrderTest, MissingFolderIsCreatedWhenTheUserSaysYes)
{
    FormInfo info = FullRequest();
    const QString form = WorkPath("orders/order.frm");
    const int nResult = RunWizard(info, IDD_VX31, [&](DialogDriver& d) {
        d.Type(kFormPath, form);
        d.Click(IDOK);
    }, {IDYES});
    ASSERT_EQ(nResult, 0) << Transcript().toStdString();
    EXPECT_TRUE(m_transcript.filter(QStringLiteral("Folder %1 didn't exist. Create it?").arg(WorkPath("orders"))).size()
                == 1)
        << Transcript().toStdString();
    ExpectCompleteForm(form);
    EXPECT_EQ(ArchiveNames(WorkPath("orders/order.7z")), (QStringList{"app.bin", "boot.bin", "data.bin", "ext.bin"}));
    EXPECT_EQ(Entries(WorkPath("orders")), (QStringList{"order.7z", "order.frm", "order_Readme.txt"}));
    EXPECT_EQ(Entries(TempPath()), QStringList{});
}

// The form cannot be made after the images were packed: the reason is
// shown, the archive of this press goes, the dialog stays with its values.
TEST_F(VX31OrderTest, FormThatCannotBeMadeKeepsTheDialogOpenAndLeavesNoArchive)
{
    const struct
    {
        const char* name;
        bool bEngine, bTemplates;
        const char* shown;
    } cases[] = {
        {"no engine", false, true, "MessageBox Error OK \"\": Fail to create code gen engine. -> OK"},
        {"no template archive", true, false, "MessageBox Information OK \"\": Cannot find template file archive: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(LoadWizardLibrary(CopyRuntimeFolder(c.bEngine, c.bTemplates)));
        FormInfo info = FullRequest();
        const int nResult = RunWizard(info, IDD_VX31, [&](DialogDriver& d) {
            d.Click(kBodEnable);
            d.Type(kFormPath, WorkPath("order.frm"));
            d.Click(IDOK);
            EXPECT_TRUE(d.IsOpen());
            EXPECT_TRUE(d.IsChecked(kBodEnable));
            EXPECT_EQ(d.Text(kFormPath), WorkPath("order.frm"));
            d.PressEsc();
        });
        EXPECT_EQ(nResult, 1);
        EXPECT_TRUE(m_strWizardError.isEmpty()) << m_strWizardError.toStdString();
        EXPECT_TRUE(Transcript().contains(QString::fromLatin1(c.shown))) << Transcript().toStdString();
        EXPECT_EQ(Entries(m_work.path()), (QStringList{"app.bin", "boot.bin", "data.bin", "ext.bin"}));
        EXPECT_EQ(Entries(TempPath()), QStringList{});
        EXPECT_TRUE(info.strFormFilePath.isEmpty());
        QDir(m_runtime.path()).removeRecursively();
        QDir().mkpath(m_runtime.path());
    }
}

// The configuration-only run: options from the profile file, the user's
// changes written back to it, the words handed out; without images the form
// has no archive beside it.
TEST_F(VX31OrderTest, RunForConfigTakesTheWordsThroughTheProfile)
{
    const QString profile = WorkPath("config.ini");
    ASSERT_TRUE(WriteFile(profile, "[GenformWizard]\nCustomerName=Acme Ltd\nBodEnable=1\nBoot=APROM\n"));
    quint32 words[2] = {0x11111111u, 0x22222222u};
    const int nResult = RunForConfig("VX31A64D", profile, IDD_VX31, [&](DialogDriver& d) {
        EXPECT_TRUE(d.IsChecked(kBodEnable));
        EXPECT_EQ(d.SelectedItem(kBoot), QStringLiteral("APROM"));
        EXPECT_EQ(d.Text(IDC_CUSTOMER_CODE_EDIT), QStringLiteral("0000"));
        d.Click(kLvr);
        d.Type(kFormPath, WorkPath("config.frm"));
        d.Click(IDOK);
    }, words, 2);
    ASSERT_EQ(nResult, 1) << Transcript().toStdString();
    // BOD (bit 20), LVR (bit 27), voltage "1.8V"; hysteresis has no key:
    // bit 26 stays set.
    EXPECT_EQ(words[0], 0xF42FFFFFu);
    EXPECT_EQ(words[1], 0x000FFFFFu);
    const QByteArray text = ReadFile(profile);
    EXPECT_TRUE(text.contains("LVREnable=1")) << text.constData();
    EXPECT_TRUE(text.contains("CustomerCode=0000")) << text.constData();
    ExpectCompleteForm(WorkPath("config.frm"));
    EXPECT_EQ(Entries(m_work.path()), (QStringList{"config.frm", "config.ini"}));
}

// A data flash image with the words the main window starts a chip with:
// the dialog opens with data flash on right above the APROM image, so OK
// goes through at once. Words handed back by "Back" are the user's and
// stand: data flash stays off and the message line says why.
TEST_F(VX31OrderTest, DataFlashImageWithTheChipsDefaultWordsOpensWithDataFlashOn)
{
    const struct
    {
        const char* name;
        quint32 dwConfig0, dwConfig1;
        bool bOn;
    } cases[] = {
        {"the chip's default words", 0xFFFFFF7F, 0x000FFFFF, true},
        {"words handed back with BOD enabled", 0xFFEFFF7F, 0x000FFFFF, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        FormInfo info = Request("VX31B32F", c.dwConfig0, c.dwConfig1);
        info.strApromFile = MakeImage("app.bin", 0x1234, 1);
        info.strLdromFile = MakeImage("boot.bin", 0x700, 2);  // the default words boot from LDROM
        info.strDataFlashFile = MakeImage("data.bin", 0x800, 3);
        const QString form = WorkPath(QStringLiteral("%1.frm").arg(c.bOn ? "on" : "off"));
        const int nResult = RunWizard(info, IDD_VX31, [&](DialogDriver& d) {
            EXPECT_EQ(d.IsChecked(kDataFlash), c.bOn);
            EXPECT_EQ(d.Text(kBase), c.bOn ? QStringLiteral("00001400") : QStringLiteral("000FFFFF"));
            EXPECT_EQ(d.Text(kMessage).startsWith("You have selected data flash file"), !c.bOn) << d.Text(kMessage).toStdString();
            d.Type(kFormPath, form);
            d.Click(IDOK);
            EXPECT_EQ(d.IsOpen(), !c.bOn);
            if (d.IsOpen())
                d.PressEsc();
        });
        EXPECT_EQ(nResult, c.bOn ? 0 : 1) << Transcript().toStdString();
        EXPECT_EQ(QFileInfo::exists(form), c.bOn);
        if (c.bOn)
        {
            EXPECT_TRUE(ExpectCompleteForm(form).contains("0x00001400"));
        }
    }
}

// The base address as a person edits it, with real keys: the text is taken
// as typed and the words follow when the edit ends (leaving the field,
// Enter); a value between pages is rounded down and said so on the message
// line, and the Enter that rounded it does not order yet; a character that
// is no hexadecimal digit never enters the field.
TEST_F(VX31OrderTest, BaseAddressIsTypedAsTextAndRoundedWhenTheEditEnds)
{
    FormInfo info = Request("VX31B32F", 0xFFFFFFFF, 0x000FFFFF);  // boots from APROM
    info.strApromFile = MakeImage("app.bin", 0x1234, 1);
    const QString form = WorkPath("order.frm");
    const QString rounded =
        QStringLiteral("The base address 7E01 was rounded to 00007E00: data flash starts on a 512-byte page.");
    const int nResult = RunWizard(info, IDD_VX31, [&](DialogDriver& d) {
        d.Type(kFormPath, form);
        d.Click(kDataFlash);
        EXPECT_EQ(d.Text(kBase), QStringLiteral("00001400"));

        d.SelectAll(kBase);
        d.Type(kBase, QStringLiteral("7E00"));
        EXPECT_EQ(d.Text(kBase), QStringLiteral("7E00"));  // nothing masked while typing
        d.PressTab();
        EXPECT_EQ(d.Text(kBase), QStringLiteral("00007E00"));
        EXPECT_EQ(d.Text(kConfig1), QStringLiteral("0x00007E00"));
        EXPECT_EQ(d.Text(kMessage), QString());

        d.SelectAll(kBase);
        d.Type(kBase, QStringLiteral("7E01"));
        d.PressEnter();
        EXPECT_TRUE(d.IsOpen());
        EXPECT_EQ(d.Text(kBase), QStringLiteral("00007E00"));
        EXPECT_EQ(d.Text(kMessage), rounded);

        d.SelectAll(kBase);
        d.Type(kBase, QStringLiteral("7e0G0"));
        EXPECT_EQ(d.Text(kBase), QStringLiteral("7E00"));
        EXPECT_TRUE(d.Text(kMessage).startsWith(QStringLiteral("\"G\" is no hexadecimal digit"))) << d.Text(kMessage).toStdString();
        d.PressEnter();  // a value typed whole: ordered as it stands
    });
    ASSERT_EQ(nResult, 0) << Transcript().toStdString();
    EXPECT_TRUE(ExpectCompleteForm(form).contains("0x00007E00"));
}
