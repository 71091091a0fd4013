#pragma once

#include "KestraDlgBase.h"
#include "RomImage.h"
#include "VarControl.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

struct FormInfo;

// Controls of the data flash group, present in every template-family
// dialog template and driven by the base itself.
enum : int
{
    IDC_DATAFLASH_CHECK = 26017,  // "Data Flash" check box
    IDC_DATAFLASH_BASE = 26054,   // base address edit, hex digits without prefix
    IDC_DATAFLASH_SIZE = 26055,   // read-only size display in KB
    IDC_DATAFLASH_SPIN = 26059,   // steps the data flash size by the alignment
};

// The base of the template-family configuration dialogs (TQ60, VX31, VX43,
// VX48). It checks the request against the chip while it is constructed and
// loads the images within the chip's sizes, owns the family's control
// bindings and runs them on every data exchange, drives the data flash group,
// and owns the dialog's flow:
//
// - completing construction (Prepare, run once before the dialog is used):
//   BuildBindings; then PresetFromRequest (request mode) or
//   PresetFromProfile (profile mode); then ConfigToMembers;
// - opening: spin range, InitControls, ApplyCustomerEditable, members into
//   the controls, then one recompute without the controls' values so the
//   message line shows the verdict of what the dialog opened with;
// - the recompute cycle OnOptionChanged: controls into members,
//   MembersToConfig, ConfigToMembers, members into controls,
//   UpdateControlState, AfterRecompute. It never re-enters itself: the
//   change events its own exchange raises (the base address edit) are
//   ignored while it runs;
// - OK: AcceptOk decides; when it answers true the form file path goes back
//   to the request and the dialog ends with the form produced. Cancel (Esc,
//   the window's close button) ends it cancelled.
//
// The data flash lies at the top of the APROM space: base address + data
// flash size = the chip's APROM size, which is the size limit the APROM image
// was loaded with (0 in profile mode, where no image is loaded).
class C_ConfigurationDlgBase : public C_KestraDlgBase
{
public:
    ~C_ConfigurationDlgBase() override;

    // Completes construction (above) once; later calls do nothing. Nothing
    // is built after a failed request check.
    void Prepare();

    // Prepares, then as C_KestraDlgBase::Run.
    bool Run(bool bShowDialog) override;

    // The family's bindings in list order, read-only: tools that explain a
    // chip's options read the family's own table instead of keeping a copy.
    const std::vector<std::unique_ptr<I_VarControl>>& VarControls() const { return m_vecVarControls; }

protected:
    // Request mode: checks pFormInfo against its chip and loads its images.
    // A failure never aborts construction; it leaves its message in
    // GetErrorText() (and the log), and Run(false) then answers false.
    C_ConfigurationDlgBase(FormInfo* pFormInfo, int nIDTemplate);
    // Profile mode: the part number and the profile file (may be empty); no
    // request, no check, no image.
    C_ConfigurationDlgBase(const QString& strPartNo, const QString& strProfileFile, int nIDTemplate);

    // ---- Hooks the layers above fill -------------------------------------
    // Pushes the family's bindings onto m_vecVarControls, in list order.
    virtual void BuildBindings() = 0;
    // Request mode only, after BuildBindings and before ConfigToMembers: the
    // start values taken from the request.
    virtual void PresetFromRequest() {}
    // Profile mode only, after BuildBindings and before ConfigToMembers. The
    // default: every binding loads its profile value, then MembersToConfig.
    virtual void PresetFromProfile();
    // Bound members to configuration words, then the family's validation;
    // the verdict goes to m_strLastError (empty: valid).
    virtual void MembersToConfig() = 0;
    // Configuration words to bound members and the family's display texts.
    virtual void ConfigToMembers() = 0;
    // Step of the data flash base address in bytes.
    virtual int GetDataFlashAlignment() const = 0;
    // While opening, before the members reach the controls: fill lists,
    // colours, title.
    virtual void InitControls() {}
    // Enables the data flash group by its check box and refreshes the size
    // display. An override calls it first, then sets its own controls.
    virtual void UpdateControlState();
    // The last step of the recompute cycle OnOptionChanged.
    virtual void AfterRecompute() {}
    // The OK press. True ends the dialog with the form produced; false keeps
    // it open with every value. The default takes the controls' values and
    // accepts when MembersToConfig finds no error.
    virtual bool AcceptOk();

    // ---- The flow the base owns -----------------------------------------
    bool OnInitDialog() final;
    void OnOK() final;
    void OnCancel() final;
    // The recompute cycle; does nothing while a cycle runs.
    void OnOptionChanged();
    bool IsRecomputing() const { return m_bRecomputing; }

    // Runs the bindings' exchange in list order, then attaches the spin. An
    // override calls it first.
    void DoDataExchange(DataExchange* pDX) override;

    // The list operations over m_vecVarControls, in list order; a binding
    // that fails never stops the others. With bLogFailures each failure is
    // logged at ERROR with the binding's control id and kind.
    void VarsToConfig(bool bLogFailures);
    void ConfigToVars(bool bLogFailures);
    // Every binding reads its member from, or writes it to, its profile
    // location (bindings without one do nothing).
    void LoadVarProfiles();
    void SaveVarProfiles();

    // Data flash group handlers, mapped in the base's constructor.
    void OnDataFlashCheck();
    int OnDataFlashSpin(int nDelta);
    void OnBaseAddressChange();
    void OnBaseAddressDone();
    // Finishes a pending edit of the base address (leaving the field, Enter,
    // OK): the words are recomputed from it and, when that changed the
    // value, the message line says so. True when it changed the value.
    bool FinishBaseEdit();
    // Finishes a pending edit; true once for a change of the typed base that
    // no OK press has stopped at yet, so OK never orders a base the user has
    // not seen.
    bool BaseChangedUnseen();
    // Shows m_strBaseNote (or what the family shows first) on the message
    // line; the base itself has none.
    virtual void ShowBaseNote() {}

    // The chip's APROM size (the APROM image's size limit; in profile mode,
    // where no image is loaded, the chip's "ApRomSize").
    qint32 ApromSize() const { return m_imgAprom.nSizeLimit; }
    // The APROM image size rounded up to the alignment: where data flash
    // starts when it is switched on.
    quint32 DataFlashBaseAboveAprom() const;

    const char* LogSource() const override { return "ConfigurationDlgBase"; }

    QString m_strDataFlashBase;  // text of 26054: hex digits without prefix
    QString m_strBaseNote;       // about the last base edit: a character refused, a value rounded
    QString m_strBaseBefore;     // the edit's text before its latest change
    std::vector<std::unique_ptr<I_VarControl>> m_vecVarControls;  // run in this order
    RomImage m_imgAprom;
    RomImage m_imgDataFlash;
    RomImage m_imgLdrom;
    RomImage m_imgSpiFlash;
    int m_spinDataFlash = 0;     // id of the attached spin control, 0 until attached

private:
    void MapDataFlashEvents();
    void SetBaseText(const QString& strText);
    // One conversion step of every binding; failures are logged as
    // "Error convert <pszLogAs>. ..." unless pszLogAs is null.
    void RunVarStep(bool (I_VarControl::*pfnStep)(), const char* pszLogAs);
    void CheckRequest(FormInfo* pFormInfo);
    // The recompute; bFromControls takes the controls' values first,
    // bAfter runs AfterRecompute last.
    void Recompute(bool bFromControls, bool bAfter);

    bool m_bPrepared = false;
    bool m_bRecomputing = false;
    bool m_bRewritingBase = false;
    bool m_bBaseEdited = false;        // typed into since the last recompute
    bool m_bBaseChangeUnseen = false;  // a finished edit changed the typed value
};
