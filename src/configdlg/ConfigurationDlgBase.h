#pragma once

#include "Dialog.h"
#include "I_Kestra.h"
#include "RomImage.h"
#include "VarControl.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

struct FormInfo;
class I_CodeGenModule;
class QLibrary;

// Controls that every template-family dialog template holds and the base
// drives itself.
enum : int
{
    IDC_CUSTOMER_NAME = 1122,     // customer name edit (read-only in a customer delivery)
    IDC_CUSTOMER_CODE = 1123,     // customer code edit
    IDC_DATAFLASH_CHECK = 26017,  // "Data Flash" check box
    IDC_DATAFLASH_BASE = 26054,   // base address edit, hex digits without prefix
    IDC_DATAFLASH_SIZE = 26055,   // read-only size display in KB
    IDC_DATAFLASH_SPIN = 26059,   // steps the data flash size by the alignment
};

// The base of the template-family configuration dialogs (TQ60, VX31, VX43,
// VX48). It checks the request against the chip while it is constructed and
// loads the images within the chip's sizes, shows the I_Kestra face to the
// wizard, owns the family's control bindings and runs them on every data
// exchange, drives the data flash group, and produces the form file.
//
// The data flash lies at the top of the APROM space: base address + data
// flash size = the chip's APROM size, which is the size limit the APROM image
// was loaded with (0 in profile mode, where no image is loaded).
class C_ConfigurationDlgBase : public Dialog, public I_Kestra
{
public:
    // Request mode: checks pFormInfo against its chip and loads its images.
    // A failure never aborts construction; it leaves its message in
    // GetErrorText() (and the log), and Run(false) then answers false.
    C_ConfigurationDlgBase(FormInfo* pFormInfo, int nIDTemplate);
    // Profile mode: only the part number; no request, no check, no image.
    C_ConfigurationDlgBase(const QString& strPartNo, int nIDTemplate);
    ~C_ConfigurationDlgBase() override;

    // I_Kestra. GetConfigs is the family's.
    void Release() override;
    bool Run(bool bShowDialog) override;
    const QString& GetErrorText() const override;
    int GetResult() const override;

    // Makes the customer name edit (1122) of pDlg read-only in a customer
    // delivery ("spcust.ver" names a customer) unless "CustomerEditable" of
    // "Kestra.ini" beside the library allows editing; editable otherwise.
    static void ApplyCustomerEditable(Dialog* pDlg);

    // Loads the template engine module beside the library and creates its
    // engine. *phModule receives the loaded module (null when it could not be
    // loaded). The caller releases a non-null engine first, then unloads the
    // module. Failures are logged, never shown.
    static I_CodeGenModule* LoadCodeGenEngine(std::unique_ptr<QLibrary>* phModule);

    // Takes strTemplateName out of the template archive beside the library,
    // has pEngine (with its value tables added) render it into strFormPath and
    // appends the trailer line with the CRC-32 of the rendered text. Shows its
    // own message boxes. False (nothing shown) for a null engine; false after
    // showing the reason when the template cannot be had or rendered; true once
    // the form was rendered, also when the trailer could not be appended (that
    // is shown as an error).
    static bool GenerateFormFile(I_CodeGenModule* pEngine, const QString& strFormPath,
                                 const QString& strTemplateName);

protected:
    // Runs the bindings' exchange in list order, then attaches the spin.
    void DoDataExchange(DataExchange* pDX) override;
    // The framework's initialisation, then the spin range 0..0x7FFF.
    bool OnInitDialog() override;
    // Hands the form file path back to the request (if any), ends with IDOK.
    void OnOK() override;

    // Enables the data flash group by its check box and refreshes the size
    // display. Families call it first, then set their own controls.
    virtual void UpdateControlState();
    // Bound members to configuration words, then the family's validation;
    // the verdict goes to m_strLastError (empty: valid).
    virtual void MembersToConfig() = 0;
    // Configuration words to bound members and the family's display texts.
    virtual void ConfigToMembers() = 0;
    // The recompute cycle after any option change.
    virtual void OnOptionChanged() = 0;
    // Step of the data flash base address in bytes.
    virtual int GetDataFlashAlignment() const = 0;

    // The family's list operations over m_vecVarControls, in list order; a
    // binding that fails never stops the others. With bLogFailures each
    // failure is logged at ERROR with the binding's control id and kind.
    void VarsToConfig(bool bLogFailures);
    void ConfigToVars(bool bLogFailures);
    // Profile mode: every binding reads its member from, or writes it to,
    // its profile location (bindings without one do nothing).
    void LoadVarProfiles();
    void SaveVarProfiles();

    // Data flash group handlers, mapped in the base's constructor.
    void OnDataFlashCheck();
    int OnDataFlashSpin(int nDelta);
    void OnBaseAddressChange();

    // The chip's APROM size (the APROM image's size limit).
    qint32 ApromSize() const { return m_imgAprom.nSizeLimit; }

    QString m_strPartNo;
    QString m_strCustomerName;   // bound to 1122 by the families
    QString m_strCustomerCode;   // bound to 1123 by the families
    QString m_strFormFilePath;   // handed back to the request on OK
    QString m_strDataFlashBase;  // text of 26054: hex digits without prefix
    qint32 m_bReadOnly = 0;      // non-zero locks the family's option controls
    QString m_strLastError;      // empty: no error
    qint32 m_nResultCode = 0;    // 0 OK, 1 cancelled, 2 "Back"
    std::vector<std::unique_ptr<I_VarControl>> m_vecVarControls;  // run in this order
    RomImage m_imgAprom;
    RomImage m_imgDataFlash;
    RomImage m_imgLdrom;
    RomImage m_imgSpiFlash;
    int m_spinDataFlash = 0;     // id of the attached spin control, 0 until attached
    FormInfo* m_pFormInfo = nullptr;  // not owned; null in profile mode

private:
    void MapDataFlashEvents();
    // One conversion step of every binding; failures are logged as
    // "Error convert <pszLogAs>. ..." unless pszLogAs is null.
    void RunVarStep(bool (I_VarControl::*pfnStep)(), const char* pszLogAs);
    void CheckRequest(FormInfo* pFormInfo);
    // Keeps the first failure of the request check and logs it at its line.
    void Fail(const QString& strMessage, int nLine);
};
