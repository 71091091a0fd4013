/*
 * Ends a wizard and then its unload step, skipping a null pointer or empty function.
 */
#include "WizardHandle.h"

#include "I_GenformWizard.h"

WizardHandle::WizardHandle(I_GenformWizard* pWizard, std::function<void()> unload)
    : m_pWizard(pWizard), m_unload(std::move(unload))
{
}

WizardHandle::~WizardHandle()
{
    if (m_pWizard)
        m_pWizard->Release();
    if (m_unload)
        m_unload();
}
