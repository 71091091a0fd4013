#pragma once

#include <functional>

class I_GenformWizard;

// One wizard for one "Next", with whatever must stay loaded while it lives.
// Destruction releases the wizard first and then runs the unload step, so no
// object of the library outlives the library.
class WizardHandle
{
public:
    WizardHandle(I_GenformWizard* pWizard, std::function<void()> unload);
    ~WizardHandle();
    WizardHandle(const WizardHandle&) = delete;
    WizardHandle& operator=(const WizardHandle&) = delete;

    I_GenformWizard* operator->() const { return m_pWizard; }
    I_GenformWizard& Wizard() const { return *m_pWizard; }

private:
    I_GenformWizard* m_pWizard;
    std::function<void()> m_unload;
};
