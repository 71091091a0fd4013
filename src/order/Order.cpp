/*
 * Loads the image files an order names and then checks the order as a whole. LoadOrderImages comes
 * first: it fills the image records and stops at the first refusal. Validate then reads the loaded
 * sizes, data and error texts without changing the order, and collects its refusals and warnings
 * in one list. Both take one of two paths, for the template families or for VX36, chosen by
 * whether the family names a template. Running Validate on unloaded records would make its size
 * and overlay checks meaningless.
 */
#include "Order.h"

#include "ConvertedImage.h"
#include "PreflightWarnings.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// The main dialog's selector order, in which images are looked for.
constexpr OrderImage kSelectorOrder[] = {OrderImage::Aprom, OrderImage::Ldrom, OrderImage::DataFlash,
                                         OrderImage::SpiFlash};
// The order in which the template families' request check loads them.
constexpr OrderImage kLoadOrder[] = {OrderImage::Aprom, OrderImage::DataFlash, OrderImage::Ldrom,
                                     OrderImage::SpiFlash};

// What the main dialog says of a chosen file that is not there.
QString MissingText(OrderImage image)
{
    // Only %1 is filled here. The text goes back with %2 still open, and the caller must add
    // .arg(path) to complete it.
    return QStringLiteral("Cannot find %1 file %2").arg(OrderImageLabel(image));
}

// What the request check puts before the loader's own message.
QString LoadErrorPrefix(OrderImage image)
{
    switch (image)
    {
    case OrderImage::Aprom:
        return QStringLiteral("APROM Error: ");
    case OrderImage::Ldrom:
        return QStringLiteral("LDROM Error: ");
    case OrderImage::DataFlash:
        return QStringLiteral("Data flash Error: ");
    case OrderImage::SpiFlash:
        // SPI flash leaves the switch for the return below it, which also gives the function a
        // result for a value outside the enum.
        break;
    }
    return QStringLiteral("SPI Flash Error: ");
}

// The texts that differ between the two dialog designs.
struct DesignTexts
{
    // These texts are converted with QString::fromLatin1, so a UTF-8 character typed into one of
    // them would come out garbled.
    const char* customerNameEmpty;
    const char* customerCodeEmpty;
    const char* formPathEmpty;
};
constexpr DesignTexts kTemplateTexts = {"Customer name cannot be empty.", "Customer code cannot be empty.",
                                        "Please choose the form file location."};
constexpr DesignTexts kVX36Texts = {"Customer name cannot be empty!", "Customer code cannot be empty!",
                                    "Form file location should be specified!"};

// VX36 writes its form by its own layout and has no template.
bool IsTemplateFamily(const FamilyDescription& family)
{
    // This is the sole test that picks the path. A new family left without a templateName would be
    // loaded and validated by the VX36 rules.
    return !family.templateName.isEmpty();
}

// The field tells which input the refusal concerns: an option key, an image label or a fixed name
// such as "FormPath". Warnings do not come through here; AddPreflightWarnings builds them with an
// empty field.
OrderIssue Refusal(OrderIssueCode code, const QString& text, const QString& field)
{
    return OrderIssue{OrderIssue::Refusal, code, text, field};
}

// The size test of LoadLimited: a limit of 0x80000000 or more admits every
// file whose size fits 32 bits.
bool ExceedsLimit(qint64 fileSize, quint32 limit)
{
    // The limit passes through qint32, so 0x80000000 turns negative and widens to
    // 0xFFFFFFFF80000000, which no 32-bit size exceeds. An ordinary limit is exact: with 0x20000,
    // a file of 0x20000 bytes fits and one of 0x20001 does not. The first test catches sizes
    // beyond 32 bits whatever the limit.
    return quint64(fileSize) > 0xFFFFFFFFu || quint64(fileSize) > quint64(qint64(qint32(limit)));
}

// Answers for the chip alone; CheckOrderable also asks the family. APROM and data flash are always
// present, since data flash takes its space from the APROM, while an ldromSize of 0 means there is
// no LDROM.
bool ChipHas(const ChipFacts& chip, OrderImage image)
{
    switch (image)
    {
    case OrderImage::Ldrom:
        return chip.ldromSize > 0;
    case OrderImage::SpiFlash:
        return chip.hasSpiFlash;
    case OrderImage::Aprom:
    case OrderImage::DataFlash:
        break;
    }
    return true;
}

// An image the chip cannot hold or the family does not order would silently
// drop out of the order.
bool CheckOrderable(const Order& order, OrderImage image, OrderIssues* issues)
{
    if (!order.HasImage(image))
        return true;
    // Both sides must agree. The VX48 family lists LDROM, for example, but a chip whose ldromSize
    // is 0 still refuses an LDROM file.
    if (ChipHas(order.chip, image) && order.family->images.contains(image))
        return true;
    // The three strings go into one arg() call, so a "%1" or "%3" inside a file path is kept as
    // text and not replaced in a later pass.
    issues->append(Refusal(OrderIssueCode::ImageNotOrdered,
                           QStringLiteral("The chip %1 has no %2 to order: remove the %2 image %3.")
                               .arg(order.chip.name, OrderImageLabel(image), order.Image(image).strPath),
                           OrderImageLabel(image)));
    return false;
}

// A HEX, S-record or ELF file is laid out as its memory's image; any other
// file is the image byte for byte.
bool LoadConverted(Order* order, OrderImage image, OrderIssues* issues)
{
    OrderIssue refusal;
    // The order is passed for reading while its own record for this image is the output, so the
    // record can change during the call. The local refusal is used only when the load fails.
    if (LoadConvertedImage(*order, image, LoadErrorPrefix(image), &order->Image(image), &refusal))
        return true;
    issues->append(refusal);
    return false;
}

bool IsConverted(const Order& order, OrderImage image)
{
    // The raw flag wins over the format: a HEX file marked raw is loaded byte for byte. rawImages
    // is indexed by the enum's value, so reordering OrderImage would move the flags to other
    // images.
    return !order.rawImages[int(image)] && ChosenFileFormat(order.Image(image).strPath) != FirmwareFormat::Raw;
}

bool LoadImage(Order* order, OrderImage image, OrderIssues* issues)
{
    if (IsConverted(*order, image))
        return LoadConverted(order, image, issues);
    RomImage& record = order->Image(image);
    // A copy, so the failure test below does not depend on what LoadLimited leaves in the record.
    const QString path = record.strPath;
    const quint32 limit = ImageLimit(order->chip, image);
    if (LoadLimited(record, path, limit))
        return true;
    const QFileInfo info(path);
    // The loader gives only a text, so the file is looked at again to choose the code. A regular
    // file over the limit is ImageTooLarge. Anything else, including a file of fitting size that
    // cannot be read, counts as ImageMissing.
    const OrderIssueCode code = info.isFile() && ExceedsLimit(info.size(), limit) ? OrderIssueCode::ImageTooLarge
                                                                                   : OrderIssueCode::ImageMissing;
    issues->append(Refusal(code, LoadErrorPrefix(image) + record.strError, OrderImageLabel(image)));
    return false;
}

// VX36 refuses an APROM file over the chip's size with its own message; an
// APROM that cannot be read otherwise keeps its message in the record for
// the OK flow (Validate), as the dialog does.
void LoadVX36Images(Order* order, OrderIssues* issues)
{
    // HEX text needs two characters for each data byte, so a 64 KiB image fills more than 128 KiB
    // of file. The file size test below would refuse it on a 64 KiB part, hence this separate
    // path.
    if (IsConverted(*order, OrderImage::Aprom))
    {
        // Its size is known only once it is laid out, and its faults are refusals.
        if (LoadConverted(order, OrderImage::Aprom, issues) && order->chip.hasSpiFlash)
            LoadImage(order, OrderImage::SpiFlash, issues);
        return;
    }
    RomImage& aprom = order->Image(OrderImage::Aprom);
    const QFileInfo info(aprom.strPath);
    // An empty path or something that is not a regular file counts as size 0. It passes the size
    // test and is left for LoadLimited to judge.
    const qint64 size = !aprom.strPath.isEmpty() && info.isFile() ? info.size() : 0;
    // A file of exactly the APROM's size fits. With 131072 bytes of APROM, a file of 131073 bytes
    // is refused and the message says 128KB.
    if (quint64(size) > order->chip.apromSize)
    {
        issues->append(Refusal(OrderIssueCode::ImageTooLarge,
                               QStringLiteral("The size of APROM file cannot be large than %1KB for %2.")
                                   .arg(order->chip.apromSize / 1024)
                                   .arg(order->chip.name),
                               OrderImageLabel(OrderImage::Aprom)));
        return;
    }
    // A failed APROM load adds no issue here and skips the SPI flash. CheckVX36Images later turns
    // the record's strError into the refusal, so that text has to stay in the record until
    // Validate runs.
    if (LoadLimited(aprom, aprom.strPath, order->chip.apromSize) && order->chip.hasSpiFlash)
        LoadImage(order, OrderImage::SpiFlash, issues);
}

void LoadTemplateImages(Order* order, OrderIssues* issues)
{
    // HasImage is not asked, so LoadImage also runs for images that were not chosen. The first
    // failure ends the loop: if both the data flash and the LDROM file are bad, only the data
    // flash is reported, and the images after it stay unloaded.
    for (OrderImage image : kLoadOrder)
    {
        // Without an embedded SPI flash the request's SPI path is not read.
        if (image == OrderImage::SpiFlash && !order->chip.hasSpiFlash)
            continue;
        if (!LoadImage(order, image, issues))
            return;
    }
}

// ---------------------------------------------------------------------------
// Validate's parts

// The data flash rules of the message line, size before overlay.
void CheckDataFlash(const Order& order, OrderIssues* issues)
{
    const DataFlashLayout& layout = order.family->dataFlash;
    if (!layout.present)
        return;
    const RomImage& dataFlash = order.Image(OrderImage::DataFlash);
    const QString field = layout.enableKey;
    // With the function off, the base address has no meaning and is not checked; the one possible
    // fault is a data flash file that was loaded all the same.
    if (!DataFlashEnabled(order))
    {
        if (!dataFlash.data.isEmpty())
            issues->append(Refusal(OrderIssueCode::DataFlashRule,
                                   QStringLiteral("You have selected data flash file but didn't enable data flash "
                                                  "function. Please enable data flash function or go back to "
                                                  "previous page to unselect data flash file."),
                                   field));
        return;
    }
    // The whole base field counts, so a base bit above the APROM's reach
    // (VX43's bit 20) cannot hide beyond the chip's size.
    const quint32 base = order.words.value(1) & layout.baseMask;
    // The sum is taken in 64 bits so that it cannot wrap. With an APROM of 0x80000 bytes and base
    // 0x7FC00, 0x400 bytes of data end exactly at the limit and pass; one more byte is refused.
    // The overlay rule is tried only if this one holds, and a base equal to the APROM image's size
    // passes, being the first byte after it.
    if (quint64(base) + dataFlash.nSize > order.chip.apromSize)
        issues->append(Refusal(OrderIssueCode::DataFlashRule,
                               QString::asprintf("The size of data flash file is too large to merged to APROM "
                                                 "using base address: 0x%X.",
                                                 unsigned(base)),
                               layout.baseKey));
    else if (base < order.Image(OrderImage::Aprom).nSize)
        issues->append(Refusal(OrderIssueCode::DataFlashRule,
                               QString::asprintf("The Data Flash content will be overlay with APROM content using "
                                                 "base address: 0x%X.",
                                                 unsigned(base)),
                               layout.baseKey));
}

// The two tests are independent, so an order that lacks both name and code gets both refusals at
// once.
void CheckCustomer(const Order& order, const DesignTexts& texts, OrderIssues* issues)
{
    if (order.customerName.isEmpty())
        issues->append(Refusal(OrderIssueCode::CustomerNameEmpty, QString::fromLatin1(texts.customerNameEmpty),
                               QStringLiteral("CustomerName")));
    if (order.customerCode.isEmpty())
        issues->append(Refusal(OrderIssueCode::CustomerCodeEmpty, QString::fromLatin1(texts.customerCodeEmpty),
                               QStringLiteral("CustomerCode")));
}

// One file, whatever path leads to it: a link, "../", another spelling.
bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    struct stat first {};
    struct stat second {};
    // Device and inode together identify a file, and stat follows symbolic links, so hard links
    // match as well. If either path does not exist, stat fails and the answer is false: an output
    // file not yet written cannot be an image.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
#else
    const QString canonical = QFileInfo(a).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist. Without the isEmpty test, two
    // missing files would compare as the same one.
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
#endif
}

// The order's own files must never be written over a chosen image.
void CheckPathsAreNotImages(const Order& order, OrderIssues* issues)
{
    // The archive and the read-me are tested along with the form, since each of them is an output
    // of the order. A path that is still empty matches nothing in SameFile.
    const std::pair<QString, const char*> paths[] = {
        {order.paths.form, "form file"}, {order.paths.archive, "archive"}, {order.paths.readme, "read-me"}};
    for (const auto& [path, what] : paths)
        for (OrderImage image : kSelectorOrder)
            if (order.HasImage(image) && SameFile(path, order.Image(image).strPath))
            {
                issues->append(Refusal(OrderIssueCode::FormPathIsImage,
                                       QStringLiteral("The %1 %2 is the %3 image %4: the order would be written "
                                                      "over it. Choose another form file location.")
                                           .arg(QLatin1String(what), path, OrderImageLabel(image),
                                                order.Image(image).strPath),
                                       QStringLiteral("FormPath")));
                // One clash is enough, and this leaves both loops. It is reported on FormPath even
                // when the archive or the read-me is the file that clashes.
                return;
            }
}

// An empty path ends the checks, because the later ones need a name. The extension is what follows
// the last dot, compared without regard to case: "order.7Z" is refused and "order.7z.txt" is not.
void CheckFormPath(const Order& order, const DesignTexts& texts, OrderIssues* issues)
{
    const QString& form = order.paths.form;
    if (form.isEmpty())
    {
        issues->append(Refusal(OrderIssueCode::FormPathEmpty, QString::fromLatin1(texts.formPathEmpty),
                               QStringLiteral("FormPath")));
        return;
    }
    // The archive takes the form's name with ".7z": one would replace the other.
    if (QFileInfo(form).suffix().compare(QLatin1String("7z"), Qt::CaseInsensitive) == 0)
        issues->append(Refusal(OrderIssueCode::FormPathIsArchive,
                               QStringLiteral("The form file %1 would be replaced by its own image archive; choose "
                                              "a name whose extension is not .7z.")
                                   .arg(form),
                               QStringLiteral("FormPath")));
    // This also runs after a .7z refusal, so one path can yield both.
    CheckPathsAreNotImages(order, issues);
}

// VX36 archives the APROM always and the SPI flash of a part that has one.
void CheckVX36Images(const Order& order, OrderIssues* issues)
{
    const RomImage& aprom = order.Image(OrderImage::Aprom);
    // strError tells the two cases apart. If it is empty, there is simply no image. Otherwise
    // LoadVX36Images met a read error and left it here to be reported.
    if (aprom.data.isEmpty())
        issues->append(Refusal(aprom.strError.isEmpty() ? OrderIssueCode::ImageRequired : OrderIssueCode::ImageMissing,
                               aprom.strError.isEmpty() ? QStringLiteral("There is no APROM image to save.")
                                                        : aprom.strError,
                               OrderImageLabel(OrderImage::Aprom)));
    // Its form names the SPI flash image, so an order without one is no order.
    if (order.chip.hasSpiFlash && order.Image(OrderImage::SpiFlash).data.isEmpty())
        issues->append(Refusal(OrderIssueCode::ImageRequired,
                               QStringLiteral("The part %1 has an embedded SPI flash: choose its SPI Flash image.")
                                   .arg(order.chip.name),
                               OrderImageLabel(OrderImage::SpiFlash)));
}

void AddPreflightWarnings(const Order& order, OrderIssues* issues)
{
    const bool templateFamily = IsTemplateFamily(*order.family);
    PreflightImages images;
    // The pointers refer to records inside the order and are used only during this call. For VX36
    // the LDROM and data flash pointers keep their defaults.
    images.pAprom = &order.Image(OrderImage::Aprom);
    images.pSpiFlash = &order.Image(OrderImage::SpiFlash);
    if (templateFamily)
    {
        images.pLdrom = &order.Image(OrderImage::Ldrom);
        images.pDataFlash = &order.Image(OrderImage::DataFlash);
    }
    // The null test must come before the call, since a family need not supply bootsFromLdrom.
    const bool bootsFromLdrom =
        templateFamily && order.family->bootsFromLdrom != nullptr && order.family->bootsFromLdrom(order.words);
    // Without a data flash layout, and for VX36, the alignment passed on is 0.
    const int alignment = templateFamily && order.family->dataFlash.present ? order.family->dataFlash.alignment : 0;
    for (const QString& warning : PreflightWarnings(images, bootsFromLdrom, alignment))
        issues->append(OrderIssue{OrderIssue::Warning, OrderIssueCode::PreflightWarning, warning, QString()});
}

} // namespace

// Limits each file on its own. A data flash file may be as large as the whole APROM here, and
// CheckDataFlash later adds the base address: on a 0x80000-byte part, 0x20000 bytes pass this
// limit but are refused at base 0x70000, where they would end at 0x90000.
quint32 ImageLimit(const ChipFacts& chip, OrderImage image)
{
    switch (image)
    {
    case OrderImage::Ldrom:
        return chip.ldromSize;
    case OrderImage::SpiFlash:
        return chip.spiFlashSize;
    case OrderImage::Aprom:
    case OrderImage::DataFlash:  // carved out of the APROM space
        break;
    }
    return chip.apromSize;
}

void LoadOrderImages(Order* order, OrderIssues* issues)
{
    // Must stay first, because CheckOrderable and the loaders dereference family without a test of
    // their own.
    if (order->family == nullptr)
    {
        issues->append(Refusal(OrderIssueCode::UnknownChip, QStringLiteral("Fail to load chip info %1").arg(order->chip.name),
                               QStringLiteral("Chip")));
        return;
    }
    // A data flash or SPI flash image alone does not make an order.
    if (!order->HasImage(OrderImage::Aprom) && !order->HasImage(OrderImage::Ldrom))
    {
        issues->append(Refusal(OrderIssueCode::NoImage,
                               QStringLiteral("You have to select at least one choice(APROM or LDROM)"),
                               OrderImageLabel(OrderImage::Aprom)));
        return;
    }
    // All chosen files are looked for before any is loaded, so a missing file is reported ahead of
    // a fault inside another one.
    for (OrderImage image : kSelectorOrder)
        if (order->HasImage(image) && !QFileInfo::exists(order->Image(image).strPath))
        {
            issues->append(
                Refusal(OrderIssueCode::ImageMissing, MissingText(image).arg(order->Image(image).strPath), OrderImageLabel(image)));
            return;
        }
    // Must come before loading: LoadTemplateImages passes over the SPI flash on a chip without
    // one, so a chosen SPI image would go unreported.
    for (OrderImage image : kSelectorOrder)
        if (!CheckOrderable(*order, image, issues))
            return;
    if (IsTemplateFamily(*order->family))
        LoadTemplateImages(order, issues);
    else
        LoadVX36Images(order, issues);
}

OrderIssues Validate(const Order& order)
{
    OrderIssues issues;
    if (order.family == nullptr)
    {
        issues.append(Refusal(OrderIssueCode::UnknownChip, QStringLiteral("Fail to load chip info %1").arg(order.chip.name),
                              QStringLiteral("Chip")));
        return issues;
    }
    // The option checks below read bits out of these words. A VX48 order needs two; with only one,
    // CheckDataFlash would take the missing second word as base 0.
    if (order.words.size() < order.family->wordCount)
    {
        issues.append(Refusal(OrderIssueCode::OptionValue,
                              QStringLiteral("The order of %1 has %2 configuration words; its family needs %3.")
                                  .arg(order.chip.name)
                                  .arg(order.words.size())
                                  .arg(order.family->wordCount),
                              QStringLiteral("Config")));
        return issues;
    }
    if (IsTemplateFamily(*order.family))
    {
        CheckDataFlash(order, &issues);
        CheckCustomer(order, kTemplateTexts, &issues);
        CheckFormPath(order, kTemplateTexts, &issues);
    }
    else
    {
        CheckCustomer(order, kVX36Texts, &issues);
        CheckFormPath(order, kVX36Texts, &issues);
        CheckVX36Images(order, &issues);
    }
    // Added even when there are refusals, and after them, so the refusals come first in the list.
    AddPreflightWarnings(order, &issues);
    return issues;
}

// The family must not be null. Too few words, an unknown enable option or a family without data
// flash all give false.
bool DataFlashEnabled(const Order& order)
{
    const DataFlashLayout& layout = order.family->dataFlash;
    const FamilyOption* option = order.family->Option(layout.enableKey);
    if (!layout.present || option == nullptr || option->word >= order.words.size())
        return false;
    // The bits are compared with those of the choice valued "1", so it does not matter whether a
    // set or a clear bit means on. For VX48 the mask is 0x1 and a clear bit means on: 0xFFFFFFFF
    // is disabled and 0xFFFFFFFE enabled.
    for (const OptionChoice& choice : option->choices)
        if (choice.value == QLatin1String("1"))
            return (order.words[option->word] & option->mask) == choice.field;
    return false;
}
