/*
 * Carries a family dialog from its request checks to a result code. Images are loaded through
 * LoadRequestImage, which reads raw files directly and lays out converted ones on a temporary
 * order. A failed load ends in Fail, whose text is what GetErrorText returns and Run(false) judges
 * by. Run(true) opens the dialog without looking at that text, so the caller has to ask for it
 * first. The static helpers work on the stored form path and its folder and need no dialog object.
 */
#include "KestraDlgBase.h"

#include "AureloKestraApp.h"
#include "ChipFacts.h"
#include "ConvertedImage.h"
#include "CustomerName.h"
#include "FormInfo.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "Order.h"
#include "RomImage.h"
#include "Services.h"
#include "Settings.h"
#include "ZyLog.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kFormFilePathEntry = QStringLiteral("FormFilePath");

} // namespace

C_KestraDlgBase::C_KestraDlgBase(FormInfo* pFormInfo, int nIDTemplate)
    : Dialog(nIDTemplate), m_mode(Mode::Request), m_pFormInfo(pFormInfo)
{
}

// The request pointer keeps its null default here. Making the profile path absolute now keeps it
// on the same file if the current folder changes later.
C_KestraDlgBase::C_KestraDlgBase(const QString& strPartNo, const QString& strProfileFile, int nIDTemplate)
    : Dialog(nIDTemplate), m_strPartNo(strPartNo), m_mode(Mode::Profile),
      m_strProfileFile(strProfileFile.isEmpty() ? QString() : QFileInfo(strProfileFile).absoluteFilePath())
{
}

C_KestraDlgBase::~C_KestraDlgBase() = default;

void C_KestraDlgBase::Release()
{
    // The object must have been created with new, and nothing may use it after this call.
    delete this;
}

bool C_KestraDlgBase::Run(bool bShowDialog)
{
    if (bShowDialog)
        return DoModal() == IDOK;
    return m_strLastError.isEmpty();
}

const QString& C_KestraDlgBase::GetErrorText() const
{
    return m_strLastError;
}

int C_KestraDlgBase::GetResult() const
{
    return m_nResultCode;
}

void C_KestraDlgBase::ApplyCustomerEditable(Dialog* pDlg)
{
    if (pDlg == nullptr)
        return;
    bool bEditable = true;
    if (!GetCustomerName().isEmpty())
        bEditable = KestraCustomerEditable(ModuleFolder()) != 0;
    pDlg->EditSetReadOnly(IDC_CUSTOMER_NAME, !bEditable);
}

QString C_KestraDlgBase::RememberedFormFilePath(const QString& strFamilyKey)
{
    return CAurelo_KestraApp::Instance().Settings().GetProfileString(strFamilyKey, kFormFilePathEntry);
}

bool C_KestraDlgBase::RememberFormFilePath(const QString& strFamilyKey, const QString& strPath)
{
    // A null text would remove the entry; an emptied edit is kept as empty.
    return CAurelo_KestraApp::Instance().Settings().WriteProfileString(
        strFamilyKey, kFormFilePathEntry, strPath.isNull() ? QStringLiteral("") : strPath);
}

bool C_KestraDlgBase::EnsureFormFolder(const QString& strFormPath, const char* pszLogSource)
{
    // A bare name such as "a.frm" resolves to the current folder, so normally no question is asked
    // for it.
    const QString strFolder = QFileInfo(strFormPath).absolutePath();
    if (QFileInfo(strFolder).isDir())
        return true;
    if (Services().MessageBox(QStringLiteral("Folder %1 didn't exist. Create it?").arg(strFolder), QString(),
                              MessageIcon::Question, MessageButtons::YesNo) != IDYES)
    {
        Services().MessageBox(QStringLiteral("Abort"), QString(), MessageIcon::Information);
        return false;
    }
    // mkdir makes one level only: for "/a/b/x.frm" with "/a" missing it fails and the error branch
    // below runs.
    if (QDir().mkdir(strFolder))
        return true;
    const QString strText = QStringLiteral("Fail to create folder %1. Abort!").arg(strFolder);
    ZyLog().LogAt(strText, ZYLOG_ERROR, pszLogSource, __LINE__);
    Services().MessageBox(strText, QString(), MessageIcon::Information);
    return false;
}

bool C_KestraDlgBase::Fail(const QString& strMessage, int nLine)
{
    // The flag is not cleared anywhere in this class, so later failures of the same object are
    // neither kept nor logged.
    if (!m_bFailed)
    {
        m_bFailed = true;
        m_strLastError = strMessage;
        ZyLog().LogAt(strMessage, ZYLOG_ERROR, LogSource(), nLine);
    }
    return false;
}

bool C_KestraDlgBase::IsConvertedFile(const QString& strPath)
{
    return !strPath.isEmpty() && ChosenFileFormat(strPath) != FirmwareFormat::Raw;
}

bool C_KestraDlgBase::LoadRequestImage(OrderImage image, RomImage& record, const QString& strPath, quint32 nLimit,
                                       const QString& strPrefix, int nLine)
{
    // nLimit bounds raw files only; a converted file is laid out using the chip's facts instead.
    if (IsConvertedFile(strPath))
        return LoadConvertedRequestImage(image, record, strPath, strPrefix, nLine);
    if (LoadLimited(record, strPath, nLimit))
        return true;
    return Fail(strPrefix + record.strError, nLine);
}

// The layout needs the chip's memories and the request's other files (one
// file may hold two memories), so it runs on an order of the request's paths.
bool C_KestraDlgBase::LoadConvertedRequestImage(OrderImage image, RomImage& record, const QString& strPath,
                                                const QString& strPrefix, int nLine)
{
    Order order;
    QString strError;
    if (m_pFormInfo == nullptr)
        return Fail(QStringLiteral("pFormInfo is NULL1"), nLine);
    if (!LoadChipFacts(m_pFormInfo->strPartNo, &order.chip, &strError))
        return Fail(strError, nLine);
    order.Image(OrderImage::Aprom).strPath = m_pFormInfo->strApromFile;
    order.Image(OrderImage::Ldrom).strPath = m_pFormInfo->strLdromFile;
    order.Image(OrderImage::DataFlash).strPath = m_pFormInfo->strDataFlashFile;
    order.Image(OrderImage::SpiFlash).strPath = m_pFormInfo->strSpiFlashFile;
    // The work is done on a copy, so a refused layout leaves the caller's record as it was.
    RomImage loaded = record;
    loaded.strPath = strPath;
    // This must follow the four assignments above, because strPath replaces the request's own path
    // for this image.
    order.Image(image).strPath = strPath;
    OrderIssue refusal;
    // The prefix is handed to the layout here, whereas the raw branch puts it before the message
    // itself.
    if (!LoadConvertedImage(order, image, strPrefix, &loaded, &refusal))
        return Fail(refusal.text, nLine);
    record = std::move(loaded);
    return true;
}

void C_KestraDlgBase::TakeRequestTexts(const FormInfo& info)
{
    m_strPartNo = info.strPartNo;
    m_strCustomerName = info.strCustomerName;
    m_strCustomerCode = info.strCustomerCode;
    m_strFormFilePath = info.strFormFilePath;
    m_bReadOnly = info.bReadOnly;
}

void C_KestraDlgBase::EnableUnlessReadOnly(std::initializer_list<int> ids)
{
    // This also switches controls on: one disabled earlier for another reason is enabled again
    // when the dialog is not read-only.
    for (int nID : ids)
        EnableDlgItem(nID, m_bReadOnly == 0);
}

bool C_KestraDlgBase::BrowseFormFile(bool bOverwritePrompt)
{
    FileDialogRequest request;
    request.bOpen = false;
    request.strDefExt = QStringLiteral("frm");
    request.strFileName = GetDlgItemText(IDC_FORM_FILE_PATH);
    request.strFilter = QStringLiteral("*.frm(form file)|*.frm||");
    request.bOverwritePrompt = bOverwritePrompt;
    QString strPath;
    // Cancelling leaves both the edit and the member unchanged; on OK both are set, so they agree
    // without a data exchange.
    if (Services().FileDialog(request, strPath) != IDOK)
        return false;
    SetDlgItemText(IDC_FORM_FILE_PATH, strPath);
    m_strFormFilePath = strPath;
    return true;
}

void C_KestraDlgBase::EndWithResult(KestraResult nResult, bool bAccepted)
{
    // Stored before the dialog closes, so GetResult is right once Run returns. The two values are
    // independent: KestraResultBack with bAccepted false makes Run(true) answer false while
    // GetResult answers 2.
    m_nResultCode = nResult;
    EndDialog(bAccepted ? IDOK : IDCANCEL);
}
