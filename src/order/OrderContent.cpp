/*
 * Turns an Order into the contents of its delivery: the request form, the readme and the images to
 * archive. ComposeOrder gathers readme and images through ComposeFiles and then adds the form from
 * ComposeForm. A family with a template name has its form rendered from the list built by
 * TemplateFormValues; one without takes the VX36 path, which fills a VX36FormData and names its
 * images after the form. On the template path both the form and the archive take their member
 * names from TemplateMembers, which keeps the two in agreement.
 */
#include "OrderContent.h"

#include "ChipItemRegistry.h"
#include "FormRendering.h"
#include "ItemProperty.h"
#include "Order.h"
#include "OrderCodec.h"
#include "PathHelpers.h"
#include "PreviousOrder.h"
#include "ReadmeText.h"
#include "VX36RequestForm.h"

#include <utility>

namespace {

QString FileNameOf(const QString& path)
{
    QString name;
    SplitPath(path, nullptr, &name);
    return name;
}

QString Hex8(quint32 value)
{
    return QString::asprintf("0x%08X", unsigned(value));
}

// The form's texts of an image: its 16-bit checksum and its CRC-32; 0 for
// an image that holds no data.
QString ChecksumText(const RomImage& image)
{
    // Just the low 16 bits of the sum are shown: 0x0123ABCD prints as 0xABCD.
    return QString::asprintf("0x%04X", ByteSum(image) & 0xFFFFu);
}

QString Crc32Text(const RomImage& image)
{
    return Hex8(image.data.isEmpty() ? 0u : Crc32(image));
}

// A converted image is held as "<source name>.bin": the archive holds its
// memory image, not the file's text.

// Each archived image with the memory it is for, in the family's order.
QList<std::pair<OrderImage, ArchiveImage>> TemplateMembers(const Order& order)
{
    QList<std::pair<OrderImage, ArchiveImage>> members;
    QStringList taken;
    for (OrderImage image : order.family->images)
    {
        const RomImage& record = order.Image(image);
        // An image without data gets no member, so MemberNameOf finds nothing for it and its
        // archive name on the form stays empty.
        if (record.data.isEmpty())
            continue;
        const QString name =
            UniqueArchiveName(ArchivedFileName(record.strPath, record.sourceFormat), OrderImageLabel(image), taken);
        // Recorded before the next image is named, since UniqueArchiveName can avoid just the
        // names it is told of. The order of the family's images can therefore decide which names
        // come out.
        taken << name;
        members.append({image, ArchiveImage{name, record.strPath, record.data, record.sourceFormat}});
    }
    return members;
}

// The APROM and, for a part with an embedded SPI flash, the SPI flash,
// named after the form.
QList<ArchiveImage> VX36ArchiveImages(const Order& order)
{
    QList<ArchiveImage> images;
    const RomImage& aprom = order.Image(OrderImage::Aprom);
    if (!aprom.data.isEmpty())
        images.append({FormNamedMember(order.paths.form, OrderImage::Aprom), aprom.strPath, aprom.data,
                       aprom.sourceFormat});
    const RomImage& spi = order.Image(OrderImage::SpiFlash);
    // SPI flash data left in an order for a chip without that memory is not archived.
    if (order.chip.hasSpiFlash && !spi.data.isEmpty())
        images.append({FormNamedMember(order.paths.form, OrderImage::SpiFlash), spi.strPath, spi.data, spi.sourceFormat});
    return images;
}

// The archive's member name of an image, empty where it has none.
QString MemberNameOf(const QList<std::pair<OrderImage, ArchiveImage>>& members, OrderImage image)
{
    for (const auto& [memory, member] : members)
        if (memory == image)
            return member.name;
    return QString();
}

// Needs a non-null error, which is written without a check when the chip has no property item.
bool ComposeVX36Form(const Order& order, QByteArray* form, QString* error)
{
    VX36Clauses clauses;
    if (!LoadVX36Clauses(VX36ClauseFilePath(), &clauses, error))
        return false;
    VX36FormData data;
    // A missing word reads as all ones here.
    data.dwConfig0 = order.words.value(0, 0xFFFFFFFFu);
    data.dwApromSum = ByteSum(order.Image(OrderImage::Aprom));
    data.dwSpiSum = ByteSum(order.Image(OrderImage::SpiFlash));
    // The map words are taken by their place in the list: the second entry fills dwMap2. An absent
    // one gives 0.
    data.dwMap0 = order.chip.mapWords.value(0);
    data.dwMap2 = order.chip.mapWords.value(1);
    data.strFormPath = order.paths.form;
    data.strPartNo = order.chip.name;
    data.strCustomerName = order.customerName;
    data.strCustomerCode = order.customerCode;
    // The layout and the part description follow the chip's kinds, which
    // only its property item knows.
    I_ItemProperty* item = GetChipItem(order.chip.name);
    if (item == nullptr)
    {
        *error = QStringLiteral("Fail to load chip info %1").arg(order.chip.name);
        return false;
    }
    // The two layouts treat a missing SPI image differently. For a chip with SPI flash and an
    // order without data for it, bWithSpiFlash is true for F065 but false in the other branch.
    if (item->IsA(QStringLiteral("F065")))
    {
        data.bWithSpiFlash = order.chip.hasSpiFlash;
        return ComposeRequestFormF065(data, clauses, form, error);
    }
    data.bWithSpiFlash = order.chip.hasSpiFlash && !order.Image(OrderImage::SpiFlash).data.isEmpty();
    return ComposeRequestFormF072(data, item->GetBool(QStringLiteral("IsOTP")) != 0, clauses, form, error);
}

} // namespace

// Used for families without a template. LDROM and data flash have no name in this scheme and give
// an empty string.
QString FormNamedMember(const QString& formPath, OrderImage image)
{
    QString folder;
    QString name;
    SplitPath(formPath, &folder, &name, nullptr);
    const QString binName = name + QStringLiteral(".bin");
    switch (image) {
    case OrderImage::Aprom:
        return binName;
    case OrderImage::SpiFlash:
        return AddFileNameSuffix(binName, QStringLiteral("_SPIFlash"));
    case OrderImage::Ldrom:
    case OrderImage::DataFlash:
        break;
    }
    return QString();
}

QString ArchivedFileName(const QString& sourcePath, FirmwareFormat sourceFormat)
{
    const QString name = FileNameOf(sourcePath);
    // The ending is added to the name and does not replace one: if FileNameOf gives "boot.hex", a
    // converted image becomes "boot.hex.bin". A raw file keeps its name.
    return sourceFormat == FirmwareFormat::Raw ? name : name + QStringLiteral(".bin");
}

QList<ArchiveImage> ArchiveImages(const Order& order)
{
    if (order.family == nullptr)
        return {};
    // The same test as in ComposeForm. Both must pick the same path, or the form would describe
    // other members than the archive holds.
    if (order.family->templateName.isEmpty())
        return VX36ArchiveImages(order);
    QList<ArchiveImage> images;
    for (const auto& member : TemplateMembers(order))
        images.append(member.second);
    return images;
}

FormValueList TemplateFormValues(const Order& order)
{
    FormValueList values;
    if (order.family == nullptr)
        return values;
    const FamilyDescription& family = *order.family;
    // A family without SPI flash gets no SPI lines at all, whereas LDROM and data flash lines are
    // added for every family, even with no image.
    const bool spi = family.images.contains(OrderImage::SpiFlash);
    const bool dataFlashOn = DataFlashEnabled(order);
    // Every value stays on its line of the form, whatever the user typed or
    // the image's file is called.
    auto add = [&values](const char* key, const QString& value) {
        values.append({QString::fromLatin1(key), OnOneLine(value)});
    };
    const RomImage& aprom = order.Image(OrderImage::Aprom);
    const RomImage& ldrom = order.Image(OrderImage::Ldrom);
    const RomImage& dataFlash = order.Image(OrderImage::DataFlash);
    const RomImage& spiFlash = order.Image(OrderImage::SpiFlash);
    // A family with a single word gives 0 here; the value is used just where data flash is on.
    const quint32 config1 = order.words.value(1);

    add("Config0", Hex8(order.words.value(0)));
    // With data flash off the form states the family's fixed off value, whatever the order's
    // second word holds.
    add("Config1", Hex8(dataFlashOn ? config1 : family.dataFlash.config1Off));
    add("PartNo", order.chip.name);
    // A chip without a customer code chip name of its own is stated by its part name.
    if (family.formCustomerCodeChip)
        add("CustomerCodeChip", order.chip.customerCodeChip.isEmpty() ? order.chip.name : order.chip.customerCodeChip);
    add("CustomerCode", order.customerCode);
    add("CustomerName", order.customerName);
    // An image of a previous order is stated where that order stated it.
    add("ApRomFile", StatedImagePath(aprom.strPath));
    add("LdRomFile", StatedImagePath(ldrom.strPath));
    if (spi)
        add("SpiFlashFile", StatedImagePath(spiFlash.strPath));
    add("DataFlashFile", StatedImagePath(dataFlash.strPath));
    add("CheckSum_Aprom", ChecksumText(aprom));
    add("CheckSum_Ldrom", ChecksumText(ldrom));
    if (spi)
        add("CheckSum_SpiFlash", ChecksumText(spiFlash));
    add("CheckSum_DataFlash", ChecksumText(dataFlash));
    add("CRC32_Aprom", Crc32Text(aprom));
    add("CRC32_Ldrom", Crc32Text(ldrom));
    if (spi)
        add("CRC32_SpiFlash", Crc32Text(spiFlash));
    add("CRC32_DataFlash", Crc32Text(dataFlash));

    // Each image under the name the archive holds it by.
    const auto members = TemplateMembers(order);
    add("ApRomArchiveName", MemberNameOf(members, OrderImage::Aprom));
    add("LdRomArchiveName", MemberNameOf(members, OrderImage::Ldrom));
    if (spi)
        add("SpiFlashArchiveName", MemberNameOf(members, OrderImage::SpiFlash));
    add("DataFlashArchiveName", MemberNameOf(members, OrderImage::DataFlash));

    // The data flash in words: where it starts and how large it is.
    const quint32 base = config1 & 0x000FFFFFu;
    // Signed and 64 bits wide, so a base beyond the APROM gives a negative size instead of
    // wrapping to a huge one.
    const qint64 size = qint64(order.chip.apromSize) - qint64(base);
    add("OptDataFlash", dataFlashOn ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    add("OptDataFlashBase", dataFlashOn ? Hex8(base) : QStringLiteral("-"));
    // With an APROM of 0x20000 bytes and a base of 0x1F000, 0x1000 bytes remain and "4.0 KB" is
    // shown. A base equal to the APROM size shows "0.0 KB", and a larger one shows "-".
    add("OptDataFlashSize", dataFlashOn && size >= 0
                                ? QStringLiteral("%1 KB").arg(QString::number(double(size) / 1024, 'f', 1))
                                : QStringLiteral("-"));
    // Called last, so the family's function finds the common values already in the list. It gets
    // the options decoded from the order's words, not the values the user entered.
    if (family.addFormValues != nullptr)
        family.addFormValues(order, Decode(family, order.chip, order.words), &values);
    return values;
}

bool ComposeForm(const Order& order, QByteArray* form, QString* error)
{
    // Without a family there is no template name to choose by, so this test must come before the
    // choice below. ArchiveImages just returns an empty list in that case.
    if (order.family == nullptr)
    {
        *error = QStringLiteral("Fail to load chip info %1").arg(order.chip.name);
        return false;
    }
    return order.family->templateName.isEmpty()
               ? ComposeVX36Form(order, form, error)
               : RenderTemplateForm(order.family->templateName, TemplateFormValues(order), form, error);
}

// Leaves the form unset and has no way to fail: an order without a family still gets its readme,
// with no images.
OrderContent ComposeFiles(const Order& order)
{
    OrderContent made;
    made.readme = ReadmeBytes(order.paths.form);
    made.images = ArchiveImages(order);
    return made;
}

bool ComposeOrder(const Order& order, OrderContent* content, QString* error)
{
    // Built in a local object and moved out at the end, so a form that fails leaves the caller's
    // content as it was.
    OrderContent made = ComposeFiles(order);
    if (!ComposeForm(order, &made.form, error))
        return false;
    *content = std::move(made);
    return true;
}
