#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DialogDriver;
class QtScriptedUi;

// A test setting of the user interface services: while one is loaded, the
// program's windows are real Qt widgets answered by a scripted user instead
// of a person, nothing is opened on the desktop (a folder-open request is
// only written down), and at the end everything shown is written to a
// transcript file. The program takes one from KESTRADESK_UI_SCRIPT.
//
// The script is one command a line; "#" starts a comment line.
//   dialog <template id>   the following actions are the user's in the next
//                          run of that dialog
//   click <id> | focus <id> | type <id> <text> | backspace <id> <n> |
//   select <id> <text> | spin <id> <delta> | system <id> | enter | esc |
//   close | wait <ms> | screenshot <png path> | child <n> <action>
//   menu <command id>      answer for the next pop-up menu (0 dismisses)
//   file <path>            answer for the next file dialog; file-cancel
//   answer yes|no          answer for the next Yes/No message box
//   transcript <path>      where the transcript goes
class UiScriptFile
{
public:
    static constexpr const char* kEnvironmentVariable = "KESTRADESK_UI_SCRIPT";

    UiScriptFile();
    ~UiScriptFile();

    // Reads the script and makes its user the platform's; false with
    // *pError ("file:line: reason") when the script cannot be used.
    bool Load(const QString& strPath, QString* pError);
    // Writes the transcript and the exit code; false with *pError.
    bool Finish(int nExitCode, QString* pError);

    struct Action
    {
        QString strVerb;
        int nID = 0;
        int nValue = 0;
        QString strText;
        std::vector<int> childPath;  // child dialogs to descend into first
    };

private:
    bool ParseLine(const QString& strLine, QString* pError);
    static bool ParseAction(QString strRest, Action& action, QString* pError);
    void Perform(DialogDriver& driver, const Action& action);

    std::unique_ptr<QtScriptedUi> m_pUser;
    QString m_strTranscriptPath;
    int m_nCurrentDialog = 0;
    std::shared_ptr<std::vector<Action>> m_pCurrentActions;
    QStringList m_problems;  // what went wrong while acting, for the transcript
};
