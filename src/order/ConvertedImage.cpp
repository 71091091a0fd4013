#include "ConvertedImage.h"

#include "FirmwareFile.h"
#include "Order.h"
#include "RegularFile.h"
#include "RomImage.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr OrderImage kImages[] = {OrderImage::Aprom, OrderImage::Ldrom, OrderImage::DataFlash, OrderImage::SpiFlash};

// -1 where the chip data states no base for the memory.
qint64 StatedBase(const ChipFacts& chip, OrderImage image)
{
    // The APROM falls through to 0, so its base always counts as stated; -1 can come only from the
    // other three.
    switch (image)
    {
    case OrderImage::Ldrom:
        return chip.ldromBase;
    case OrderImage::DataFlash:
        return chip.dataFlashBase;
    case OrderImage::SpiFlash:
        return chip.spiFlashBase;
    case OrderImage::Aprom:
        break;
    }
    return 0;
}

// Two paths name one file when they resolve to the same file.
QString FileIdentity(const QString& path)
{
    const QFileInfo info(path);
    // Empty for a file that does not exist, in which case the absolute path stands in and two such
    // paths are compared as text.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString FileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

OrderIssue Refused(OrderIssueCode code, const QString& text, OrderImage image)
{
    return OrderIssue{OrderIssue::Refusal, code, text, OrderImageLabel(image)};
}

// Where image lies and which address ranges the order's other memories take
// from the same file. False with *refusal when the file is chosen for
// another memory too and the chip data cannot tell their data apart.
bool PlacementOf(const Order& order, OrderImage image, const QString& prefix, FirmwarePlacement* placement,
                 OrderIssue* refusal)
{
    const qint64 base = StatedBase(order.chip, image);
    placement->memory = OrderImageLabel(image);
    // A base of -1 is passed on as baseStated false with base 0, so base must not be read as an
    // address without looking at the flag.
    placement->baseStated = base >= 0;
    placement->base = quint64(qMax<qint64>(base, 0));
    placement->size = ImageLimit(order.chip, image);
    const QString identity = FileIdentity(order.Image(image).strPath);
    for (OrderImage other : kImages)
    {
        // Only memories that have an image from this very file matter; a file used once passes the
        // loop without any check of its base.
        if (other == image || !order.HasImage(other) || FileIdentity(order.Image(other).strPath) != identity)
            continue;
        const qint64 otherBase = StatedBase(order.chip, other);
        // An otherBase of -1 wraps to a huge unsigned number here. That does no harm, because the
        // sum is used only once otherBase >= 0 has been tested.
        const quint64 otherEnd = quint64(otherBase) + ImageLimit(order.chip, other);
        const quint64 end = placement->base + placement->size;
        // Ends are exclusive, so ranges may touch: a memory at 0 of size 0x8000 is apart from one
        // starting at 0x8000, but not from one starting at 0x7000. If either base is unknown, the
        // two count as not apart.
        const bool apart = base >= 0 && otherBase >= 0 && (otherEnd <= placement->base || end <= quint64(otherBase));
        if (!apart)
        {
            *refusal = Refused(OrderIssueCode::ImageShared,
                               prefix + QStringLiteral("the file %1 is chosen for the %2 and the %3, and the chip data "
                                                       "does not state where both memories start to tell their data "
                                                       "apart: give each memory a file of its own.")
                                            .arg(order.Image(image).strPath, OrderImageLabel(image), OrderImageLabel(other)),
                               image);
            return false;
        }
        placement->others.append({quint64(otherBase), otherEnd});
    }
    return true;
}

}  // namespace

FirmwareFormat ChosenFileFormat(const QString& path)
{
    QFile file;
    if (path.isEmpty() || !OpenRegularFile(path, &file, nullptr))
        return FirmwareFormat::Raw;
    return DetectFirmwareFormat(file.read(kFirmwareHeadBytes));
}

bool LoadConvertedImage(const Order& order, OrderImage image, const QString& prefix, RomImage* record,
                        OrderIssue* refusal)
{
    // The bytes come from the record's path, while PlacementOf compares the path held in the
    // order, so both must name the same file.
    const QString path = record->strPath;
    QByteArray bytes;
    QString error;
    if (!ReadRegularFile(path, kFirmwareFileLimit, &bytes, &error))
    {
        // ReadRegularFile reports one kind of failure, so the size is asked again to choose the
        // refusal. A missing file has size 0 and is therefore reported as one that cannot be
        // opened.
        const bool tooLarge = QFileInfo(path).size() > kFirmwareFileLimit;
        *refusal = tooLarge ? Refused(OrderIssueCode::ImageTooLarge,
                                      prefix + QStringLiteral("The size of file %1 is too large to save.").arg(path), image)
                            : Refused(OrderIssueCode::ImageMissing,
                                      prefix + QStringLiteral("Cannot open rom file: %1").arg(path), image);
        return false;
    }
    FirmwareFile file;
    if (!file.Read(bytes, FileNameOf(path), &error))
    {
        *refusal = Refused(OrderIssueCode::ImageDamaged, prefix + error, image);
        return false;
    }
    FirmwarePlacement placement;
    if (!PlacementOf(order, image, prefix, &placement, refusal))
        return false;
    QByteArray made;
    // Set by Place to tell data that does not fit the memory from other failures, which get a
    // different issue code.
    bool outside = false;
    if (!file.Place(placement, &made, &error, &outside))
    {
        *refusal = Refused(outside ? OrderIssueCode::ImageTooLarge : OrderIssueCode::ImageDamaged, prefix + error, image);
        return false;
    }
    record->nSizeLimit = qint32(placement.size);
    // Taken before the move below, which leaves made without its bytes.
    record->nSize = quint32(made.size());
    record->data = std::move(made);
    record->sourceFormat = file.Format();
    return true;
}
