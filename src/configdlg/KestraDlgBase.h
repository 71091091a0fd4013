#pragma once

#include "Dialog.h"
#include "FamilyDescription.h"
#include "I_Kestra.h"

#include <QString>
#include <QtGlobal>

#include <initializer_list>

struct FormInfo;
struct RomImage;

// Controls that every family dialog template holds.
enum : int
{
    IDC_CUSTOMER_NAME = 1122,  // customer name edit (read-only in a customer delivery)
    IDC_CUSTOMER_CODE = 1123,  // customer code edit
    IDC_FORM_FILE_OPEN = 1126, // "Open": browse for the form file location
    IDC_FORM_FILE_PATH = 1127, // form file edit
};

// What every family dialog has, whatever its design (the template families
// and VX36 alike): the I_Kestra face, the mode it was built in, the request
// and its customer fields, the read-only switch, the save-file dialog for the
// form file and the per-user memory of the last form file of each family.
//
// The mode is fixed at construction: request mode (from a FormInfo, which
// the dialog may write back into) or profile mode (a part number and,
// optionally, a profile file; no request, never read-only).
//
// Result: a dialog starts as KestraResultCancelled and only a flow that
// produced the form sets KestraResultFormProduced, so a dialog that was never
// shown (Run(false)) or failed never reports a form.
class C_KestraDlgBase : public Dialog, public I_Kestra
{
public:
    enum class Mode
    {
        Request,
        Profile,
    };

    // I_Kestra. GetConfigs is the family's.
    void Release() override;
    // With bShowDialog: runs the dialog modally, true when it ended with
    // IDOK. Without: true when the request passed the checks (nothing is
    // shown and the result stays cancelled).
    bool Run(bool bShowDialog) override;
    const QString& GetErrorText() const override;
    int GetResult() const override;

    Mode GetMode() const { return m_mode; }
    bool IsProfileMode() const { return m_mode == Mode::Profile; }

    // Makes the customer name edit (1122) of pDlg read-only in a customer
    // delivery ("spcust.ver" names a customer) unless "CustomerEditable" of
    // "Kestra.ini" beside the library allows editing; editable otherwise.
    static void ApplyCustomerEditable(Dialog* pDlg);

    // The last form file location kept for a family key in the library's
    // per-user store ("FormFilePath" of section strFamilyKey); empty when none.
    static QString RememberedFormFilePath(const QString& strFamilyKey);
    // Keeps strPath as that location; false when the store refused it.
    static bool RememberFormFilePath(const QString& strFamilyKey, const QString& strPath);

    // The form file's folder, created when it is missing and the user agrees
    // ("Folder %1 didn't exist. Create it?"). False after saying why ("Abort"
    // when the user declines, "Fail to create folder %1. Abort!", logged
    // under pszLogSource, when it cannot be made).
    static bool EnsureFormFolder(const QString& strFormPath, const char* pszLogSource);

protected:
    // Request mode. pFormInfo is not owned and may be null (the family's
    // request check reports that).
    C_KestraDlgBase(FormInfo* pFormInfo, int nIDTemplate);
    // Profile mode: strProfileFile may be empty (a dialog that keeps no
    // profile); a relative path is made absolute against the current folder.
    C_KestraDlgBase(const QString& strPartNo, const QString& strProfileFile, int nIDTemplate);
    ~C_KestraDlgBase() override;

    // The request in request mode, null in profile mode.
    FormInfo* Request() const { return m_pFormInfo; }
    // The absolute profile file path in profile mode, else empty.
    const QString& ProfileFile() const { return m_strProfileFile; }

    // The request check's parts. Fail keeps the first failure as the error
    // text and logs it at ERROR under LogSource() with nLine; it answers false
    // so a check can "return Fail(...)".
    bool Fail(const QString& strMessage, int nLine);
    // Loads the request's file for image from strPath into record: a raw
    // file within nLimit, a HEX, S-record or ELF file laid out by the order
    // layer as the tool lays it out. On failure Fail()s with strPrefix
    // followed by the loader's message. An empty path is no error.
    bool LoadRequestImage(OrderImage image, RomImage& record, const QString& strPath, quint32 nLimit,
                          const QString& strPrefix, int nLine);
    // Whether strPath holds a HEX, S-record or ELF file rather than raw bytes.
    static bool IsConvertedFile(const QString& strPath);
    // Copies part number, customer fields, form file path and read-only flag.
    void TakeRequestTexts(const FormInfo& info);
    // The source name of this dialog's log lines.
    virtual const char* LogSource() const = 0;

    // Enables each control exactly when the dialog is not read-only.
    void EnableUnlessReadOnly(std::initializer_list<int> ids);

    // The save-file dialog for the form file: extension "frm", the current
    // text of the form file edit as the initial name, filter
    // "*.frm(form file)|*.frm||". On OK the path goes into the edit and into
    // m_strFormFilePath; true then.
    bool BrowseFormFile(bool bOverwritePrompt);

    // Ends the open dialog with nResult; bAccepted decides what Run(true)
    // reports (IDOK or IDCANCEL).
    void EndWithResult(KestraResult nResult, bool bAccepted);

    QString m_strPartNo;
    QString m_strCustomerName;   // bound to 1122
    QString m_strCustomerCode;   // bound to 1123
    QString m_strFormFilePath;   // handed back to the request on OK
    qint32 m_bReadOnly = 0;      // non-zero locks the family's option controls
    QString m_strLastError;      // empty: no error
    qint32 m_nResultCode = KestraResultCancelled;

private:
    bool LoadConvertedRequestImage(OrderImage image, RomImage& record, const QString& strPath,
                                   const QString& strPrefix, int nLine);

    Mode m_mode;
    FormInfo* m_pFormInfo = nullptr;  // not owned; null in profile mode
    QString m_strProfileFile;
    bool m_bFailed = false;
};
