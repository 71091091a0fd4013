#pragma once

#include <memory>

class CKestraDeskDlg;
class WizardSource;

// The program object: starts the services the main dialog needs, runs the
// dialog modally and shuts down in order when it closes. The platform's own
// start-up steps (common controls, COM, GDI+, the control container, the
// shell manager) have no counterpart on Qt; what remains is the per-user
// store, the chip registry's message box and the modal main dialog.
class CKestraDeskApp
{
public:
    // The wizard library beside the program.
    CKestraDeskApp();
    // Another source of wizards (a test double); not owned.
    explicit CKestraDeskApp(WizardSource& wizards);
    ~CKestraDeskApp();
    CKestraDeskApp(const CKestraDeskApp&) = delete;
    CKestraDeskApp& operator=(const CKestraDeskApp&) = delete;

    // Runs the main dialog to its end; returns false, as the program starts
    // no message loop of its own afterwards.
    bool InitInstance();
    // Shut-down after the dialog; the program's exit code.
    int ExitInstance();

    // The main dialog's result: IDOK after a produced form, IDCANCEL, or -1
    // when it could not be shown.
    int DialogResult() const { return m_nDialogResult; }
    CKestraDeskDlg* MainDialog() const { return m_pMainDlg.get(); }

private:
    std::unique_ptr<WizardSource> m_pOwnedWizards;
    WizardSource& m_wizards;
    std::unique_ptr<CKestraDeskDlg> m_pMainDlg;
    int m_nDialogResult = -1;
};
