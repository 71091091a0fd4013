/*
 * Gathers doubts about an order's chosen images as plain sentences, and turns such a list into one
 * question text and back again. PreflightWarnings narrows the four images to those with a path,
 * then checks their contents, shared files, the boot source and the data flash size. It only
 * reports: an empty list means that no check found anything. PreflightQuestion and
 * WarningsOfPreflightQuestion share the intro, bullet and question constants, so the text one
 * builds is the text the other can take apart.
 */
#include "PreflightWarnings.h"

#include "RomImage.h"

#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

const QString kIntro = QStringLiteral("Please check the order before it is written:");
const QString kBullet = QStringLiteral("- ");
const QString kQuestion = QStringLiteral("Continue anyway?");

bool IsChosen(const RomImage* pImage)
{
    return pImage != nullptr && !pImage->strPath.isEmpty();
}

// Two paths name one file when they resolve to the same file (links and
// "../" included).
QString FileIdentity(const QString& strPath)
{
    const QFileInfo info(strPath);
    const QString strCanonical = info.canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so the absolute path stands in;
    // otherwise two different missing files would compare equal.
    return strCanonical.isEmpty() ? info.absoluteFilePath() : strCanonical;
}

// Every byte is 0xFF when the first one is and each equals the next; the
// library compare runs over a flash image many times faster than a byte loop.
bool IsErased(const QByteArray& data)
{
    // The bytes FF FF 00 compare FF FF with FF 00 and fail. A single FF compares zero bytes and
    // counts as erased. The empty test must come first: front() needs a byte, and size - 1 would
    // wrap as size_t.
    return !data.isEmpty() && uchar(data.front()) == 0xFF
        && std::memcmp(data.constData(), data.constData() + 1, size_t(data.size() - 1)) == 0;
}

} // namespace

QStringList PreflightWarnings(const PreflightImages& images, bool bBootsFromLdrom, int nDataFlashAlignment)
{
    const QList<std::pair<QString, const RomImage*>> chosen = [&images] {
        QList<std::pair<QString, const RomImage*>> list;
        for (const auto& [strLabel, pImage] : {std::pair{QStringLiteral("APROM"), images.pAprom},
                                               std::pair{QStringLiteral("LDROM"), images.pLdrom},
                                               std::pair{QStringLiteral("Data Flash"), images.pDataFlash},
                                               std::pair{QStringLiteral("SPI Flash"), images.pSpiFlash}})
            if (IsChosen(pImage))
                list.append({strLabel, pImage});
        return list;
    }();

    QStringList warnings;
    for (const auto& [strLabel, pImage] : chosen) {
        if (pImage->data.isEmpty())
            warnings.append(QStringLiteral("The %1 image %2 is empty.").arg(strLabel, pImage->strPath));
        else if (IsErased(pImage->data))
            warnings.append(QStringLiteral("The %1 image %2 holds only 0xFF bytes: it is an erased image.")
                                .arg(strLabel, pImage->strPath));
    }
    // A HEX or ELF file gives each memory its own part of it: the order
    // takes it for two only where the chip data places them apart.
    auto converted = [](const RomImage* pImage) { return pImage->sourceFormat != FirmwareFormat::Raw; };
    // Starting j after i takes each pair once and never an image with itself; one raw file chosen
    // for three memories gives three warnings.
    for (int i = 0; i < chosen.size(); ++i)
        for (int j = i + 1; j < chosen.size(); ++j)
            if (FileIdentity(chosen[i].second->strPath) == FileIdentity(chosen[j].second->strPath)
                && !(converted(chosen[i].second) && converted(chosen[j].second)))
                warnings.append(QStringLiteral("The same file %1 is chosen for %2 and %3.")
                                    .arg(chosen[i].second->strPath, chosen[i].first, chosen[j].first));
    if (bBootsFromLdrom && !IsChosen(images.pLdrom))
        warnings.append(QStringLiteral("The chip boots from LDROM, but the order has no LDROM image."));
    // The test for a positive alignment also keeps the remainder from dividing by zero. With an
    // alignment of 512, 1000 bytes leave 488 and warn; an empty image leaves 0 and gets only the
    // warning above.
    if (nDataFlashAlignment > 0 && IsChosen(images.pDataFlash) && images.pDataFlash->data.size() % nDataFlashAlignment != 0)
        warnings.append(QStringLiteral("The data flash image %1 is %2 bytes, not a multiple of the data flash "
                                       "alignment of %3 bytes.")
                            .arg(images.pDataFlash->strPath)
                            .arg(images.pDataFlash->data.size())
                            .arg(nDataFlashAlignment));
    return warnings;
}

QString PreflightQuestion(const QStringList& warnings)
{
    QString strText = kIntro + QLatin1Char('\n');
    for (const QString& strWarning : warnings)
        strText += kBullet + strWarning + QLatin1Char('\n');
    return strText + kQuestion;
}

QStringList WarningsOfPreflightQuestion(const QString& strText)
{
    QStringList lines = strText.split(QLatin1Char('\n'));
    // One warning makes three lines: intro, bullet, question. Fewer lines or another frame means
    // the text is some other question, which gives an empty list.
    if (lines.size() < 3 || lines.first() != kIntro || lines.last() != kQuestion)
        return {};
    QStringList warnings;
    for (const QString& strLine : lines.mid(1, lines.size() - 2)) {
        // One line without the bullet rejects the whole text, so a caller never gets part of a
        // list.
        if (!strLine.startsWith(kBullet))
            return {};
        warnings.append(strLine.mid(kBullet.size()));
    }
    return warnings;
}
