// The scripted-user setting of the program: a script that cannot be used is
// refused with its line and reason before any window shows.

#include "AppFixture.h"

#include "UiScriptFile.h"

// Writes small scripts to a temporary folder and checks what Load says about them: the exact error
// for a script it refuses, or the transcript Finish writes after a good load.
TEST(UiScriptFileTest, UnusableScriptsNameTheirLineAndReason)
{
    QTemporaryDir dir;
    struct Case { const char* pszScript; const char* pszError; };
    const Case cases[] = {
        {"click 1\n", ":1: \"click\" outside a dialog"},
        {"# a comment\n\ndialog x\n", ":3: dialog needs a template id"},
        {"dialog 102\n  type\n", ":2: type needs a control id"},
        {"dialog 102\n  child 0 spin 1030\n", ":2: spin needs a number"},
        {"dialog 102\n  wave 1\n", ":2: unknown command \"wave\""},
        {"answer maybe\n", ":1: answer is yes or no"},
        {"file\n", ":1: file needs a path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszScript);
        const QString path = dir.filePath("script.txt");
        ASSERT_TRUE(WriteTestFile(path, c.pszScript));
        UiScriptFile script;
        QString error;
        EXPECT_FALSE(script.Load(path, &error));
        EXPECT_EQ(error, path + c.pszError);
    }
    UiScriptFile missing;
    QString error;
    EXPECT_FALSE(missing.Load(dir.filePath("none.txt"), &error));
    // Only the path and the colon are fixed for a file that is not there; the reason after them is
    // left open.
    EXPECT_TRUE(error.startsWith(dir.filePath("none.txt") + ": "));
}

TEST(UiScriptFileTest, TranscriptEndsWithTheExitCode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("script.txt");
    const QString transcript = dir.filePath("out/transcript.txt");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("out")));
    ASSERT_TRUE(WriteTestFile(path, ("dialog 102\n  click 2\nmenu 0\ntranscript " + transcript + "\n").toUtf8()));
    UiScriptFile script;
    QString error;
    ASSERT_TRUE(script.Load(path, &error)) << error.toStdString();
    ASSERT_TRUE(script.Finish(3, &error)) << error.toStdString();
    // Neither the dialog nor the menu step has run, so the transcript holds nothing but the 3
    // passed to Finish.
    EXPECT_EQ(ReadTestFile(transcript), "Exit 3\n");
}
