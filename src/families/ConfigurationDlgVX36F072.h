#pragma once

#include "DialogTemplate.h"
#include "KestraDlgBase.h"
#include "RomImage.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct FormInfo;

// The VX36 family dialog (template 26000). Unlike the template families it
// works on one configuration word, Config0, and shows the request's two map
// words; its OK flow writes the fixed-layout request form (VX36RequestForm.h)
// and packs the APROM image, and for parts with an embedded SPI flash the
// SPI flash image, into "<form>.7z" as "<form>.bin" and
// "<form>_SPIFlash.bin".
//
// Config0 options, each chosen only when the part's option mask holds its
// bits (every bit outside the mask is 1):
//   7..6  coarse SPI0 receive timing   combo 1181, value = list index
//   5..4  fine SPI0 receive timing     combo 1182, value = list index
//   26..24 power-on clock source       combo 1184, 1 crystal, 7 internal RC
//   21    detector threshold           radios 1183 (2.7 V, 0) / 1190 (3.0 V, 1)
//   31    watchdog                     check 1177, 1 = enabled
//   23    voltage detector             check 1178, 0 = enabled
//   2     8K bytes flash protection    check 1179, 0 = protected
//   1     security lock                check 1180, 0 = locked
//   28    clock filter                 check 1061, 1 = enabled
//
// What an OK press leaves on disk is the whole order (the form, and the
// archive holding exactly the images' bytes) or nothing new: the images are
// staged in a private temporary folder, never beside the form, and the form
// text is committed only after the archive was made.
class C_FilePack;

class C_ConfigurationDlgVX36F072 : public C_KestraDlgBase
{
public:
    static constexpr int kTemplateId = 26000;
    static constexpr const char* kFamilyKey = "VX36";

    // One row of the built-in part table.
    struct Part
    {
        const char* pszName;
        quint32 dwOptionMask;  // the Config0 bits the user may choose
    };

    // Request mode: takes the words, loads the images within the chip's
    // sizes and presets the controls. A failure leaves its message in
    // GetErrorText() and the dialog is not run.
    explicit C_ConfigurationDlgVX36F072(FormInfo* pFormInfo);
    // Profile mode: options from, and saved to, section "GenformWizard" of
    // strProfileFile.
    C_ConfigurationDlgVX36F072(const QString& strPartNo, const QString& strProfileFile);
    ~C_ConfigurationDlgVX36F072() override;

    // I_Kestra. Run(false) shows nothing and answers false; Run(true)
    // answers whether the dialog ended with OK.
    bool Run(bool bShowDialog) override;
    // Exactly one word: Config0.
    bool GetConfigs(quint32* pConfigs, int nCount) override;

    // The 30 parts, in combo order.
    static const QList<Part>& Parts();
    // The row whose name equals strPartNo exactly (case-sensitive), or null.
    static const Part* FindPart(const QString& strPartNo);
    // The option texts, in value order.
    static const QStringList& CoarseTimingTexts();
    static const QStringList& FineTimingTexts();
    static const QStringList& ClockSourceTexts();  // values 1 and 7
    static DialogTemplate Template();

    quint32 Config0() const { return m_dwConfig0; }

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange* pDX) override;
    void OnOK() override;
    const char* LogSource() const override { return "ConfigurationDlgVX36F072"; }

    // Controls (members) to Config0 through the part's option mask.
    void MembersToConfig();
    // Config0 and the images to the members and their display texts.
    void ConfigToMembers();
    void UpdateControlState();
    void OnOptionChanged();
    void OnBrowseFormFile();
    void SaveProfile();

private:
    void MapEvents();
    void CheckRequest(FormInfo* pFormInfo);
    void LoadProfile();
    bool HasEmbeddedSpiFlash() const;
    // The OK flow after the customer and location checks; false keeps the
    // dialog open, and nothing new is left on disk.
    bool ProduceOrder(const QString& strFormPath);
    bool ComposeForm(const QString& strFormPath, QByteArray* pText, QString* pReason);
    // Stages the APROM image (and the SPI flash image of a part that has
    // one) under the names the archive holds; shows why not.
    bool StageImages(C_FilePack& staging, const QString& strFormPath);
    // Asks before an existing archive is replaced; shows why not. The old
    // archive is not removed here: packing puts the new one in its place
    // only when complete, so a failed pack keeps it.
    bool MayReplaceArchive(const QString& strArchive);
    // "Fail to generate form file.(source:line)" with the reason, logged too.
    void ShowFormFailure(const QString& strReason, int nLine);

    RomImage m_imgAprom;
    RomImage m_imgSpiFlash;
    quint32 m_dwConfig0 = 0xFFFFFFFFu;
    quint32 m_dwMap0 = 0;
    quint32 m_dwMap2 = 0;
    QString m_strCoarseTiming;
    QString m_strFineTiming;
    QString m_strClockSource;
    QString m_strConfig0;
    QString m_strMap0;
    QString m_strMap2;
    QString m_strApromChecksum;
    QString m_strSpiChecksum;
    int m_nVDIndex = 0;
    int m_bWatchDog = 0;
    int m_b8KProtect = 0;
    int m_bVDEnable = 0;
    int m_bSecurityLock = 0;
    int m_bClockFilter = 0;
    QString m_strApromFile;
};
