// The program object and the command line.

#include "AppFixture.h"

#include "CommandLine.h"
#include "DialogDriver.h"
#include "KestraDeskApp.h"
#include "KestraDeskResource.h"
#include "UiTypes.h"
#include "headless/ScriptedUi.h"

class KestraDeskAppTest : public AppFolderTest
{
};

TEST_F(KestraDeskAppTest, RunsTheMainDialogAndLogsItsEnd)
{
    ScriptedUi ui;
    FakeWizardSource wizards;
    // Has to be registered before InitInstance, because the dialog opens and ends inside that
    // call.
    ui.OnDialog(IDD_KESTRADESK_DIALOG, [](DialogDriver& d) { d.Click(IDCANCEL); });
    CKestraDeskApp app(wizards);
    // As in MFC, false means that no message loop is to follow: the dialog has already run.
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.DialogResult(), IDCANCEL);
    EXPECT_EQ(app.ExitInstance(), 0);
    // The match stops at the colon, so the line number logged after it may change freely.
    EXPECT_TRUE(LogText().contains("INFO: ExitInstance.(KestraDeskApp.cpp:")) << LogText().toStdString();
}

TEST_F(KestraDeskAppTest, ChipThatCannotBeLoadedIsToldOnceInAMessageBox)
{
    // GHOST is listed but has no section, so loading it fails; REAL leaves the dialog one usable
    // chip.
    WriteChips("[AureloKestra]\nAvailableChips = {GHOST, REAL}\n[REAL]\nApRomSize = 0x100\n");
    ScriptedUi ui;
    FakeWizardSource wizards;
    ui.OnDialog(IDD_KESTRADESK_DIALOG, [](DialogDriver& d) {
        d.Click(IDC_MENU_BUTTON);  // the chip list is asked again
        d.Click(IDCANCEL);
    });
    CKestraDeskApp app(wizards);
    app.InitInstance();
    app.ExitInstance();
    int nBoxes = 0;
    for (const QString& line : ui.Transcript())
        nBoxes += line.startsWith("MessageBox Error OK \"Error\": Fail to load chip item [GHOST] from file "
                                  + Path("ChipProperty.cfg")) ? 1 : 0;
    // A count of 2 would mean that the second request for the list reported GHOST again.
    EXPECT_EQ(nBoxes, 1) << ui.Transcript().join('\n').toStdString();
}

TEST(CommandLineTest, HelpAndVersionAreAnsweredAndTheRestLeftToQt)
{
    struct Case { QStringList args; CommandLine::Action action; };
    // Help wins over version even when it comes second, and an option meant for Qt must not stop
    // the program from running.
    const Case cases[] = {
        {{"KestraDesk"}, CommandLine::Run},
        {{"KestraDesk", "--help"}, CommandLine::ShowHelp},
        {{"KestraDesk", "-h"}, CommandLine::ShowHelp},
        {{"KestraDesk", "--version"}, CommandLine::ShowVersion},
        {{"KestraDesk", "--version", "--help"}, CommandLine::ShowHelp},
        {{"KestraDesk", "-platform", "offscreen"}, CommandLine::Run},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        EXPECT_EQ(CommandLine::Parse(c.args).action, c.action);
    }
    EXPECT_EQ(CommandLine::VersionText(), "KestraDesk 1.0\n");
    EXPECT_TRUE(CommandLine::HelpText("/opt/k").contains("program's folder (/opt/k)"));
}

TEST(CommandLineTest, DisplayIsThereWhenNamedOrAPlatformIsChosen)
{
    const char* names[] = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
    QByteArray saved[3];
    for (int i = 0; i < 3; ++i) {
        saved[i] = qgetenv(names[i]);
        // The test machine's own display settings would otherwise make HasDisplay true from the
        // start.
        qunsetenv(names[i]);
    }
    EXPECT_FALSE(HasDisplay());
    for (const char* name : names) {
        SCOPED_TRACE(name);
        qputenv(name, "x");
        EXPECT_TRUE(HasDisplay());
        // Cleared again so that each variable is tested alone, without the one before it.
        qunsetenv(name);
    }
    for (int i = 0; i < 3; ++i)
        if (!saved[i].isNull())
            qputenv(names[i], saved[i]);
}
