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
// words. Its options, their texts and bits and each part's option mask are
// the VX36 family table of the order layer (FamilyVX36.cpp): an option is
// chosen only when the part's mask holds its bits (every bit outside the
// mask is 1).
//
// OK builds an Order and hands it to DialogOrder: Validate (customer fields,
// form location, the APROM image, and the SPI flash image of a part with an
// embedded SPI flash), the folder and archive questions, the pre-flight
// question, then the order writer puts the fixed-layout form
// (VX36RequestForm.h), the archive ("<form>.bin", "<form>_SPIFlash.bin") and
// the read-me in place as one.
struct DialogOrderStyle;
struct FamilyDescription;
struct FamilyOption;
struct Order;

class C_ConfigurationDlgVX36F072 : public C_KestraDlgBase
{
public:
    static constexpr int kTemplateId = 26000;
    static constexpr const char* kFamilyKey = "VX36";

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

    // The family's table in the order layer.
    static const FamilyDescription& Description();
    // The option texts of the table, in value order.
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
    // The member an option of the table is bound to: a text (lists) or a
    // number (check boxes, radio groups).
    QString* TextMember(const FamilyOption& option);
    int* NumberMember(const FamilyOption& option);
    // The option's value as the table names it, from its member.
    QString MemberValue(const FamilyOption& option);
    // The order the dialog holds now.
    Order MakeOrder() const;
    static const DialogOrderStyle& OrderStyle();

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
