/*
 * Loads the wizard library for each Open, asks its exported function for a wizard and returns it
 * in a handle that unloads the library at the end. A failed step reports its reason and returns
 * null, after undoing a load that had succeeded. The path is fixed at construction and defaults to
 * the platform's file name in the module folder.
 */
#include "WizardLibrary.h"

#include "I_GenformWizard.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"
#include "WizardHandle.h"

#include <QLibrary>

namespace {
#ifdef Q_OS_WIN
const QString kLibraryFile = QStringLiteral("AureloKestra.dll");
#else
const QString kLibraryFile = QStringLiteral("libAureloKestra.so");
#endif

void SetError(QString* pError, const QString& strText)
{
    if (pError)
        *pError = strText;
}
}

WizardLibrary::WizardLibrary() : WizardLibrary(DefaultLibraryPath()) {}

WizardLibrary::WizardLibrary(const QString& strLibraryPath) : m_strLibraryPath(strLibraryPath) {}

QString WizardLibrary::DefaultLibraryPath() { return JoinPath(ModuleFolder(), {kLibraryFile}); }

std::unique_ptr<WizardHandle> WizardLibrary::Open(QString* pError)
{
    // Shared so the unload step can outlive this call; the library stays
    // loaded exactly as long as the handle.
    auto library = std::make_shared<QLibrary>(m_strLibraryPath);
    if (!library->load()) {
        SetError(pError, QStringLiteral("Cannot load the wizard library %1: %2")
                             .arg(m_strLibraryPath, library->errorString()));
        return nullptr;
    }
    auto create = reinterpret_cast<PFN_CreateKestraWizard>(library->resolve(kCreateKestraWizardName));
    if (!create) {
        // The loader gives no reason of its own for a missing symbol.
        SetError(pError, QStringLiteral("The wizard library %1 has no export %2.")
                             .arg(m_strLibraryPath, QString::fromLatin1(kCreateKestraWizardName)));
        // Destroying a QLibrary does not unload it, so every exit after a successful load() must
        // arrange the unload itself.
        library->unload();
        return nullptr;
    }
    I_GenformWizard* pWizard = nullptr;
    // Success takes both a nonzero result and a pointer; either one missing counts as failure.
    if (create(&pWizard) == 0 || !pWizard) {
        SetError(pError, QStringLiteral("The wizard library %1 did not create a wizard.")
                             .arg(m_strLibraryPath));
        library->unload();
        return nullptr;
    }
    return std::make_unique<WizardHandle>(pWizard, [library] { library->unload(); });
}
