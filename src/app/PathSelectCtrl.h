#pragma once

#include "ColorStaticST.h"
#include "Dialog.h"

#include <QString>

#include <functional>

struct RomImage;

// One image selector of the main dialog: a check box that ticks the image in,
// the path field, "Browser" and an information line with the file's size,
// checksum and CRC-32 or what is wrong with it. Its tick and its last path
// are kept per user under the selector's name.
class C_PathSelectCtrl : public Dialog
{
public:
    // Nonzero when the image kind exists on the current chip.
    using Availability = std::function<int()>;
    // The largest acceptable file size in bytes; 0x80000000 and more (as
    // unsigned) never reject.
    using SizeLimit = std::function<qint32()>;

    static const QColor kInfoColor;   // blue
    static const QColor kErrorColor;  // red

    // Lays a HEX, S-record or ELF file out as the memory's image the order
    // takes; false with *pError saying why it cannot be.
    using Conversion = std::function<bool(const QString& strPath, RomImage* pImage, QString* pError)>;

    // Either callback may be empty: then always available, or no limit.
    C_PathSelectCtrl(const QString& strName, Availability isAvailable, SizeLimit sizeLimit);

    // Without a conversion every file is taken as raw bytes.
    void SetConversion(Conversion convert) { m_convert = std::move(convert); }

    static DialogTemplate Template();

    const QString& Name() const { return m_strName; }
    // What "Next" reads: the check box itself and the path last taken in.
    bool IsTicked() const;
    const QString& FullPath() const { return m_strFullPath; }

    // Takes in the text of the path field when it is being edited, so a
    // path typed and confirmed with Enter counts as one the focus left.
    void TakeTypedPath();
    // The largest acceptable size of the image in bytes; -1: no limit.
    qint64 SizeLimitBytes() const;
    // The bytes the order takes from the chosen file: a converted file's
    // image, else the file itself; -1 when a converted file cannot be laid
    // out (the wizard says why).
    qint64 ImageSize() const;

    // Re-checks the file against the chip (availability, size limit) and
    // shows the result. A path handed in while unavailable is dropped.
    void Refresh(const QString& strPath);
    // Ticks the selector with a previous order's image (its private copy)
    // and says on the information line where it comes from, for as long as
    // it shows that copy; empty: unticked. The copy goes with the session:
    // the tick and path from before it are what is kept for the next start.
    void TakePreviousOrderImage(const QString& strCopy);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange* pDX) override;
    void OnDestroy() override;
    QString OnToolTipText(int nIDControl) override;

private:
    void OnBrowser();
    void OnEnableClicked();
    void OnPathSetFocus();
    void OnPathKillFocus();
    void EnableControls(bool bEnable);
    // What the information line says of strPath: its summary (true) or
    // the reason it cannot be taken (false).
    bool Describe(const QString& strPath, QString* pText) const;
    // The reason the file cannot be taken; empty when it can.
    QString FileProblem(const QString& strPath) const;
    bool ShowsPreviousOrderImage() const;
    // The reason an image of nSize bytes is too large; empty when it fits.
    QString SizeProblem(quint64 nSize) const;
    bool IsConverted(const QString& strPath) const;

    QString m_strName;
    Availability m_isAvailable;
    SizeLimit m_sizeLimit;
    Conversion m_convert;
    int m_bEnable = 0;
    QString m_strFullPath;
    QString m_strShownPath;
    // The previous order's copy taken last, and what the selector held before.
    QString m_strPreviousCopy;
    int m_bEnableBefore = 0;
    QString m_strPathBefore;
    CColorStaticST m_info;
};
