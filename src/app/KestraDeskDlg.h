#pragma once

#include "ChipDefaults.h"
#include "ChipMenu.h"
#include "Dialog.h"
#include "ImageWnd.h"
#include "PathSelectCtrl.h"
#include "ZyMFCButton.h"

#include <memory>
#include <set>
#include <vector>

class DeskSettings;
class I_ItemProperty;
class PreviousOrder;
class WizardSource;
struct FormInfo;

// The main dialog: the user picks a chip and the firmware images and presses
// "Next"; the dialog checks the choice, runs the wizard of the library and
// acts on its result (read-me and folder after a produced form, the handed
// back configuration kept after "Back", the error text after a failure).
class CKestraDeskDlg : public Dialog
{
public:
    // The image selectors, in the order of their placeholders.
    enum Selector { Aprom, Ldrom, DataFlash, SpiFlash, SelectorCount };

    // Each "Next" takes a new wizard from wizards.
    explicit CKestraDeskDlg(WizardSource& wizards);
    ~CKestraDeskDlg() override;

    static DialogTemplate Template();

    // "%s - V%s" of "Title" and "Version" of "Kestra.ini" in folder.
    static QString CaptionFrom(const QString& strFolder);

    const QString& CurrentChip() const { return m_strCurrentChip; }
    const ChipMenu& Chips() const { return m_chipMenu; }
    const ChipDefaultTable& ChipDefaults() const { return m_chipDefaults; }
    // Null before the dialog opened, or when the chip data did not load.
    C_PathSelectCtrl* SelectorAt(Selector which) const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange* pDX) override;
    void OnOK() override;  // "Next"
    void OnSysCommand(unsigned nID) override;
    void OnDestroy() override;

private:
    void OnChipButton();
    void OnAbout();
    void OnMenuButton();
    void OnOpenPrevious();
    // The previous order's chip, images, words and customer fields, as
    // after "Back" from its family dialog.
    void TakePreviousOrder(const PreviousOrder& previous);
    void OnChipCommand(int nID);
    void ChangeChip();
    bool LoadChipData();
    void ChooseStartChip(const DeskSettings& store);
    void CreateLogo();
    void CreateSelectors();
    void ReportUnusableSettings(const DeskSettings& store);
    void BuildChipMenu();
    void SaveLastSelectChip();

    // The steps of "Next" after the input checks.
    bool CheckImageFiles();
    // A ticked image larger than its memory is refused here, with both sizes.
    bool CheckImageSize(int nSelector, const C_PathSelectCtrl& selector);
    // A HEX, S-record or ELF file chosen in selector nSelector laid out for
    // the current chip as the wizard will lay it out.
    bool ConvertImage(int nSelector, const QString& strPath, RomImage* pImage, QString* pError) const;
    void RunWizard();
    void FillRequest(FormInfo& info);
    // Read-me and folder of a produced form; false when there is no form.
    bool FinishOrder(const QString& strFormFilePath);

    // The listed spelling of the current chip, the key of its defaults.
    QString PartNumber() const;
    quint32 ChipUInt(const char* pszKey) const;
    int ChipBool(const char* pszKey) const;

    WizardSource& m_wizards;
    QString m_strCurrentChip;
    I_ItemProperty* m_pChipItem = nullptr;  // owned by the chip item registry
    ChipDefaultTable m_chipDefaults;
    std::set<QString> m_handedBack;  // chips whose defaults came back by "Back"
    ChipMenu m_chipMenu;
    std::vector<std::unique_ptr<C_PathSelectCtrl>> m_selectors;
    std::unique_ptr<C_ImageWnd> m_pLogo;
    CZyMFCButton m_menuButton;
    // The previous order opened last: its image copies live for the session.
    std::unique_ptr<PreviousOrder> m_pPreviousOrder;
};
