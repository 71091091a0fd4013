#pragma once

#include "FormInfo.h"

#include <QString>
#include <QtGlobal>

// The wizard the library hands out through CreateKestraWizard. The slot
// order is the contract with the application: keep it.
//
// Texts cross the library boundary as QString: the application and the
// library are built from the same sources against the same Qt, so both use
// one string type and one allocator (as for FormInfo).
class I_GenformWizard
{
public:
    // Ignores its arguments; always 0.
    virtual int Reserved(quint32 a, quint32 b, quint32 c, quint32 d, quint32 e) = 0;
    // Destroys the wizard; the caller never deletes it directly.
    virtual void Release() = 0;
    // Runs the family dialog of pFormInfo->strPartNo. 0: form produced
    // (strFormFilePath holds it), 1: cancelled, 2: "Back" (Config0, Config1
    // and the customer fields written back), 3: an error, see GetErrorText.
    virtual int Run(FormInfo* pFormInfo) = 0;
    // Runs the family dialog on a profile file (section "GenformWizard") and
    // copies the accepted configuration words out. 1 when the dialog was
    // accepted and the words were copied, else 0.
    virtual int RunForConfig(const QString& strPartNo, const QString& strProfileFile,
                             quint32* pConfigs, int nCount) = 0;
    // The last error; empty when none. Valid until the next call on the wizard.
    virtual const QString& GetErrorText() const = 0;

protected:
    // Not virtual, so it takes no slot: only Release destroys a wizard.
    ~I_GenformWizard() = default;
};

// The library's single export:
//   extern "C" int CreateKestraWizard(I_GenformWizard** ppWizard);
// 0 for a null address; otherwise stores a new wizard and returns 1.
using PFN_CreateKestraWizard = int (*)(I_GenformWizard** ppWizard);
constexpr const char* kCreateKestraWizardName = "CreateKestraWizard";
