/*
 * Runs the main dialog between two shut-down-sensitive steps: InitInstance installs the chip
 * message reporter before the dialog loads chips, and ExitInstance removes it before the dialog is
 * destroyed.
 */
#include "KestraDeskApp.h"

#include "ChipItemRegistry.h"
#include "KestraDeskDlg.h"
#include "Services.h"
#include "WizardLibrary.h"
#include "ZyLog.h"

// The owned library is declared before the reference, so it exists when the reference is bound to
// it.
CKestraDeskApp::CKestraDeskApp()
    : m_pOwnedWizards(std::make_unique<WizardLibrary>()), m_wizards(*m_pOwnedWizards)
{
}

CKestraDeskApp::CKestraDeskApp(WizardSource& wizards) : m_wizards(wizards) {}

CKestraDeskApp::~CKestraDeskApp() = default;

bool CKestraDeskApp::InitInstance()
{
    // While the program runs, the registry's one message per chip that cannot
    // be loaded goes to the user.
    SetChipItemReporter([](const QString& strMessage) {
        Services().MessageBox(strMessage, QStringLiteral("Error"), MessageIcon::Error);
    });
    m_pMainDlg = std::make_unique<CKestraDeskDlg>(m_wizards);
    m_nDialogResult = m_pMainDlg->DoModal();
    return false;
}

int CKestraDeskApp::ExitInstance()
{
    SetChipItemReporter(nullptr);
    ZYLOG_AT(ZYLOG_INFO, "KestraDeskApp.cpp", QStringLiteral("ExitInstance."));
    m_pMainDlg.reset();
    // Only a negative result, such as the initial -1, gives exit code 1; cancelling counts as
    // success.
    return m_nDialogResult < 0 ? 1 : 0;
}
