#pragma once

#include <QString>

#include <memory>

class WizardHandle;

// Where the main dialog gets its wizard for one "Next": the wizard library
// beside the program in production, a test double in logic tests.
class WizardSource
{
public:
    virtual ~WizardSource() = default;
    // A new wizard; null with *pError telling the user why (the library file
    // and the loader's reason) when none can be had.
    virtual std::unique_ptr<WizardHandle> Open(QString* pError) = 0;
};
