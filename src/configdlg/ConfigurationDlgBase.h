#pragma once

#include "FamilyDescription.h"
#include "KestraDlgBase.h"
#include "Order.h"
#include "RomImage.h"
#include "VarControl.h"
#include "VarRadio.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

class DialogTemplate;
struct DialogOrderStyle;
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

// The other controls the template-family dialogs share.
enum : int
{
    IDC_PART_LIST = 1103,         // part number list (always disabled)
    IDC_BOOT_LIST = 26003,        // "Chip Boot Selection:" list (TQ60: radios instead)
    IDC_MESSAGE_LINE = 26014,     // red message line
    IDC_BACK = 26026,             // "Back"
};

// The images of an order, in the words of the image archive's labels.
enum class FormImage
{
    Aprom,      // "APROM"
    DataFlash,  // "Data Flash"
    Ldrom,      // "LDROM"
    SpiFlash,   // "SPI Flash"
};

// The constants of one template family: one row each, in the family's file.
struct TemplateFamily
{
    const char* pszKey;           // IsA name and per-user settings section: "VX31"
    const char* pszTemplateName;  // form template in the template archive: "FormVX31"
    int nDialogId;                // the dialog resource's id: 26002
    DialogTemplate (*makeTemplate)();  // the dialog resource, made once per dialog
    int nAlignment;               // data flash base step in bytes
    quint32 dwBaseMask;           // base address field of Config1 (the 26054 binding's mask)
    quint32 dwConfig1Start;       // Config1 before the bindings run in MembersToConfig
    quint32 dwConfig1Off;         // Config1 while data flash is off
    // Ids of the display texts; 0 where the dialog has none.
    int nConfig0Text, nConfig1Text;
    int nApromSum, nLdromSum, nDataFlashSum, nSpiFlashSum;
    std::vector<FormImage> imageOrder;  // packed in this order (only images that hold data)
    // Enabled exactly when the request is not read-only (UpdateControlState).
    std::vector<int> lockedControls;
    bool bPartList;               // has the part-number list 1103 (disabled always)
    bool bTitleFromPartNo;        // title "%s From File Generator" from 4 characters of the part
    bool bFixedTextsWhenOff;      // Config1 and base texts show dwConfig1Off while data flash is off
    bool bSpiFlash;               // SPI flash image and its value-table keys
    bool bCustomerCodeChip;       // "CustomerCodeChip" in the value table
    bool bLogBindingFailures;     // a failing binding step is logged
    bool bRememberBeforeFolderCheck;  // "FormFilePath" kept as soon as the edit is not empty
    bool bBackAccepted;           // Back ends as accepted (Run(true) true)
};

// The dialog flow that TQ60, VX31, VX43 and VX48 share, written once: the
// family chip list, construction in both modes with the data flash default,
// the recompute cycle (with the Config0 cross-check), the data flash checks
// and their messages, the message line and its blink, "Open", the OK flow,
// "Back", Cancel, the "ChipConfig" value table, GetConfigs and profile mode.
//
// A family dialog derives from it, passes its TemplateFamily row and adds
// only what its own rules give:
//
//   BuildBindings()          its binding list, in list order, made with the
//                            Add* helpers below (they attach the profile key
//                            only in profile mode). Bind the "Data Flash"
//                            check box to m_nDataFlashEnable and the base
//                            address with AddBaseAddress(); bind the
//                            customer fields with AddCustomerFields(), the
//                            part list with AddPartList() and the boot list
//                            with AddBootList() where the family has them.
//   FamilyStep()             words after the bindings, before the data flash
//                            checks.
//   BeforeConfigToMembers()  words before the bindings read them (TQ60's
//                            Config1 clamp).
//   AfterConfigToMembers()   members that are not bindings.
//   CrossCheckConfig0()      Config0 recomputed from the controls alone;
//                            return m_dwConfig0 to have no cross-check.
//   PresetFromProfile()      profile mode without a profile file: what the
//                            dialog starts from.
//
// What a family must not repeat: list filling (every list binding's items
// are filled when the dialog opens), option-change events (every check box,
// list and radio group binding runs OnOptionChanged when the user changes
// it; "Data Flash" stays the base's), the red message line, the title, the
// "FormFilePath" memory, enabling by read-only (give lockedControls), the
// display texts (give their ids), OK, Back, Cancel, the blink, GetConfigs.
// A family that needs more events maps them in its constructor with On(...);
// a later entry for the same id and event wins.
//
// How the flow runs. The dialog checks the request against the chip while it
// is constructed and loads the images within the chip's sizes, owns the
// family's control bindings and runs them on every data exchange, drives the
// data flash group, and owns the dialog's flow:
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
//   ignored while it runs. Typing into the base address runs it only when
//   the edit ends (the field is left, Enter, OK);
// - OK: AcceptOk decides (the data flash rules on the message line, then
//   DialogOrder); when it answers true the form file path goes back to the
//   request and the dialog ends with the form produced. Cancel (Esc,
//   the window's close button) ends it cancelled.
//
// The data flash lies at the top of the APROM space: base address + data
// flash size = the chip's APROM size, which is the size limit the APROM image
// was loaded with (0 in profile mode, where no image is loaded).
class C_ConfigurationDlgBase : public C_KestraDlgBase
{
public:
    static constexpr unsigned kBlinkTimer = 0x11223;
    static constexpr unsigned kBlinkPeriodMs = 200;

    ~C_ConfigurationDlgBase() override;

    // Completes construction (above) once; later calls do nothing. Nothing
    // is built after a failed request check.
    void Prepare();

    // Prepares, then as C_KestraDlgBase::Run.
    bool Run(bool bShowDialog) override;

    // Copies Config0 and Config1 out; fewer than two places fail with
    // "Need at least 2 configs. %d passed in." (logged) and touch nothing.
    bool GetConfigs(quint32* pConfigs, int nCount) override;

    // The value table "ChipConfig" of the order the dialog holds, as the
    // order layer makes it for the form.
    QList<QPair<QString, QString>> FormValues() const;

    // The chips of a family key, in the order of "AvailableChips" of the
    // root item named by "AppConfig" (each kept when its item IsA the key),
    // built once per library folder and family while it is not empty.
    static QStringList FamilyChipList(const QString& strFamilyKey);

    // The family's bindings in list order, read-only: tools that explain a
    // chip's options read the family's own table instead of keeping a copy.
    const std::vector<std::unique_ptr<I_VarControl>>& VarControls() const { return m_vecVarControls; }

    const TemplateFamily& Family() const { return m_family; }
    quint32 Config0() const { return m_dwConfig0; }
    quint32 Config1() const { return m_dwConfig1; }

protected:
    // Request mode: checks pFormInfo against its chip and loads its images.
    // A failure never aborts construction; it leaves its message in
    // GetErrorText() (and the log), and Run(false) then answers false.
    C_ConfigurationDlgBase(const TemplateFamily& family, FormInfo* pFormInfo);
    // Profile mode: the part number and the profile file (may be empty); no
    // request, no check, no image.
    C_ConfigurationDlgBase(const TemplateFamily& family, const QString& strPartNo, const QString& strProfileFile);

    // ---- What a family fills in -----------------------------------------
    // Pushes the family's bindings onto m_vecVarControls, in list order.
    virtual void BuildBindings() = 0;
    virtual void FamilyStep() {}
    virtual void BeforeConfigToMembers() {}
    virtual void AfterConfigToMembers() {}
    virtual quint32 CrossCheckConfig0() { return m_dwConfig0; }
    // Whether the words start the chip from LDROM: an order without an LDROM
    // image is then questioned before it is written.
    virtual bool BootsFromLdrom() const { return false; }
    // Profile mode only, after BuildBindings and before ConfigToMembers. The
    // default: every binding loads its profile value, then MembersToConfig.
    virtual void PresetFromProfile();

    // ---- The shared flow ---------------------------------------------------
    // Virtual so that a test family can drive the data flash group alone.
    // Request mode only, after BuildBindings and before ConfigToMembers: the
    // start values taken from the request, with the data flash default.
    virtual void PresetFromRequest();
    // Bound members to configuration words, then the family's validation;
    // the verdict goes to m_strLastError (empty: valid).
    virtual void MembersToConfig();
    // Configuration words to bound members and the family's display texts.
    virtual void ConfigToMembers();
    // Step of the data flash base address in bytes.
    virtual int GetDataFlashAlignment() const { return m_family.nAlignment; }
    // While opening, before the members reach the controls: fill lists,
    // colours, title, the remembered form file.
    virtual void InitControls();
    // Enables the data flash group by its check box, refreshes the size
    // display, and enables the family's controls by read-only.
    virtual void UpdateControlState();
    // The last step of the recompute cycle OnOptionChanged.
    virtual void AfterRecompute();
    // The OK press. True ends the dialog with the form produced; false keeps
    // it open with every value.
    virtual bool AcceptOk();

    bool OnInitDialog() final;
    void OnOK() final;
    void OnCancel() final;
    // The recompute cycle; does nothing while a cycle runs.
    void OnOptionChanged();
    bool IsRecomputing() const { return m_bRecomputing; }

    // Runs the bindings' exchange in list order, attaches the spin, then the
    // form file path and the display texts.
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

    // Data flash group handlers, mapped in the constructor.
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

    // The chip's APROM size (the APROM image's size limit; in profile mode,
    // where no image is loaded, the chip's "ApRomSize").
    qint32 ApromSize() const { return m_imgAprom.nSizeLimit; }
    // The APROM image size rounded up to the alignment: where data flash
    // starts when it is switched on.
    quint32 DataFlashBaseAboveAprom() const;

    const char* LogSource() const override { return "ConfigurationDlgBase"; }

    // ---- Bindings made from the family's table ----------------------------
    // Each takes the control, word, mask and texts of the table's row for
    // key; the profile key (profile mode only) is the row's key.
    void BindCheck(const char* pszKey, int* pMember);
    // strProfileDefault: what a profile without the key gives; null: the
    // row's first text.
    void BindList(const char* pszKey, QString* pMember, const QString& strProfileDefault = QString());
    // A profile without the key gives the position the erased field reads as.
    void BindRadio(const char* pszKey, int* pMember);
    // 1122 "CustomerName" (default empty), 1123 "CustomerCode" ("0000").
    void AddCustomerFields();
    // 1103 over the family chip list, word = the part index.
    void AddPartList();
    // The "DataFlashBaseAddr" row on its word with its mask, profile default "0".
    void AddBaseAddress();
    // The family's table; the row of key (null when the table has none, logged).
    const FamilyDescription& Description() const { return m_description; }
    const FamilyOption* Row(const char* pszKey) const;
    // The word a row sets.
    quint32* WordOf(const FamilyOption& row);

    // Where a binding keeps its member: pszKey of section "GenformWizard" of
    // the profile file in profile mode, nowhere in request mode.
    C_VarProfileLocation ProfileKey(const char* pszKey, const QString& strDefault = QString()) const;

    // Sets bits in word when the check box nID is checked in the dialog.
    quint32 ClearedIfChecked(quint32 dwWord, int nID, quint32 dwBits) const;

    QString m_strDataFlashBase;  // text of 26054: hex digits without prefix
    QString m_strBaseNote;       // about the last base edit: a character refused, a value rounded
    QString m_strBaseBefore;     // the edit's text before its latest change
    std::vector<std::unique_ptr<I_VarControl>> m_vecVarControls;  // run in this order
    RomImage m_imgAprom;
    RomImage m_imgDataFlash;
    RomImage m_imgLdrom;
    RomImage m_imgSpiFlash;
    int m_spinDataFlash = 0;     // id of the attached spin control, 0 until attached

    quint32 m_dwConfig0 = 0xFFFFFFFF;
    quint32 m_dwConfig1 = 0xFFFFFFFF;
    quint32 m_dwPartIndex = 0;
    int m_nDataFlashEnable = 0;  // bound to "Data Flash" (26017) by every family
    QString m_strPartListText;   // the part list's member; m_strPartNo stays the part built for
    QString m_strBoot;           // the boot list's member
    QString m_strConfig0Text;
    QString m_strConfig1Text;
    QString m_strApromSum;
    QString m_strLdromSum;
    QString m_strDataFlashSum;
    QString m_strSpiFlashSum;
    int m_nBlinkCounter = 0;

private:
    void MapDataFlashEvents();
    void MapFlowEvents();
    void MapOptionEvents();
    void SetBaseText(const QString& strText);
    // Shows the message line: the data flash verdict, else the base edit's note.
    void ShowBaseNote();
    QString MessageLineText() const;
    // The data flash group's state and size display, by its check box.
    void UpdateDataFlashGroup();
    // The bindings' exchange and the spin.
    void ExchangeBindings(DataExchange* pDX);
    // One conversion step of every binding; failures are logged as
    // "Error convert <pszLogAs>. ..." unless pszLogAs is null.
    void RunVarStep(bool (I_VarControl::*pfnStep)(), const char* pszLogAs);
    void CheckRequest(FormInfo* pFormInfo);
    // The recompute; bFromControls takes the controls' values first,
    // bAfter runs AfterRecompute last.
    void Recompute(bool bFromControls, bool bAfter);
    // Whether the words are the chip's own default words.
    bool AreChipDefaultWords() const;
    // The data flash rules of the words; empty when they hold.
    QString DataFlashVerdict() const;
    void StartBlink(const QString& strMessage);
    void OnBlinkTimer();
    void OnOpen();
    void OnFormFileEdit();
    void OnBack();
    // The order the dialog holds now: chip, images, customer, words, paths.
    Order MakeOrder() const;
    static const DialogOrderStyle& TemplateOrderStyle();
    void RememberFormFile();

    const TemplateFamily& m_family;
    const FamilyDescription& m_description;
    bool m_bPrepared = false;
    bool m_bRecomputing = false;
    bool m_bRewritingBase = false;
    bool m_bBaseEdited = false;        // typed into since the last recompute
    bool m_bBaseChangeUnseen = false;  // a finished edit changed the typed value
};

// The position of strText in items compared ignoring case; -1 when absent.
int IndexIgnoringCase(const QStringList& items, const QString& strText);

// The display text of an image's 16-bit checksum ("0x%04X"); an image that
// holds no data gives 0.
QString ChecksumText(const RomImage& image);
