#include "PathSelectCtrl.h"

#include "ConvertedImage.h"
#include "KestraDeskResource.h"
#include "RomImage.h"
#include "Services.h"
#include "DeskSettings.h"

#include <QFileInfo>

namespace {
// Store keys: a selector named X uses "XEnable" and "XLastAccess", so renaming a selector loses
// its stored tick and path.
QString EnableEntry(const QString& strName) { return strName + QStringLiteral("Enable"); }
QString LastAccessEntry(const QString& strName) { return strName + QStringLiteral("LastAccess"); }

// "Intel HEX → 12,288 bytes, checksum:2fd0, crc32:cbf43926": what a converted
// file gives the order, in the raw summary's terms.
QString ConvertedSummary(const RomImage& image)
{
    // The two texts go in first, then each later arg fills the lowest number left, so the order
    // matters. The sum is cut to 16 bits: 0x12fd0 shows as 2fd0.
    return QStringLiteral("%1 \u2192 %2 bytes, checksum:%3, crc32:%4")
        .arg(FirmwareFormatName(image.sourceFormat), GroupDigits(image.nSize))
        .arg(ByteSum(image) & 0xFFFFu, 4, 16, QLatin1Char('0'))
        .arg(Crc32(image), 8, 16, QLatin1Char('0'));
}
}

const QColor C_PathSelectCtrl::kInfoColor(0, 0, 255);
const QColor C_PathSelectCtrl::kErrorColor(255, 0, 0);

C_PathSelectCtrl::C_PathSelectCtrl(const QString& strName, Availability isAvailable, SizeLimit sizeLimit)
    : Dialog(Template()),
      m_strName(strName),
      m_isAvailable(std::move(isAvailable)),
      m_sizeLimit(std::move(sizeLimit))
{
    On(UiEvent::Clicked, IDC_SELECT_BROWSER, &C_PathSelectCtrl::OnBrowser);
    On(UiEvent::Clicked, IDC_SELECT_ENABLE, &C_PathSelectCtrl::OnEnableClicked);
    On(UiEvent::SetFocus, IDC_SELECT_PATH, &C_PathSelectCtrl::OnPathSetFocus);
    On(UiEvent::KillFocus, IDC_SELECT_PATH, &C_PathSelectCtrl::OnPathKillFocus);
}

DialogTemplate C_PathSelectCtrl::Template()
{
    DialogTemplate t(IDD_PATH_SELECT, QString(), 327, 23);
    t.bResizableX = true;  // the path field takes what the window gains
    // The box sits at the middle of the path field's height.
    t.CheckBox(IDC_SELECT_ENABLE, QString(), 3, 2, 55, 10).Group();
    t.Edit(IDC_SELECT_PATH, 59, 0, 196, 14).Group().StretchX();
    t.PushButton(IDC_SELECT_BROWSER, QStringLiteral("B&rowser"), 265, 0, 50, 14).Group().FollowRight();
    t.ColorStatic(IDC_SELECT_INFO, QString(), 63, 15, 262, 8).StretchX();
    return t;
}

bool C_PathSelectCtrl::OnInitDialog()
{
    // Before the controls are filled, so the check box shows the stored tick.
    const DeskSettings store;
    m_bEnable = store.GetInt(EnableEntry(m_strName), 0) ? 1 : 0;
    Dialog::OnInitDialog();
    SetDlgItemText(IDC_SELECT_ENABLE, QStringLiteral("&%1 File:").arg(m_strName));
    m_info.Attach(this, IDC_SELECT_INFO);
    EnableToolTips();
    Refresh(store.GetString(LastAccessEntry(m_strName)));
    return true;
}

void C_PathSelectCtrl::DoDataExchange(DataExchange* pDX)
{
    DDX_Check(pDX, IDC_SELECT_ENABLE, m_bEnable);
    DDX_Text(pDX, IDC_SELECT_PATH, m_strShownPath);
}

bool C_PathSelectCtrl::IsTicked() const { return IsDlgButtonChecked(IDC_SELECT_ENABLE) != 0; }

void C_PathSelectCtrl::EnableControls(bool bEnable)
{
    for (int nID : {IDC_SELECT_PATH, IDC_SELECT_INFO, IDC_SELECT_BROWSER, IDC_SELECT_ENABLE})
        EnableDlgItem(nID, bEnable);
}

void C_PathSelectCtrl::Refresh(const QString& strPath)
{
    if (m_isAvailable && m_isAvailable() == 0) {
        // Kept for the next chip that has this memory, and for the next start.
        m_strFullPath = strPath;
        SetDlgItemText(IDC_SELECT_PATH, QString());
        SetDlgItemText(IDC_SELECT_INFO, QString());
        EnableControls(false);
        CheckDlgButton(IDC_SELECT_ENABLE, 0);
        return;
    }
    // Undoes the disabling left by a chip without this memory.
    EnableControls(true);
    m_info.SetTextColor(kInfoColor);

    m_strFullPath = strPath;
    m_strShownPath = CompactPathToFit(IDC_SELECT_PATH, m_strFullPath);
    SetDlgItemText(IDC_SELECT_PATH, m_strShownPath);

    QString strText;
    if (Describe(m_strFullPath, &strText)) {
        if (ShowsPreviousOrderImage())
            strText = QStringLiteral("From the previous order: %1").arg(strText);
        SetDlgItemText(IDC_SELECT_INFO, strText);
        return;
    }
    // Reads the check box itself, since m_bEnable may lag behind a click. A problem turns red only
    // when the image is ticked; otherwise its text stays blue.
    if (IsDlgButtonChecked(IDC_SELECT_ENABLE))
        m_info.SetTextColor(kErrorColor);
    SetDlgItemText(IDC_SELECT_INFO, strText);
}

bool C_PathSelectCtrl::IsConverted(const QString& strPath) const
{
    // True only with a conversion set, so callers may call m_convert without testing it.
    return m_convert && ChosenFileFormat(strPath) != FirmwareFormat::Raw;
}

bool C_PathSelectCtrl::Describe(const QString& strPath, QString* pText) const
{
    if (strPath.isEmpty() || !QFileInfo::exists(strPath)) {
        *pText = QStringLiteral("Cannot obtain file information");
        return false;
    }
    // Raw files are measured on disk, converted ones by their laid-out image, because a HEX file's
    // text is longer than the bytes it holds.
    if (!IsConverted(strPath)) {
        *pText = SizeProblem(quint64(QFileInfo(strPath).size()));
        return pText->isEmpty() && FileSummary(strPath, pText);
    }
    RomImage image;
    if (!m_convert(strPath, &image, pText))
        return false;
    *pText = SizeProblem(image.nSize);
    if (!pText->isEmpty())
        return false;
    *pText = ConvertedSummary(image);
    return true;
}

QString C_PathSelectCtrl::FileProblem(const QString& strPath) const
{
    QString strText;
    return Describe(strPath, &strText) ? QString() : strText;
}

QString C_PathSelectCtrl::SizeProblem(quint64 nSize) const
{
    if (!m_sizeLimit)
        return QString();
    const qint32 nLimit = m_sizeLimit();
    // The limit is sign-extended, so limits of 0x80000000 and more admit all.
    const quint64 nLimit64 = quint64(qint64(nLimit));
    // With a limit of 131072, 131072 bytes pass and 131073 do not. A limit of 0x80000000 becomes
    // 0xFFFFFFFF80000000 here, beyond any file size.
    if (nSize <= nLimit64)
        return QString();
    return QStringLiteral("File size (%1 bytes) is too large to load(%2 bytes)")
        .arg(GroupDigits(nSize), GroupDigits(quint64(quint32(nLimit))));
}

qint64 C_PathSelectCtrl::ImageSize() const
{
    // The size limit is not applied here, so an oversized image still reports its real size. A
    // converted file is laid out anew at each call.
    if (!IsConverted(m_strFullPath))
        return QFileInfo(m_strFullPath).size();
    RomImage image;
    QString strError;
    return m_convert(m_strFullPath, &image, &strError) ? qint64(image.nSize) : -1;
}

void C_PathSelectCtrl::TakeTypedPath()
{
    // Enter does not move the focus, so the kill-focus handler has not run. Without the focus the
    // field holds the shortened text, which must not be taken as a path.
    if (GetFocusId() != IDC_SELECT_PATH)
        return;
    Refresh(GetDlgItemText(IDC_SELECT_PATH));
    // Still being edited: whole again, as the focus gave it.
    OnPathSetFocus();
}

qint64 C_PathSelectCtrl::SizeLimitBytes() const
{
    if (!m_sizeLimit)
        return -1;
    const qint32 nLimit = m_sizeLimit();
    // A negative value is the same "admits all" case as in SizeProblem.
    return nLimit < 0 ? -1 : qint64(nLimit);
}

void C_PathSelectCtrl::OnPathSetFocus()
{
    // Edited whole, shortened again when the focus leaves.
    SetDlgItemText(IDC_SELECT_PATH, m_strFullPath);
}

void C_PathSelectCtrl::OnPathKillFocus() { Refresh(GetDlgItemText(IDC_SELECT_PATH)); }

// The path is unchanged, but the colour of a problem depends on the tick.
void C_PathSelectCtrl::OnEnableClicked() { Refresh(m_strFullPath); }

void C_PathSelectCtrl::OnBrowser()
{
    UpdateData(true);
    FileDialogRequest request;
    request.bOpen = true;
    request.strDefExt = QStringLiteral("bin");
    request.strFileName = m_strFullPath;
    // The build's own formats first, as a build gives them; raw files too.
    request.strFilter = QStringLiteral(
        "Firmware images (*.bin *.rom *.hex *.ihx *.s19 *.srec *.mot *.elf *.axf)|"
        "*.bin;*.rom;*.hex;*.ihx;*.s19;*.srec;*.mot;*.elf;*.axf|"
        "Bin/ROM Files(*.bin;*.rom)|*.bin;*.rom|All Files(*.*)|*.*||");
    QString strChosen;
    if (Services().FileDialog(request, strChosen) != IDOK)
        return;
    // A file chosen on purpose takes part.
    m_bEnable = 1;
    // Ticked before Refresh, so that a problem with the chosen file shows in red.
    CheckDlgButton(IDC_SELECT_ENABLE, 1);
    Refresh(strChosen);
    UpdateData(false);
}

bool C_PathSelectCtrl::ShowsPreviousOrderImage() const
{
    return !m_strPreviousCopy.isEmpty() && m_strFullPath == m_strPreviousCopy;
}

void C_PathSelectCtrl::TakePreviousOrderImage(const QString& strCopy)
{
    // Saved only when no copy is showing: after a.bin, copy 1 and copy 2, the saved path is still
    // a.bin, not copy 1.
    if (!ShowsPreviousOrderImage()) {
        // Fetches the current tick, as a click alone does not update m_bEnable.
        UpdateData(true);
        m_bEnableBefore = m_bEnable;
        m_strPathBefore = m_strFullPath;
    }
    // Set before Refresh, which compares the path with it to label the information line.
    m_strPreviousCopy = strCopy;
    m_bEnable = strCopy.isEmpty() ? 0 : 1;
    CheckDlgButton(IDC_SELECT_ENABLE, m_bEnable);
    Refresh(strCopy);
    UpdateData(false);
}

QString C_PathSelectCtrl::OnToolTipText(int nIDControl)
{
    if (nIDControl == IDC_SELECT_PATH && !m_strFullPath.isEmpty())
        return m_strFullPath;
    return QString();
}

void C_PathSelectCtrl::OnDestroy()
{
    // Reads the tick while the controls still exist. The exchange fills m_strShownPath and leaves
    // m_strFullPath alone.
    UpdateData(true);
    DeskSettings store;
    // Once the user picks another file the paths differ, and the current tick and path are stored
    // instead.
    const bool bCopy = ShowsPreviousOrderImage();
    store.WriteInt(EnableEntry(m_strName), bCopy ? m_bEnableBefore : m_bEnable);
    store.WriteString(LastAccessEntry(m_strName), bCopy ? m_strPathBefore : m_strFullPath);
    Dialog::OnDestroy();
}
