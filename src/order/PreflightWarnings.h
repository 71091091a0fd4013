#pragma once
// The usual mistakes of an order that no rule of the dialogs refuses: an
// empty or erased image, one file chosen for two memories, a boot from LDROM
// without an LDROM image, a data flash image that does not fill whole
// data flash pages. They are computed here only, and asked about once,
// after every check of the OK flow has passed; the asking is the front
// end's (ConfirmPreflight in the dialogs).

#include <QString>
#include <QStringList>

struct RomImage;

// The images of one order; null or unchosen (no path) where it has none.
struct PreflightImages
{
    const RomImage* pAprom = nullptr;
    const RomImage* pLdrom = nullptr;
    const RomImage* pDataFlash = nullptr;
    const RomImage* pSpiFlash = nullptr;
};

// One line per warning, in a fixed order; empty when the order has none.
// nDataFlashAlignment 0: the family has no data flash rule.
QStringList PreflightWarnings(const PreflightImages& images, bool bBootsFromLdrom, int nDataFlashAlignment);

// The Yes/No question listing the warnings, ending "Continue anyway?".
QString PreflightQuestion(const QStringList& warnings);

// The warnings a text of PreflightQuestion lists; empty for any other text.
QStringList WarningsOfPreflightQuestion(const QString& strText);
