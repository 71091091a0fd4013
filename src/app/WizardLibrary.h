#pragma once

#include "WizardSource.h"

#include <QString>

// The wizard library file beside the program, loaded for each wizard and
// unloaded when the wizard is gone.
class WizardLibrary : public WizardSource
{
public:
    // The library in the module folder ("libAureloKestra.so" here,
    // "AureloKestra.dll" on Windows).
    WizardLibrary();
    explicit WizardLibrary(const QString& strLibraryPath);

    static QString DefaultLibraryPath();
    const QString& LibraryPath() const { return m_strLibraryPath; }

    std::unique_ptr<WizardHandle> Open(QString* pError) override;

private:
    QString m_strLibraryPath;
};
