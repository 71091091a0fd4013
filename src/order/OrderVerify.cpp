/*
 * Checks an order on disk by reading back its form, archive and read-me and collecting a finding
 * for each thing compared. VerifyOrder gets the archive extraction going first, reads the form,
 * looks up the chip the form names, and then compares the options, the archive's members and the
 * read-me with what the form states. A form is tried as a VX36 form and then against the family
 * templates; both readers fill the same OrderForm, which the later checks work from. Problems are
 * gathered as findings, and a single Failed one makes the exit code 1. The templates and the
 * pointer to an early run are shared by the whole process, each behind its own mutex.
 */
#include "OrderVerify.h"

#include "ChildProcess.h"
#include "ChipItemRegistry.h"
#include "ItemProperty.h"
#include "KestraBuildConfig.h"
#include "KestraLib.h"
#include "ModuleInfo.h"
#include "ArchiveMemberName.h"
#include "ChipDescription.h"
#include "OrderArchive.h"
#include "Order.h"
#include "OrderCodec.h"
#include "RegularFile.h"
#include "OrderFormText.h"
#include "PathHelpers.h"
#include "PrivateCache.h"
#include "PrivateTemporaryFolder.h"
#include "ReadmeText.h"
#include "RomImage.h"
#include "VX36RequestForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Only the digits are made upper-case, the prefix stays "0x": Hex(0x1A2B, 8) gives "0x00001A2B".
// nDigits is a minimum, so a longer value is not cut. Callers that want bare digits drop the
// prefix with mid(2).
QString Hex(quint32 dwValue, int nDigits)
{
    return QStringLiteral("0x") + QString::number(dwValue, 16).toUpper().rightJustified(nDigits, QLatin1Char('0'));
}

void Add(QList<OrderFinding>& findings, const QString& strCheck, OrderFinding::Result result, const QString& strText)
{
    findings.append({strCheck, result, strText});
}

// Adds exactly one finding either way. Both texts are built by the caller before the result is
// known, so each must be composable in the good and in the bad case.
void Check(QList<OrderFinding>& findings, const QString& strCheck, bool bOk, const QString& strOk,
           const QString& strFailed)
{
    Add(findings, strCheck, bOk ? OrderFinding::Ok : OrderFinding::Failed, bOk ? strOk : strFailed);
}

bool ReadAllBytes(const QString& strPath, QByteArray* pBytes)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *pBytes = file.readAll();
    // readAll returns what it got even when a read fails part way; only the error state tells a
    // short file from a whole one. On false *pBytes may hold such a part.
    return file.error() == QFileDevice::NoError;
}

// ---------------------------------------------------------------------------
// The template families' forms

struct ImageKeys
{
    OrderImage image;
    // The keys stand here without the "ChipConfig." prefix, which ReadTemplateValues puts in front
    // when it looks them up.
    const char* pszFile;
    const char* pszSum;
    const char* pszCrc;
    const char* pszArchiveName;
};

// The value-table keys of each image in a template family's form.
const ImageKeys kImageKeys[] = {
    {OrderImage::Aprom, "ApRomFile", "CheckSum_Aprom", "CRC32_Aprom", "ApRomArchiveName"},
    {OrderImage::Ldrom, "LdRomFile", "CheckSum_Ldrom", "CRC32_Ldrom", "LdRomArchiveName"},
    {OrderImage::DataFlash, "DataFlashFile", "CheckSum_DataFlash", "CRC32_DataFlash", "DataFlashArchiveName"},
    {OrderImage::SpiFlash, "SpiFlashFile", "CheckSum_SpiFlash", "CRC32_SpiFlash", "SpiFlashArchiveName"},
};

const ImageKeys& KeysOf(OrderImage image)
{
    for (const ImageKeys& keys : kImageKeys)
        if (keys.image == image)
            return keys;
    // An image without a row falls back to the APROM keys. An image added to a template family
    // therefore needs a row above, or its values would be taken from those of the APROM.
    return kImageKeys[0];
}

// The families whose forms are rendered from a template, from the one table.
QList<const FamilyDescription*> TemplateFamilies()
{
    QList<const FamilyDescription*> families;
    // The table's order is kept, and ReadTemplateForm depends on it when two templates match
    // equally far.
    for (const FamilyDescription* family : FamilyDescriptions())
        if (!family->templateName.isEmpty())
            families.append(family);
    return families;
}

// Every template family's template of strArchive as the user's private
// cache keeps it, where the form rendering keeps its templates too; false
// unless it keeps them all.
bool FindKeptTemplates(const QString& strArchive, QMap<QString, std::string>* pTemplates)
{
    // Collected aside and handed over only when complete: ExtractTemplates goes on with the same
    // map after a miss, and its count at the end must not include leftovers from here.
    QMap<QString, std::string> kept;
    for (const FamilyDescription* pFamily : TemplateFamilies()) {
        QByteArray text;
        if (!PrivateCache::ForUser().Find(strArchive, pFamily->templateName, &text))
            return false;
        kept.insert(pFamily->templateName, text.toStdString());
    }
    *pTemplates = kept;
    return true;
}

// The four templates as the wizard library renders them, taken out of the
// template archive beside it into a private folder.
bool ExtractTemplates(QMap<QString, std::string>* pTemplates, QString* pProblem)
{
    const QString strArchive = JoinPath(ModuleFolder(), {QStringLiteral("FormTempl.info")});
    const QString strArchiver = FindArchiver();
    PrivateTemporaryFolder folder;
    if (!QFileInfo::exists(strArchive) || strArchiver.isEmpty()) {
        *pProblem = strArchiver.isEmpty() ? MissingArchiverText()
                                          : QStringLiteral("cannot read the form templates in %1").arg(strArchive);
        return false;
    }
    if (!folder.isValid()) {
        *pProblem = QStringLiteral("cannot make a private folder for the form templates: %1").arg(folder.errorString());
        return false;
    }
    // The cache is asked only after the archive and the archiver were found, so a missing one is
    // reported even when the templates are kept.
    if (FindKeptTemplates(strArchive, pTemplates))
        return true;
    // The password goes to the archiver's standard input, never on its
    // argument list.
    C_ChildProcess child;
    QByteArray output;
    // Each step runs only if the one before it worked, and the output is read to its end before
    // the exit code is asked for. The "--" ends the switches, so the archive's path is not taken
    // for one.
    const bool bDone =
        child.StartWithInput(strArchiver,
                             {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-bd"), QStringLiteral("-spd"),
                              QStringLiteral("-o") + folder.path(), QStringLiteral("--"), strArchive},
                             QByteArrayLiteral(KESTRA_TEMPLATE_PASSWORD "\n"))
        && child.ReadAll(output) && child.ExitedNormally() && child.ExitCode() == 0;
    // After a failed run nothing is inserted, even if some files were written, so the count below
    // falls short and the failure is reported there.
    for (const FamilyDescription* pFamily : TemplateFamilies()) {
        QByteArray text;
        if (bDone && ReadAllBytes(QDir(folder.path()).filePath(pFamily->templateName), &text))
            pTemplates->insert(pFamily->templateName, text.toStdString());
    }
    // One missing template fails the whole load. The map is keyed by template name, so the counts
    // agree only while no two families share a template.
    if (pTemplates->size() != TemplateFamilies().size()) {
        // The archiver's last words say why (a full temporary folder, a damaged archive).
        const QStringList lines = QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QString strWhy;
        // Walks back from the last line to the first one that is not blank; trimming also takes
        // off a carriage return.
        for (auto it = lines.crbegin(); it != lines.crend() && strWhy.isEmpty(); ++it)
            strWhy = it->trimmed();
        *pProblem = QStringLiteral("cannot take the form templates out of %1").arg(strArchive);
        if (!strWhy.isEmpty())
            *pProblem += QStringLiteral(": %1").arg(strWhy);
        return false;
    }
    // One that cannot be kept is taken out again by the next process.
    QString strIgnored;
    for (auto it = pTemplates->cbegin(); it != pTemplates->cend(); ++it)
        PrivateCache::ForUser().Keep(strArchive, it.key(), QByteArray::fromStdString(it.value()), &strIgnored);
    return true;
}

// The templates are taken out once per process: the archive's key
// derivation costs more than reading a form.
bool LoadTemplates(QMap<QString, std::string>* pTemplates, QString* pProblem)
{
    static QMutex mutex;
    static QMap<QString, std::string> templates;
    // Held during the extraction too, so threads that come at the same time wait for one archiver
    // run instead of each starting their own.
    const QMutexLocker lock(&mutex);
    if (templates.isEmpty() && !ExtractTemplates(&templates, pProblem)) {
        // A failed extraction may have left some of the templates. Without clearing them the next
        // call would find the map filled and take the partial set as complete; cleared, it tries
        // again.
        templates.clear();
        return false;
    }
    *pTemplates = templates;
    return true;
}

// The words a rendered form states: "0x%08X" texts.
bool ParseWord(const std::string& strText, quint32* pWord)
{
    static const QRegularExpression word(QStringLiteral("^0x[0-9A-F]{8}$"));
    const QString text = QString::fromStdString(strText);
    // The text must have the writer's own shape: "0x0000001F" gives 31, while "0x1F" and
    // "0x0000001f" are refused. *pWord is left alone on false.
    if (!word.match(text).hasMatch())
        return false;
    *pWord = text.mid(2).toUInt(nullptr, 16);
    return true;
}

// The sums a rendered form states: "0x%04X" and "0x%08X" texts. Each
// pattern is compiled once: a form states eight of them.
bool ParseHex(const std::string& strText, int nDigits, quint32* pValue)
{
    static const QRegularExpression four(QStringLiteral("^0x[0-9A-F]{4}$"));
    static const QRegularExpression eight(QStringLiteral("^0x[0-9A-F]{8}$"));
    // Only widths of four and eight use the patterns compiled once; another width would compile
    // its pattern at each call.
    const QRegularExpression pattern =
        nDigits == 4 ? four : nDigits == 8 ? eight : QRegularExpression(QStringLiteral("^0x[0-9A-F]{%1}$").arg(nDigits));
    const QString text = QString::fromStdString(strText);
    if (!pattern.match(text).hasMatch())
        return false;
    *pValue = text.mid(2).toUInt(nullptr, 16);
    return true;
}

// Turns the values matched out of a template into the form's part number, words and images. A
// value that is badly written adds a finding and reading goes on, so one bad entry does not hide
// the others.
void ReadTemplateValues(const FamilyDescription& family, const std::map<std::string, std::string>& values,
                        OrderForm* pForm)
{
    // A key the template lacks and a value left blank both come back as an empty string, which is
    // why the code below tests for emptiness.
    auto value = [&values](const char* pszKey) {
        const auto it = values.find(std::string("ChipConfig.") + pszKey);
        return it != values.end() ? it->second : std::string();
    };
    pForm->strPartNo = QString::fromStdString(value("PartNo"));
    pForm->strCustomerName = QString::fromStdString(value("CustomerName"));
    pForm->strCustomerCode = QString::fromStdString(value("CustomerCode"));
    for (const char* pszWord : {"Config0", "Config1"}) {
        quint32 dwWord = 0;
        if (!ParseWord(value(pszWord), &dwWord)) {
            Add(pForm->findings, QStringLiteral("form"), OrderFinding::Failed,
                QStringLiteral("%1 is stated as \"%2\", which is no 32-bit word")
                    .arg(QLatin1String(pszWord), QString::fromStdString(value(pszWord))));
            // A word that cannot be read is left out rather than put in as 0. The list then comes
            // out shorter, and DecodeOnChip compares its length with the family's word count
            // before it decodes anything.
            continue;
        }
        pForm->words.append(dwWord);
    }
    QStringList taken;
    // The family's image order matters: a derived archive name depends on the names taken by the
    // images before it.
    for (OrderImage image : family.images) {
        const ImageKeys& keys = KeysOf(image);
        const QString strPath = QString::fromStdString(value(keys.pszFile));
        // An empty path means the order does not include this image, which is no problem and gets
        // no finding.
        if (strPath.isEmpty())
            continue;
        StatedImage stated;
        stated.strLabel = OrderImageLabel(image);
        stated.strStatedPath = strPath;
        // The form names each member; a form whose template does not is read
        // by the archive's naming rule.
        const QString strStatedName = QString::fromStdString(value(keys.pszArchiveName));
        stated.strArchiveName = !strStatedName.isEmpty()
            ? strStatedName
            : UniqueArchiveName(QFileInfo(strPath).fileName(), stated.strLabel, taken);
        // Stated names are recorded as well as derived ones, so UniqueArchiveName is told of every
        // member name given so far.
        taken.append(stated.strArchiveName);
        stated.bCrc = true;
        // The CRC-32 is not parsed once the checksum has failed, but the finding quotes both texts
        // as the form has them.
        if (!ParseHex(value(keys.pszSum), 4, &stated.dwSum) || !ParseHex(value(keys.pszCrc), 8, &stated.dwCrc))
            Add(pForm->findings, QStringLiteral("image %1").arg(stated.strLabel), OrderFinding::Failed,
                QStringLiteral("the checksum \"%1\" or the CRC-32 \"%2\" is not written as the form writes them")
                    .arg(QString::fromStdString(value(keys.pszSum)), QString::fromStdString(value(keys.pszCrc))));
        // Listed even when its sums could not be read. Left out, its member in the archive would
        // be reported as one the form does not name.
        pForm->images.append(stated);
    }
}

// Compares the CRC-32 the trailer states with one computed over the body. The texts print it
// without "0x", so that it reads as in "Check:1234ABCD".
void ReadTrailer(const FormTrailer& trailer, OrderForm* pForm)
{
    const QString strCheck = QStringLiteral("trailer");
    if (!trailer.bWellFormed) {
        Add(pForm->findings, strCheck, OrderFinding::Failed, trailer.strProblem);
        return;
    }
    const quint32 dwBody = Crc32Bytes(trailer.body);
    Check(pForm->findings, strCheck, dwBody == trailer.dwStatedCrc,
          QStringLiteral("Check:%1 is the CRC-32 of the body; version \"%2\"")
              .arg(Hex(trailer.dwStatedCrc, 8).mid(2), trailer.strVersion),
          QStringLiteral("Check:%1 is stated but the body's CRC-32 is %2: the form was changed after it was written")
              .arg(Hex(trailer.dwStatedCrc, 8).mid(2), Hex(dwBody, 8).mid(2)));
}

// Returns false only for a file that is not taken for an order form. True means the kind is set,
// not that the form is good: a changed or damaged form also returns true, with its problems in the
// findings.
bool ReadTemplateForm(const QByteArray& file, OrderForm* pForm)
{
    const FormTrailer trailer = ReadFormTrailer(file);
    QMap<QString, std::string> templates;
    QString strProblem;
    if (!LoadTemplates(&templates, &strProblem)) {
        // A form with a trailer that cannot be read for want of its templates
        // is an order whose check failed, not something that is no order.
        Add(pForm->findings, QStringLiteral("form"), OrderFinding::Failed, strProblem);
        if (trailer.bPresent)
            pForm->kind = OrderForm::TemplateForm;
        // The finding is added in both cases. A file without a trailer goes on to be reported as
        // no order form, and the finding still tells that the templates could not be had.
        return trailer.bPresent;
    }
    const std::string strBody = trailer.body.toStdString();
    TemplateMatch best;
    const FamilyDescription* pBest = nullptr;
    for (const FamilyDescription* pFamily : TemplateFamilies()) {
        const TemplateMatch match = MatchTemplate(templates.value(pFamily->templateName), strBody);
        if (match.bMatched || pBest == nullptr || match.nFormLine > best.nFormLine) {
            best = match;
            pBest = pFamily;
        }
        if (match.bMatched)
            break;
    }
    // A form cut short has lost its trailer but still opens with a
    // template's text: it is a damaged order, not some other file.
    constexpr int kOpeningLines = 4;
    if (!best.bMatched && !trailer.bPresent && best.nFormLine <= kOpeningLines)
        return false;  // neither a trailer nor a template's text: not an order form
    pForm->kind = OrderForm::TemplateForm;
    pForm->strFamily = pBest->key;
    pForm->strTemplate = pBest->templateName;
    ReadTrailer(trailer, pForm);
    Check(pForm->findings, QStringLiteral("form"), best.bMatched,
          QStringLiteral("follows template %1").arg(pForm->strTemplate),
          QStringLiteral("%1 %2; its values cannot be read").arg(best.strProblem, pForm->strTemplate));
    // While this stays false, CheckArchive only counts the members, because the form then gives it
    // no images to compare them with.
    pForm->bValuesRead = best.bMatched;
    if (best.bMatched)
        ReadTemplateValues(*pBest, best.values, pForm);
    return true;
}

// ---------------------------------------------------------------------------
// VX36 forms

// The first line where two texts differ, 1-based.
int FirstDifferentLine(const QByteArray& a, const QByteArray& b)
{
    const QList<QByteArray> linesA = a.split('\n');
    const QList<QByteArray> linesB = b.split('\n');
    // Runs to the end of the longer text; value() gives an empty line where the shorter one has
    // ended, so no index needs a check. "a\nb" against "a\nc" gives 2, and 0 is left for texts in
    // which no line differs.
    for (int i = 0; i < std::max(linesA.size(), linesB.size()); ++i)
        if (linesA.value(i) != linesB.value(i))
            return i + 1;
    return 0;
}

// The form as the writer makes it of the values the form states: any edit,
// in the block or around it, shows as a difference.
void CheckAgainstWriter(const QByteArray& file, const VX36FormFields& fields, OrderForm* pForm)
{
    VX36Clauses clauses;
    QString strReason;
    // The clauses come from a file, so without them the form cannot be composed again. That counts
    // as a failed check, not as one left out.
    if (!LoadVX36Clauses(VX36ClauseFilePath(), &clauses, &strReason)) {
        Add(pForm->findings, QStringLiteral("form"), OrderFinding::Failed, strReason);
        return;
    }
    VX36FormData data;
    // The data comes from the form's own values and path, not from the order that was written, so
    // the comparison needs nothing but the form itself.
    data.dwConfig0 = fields.dwConfig0;
    data.dwApromSum = fields.dwApromSum;
    data.dwSpiSum = fields.dwSpiSum;
    data.dwMap0 = fields.dwMap0;
    data.dwMap2 = fields.dwMap2;
    data.strFormPath = pForm->strPath;
    data.strPartNo = fields.strPartNo;
    data.strCustomerName = fields.strCustomerName;
    data.strCustomerCode = fields.strCustomerCode;
    // The form has no flag for the SPI flash: a file name in its block is what says that there is
    // one.
    data.bWithSpiFlash = !fields.strSpiName.isEmpty();
    I_ItemProperty* pItem = GetChipItem(fields.strPartNo);
    QByteArray text;
    // A part that is not an F065 is composed as an F072, the only one of the two that also depends
    // on whether the part is OTP.
    const bool bComposed = pItem->IsA(QStringLiteral("F065"))
                               ? ComposeRequestFormF065(data, clauses, &text, &strReason)
                               : ComposeRequestFormF072(data, pItem->GetBool(QStringLiteral("IsOTP")) != 0, clauses,
                                                        &text, &strReason);
    if (!bComposed) {
        Add(pForm->findings, QStringLiteral("form"), OrderFinding::Failed,
            QStringLiteral("the form's values make no form: %1").arg(strReason));
        return;
    }
    // The failure text below is built even when nLine is 0; value(-1) then gives an empty line
    // instead of reading outside the list. The form's line is filled in last, so a percent sign in
    // it is not taken for a placeholder.
    const int nLine = FirstDifferentLine(text, file);
    Check(pForm->findings, QStringLiteral("form"), nLine == 0,
          QStringLiteral("is exactly what the VX36 form writer makes of the values it states"),
          QStringLiteral("line %1 is not what the VX36 form writer makes of the values the form states: \"%2\"")
              .arg(nLine)
              .arg(QString::fromUtf8(file.split('\n').value(nLine - 1)).trimmed()));
}

// False only when the file has no VX36 block, and then pForm has not been touched, so the template
// reader can start on it afresh. A block that is there but cannot be read still makes this a VX36
// form.
bool ReadVX36(const QByteArray& file, OrderForm* pForm)
{
    if (!HasVX36Block(file))
        return false;
    const VX36FormFields fields = ReadVX36Form(file);
    pForm->kind = OrderForm::VX36Form;
    pForm->strFamily = QStringLiteral("VX36");
    pForm->strPartNo = fields.strPartNo;
    pForm->strCustomerName = fields.strCustomerName;
    pForm->strCustomerCode = fields.strCustomerCode;
    Check(pForm->findings, QStringLiteral("block"), fields.bBlockRead,
          QStringLiteral("r0 %1, r2 %2, c0 %3, bin_filename %4%5")
              .arg(Hex(fields.dwMap0, 8), Hex(fields.dwMap2, 8), Hex(fields.dwConfig0, 8), fields.strBinName,
                   fields.strSpiName.isEmpty() ? QString() : QStringLiteral(", spiflash_filename ") + fields.strSpiName),
          fields.strProblem);
    // The part number and the customer are already set, but bValuesRead stays false and no words
    // or images are listed.
    if (!fields.bBlockRead)
        return true;
    pForm->bValuesRead = true;
    pForm->words = {fields.dwConfig0};
    // The form states Config0 twice, in the block and in the option list. An option list without
    // it fails just as one with another value does.
    Check(pForm->findings, QStringLiteral("block"), fields.bStatedConfig0 && fields.dwStatedConfig0 == fields.dwConfig0,
          QStringLiteral("c0 equals the Config0 of the option list"),
          QStringLiteral("c0 %1 but the option list states Config0 %2")
              .arg(Hex(fields.dwConfig0, 8),
                   fields.bStatedConfig0 ? Hex(fields.dwStatedConfig0, 8) : QStringLiteral("nothing")));
    // The block gives bare file names, which serve both as the stated path and as the member's
    // name in the archive. The false marks an image without a CRC-32, so CheckArchive compares its
    // full byte sum alone.
    StatedImage aprom{QStringLiteral("APROM"), fields.strBinName, fields.strBinName, fields.dwApromSum, false, 0};
    pForm->images.append(aprom);
    if (!fields.strSpiName.isEmpty())
        pForm->images.append({QStringLiteral("SPI Flash"), fields.strSpiName, fields.strSpiName, fields.dwSpiSum, false, 0});
    // The SPI flash checksum is asked for only when the block names an SPI flash file.
    if (!fields.bApromSum || (!fields.strSpiName.isEmpty() && !fields.bSpiSum))
        Add(pForm->findings, QStringLiteral("form"), OrderFinding::Failed,
            QStringLiteral("a checksum line of the images the block names is missing"));
    CheckAgainstWriter(file, fields, pForm);
    return true;
}

// ---------------------------------------------------------------------------
// Archive and read-me

// The largest member the archive of this chip's order may hold: its largest
// memory; for a part the chip data does not know, a bound no chip reaches.
quint64 MemberLimit(const std::optional<ChipFacts>& facts)
{
    if (!facts)
        return kNoChipHasMore;
    // One bound for the whole archive: a chip with 128 KB of APROM, 4 KB of LDROM and no SPI flash
    // gives 128 KB. The finer limit for each image is applied in CheckArchive.
    const quint64 nLargest = std::max({quint64(facts->apromSize), quint64(facts->ldromSize),
                                       quint64(facts->spiFlashSize)});
    // Sizes that are all 0 would forbid every member, so they are treated like an unknown chip.
    return nLargest == 0 ? kNoChipHasMore : nLargest;
}

// The chip's limit for the image a form states under label; 0 when the chip
// or the label is unknown (the archive's overall bound still holds then).
quint64 StatedImageLimit(const std::optional<ChipFacts>& facts, const QString& strLabel)
{
    if (!facts)
        return 0;
    // The image is found again by its label. ReadVX36 writes its labels out as literals, so they
    // must stay equal to the texts of OrderImageLabel; otherwise the limit is 0 and CheckArchive
    // skips the size check.
    for (int i = 0; i < kOrderImageCount; ++i)
        if (OrderImageLabel(OrderImage(i)) == strLabel)
            return ImageLimit(*facts, OrderImage(i));
    return 0;
}

// The archive beside the form at strFormPath.
QString ArchivePathOf(const QString& strFormPath)
{
    // Made absolute first, so that a relative and an absolute path to the same form give the same
    // text; TakeEarlyRun compares these texts.
    const QString strAbsolute = QFileInfo(strFormPath).absoluteFilePath();
    return QFileInfo(strAbsolute).absolutePath() + QLatin1Char('/') + ArchiveNameFor(strAbsolute);
}

// Compares the names both ways, members against images and images against members, and then the
// size and sums of each image found. *pMembers receives what was listed even when the archive
// fails its test.
void CheckArchive(const OrderForm& form, const std::optional<ChipFacts>& facts, ArchiveExtraction& extraction,
                  MemberBytes bytes, QList<OrderFinding>& findings, QList<ArchiveMember>* pMembers)
{
    ArchiveContents contents = extraction.Contents(bytes);
    *pMembers = contents.members;
    const QString strCheck = QStringLiteral("archive");
    if (!contents.bTested || !contents.bListed) {
        Add(findings, strCheck, OrderFinding::Failed, contents.strProblem);
        return;
    }
    Add(findings, strCheck, OrderFinding::Ok, QStringLiteral("%1 passes the archiver's test").arg(ArchiveNameFor(form.strPath)));
    // With no image names to compare, each member would look like a stray one. The form's own
    // failure is already among the findings, so this is only noted.
    if (!form.bValuesRead) {
        Add(findings, strCheck, OrderFinding::Info,
            QStringLiteral("its %1 member(s) are not compared: the form names no images that can be read")
                .arg(contents.members.size()));
        return;
    }
    QSet<QString> expected;
    for (const StatedImage& image : form.images)
        expected.insert(image.strArchiveName);
    // Speaks of names alone: a member that is too large or has the wrong sum leaves it true, and
    // its own finding reports that.
    bool bExact = true;
    for (const ArchiveMember& member : contents.members)
        if (!expected.contains(member.strName)) {
            bExact = false;
            Add(findings, strCheck, OrderFinding::Failed,
                QStringLiteral("holds %1, which the form does not name").arg(member.strName));
        }
    for (const StatedImage& image : form.images) {
        const auto member = std::find_if(contents.members.begin(), contents.members.end(),
                                         [&](const ArchiveMember& m) { return m.strName == image.strArchiveName; });
        const QString strImageCheck = QStringLiteral("image %1").arg(image.strLabel);
        // A folder under the expected name counts as missing, since it holds no image bytes to
        // compare.
        if (member == contents.members.end() || member->bFolder) {
            bExact = false;
            Add(findings, strImageCheck, OrderFinding::Failed,
                QStringLiteral("the archive has no %1, which the form names").arg(image.strArchiveName));
            continue;
        }
        // Checksums can be made to match anything; the memory cannot hold more.
        const quint64 nLimit = StatedImageLimit(facts, image.strLabel);
        // An image over its limit gets this one finding and its sums are not compared. A limit of
        // 0 means it is not known, so nothing is refused for its size.
        if (nLimit != 0 && member->nListedSize > nLimit) {
            Add(findings, strImageCheck, OrderFinding::Failed,
                QStringLiteral("%1 is %2 bytes, more than the %3 bytes the chip's %4 holds")
                    .arg(image.strArchiveName)
                    .arg(member->nListedSize)
                    .arg(nLimit)
                    .arg(image.strLabel));
            continue;
        }
        const quint32 dwSum = member->dwByteSum;
        // Template forms state the low 16 bits of the byte sum, VX36 forms the whole sum. A sum of
        // 0x0123ABCD is thus compared and shown as 0xABCD for the first and as 0x123ABCD for the
        // second, where six digits are only the least width.
        const quint32 dwStatedSum = image.bCrc ? (dwSum & 0xFFFF) : dwSum;
        const int nSumDigits = image.bCrc ? 4 : 6;
        const quint32 dwCrc = member->dwCrc32;
        const bool bSumOk = dwStatedSum == image.dwSum;
        // A form that states no CRC-32 passes this part, so its checksum alone decides.
        const bool bCrcOk = !image.bCrc || dwCrc == image.dwCrc;
        QString strOk = QStringLiteral("%1: %2 bytes, checksum %3").arg(image.strArchiveName).arg(member->nListedSize).arg(Hex(dwStatedSum, nSumDigits));
        if (image.bCrc)
            strOk += QStringLiteral(", CRC-32 %1").arg(Hex(dwCrc, 8));
        strOk += QStringLiteral(", as the form states");
        QString strFailed = QStringLiteral("%1 in the archive has checksum %2").arg(image.strArchiveName, Hex(dwStatedSum, nSumDigits));
        if (image.bCrc)
            strFailed += QStringLiteral(" and CRC-32 %1").arg(Hex(dwCrc, 8));
        strFailed += QStringLiteral(", but the form states %1").arg(Hex(image.dwSum, nSumDigits));
        if (image.bCrc)
            strFailed += QStringLiteral(" and %1").arg(Hex(image.dwCrc, 8));
        Check(findings, strImageCheck, bSumOk && bCrcOk, strOk, strFailed);
    }
    // Said only if no member was unexpected and no named image was missing.
    if (bExact)
        Add(findings, strCheck, OrderFinding::Ok,
            QStringLiteral("holds exactly the %1 image(s) the form names").arg(form.images.size()));
}

void CheckReadme(const OrderForm& form, QList<OrderFinding>& findings)
{
    const QString strCheck = QStringLiteral("read-me");
    const QString strPath = ReadmePathFor(form.strPath);
    QByteArray text;
    QString strReason;
    // Looked at before the read so that a read-me that is not there is called missing rather than
    // unreadable.
    if (!QFileInfo::exists(strPath)) {
        Add(findings, strCheck, OrderFinding::Failed, QStringLiteral("%1 is missing").arg(QFileInfo(strPath).fileName()));
        return;
    }
    if (!ReadRegularFile(strPath, kTextFileLimit, &text, &strReason)) {
        Add(findings, strCheck, OrderFinding::Failed,
            QStringLiteral("cannot read the read-me: %1").arg(strReason));
        return;
    }
    // Only this comparison can pass the read-me: it must equal, byte for byte, what ReadmeBytes
    // makes for this form. Everything below just finds the most useful reason for the failure.
    if (text == ReadmeBytes(form.strPath)) {
        Add(findings, strCheck, OrderFinding::Ok,
            QStringLiteral("%1 names %2 and %3").arg(QFileInfo(strPath).fileName(), ArchiveNameFor(form.strPath),
                                                    QFileInfo(form.strPath).fileName()));
        return;
    }
    static const QRegularExpression pattern(
        QStringLiteral("^(.*) archived all required binary files\\..*Please send (.*) and (.*) to Corvane"),
        QRegularExpression::DotMatchesEverythingOption);
    // The captures are the archive, the form and the archive again, in the order the text names
    // them. The dot also matches line breaks, because the two sentences may be lines apart.
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(text));
    if (!match.hasMatch()) {
        Add(findings, strCheck, OrderFinding::Failed, QStringLiteral("%1 is not the read-me of an order").arg(QFileInfo(strPath).fileName()));
        return;
    }
    const QString strArchive = ArchiveNameFor(form.strPath);
    // The archive's name is checked in both places, and the message quotes the first that is
    // wrong. If all three names are right, the change lies in the remaining text.
    if (match.captured(1) != strArchive || match.captured(3) != strArchive)
        Add(findings, strCheck, OrderFinding::Failed,
            QStringLiteral("names the archive %1 instead of %2").arg(match.captured(1) != strArchive ? match.captured(1) : match.captured(3), strArchive));
    else if (match.captured(2) != QFileInfo(form.strPath).fileName())
        Add(findings, strCheck, OrderFinding::Failed,
            QStringLiteral("names the form %1 instead of %2").arg(match.captured(2), QFileInfo(form.strPath).fileName()));
    else
        Add(findings, strCheck, OrderFinding::Failed, QStringLiteral("its text was changed"));
}

// Bits no option sets hold fixed values; one that differs is named, since
// neither the options nor the form's text show it.
void CheckReservedBits(const StatedOptions& options, QList<OrderFinding>& findings)
{
    // There is one mask for each configuration word, and its index is the number shown. A mask of
    // 0x00000300 at index 1 is reported as "Config1 bits 0x00000300"; a mask of 0 gives no
    // finding.
    for (int i = 0; i < options.notAtFixedValue.size(); ++i)
        if (options.notAtFixedValue.at(i) != 0)
            Add(findings, QStringLiteral("reserved bits"), OrderFinding::Failed,
                QStringLiteral("Config%1 bits %2 belong to no option and are not at their fixed value")
                    .arg(i)
                    .arg(Hex(options.notAtFixedValue.at(i), 8)));
}

} // namespace

OrderForm ReadOrderForm(const QString& strFormPath)
{
    OrderForm form;
    form.strPath = QFileInfo(strFormPath).absoluteFilePath();
    QByteArray file;
    QString strReason;
    // The read is held to kTextFileLimit, so a huge file given as a form is not loaded whole. On
    // failure the form comes back with this finding alone.
    if (!ReadRegularFile(strFormPath, kTextFileLimit, &file, &strReason)) {
        Add(form.findings, QStringLiteral("form"), OrderFinding::Failed,
            QStringLiteral("cannot read the form: %1").arg(strReason));
        return form;
    }
    return ReadOrderFormBytes(file, strFormPath);
}

OrderForm ReadOrderFormBytes(const QByteArray& file, const QString& strFormPath)
{
    OrderForm form;
    form.strPath = QFileInfo(strFormPath).absoluteFilePath();
    // The VX36 test comes first because it only searches the bytes at hand, while the template
    // reader may have to run the archiver. Once a VX36 block is found, the templates are not
    // loaded at all.
    if (!ReadVX36(file, &form) && !ReadTemplateForm(file, &form)) {
        form.kind = OrderForm::NotAnOrder;
        Add(form.findings, QStringLiteral("form"), OrderFinding::Failed,
            QStringLiteral("%1 is not an order form: it has neither a trailer line, nor the VX36 block, nor the text of "
                           "a form template")
                .arg(strFormPath));
    }
    return form;
}

namespace {

// The options the stated words select on the chip the form names, once the
// chip data has described it.
bool DecodeOnChip(const OrderForm& form, const ChipDescription& chip, StatedOptions* pOptions, QString* pError)
{
    // The words are decoded by the named chip's layout, so a form of another family must stop
    // here; its bits would otherwise be read as options they do not stand for.
    if (chip.facts.family != form.strFamily) {
        *pError = QStringLiteral("%1 is a chip of family %2, not %3").arg(form.strPartNo, chip.facts.family, form.strFamily);
        return false;
    }
    // Decode is reached only with the number of words the family takes. A VX36 form states one
    // word and a template form up to two. *pOptions is not touched when either test fails.
    if (form.words.size() != chip.family->wordCount) {
        *pError = QStringLiteral("the form states %1 configuration word(s); %2 takes %3")
                      .arg(form.words.size())
                      .arg(form.strPartNo)
                      .arg(chip.family->wordCount);
        return false;
    }
    pOptions->family = chip.family;
    pOptions->offered = OfferedOptions(*chip.family, chip.facts);
    // Besides the values, this fills notAtFixedValue, which CheckReservedBits turns into findings.
    pOptions->values = Decode(*chip.family, chip.facts, form.words, &pOptions->notAtFixedValue);
    return true;
}

} // namespace

bool DecodeStatedOptions(const OrderForm& form, StatedOptions* pOptions, QString* pError)
{
    ChipDescription chip;
    // The chip must be described before its facts can be compared with the form; *pError comes
    // from whichever of the two steps failed.
    return DescribeChip(form.strPartNo, &chip, pError) && DecodeOnChip(form, chip, pOptions, pError);
}

struct EarlyVerification::Run
{
    // The archive's path as ArchivePathOf makes it; a verification finds the run by this text.
    QString strArchive;
    std::unique_ptr<ArchiveExtraction> extraction;  // null once taken
};

namespace {

// Guards g_pEarly and also the extraction inside the run it points to, since taking the run
// empties that pointer.
QMutex g_earlyMutex;
// Not owned: it points into the newest EarlyVerification, whose destructor resets it. A newer
// object replaces an older one here, and the older run can then no longer be taken.
EarlyVerification::Run* g_pEarly = nullptr;

// The run started early for strArchive, if there is one no one took yet.
std::unique_ptr<ArchiveExtraction> TakeEarlyRun(const QString& strArchive)
{
    const QMutexLocker lock(&g_earlyMutex);
    if (g_pEarly == nullptr || g_pEarly->strArchive != strArchive)
        return nullptr;
    // Moved out, so one verification gets the run. A second one for the same archive receives null
    // and starts its own.
    return std::move(g_pEarly->extraction);
}

} // namespace

EarlyVerification::EarlyVerification(const QString& strFormPath)
    : m_pRun(std::make_unique<Run>())
{
    m_pRun->strArchive = ArchivePathOf(strFormPath);
    // The form has not been read yet, so the wide bound applies until VerifyOrder narrows it. The
    // run is complete before the pointer is published below, so another thread cannot meet it half
    // made.
    m_pRun->extraction = std::make_unique<ArchiveExtraction>(m_pRun->strArchive, kNoChipHasMore);
    const QMutexLocker lock(&g_earlyMutex);
    g_pEarly = m_pRun.get();
}

EarlyVerification::~EarlyVerification()
{
    const QMutexLocker lock(&g_earlyMutex);
    // A newer EarlyVerification may have taken the place, and its run must stay. m_pRun is
    // destroyed only after this body, so the pointer is gone before the run it points to.
    if (g_pEarly == m_pRun.get())
        g_pEarly = nullptr;
}

OrderVerdict VerifyOrder(const QString& strFormPath, MemberBytes bytes)
{
    // The archiver's run is the longest step: it starts before the form is
    // read (or earlier still, by an EarlyVerification), held to a bound no
    // chip reaches until the form names the chip.
    const QString strArchive = ArchivePathOf(strFormPath);
    std::unique_ptr<ArchiveExtraction> pExtraction = TakeEarlyRun(strArchive);
    if (!pExtraction)
        pExtraction = std::make_unique<ArchiveExtraction>(strArchive, kNoChipHasMore);
    ArchiveExtraction& extraction = *pExtraction;
    OrderVerdict verdict;
    verdict.form = ReadOrderForm(strFormPath);
    // The verdict starts with the form's findings, and the later checks add to this list only;
    // form.findings keeps just what reading the form found.
    verdict.findings = verdict.form.findings;
    // Without an order form there is no chip, archive or read-me to hold against it, so the
    // verdict ends here.
    if (verdict.form.kind == OrderForm::NotAnOrder)
        return verdict;
    // The chip data is read once, for the options and for the archive's checks.
    ChipDescription chip;
    QString strError;
    const bool bDescribed = DescribeChip(verdict.form.strPartNo, &chip, &strError);
    const std::optional<ChipFacts> facts = bDescribed ? std::optional<ChipFacts>(chip.facts) : std::nullopt;
    // Narrows the bound before CheckArchive asks for the contents. With an unknown chip it stays
    // at kNoChipHasMore.
    extraction.HoldMembersTo(MemberLimit(facts));

    // strError tells why the chip could not be described or, if it was, why the words do not fit
    // it. A form without a part number gets no option finding at all.
    if (!verdict.form.strPartNo.isEmpty() && bDescribed && DecodeOnChip(verdict.form, chip, &verdict.options, &strError)) {
        // Listed in the order the family offers them, as information that does not affect the exit
        // code. A value that decodes to nothing is shown as such instead of being left out.
        for (const FamilyOption* option : verdict.options.offered) {
            const QString strValue = verdict.options.values.value(option->key);
            Add(verdict.findings, QStringLiteral("option"), OrderFinding::Info,
                QStringLiteral("%1 = %2").arg(option->key, strValue.isEmpty() ? QStringLiteral("(no value of the list)")
                                                                             : ChoiceText(*option, strValue)));
        }
        CheckReservedBits(verdict.options, verdict.findings);
    } else if (!verdict.form.strPartNo.isEmpty()) {
        Add(verdict.findings, QStringLiteral("option"), OrderFinding::Failed,
            QStringLiteral("the words cannot be read as options: %1").arg(strError));
    }
    // Runs even when the options could not be read, so one verification reports the archive's and
    // the read-me's problems as well.
    CheckArchive(verdict.form, facts, extraction, bytes, verdict.findings, &verdict.members);
    CheckReadme(verdict.form, verdict.findings);
    // Only Failed findings count; Info ones, such as the options or members that were not
    // compared, leave the exit code at 0.
    const bool bFailed = std::any_of(verdict.findings.begin(), verdict.findings.end(),
                                     [](const OrderFinding& f) { return f.result == OrderFinding::Failed; });
    verdict.nExit = bFailed ? 1 : 0;
    return verdict;
}
