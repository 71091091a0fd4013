#include "KestraDeskDlg.h"

#include "AboutDlg.h"
#include "ChipFacts.h"
#include "ChipItemRegistry.h"
#include "ConvertedImage.h"
#include "CustomerName.h"
#include "DeskSettings.h"
#include "FormInfo.h"
#include "I_GenformWizard.h"
#include "ItemProperty.h"
#include "KestraDeskResource.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "Order.h"
#include "PathHelpers.h"
#include "PopupMenu.h"
#include "PreviousOrder.h"
#include "ReadmeFile.h"
#include "RomImage.h"
#include "Services.h"
#include "WizardHandle.h"
#include "WizardSource.h"
#include "ZyLog.h"

#include <QFileInfo>

#include <algorithm>

namespace {
const char* const kSource = "KestraDeskDlg.cpp";
const QString kLastSelectChip = QStringLiteral("LastSelectChip");

QString ChipPropertyPath() { return JoinPath(ModuleFolder(), {QStringLiteral("ChipProperty.cfg")}); }

// Texts the library assigned may share its static data; a record kept past
// the library's unload must own every text.
void OwnTexts(FormInfo& info)
{
    for (QString* p : {&info.strApromFile, &info.strLdromFile, &info.strDataFlashFile,
                       &info.strSpiFlashFile, &info.strPartNo, &info.strCustomerName,
                       &info.strCustomerCode, &info.strFormFilePath})
        *p = QString(p->constData(), p->size());
}

// The four selectors: what each shows, when it is usable and how large its
// file may be, all asked of the current chip.
struct SelectorSpec
{
    const char* pszName;
    int nPlaceholder;
    const char* pszAvailableKey;  // null: always available
    const char* pszLimitKey;
    quint32 nLimitUnit;           // the limit key's value per byte (bits: 8)
    const char* pszMissingText;
    const char* pszMemory;        // the memory as the wizard's messages name it
};
const SelectorSpec kSelectors[CKestraDeskDlg::SelectorCount] = {
    {"APROM", IDC_APROM_HOLDER, nullptr, "ApRomSize", 1, "Cannot find APROM file %1", "APROM"},
    {"LDROM", IDC_LDROM_HOLDER, "LDROM", "LdRomSize", 1, "Cannot find LDROM file %1", "LDROM"},
    {"DATAF", IDC_DATAF_HOLDER, "HasDataFlash", "ApRomSize", 1, "Cannot find Data Flash file %1", "Data flash"},
    {"SPI Flash", IDC_SPIF_HOLDER, "HasEmbeddedSPIF", "EmbeddedSPIFSize", 8,
     "Cannot find SPI Flash file %1", "SPI Flash"},
};
}

DialogTemplate CKestraDeskDlg::Template()
{
    // The height leaves a gap between the last selector's information line
    // and the buttons; the window may be widened for long paths.
    DialogTemplate t(IDD_KESTRADESK_DIALOG, QStringLiteral("Form File Generator"), 374, 171);
    t.bResizableX = true;
    t.Static(IDC_LOGO_AREA, QString(), 7, 1, 360, 19);
    t.Static(IDC_STATIC, QStringLiteral("&PartNo:"), 25, 26, 27, 8);
    t.PushButton(IDC_CHIP, QStringLiteral("Chip"), 53, 23, 110, 14).Group();
    t.IconButton(IDC_MENU_BUTTON, 166, 23, 16, 14);
    t.PushButton(IDC_OPEN_PREVIOUS, QStringLiteral("&Open previous order\u2026"), 190, 23, 100, 14);
    t.PushButton(IDC_ABOUT_BUTTON, QStringLiteral("A&bout..."), 304, 23, 50, 14).Shortcut(QStringLiteral("F1"))
        .FollowRight();
    t.Static(IDC_APROM_HOLDER, QStringLiteral("APROM"), 25, 44, 40, 8);
    t.Static(IDC_LDROM_HOLDER, QStringLiteral("LDROM"), 25, 70, 40, 8);
    t.Static(IDC_DATAF_HOLDER, QStringLiteral("DATAF"), 25, 96, 40, 8);
    t.Static(IDC_SPIF_HOLDER, QStringLiteral("SPI Flash"), 25, 122, 40, 8);
    t.PushButton(IDCANCEL, QStringLiteral("Cancel"), 71, 150, 80, 14).Group();
    t.DefPushButton(IDOK, QStringLiteral("&Next"), 224, 150, 80, 14).FollowRight();
    return t;
}

QString CKestraDeskDlg::CaptionFrom(const QString& strFolder)
{
    return KestraTitle(strFolder) + QStringLiteral(" - V") + KestraVersion(strFolder);
}

CKestraDeskDlg::CKestraDeskDlg(WizardSource& wizards) : Dialog(Template()), m_wizards(wizards)
{
    On(UiEvent::Clicked, IDC_CHIP, &CKestraDeskDlg::OnChipButton);
    On(UiEvent::Clicked, IDC_MENU_BUTTON, &CKestraDeskDlg::OnMenuButton);
    On(UiEvent::Clicked, IDC_ABOUT_BUTTON, &CKestraDeskDlg::OnAbout);
    On(UiEvent::Clicked, IDC_OPEN_PREVIOUS, &CKestraDeskDlg::OnOpenPrevious);
    OnRange(UiEvent::Clicked, ID_CHIP_FIRST, ID_CHIP_LAST, &CKestraDeskDlg::OnChipCommand);
}

CKestraDeskDlg::~CKestraDeskDlg() = default;

C_PathSelectCtrl* CKestraDeskDlg::SelectorAt(Selector which) const
{
    return size_t(which) < m_selectors.size() ? m_selectors[size_t(which)].get() : nullptr;
}

void CKestraDeskDlg::DoDataExchange(DataExchange* pDX)
{
    // The chip button's caption is the current chip.
    DDX_Text(pDX, IDC_CHIP, m_strCurrentChip);
}

bool CKestraDeskDlg::OnInitDialog()
{
    // The members reach the controls only once the chip data is in (below),
    // so without it the chip button keeps its "Chip".
    CreateLogo();
    AppendSystemMenuSeparator();
    AppendSystemMenuItem(IDM_ABOUTBOX, QStringLiteral("&About KestraDesk..."));
    m_menuButton.Attach(this, IDC_MENU_BUTTON);
    m_menuButton.SetImage(CZyMFCButton::MenuIcon());

    if (!LoadChipData())
        return true;  // no chip and no selectors; "Next" then asks for an image
    SetWindowText(CaptionFrom(ModuleFolder()));
    const DeskSettings store;
    ChooseStartChip(store);
    m_pChipItem = m_strCurrentChip.isEmpty() ? nullptr : GetChipItem(PartNumber());
    EnableToolTips();
    UpdateData(false);
    CreateSelectors();
    ReportUnusableSettings(store);
    return true;
}

// The choices of this run (chip, images) are then not kept: say so once,
// when the window opens, rather than lose them without a word.
void CKestraDeskDlg::ReportUnusableSettings(const DeskSettings& store)
{
    const QString strProblem = store.Problem();
    if (!strProblem.isEmpty())
        Services().MessageBox(strProblem, QString(), MessageIcon::Information);
}

void CKestraDeskDlg::CreateLogo()
{
    const QString strLogo = JoinPath(ModuleFolder(), {QStringLiteral("CorvaneLogo.png")});
    if (!QFileInfo::exists(strLogo))
        return;
    m_pLogo = std::make_unique<C_ImageWnd>(strLogo);
    if (!m_pLogo->Create(this, GetDlgItemRect(IDC_LOGO_AREA), IDC_LOGO_WND)) {
        m_pLogo->Destroy();
        m_pLogo.reset();
    }
}

bool CKestraDeskDlg::LoadChipData()
{
    // The chips read below share the root's document: the file is read once.
    C_ItemProperty* pRoot = GetChipPropertyRoot(KestraAppConfig(ModuleFolder()));
    if (!pRoot->IsValid()) {
        ZYLOG_AT(ZYLOG_ERROR, kSource, QStringLiteral("Fail to load config files %1").arg(ChipPropertyPath()));
        return false;
    }
    FillChipDefaults(m_chipDefaults, pRoot, GetChipItem);
    m_chipMenu.Build(pRoot, GetCustomerName(), GetChipItem);
    return true;
}

void CKestraDeskDlg::BuildChipMenu()
{
    if (!m_chipMenu.IsEmpty())
        return;
    m_chipMenu.Build(GetChipPropertyRoot(KestraAppConfig(ModuleFolder())), GetCustomerName(), GetChipItem);
}

void CKestraDeskDlg::ChooseStartChip(const DeskSettings& store)
{
    const QString strStored = store.GetString(kLastSelectChip);
    if (!strStored.isEmpty() && !m_chipMenu.FindIgnoringCase(strStored).isEmpty())
        m_strCurrentChip = strStored;  // shown as the user's store spells it
    else
        m_strCurrentChip = m_chipMenu.IsEmpty() ? QString() : m_chipMenu.Entries().front().strName;
}

QString CKestraDeskDlg::PartNumber() const
{
    const QString strListed = m_chipMenu.FindIgnoringCase(m_strCurrentChip);
    return strListed.isEmpty() ? m_strCurrentChip : strListed;
}

quint32 CKestraDeskDlg::ChipUInt(const char* pszKey) const
{
    return m_pChipItem ? m_pChipItem->GetUInt(QString::fromLatin1(pszKey)) : 0xFFFFFFFFu;
}

int CKestraDeskDlg::ChipBool(const char* pszKey) const
{
    return m_pChipItem ? m_pChipItem->GetBool(QString::fromLatin1(pszKey)) : 0;
}

void CKestraDeskDlg::CreateSelectors()
{
    for (int i = 0; i < SelectorCount; ++i) {
        const SelectorSpec& spec = kSelectors[i];
        // Asked each time the selector refreshes, so it follows the chip choice.
        C_PathSelectCtrl::Availability isAvailable;
        if (spec.pszAvailableKey)
            isAvailable = [this, &spec] { return ChipBool(spec.pszAvailableKey); };
        auto sizeLimit = [this, &spec] {
            // A size missing from the chip stays "no limit" whatever its unit.
            const quint32 nValue = ChipUInt(spec.pszLimitKey);
            return nValue == 0xFFFFFFFFu ? qint32(-1) : qint32(nValue / spec.nLimitUnit);
        };
        m_selectors.push_back(std::make_unique<C_PathSelectCtrl>(QString::fromLatin1(spec.pszName),
                                                                 isAvailable, sizeLimit));
        C_PathSelectCtrl& selector = *m_selectors.back();
        selector.SetConversion([this, i](const QString& strPath, RomImage* pImage, QString* pError) {
            return ConvertImage(i, strPath, pImage, pError);
        });
        selector.Create(this);
        selector.MoveWindow(GetDlgItemRect(spec.nPlaceholder).topLeft());
        SetDlgItemText(spec.nPlaceholder, QString());
        selector.ShowWindow(true);
    }
}

void CKestraDeskDlg::OnChipButton()
{
    BuildChipMenu();
    PopupMenu menu = m_chipMenu.ButtonMenu(m_strCurrentChip, GetChipItem);
    if (int nID = TrackPopupMenuUnder(menu, IDC_CHIP))
        SendCommand(nID);
}

void CKestraDeskDlg::OnMenuButton()
{
    BuildChipMenu();
    PopupMenu menu = m_chipMenu.CascadeMenu();
    if (int nID = TrackPopupMenuAt(menu, Services().GetCursorPos()))
        SendCommand(nID);
}

void CKestraDeskDlg::OnOpenPrevious()
{
    FileDialogRequest request;
    request.bOpen = true;
    request.strDefExt = QStringLiteral("frm");
    request.strFilter = QStringLiteral("Form Files(*.frm;*.txt)|*.frm;*.txt|All Files(*.*)|*.*||");
    QString strForm;
    if (Services().FileDialog(request, strForm) != IDOK)
        return;
    auto pPrevious = std::make_unique<PreviousOrder>();
    QString strError;
    if (!pPrevious->Open(strForm, &strError)) {
        Services().MessageBox(QStringLiteral("The order %1 cannot be ordered again:\n%2").arg(strForm, strError),
                              QString(), MessageIcon::Error);
        return;
    }
    const QString strChip = pPrevious->Verdict().form.strPartNo;
    if (m_chipMenu.FindIgnoringCase(strChip).isEmpty()) {
        Services().MessageBox(QStringLiteral("The chip %1 of the order %2 is not offered here.").arg(strChip, strForm),
                              QString(), MessageIcon::Error);
        return;
    }
    m_pPreviousOrder = std::move(pPrevious);
    TakePreviousOrder(*m_pPreviousOrder);
}

void CKestraDeskDlg::TakePreviousOrder(const PreviousOrder& previous)
{
    const OrderForm& form = previous.Verdict().form;
    SetDlgItemText(IDC_CHIP, m_chipMenu.FindIgnoringCase(form.strPartNo));
    ChangeChip();
    const OrderImage images[SelectorCount] = {OrderImage::Aprom, OrderImage::Ldrom, OrderImage::DataFlash,
                                              OrderImage::SpiFlash};
    for (int i = 0; i < SelectorCount; ++i)
        if (C_PathSelectCtrl* pSelector = SelectorAt(Selector(i)))
            pSelector->TakePreviousOrderImage(previous.ImageFile(images[i]));
    FormInfo& defaults = m_chipDefaults[PartNumber()];
    defaults.nConfigCount = qint32(std::min<qsizetype>(form.words.size(), FormInfo::kMaxWords));
    for (int i = 0; i < defaults.nConfigCount; ++i)
        defaults.dwConfig[i] = form.words.at(i);
    defaults.strCustomerName = form.strCustomerName;
    defaults.strCustomerCode = form.strCustomerCode;
    m_handedBack.insert(PartNumber());
}

void CKestraDeskDlg::OnChipCommand(int nID)
{
    const QString strChip = m_chipMenu.NameOf(nID);
    if (strChip.isEmpty())
        return;
    SetDlgItemText(IDC_CHIP, strChip);
    ChangeChip();
}

void CKestraDeskDlg::ChangeChip()
{
    UpdateData(true);
    m_pChipItem = m_strCurrentChip.isEmpty() ? nullptr : GetChipItem(PartNumber());
    for (auto& selector : m_selectors)
        selector->Refresh(selector->FullPath());
}

void CKestraDeskDlg::SaveLastSelectChip()
{
    DeskSettings().WriteString(kLastSelectChip, m_strCurrentChip);
}

void CKestraDeskDlg::OnOK()
{
    // Enter in a path field presses "Next" without the focus leaving it:
    // what the field shows is what goes into the order.
    for (auto& selector : m_selectors)
        selector->TakeTypedPath();
    UpdateData(true);
    const C_PathSelectCtrl* pAprom = SelectorAt(Aprom);
    const C_PathSelectCtrl* pLdrom = SelectorAt(Ldrom);
    if (!(pAprom && pAprom->IsTicked()) && !(pLdrom && pLdrom->IsTicked())) {
        Services().MessageBox(QStringLiteral("You have to select at least one choice(APROM or LDROM)"));
        return;
    }
    SaveLastSelectChip();
    if (!CheckImageFiles())
        return;
    RunWizard();
}

bool CKestraDeskDlg::CheckImageFiles()
{
    for (int i = 0; i < SelectorCount; ++i) {
        const C_PathSelectCtrl& selector = *m_selectors[size_t(i)];
        if (selector.IsTicked() && !QFileInfo::exists(selector.FullPath())) {
            Services().MessageBox(QString::fromLatin1(kSelectors[i].pszMissingText).arg(selector.FullPath()),
                                  QString(), MessageIcon::Error);
            return false;
        }
        if (selector.IsTicked() && !CheckImageSize(i, selector))
            return false;
    }
    return true;
}

bool CKestraDeskDlg::CheckImageSize(int nSelector, const C_PathSelectCtrl& selector)
{
    const qint64 nLimit = selector.SizeLimitBytes();
    // A converted file counts by the image it makes; one that cannot be made
    // is left to the wizard, which says why.
    const qint64 nSize = selector.ImageSize();
    if (nLimit < 0 || nSize <= nLimit)
        return true;
    // The first line is the one the wizard would give; the second says by
    // how much, which this window knows.
    const QString strMemory = QString::fromLatin1(kSelectors[nSelector].pszMemory);
    const QString strText = QStringLiteral("%1 Error: The size of file %2 is too large to save.\n"
                                           "The file has %3 bytes; the %1 of this chip holds %4 bytes.")
                                .arg(strMemory, selector.FullPath(), GroupDigits(quint64(nSize)),
                                     GroupDigits(quint64(nLimit)));
    Services().MessageBox(strText, QString(), MessageIcon::Error);
    return false;
}

bool CKestraDeskDlg::ConvertImage(int nSelector, const QString& strPath, RomImage* pImage, QString* pError) const
{
    Order order;
    if (!LoadChipFacts(PartNumber(), &order.chip, pError))
        return false;
    // The other ticked files, so one file given for two memories is told.
    for (int i = 0; i < int(m_selectors.size()); ++i)
        if (i != nSelector && m_selectors[size_t(i)]->IsTicked())
            order.images[i].strPath = m_selectors[size_t(i)]->FullPath();
    const OrderImage image = OrderImage(nSelector);
    order.Image(image).strPath = strPath;
    pImage->strPath = strPath;
    OrderIssue refusal;
    if (LoadConvertedImage(order, image, QString(), pImage, &refusal))
        return true;
    *pError = refusal.text;
    return false;
}

void CKestraDeskDlg::FillRequest(FormInfo& info)
{
    const FormInfo& defaults = m_chipDefaults[PartNumber()];
    info.strPartNo = PartNumber();
    QString* paths[SelectorCount] = {&info.strApromFile, &info.strLdromFile, &info.strDataFlashFile,
                                     &info.strSpiFlashFile};
    for (int i = 0; i < SelectorCount; ++i)
        if (m_selectors[size_t(i)]->IsTicked())
            *paths[i] = m_selectors[size_t(i)]->FullPath();
    std::copy(std::begin(defaults.dwConfig), std::end(defaults.dwConfig), std::begin(info.dwConfig));
    info.nConfigCount = defaults.nConfigCount;
    std::copy(std::begin(defaults.dwMap), std::end(defaults.dwMap), std::begin(info.dwMap));
    info.nMapCount = defaults.nMapCount;
    info.strCustomerCode = defaults.strCustomerCode;
    // After "Back" the name typed in the wizard is kept, as its code is.
    info.strCustomerName = m_handedBack.count(info.strPartNo) ? defaults.strCustomerName : GetCustomerName();
    info.bShowDialog = 1;
    info.bReadOnly = 0;
}

void CKestraDeskDlg::RunWizard()
{
    QString strError;
    std::unique_ptr<WizardHandle> pWizard = m_wizards.Open(&strError);
    if (!pWizard) {
        ZYLOG_AT(ZYLOG_ERROR, kSource, strError);
        Services().MessageBox(strError, QString(), MessageIcon::Error);
        return;
    }
    bool bClose = false;
    {
        FormInfo info;
        FillRequest(info);
        switch ((*pWizard)->Run(&info)) {
        case 0:
            bClose = FinishOrder(info.strFormFilePath);
            break;
        case 2:
            OwnTexts(info);
            m_chipDefaults[info.strPartNo] = info;
            m_handedBack.insert(info.strPartNo);
            break;
        case 3:
            if (!(*pWizard)->GetErrorText().isEmpty())
                Services().MessageBox((*pWizard)->GetErrorText());
            break;
        default:  // 1: cancelled in the wizard
            break;
        }
    }
    pWizard.reset();  // the wizard is released, then the library unloaded
    if (bClose)
        EndDialog(IDOK);
}

bool CKestraDeskDlg::FinishOrder(const QString& strFormFilePath)
{
    // Without a path there is no folder to write into or to open; the order
    // cannot be called done.
    if (strFormFilePath.isEmpty()) {
        const QString strText = QStringLiteral("The wizard reported a form file but did not name it.");
        ZYLOG_AT(ZYLOG_ERROR, kSource, strText);
        Services().MessageBox(strText, QString(), MessageIcon::Error);
        return false;
    }
    // The wizard's order writer puts the read-me in place with the form and
    // the archive; it is written here only when the wizard left none.
    const QString strReadme = ReadmePathFor(strFormFilePath);
    QString strReason;
    if (!QFileInfo(strReadme).isFile() && !WriteReadme(strFormFilePath, nullptr, &strReason)) {
        // The order is complete without it, but the user must know.
        const QString strText = QStringLiteral("Cannot write the read-me file %1: %2\n"
                                               "Please send %3 and %4 to Corvane unchanged.")
                                    .arg(strReadme, strReason, QFileInfo(strFormFilePath).fileName(),
                                         ArchiveNameFor(strFormFilePath));
        ZYLOG_AT(ZYLOG_WARNING, kSource, strText);
        Services().MessageBox(strText, QString(), MessageIcon::Information);
    }
    const QString strFolder = QFileInfo(strFormFilePath).absolutePath();
    if (!Services().OpenFolder(strFolder)) {
        // Without a file manager the window would just vanish; say where
        // the order is before it does.
        const QString strText = QStringLiteral("The order is complete, but its folder cannot be opened.\n"
                                               "Its three files are in %1:\n%2\n%3\n%4")
                                    .arg(strFolder, QFileInfo(strFormFilePath).fileName(),
                                         ArchiveNameFor(strFormFilePath), QFileInfo(strReadme).fileName());
        ZYLOG_AT(ZYLOG_WARNING, kSource, strText);
        Services().MessageBox(strText, QString(), MessageIcon::Information);
    }
    return true;
}

void CKestraDeskDlg::OnSysCommand(unsigned nID)
{
    if ((nID & 0xFFF0) == unsigned(IDM_ABOUTBOX)) {
        OnAbout();
        return;
    }
    Dialog::OnSysCommand(nID);
}

void CKestraDeskDlg::OnAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CKestraDeskDlg::OnDestroy()
{
    SaveLastSelectChip();
    if (m_pLogo) {
        m_pLogo->Destroy();
        m_pLogo.reset();
    }
    Dialog::OnDestroy();
}
