// VX48 orders end to end, on the shared harness: the user ticks, chooses and
// presses in the real dialog; the form comes from the real engine and
// template archive, the images go into the archive through the real 7zr in
// the family's order APROM, LDROM, Data Flash, SPI Flash.

#include "TemplateFamilyOrder.h"

namespace {

enum : int
{
    IDD_VX48 = 26003,
    kBoot = 26003,
    kSecurityLock = 26016,
    kDataFlash = 26017,
    kBodEnable = 26018,
    kConfig0 = 26019,
    kConfig1 = 26020,
    kLdromControl = 26023,
    kMessage = 26014,
    kBase = 26054,
    kOpen = 1126,
    kFormPath = 1127,
    kBack = 26026,
};

class VX48OrderTest : public TemplateFamilyOrderTest
{
protected:
    // VX48H512: APROM 0x80000, LDROM 16 KB, SPI flash 2 MiB. Config1 0 lets
    // the data flash image switch data flash on above the APROM image. The
    // LDROM and data flash images share a file name, so the archive tells
    // them apart by the order they were added in.
    FormInfo FullRequest()
    {
        FormInfo info = Request("VX48H512", 0xFFFFFFFF, 0);
        EXPECT_TRUE(QDir(m_work.path()).mkpath("boot") && QDir(m_work.path()).mkpath("data"));
        info.strApromFile = MakeImage("app.bin", 0x1234, 1);
        info.strLdromFile = MakeImage("boot/image.bin", 0x900, 2);
        info.strDataFlashFile = MakeImage("data/image.bin", 0x800, 3);
        info.strSpiFlashFile = MakeImage("ext.bin", 0x3000, 4);
        return info;
    }

    static Members FullImages()
    {
        return {{"app.bin", Pattern(0x1234, 1)}, {"image.bin", Pattern(0x900, 2)},
                {"image(Data Flash).bin", Pattern(0x800, 3)}, {"ext.bin", Pattern(0x3000, 4)}};
    }
};

} // namespace

TEST_F(VX48OrderTest, AnsweredOkProducesTheFormAndTheArchive)
{
    FormInfo info = FullRequest();
    const QString form = WorkPath("order.frm");
    const int nResult = RunWizard(info, IDD_VX48, [&](DialogDriver& d) {
        EXPECT_EQ(d.Title(), QStringLiteral("VX48 Form File Generator"));
        EXPECT_TRUE(d.IsChecked(kDataFlash));
        EXPECT_TRUE(d.IsChecked(kLdromControl));
        EXPECT_EQ(d.Text(kBase), QStringLiteral("00001400"));
        SaveScreenshot(d, "vx48_dialog");
        // Every option on.
        d.Click(kBodEnable);
        d.Click(kSecurityLock);
        d.Click(kLdromControl);
        d.Select(kBoot, QStringLiteral("LDROM"));
        EXPECT_EQ(d.Text(kConfig0), QStringLiteral("0xFF7FFF78"));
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
    // The controls and the bindings agreed throughout: no cross-check notice.
    EXPECT_TRUE(m_transcript.filter("<=>").isEmpty()) << Transcript().toStdString();

    const QString text = ExpectCompleteForm(form);
    SaveArtefact(form, "vx48_order.frm");
    for (const char* expected :
         {"CHIP ORDER REQUEST FORM - VX48 FAMILY", "Part number             : VX48H512",
          "Customer name           : Acme Ltd", "Customer code           : 0042", "Config0                 : 0xFF7FFF78",
          "Config1                 : 0x00001400", "Boot selection          : LDROM",
          "Brown-out detector (BOD): Enabled", "LDROM control           : Disabled",
          "Security lock           : Locked", "Data flash              : Enabled",
          "Data flash base address : 0x00001400", "Data flash size         : 507.0 KB", "Signature"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
    const QStringList paths = {info.strApromFile, info.strLdromFile, info.strDataFlashFile, info.strSpiFlashFile};
    for (const QString& path : paths)
    {
        const QByteArray bytes = ReadFile(path);
        EXPECT_TRUE(text.contains(path)) << path.toStdString();
        EXPECT_TRUE(text.contains(SumText(bytes)) && text.contains(CrcText(bytes))) << path.toStdString();
    }

    // The LDROM image came before the data flash image of the same name.
    EXPECT_EQ(ArchiveNames(WorkPath("order.7z")), FullImages().keys());
    EXPECT_TRUE(Extract(WorkPath("order.7z")) == FullImages());
    EXPECT_EQ(Entries(m_work.path()), (QStringList{"app.bin", "boot", "data", "ext.bin", "order.7z", "order.frm", "order_Readme.txt"}));
    EXPECT_EQ(Entries(TempPath()), QStringList{});
}

// A refusal after the location was typed keeps the location for the next
// order, and leaves every file as it was.
TEST_F(VX48OrderTest, ExistingArchiveKeptWhenTheUserSaysNo)
{
    FormInfo info = FullRequest();
    ASSERT_TRUE(WriteFile(WorkPath("order.7z"), "an older order"));
    const int nResult = RunWizard(info, IDD_VX48, [&](DialogDriver& d) {
        d.Type(kFormPath, WorkPath("order.frm"));
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        d.PressEsc();
    }, {IDNO});
    EXPECT_EQ(nResult, 1);
    EXPECT_TRUE(m_transcript.contains("MessageBox NoIcon OK \"\": Processing Canceled! -> OK")) << Transcript().toStdString();
    EXPECT_EQ(ReadFile(WorkPath("order.7z")), QByteArray("an older order"));
    EXPECT_EQ(Entries(m_work.path()), (QStringList{"app.bin", "boot", "data", "ext.bin", "order.7z"}));
    EXPECT_EQ(Entries(TempPath()), QStringList{});

    // The next dialog starts from that location.
    RunWizard(info, IDD_VX48, [&](DialogDriver& d) {
        EXPECT_EQ(d.Text(kFormPath), WorkPath("order.frm"));
        d.PressEsc();
    });
}

TEST_F(VX48OrderTest, MissingFolderIsCreatedWhenTheUserSaysYes)
{
    FormInfo info = FullRequest();
    const QString form = WorkPath("orders/order.frm");
    const int nResult = RunWizard(info, IDD_VX48, [&](DialogDriver& d) {
        d.Type(kFormPath, form);
        d.Click(IDOK);
    }, {IDYES});
    ASSERT_EQ(nResult, 0) << Transcript().toStdString();
    ExpectCompleteForm(form);
    EXPECT_EQ(ArchiveNames(WorkPath("orders/order.7z")), FullImages().keys());
    EXPECT_EQ(Entries(WorkPath("orders")), (QStringList{"order.7z", "order.frm", "order_Readme.txt"}));
    EXPECT_EQ(Entries(TempPath()), QStringList{});
}

TEST_F(VX48OrderTest, EngineThatCannotBeLoadedKeepsTheDialogOpenAndLeavesNoArchive)
{
    ASSERT_TRUE(LoadWizardLibrary(CopyRuntimeFolder(false)));
    FormInfo info = FullRequest();
    const int nResult = RunWizard(info, IDD_VX48, [&](DialogDriver& d) {
        d.Click(kBodEnable);
        d.Type(kFormPath, WorkPath("order.frm"));
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        EXPECT_TRUE(d.IsChecked(kBodEnable));
        d.PressEsc();
    });
    EXPECT_EQ(nResult, 1);
    EXPECT_TRUE(m_transcript.contains("MessageBox Error OK \"\": Fail to create code gen engine. -> OK"))
        << Transcript().toStdString();
    EXPECT_EQ(Entries(m_work.path()), (QStringList{"app.bin", "boot", "data", "ext.bin"}));
    EXPECT_EQ(Entries(TempPath()), QStringList{});
}

// Back hands the words to the request, and the wizard answers 2; the
// configuration-only run reads and writes the profile.
TEST_F(VX48OrderTest, BackAndTheConfigurationOnlyRun)
{
    FormInfo info = Request("VX48G128", 0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(RunWizard(info, IDD_VX48, [&](DialogDriver& d) {
        d.Click(kSecurityLock);
        d.Click(kBack);
    }), 2);
    EXPECT_EQ(info.dwConfig[0], 0xFFFFFFFDu);
    EXPECT_EQ(info.dwConfig[1], 0x000FFFFFu);

    const QString profile = WorkPath("options.ini");
    ASSERT_TRUE(WriteFile(profile, "[GenformWizard]\nCustomerName=Acme\nBoot=APROM\nBodEnable=1\n"));
    quint32 words[2] = {};
    EXPECT_NE(RunForConfig("VX48G128", profile, IDD_VX48, [&](DialogDriver& d) {
        EXPECT_TRUE(d.IsChecked(kBodEnable));
        d.Click(kLdromControl);
        d.Type(kFormPath, WorkPath("cfg.frm"));
        d.Click(IDOK);
    }, words, 2), 0) << m_strWizardError.toStdString() << Transcript().toStdString();
    EXPECT_EQ(words[0], 0xFF7FFFFFu);
    EXPECT_EQ(words[1], 0x000FFFFFu);
    EXPECT_TRUE(ReadFile(profile).contains("LDROMControl=1")) << ReadFile(profile).constData();
}
