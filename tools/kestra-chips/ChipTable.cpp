/*
 * Turns the properties of one chip into a plain ChipRow and renders a list of such rows as aligned
 * text or as JSON. DescribeChip copies what it needs out of the property item, so both renderers
 * work from the rows alone and do not go back to the chip. A row that is not valid carries only
 * its name, and each renderer tests that first. LDROM and SPI flash have three states: absent,
 * present with a size, and present with an unknown size. The optional holds the first distinction
 * and the matching Unknown flag the second, so the two must be read together.
 */
#include "ChipTable.h"

#include "ChipFamilies.h"
#include "ItemProperty.h"

#include <QJsonArray>

#include <algorithm>

namespace {

// The bytes argument is evaluated even when the memory is absent, so a StatedSize call passed here
// still sets its unknown flag. Whoever reads that flag has to test the optional first.
std::optional<quint32> SizeIf(bool present, quint32 bytes)
{
    return present ? std::optional<quint32>(bytes) : std::nullopt;
}

// An absent memory gives a dash whatever its flag says. The APROM size is a plain number and
// converts to a filled optional, so its column shows a size or "unknown" but no dash.
QString SizeOrDash(const std::optional<quint32>& bytes, bool unknown)
{
    if (bytes && unknown)
        return QStringLiteral("unknown");
    return bytes ? FormatSize(*bytes) : QStringLiteral("-");
}

// The size a key states, divided by unitsPerByte; *unknown when the chip does
// not state it as a number.
quint32 StatedSize(I_ItemProperty* chip, const QString& key, bool* unknown, quint32 unitsPerByte = 1)
{
    int ok = 0;
    const quint32 value = chip->TryGetUInt(key, &ok);
    *unknown = !ok;
    // Whole-number division: with 8 units per byte, 4194304 bits become 524288 bytes, which
    // FormatSize prints as "512 KB". The 0 for an unstated size is only a filler; the flag tells
    // it from a stated 0.
    return ok ? value / unitsPerByte : 0;
}

QString Notes(const ChipRow& row)
{
    if (!row.valid)
        return QStringLiteral("not in the chip property file");
    QStringList notes;
    if (row.otp)
        notes << QStringLiteral("OTP");
    if (!row.customerCode.isEmpty())
        notes << QStringLiteral("customer code %1").arg(row.customerCode);
    if (!row.onlyFor.isEmpty())
        notes << QStringLiteral("only for %1").arg(row.onlyFor.join(u'/'));
    return notes.join(QStringLiteral(", "));
}

// Both branches return one cell per heading of FormatChipTable, in the same order. The widths
// there are indexed by cell, so a longer line would run past them.
QStringList TableLine(const ChipRow& row)
{
    if (!row.valid)
        return {row.name, QStringLiteral("?"), QString(), QString(), QString(), QString(), Notes(row)};
    return {row.name,
            row.family.isEmpty() ? QStringLiteral("?") : row.family,
            SizeOrDash(row.aprom, row.apromUnknown),
            SizeOrDash(row.ldrom, row.ldromUnknown),
            row.dataFlash ? QStringLiteral("in APROM, up to %1").arg(SizeOrDash(row.aprom, row.apromUnknown))
                          : QStringLiteral("-"),
            SizeOrDash(row.spiFlash, row.spiFlashUnknown),
            Notes(row)};
}

// An unknown size is null.
void AddSize(QJsonObject* memories, const QString& key, const std::optional<quint32>& bytes, bool unknown)
{
    // An absent memory gets no key at all, which a program can tell from a key whose "bytes" is
    // null.
    if (bytes)
        memories->insert(key, QJsonObject{{QStringLiteral("bytes"), unknown ? QJsonValue() : QJsonValue(qint64(*bytes))}});
}

QJsonObject ChipJson(const ChipRow& row)
{
    QJsonObject chip{{QStringLiteral("name"), row.name},
                     {QStringLiteral("inChipFile"), row.valid}};
    // The remaining keys are left out rather than filled with the zeros and false values of an
    // unread row.
    if (!row.valid)
        return chip;
    chip.insert(QStringLiteral("family"), row.family.isEmpty() ? QJsonValue() : QJsonValue(row.family));
    QJsonObject memories;
    AddSize(&memories, QStringLiteral("aprom"), row.aprom, row.apromUnknown);
    AddSize(&memories, QStringLiteral("ldrom"), row.ldrom, row.ldromUnknown);
    if (row.dataFlash)
        memories.insert(QStringLiteral("dataFlash"),
                        QJsonObject{{QStringLiteral("insideAprom"), true},
                                    {QStringLiteral("maxBytes"), row.apromUnknown ? QJsonValue() : QJsonValue(qint64(row.aprom))}});
    AddSize(&memories, QStringLiteral("spiFlash"), row.spiFlash, row.spiFlashUnknown);
    chip.insert(QStringLiteral("memories"), memories);
    chip.insert(QStringLiteral("otp"), row.otp);
    if (!row.customerCode.isEmpty())
        chip.insert(QStringLiteral("customerCode"), row.customerCode);
    if (!row.onlyFor.isEmpty())
        chip.insert(QStringLiteral("onlyFor"), QJsonArray::fromStringList(row.onlyFor));
    return chip;
}

} // namespace

QString FormatSize(quint32 bytes)
{
    // 16384 gives "16 KB", 1536 fails this test and gives "1.5 KB" below, 1000 gives "1000 B". The
    // single decimal rounds, so 1025 prints as "1.0 KB".
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 B").arg(bytes);
}

QString ChipFamily(I_ItemProperty* chip)
{
    // The suffix is added only once the family is settled as VX36; an F065 part that matched
    // another family first keeps that family's plain key.
    const QString key = ChipFamilyOf(chip);
    if (key == QLatin1String("VX36") && chip->IsA(QStringLiteral("F065")))
        return QStringLiteral("VX36/F065");
    return key;
}

ChipRow DescribeChip(const QString& name, I_ItemProperty* chip)
{
    ChipRow row;
    row.name = name;
    row.valid = chip->IsValid();
    if (!row.valid)
        return row;
    row.family = ChipFamily(chip);
    row.aprom = StatedSize(chip, QStringLiteral("ApRomSize"), &row.apromUnknown);
    row.ldrom = SizeIf(chip->GetBool(QStringLiteral("LDROM")),
                       StatedSize(chip, QStringLiteral("LdRomSize"), &row.ldromUnknown));
    row.dataFlash = chip->GetBool(QStringLiteral("HasDataFlash"));
    // The chip file gives the SPI flash in bits.
    row.spiFlash = SizeIf(chip->GetBool(QStringLiteral("HasEmbeddedSPIF")),
                          StatedSize(chip, QStringLiteral("EmbeddedSPIFSize"), &row.spiFlashUnknown, 8));
    row.otp = chip->GetBool(QStringLiteral("IsOTP"));
    if (const QString* code = chip->GetString(QStringLiteral("CustomerCodeChip")))
        row.customerCode = *code;
    int count = 0;
    const QString* customers = chip->GetStringList(QStringLiteral("DedicatedChipFor"), &count);
    // The count guards the pointer arithmetic: without customers the returned pointer is not
    // touched.
    if (count > 0)
        row.onlyFor = QStringList(customers, customers + count);
    return row;
}

QString FormatChipTable(const std::vector<ChipRow>& rows)
{
    const QStringList heading = {QStringLiteral("Chip"), QStringLiteral("Family"), QStringLiteral("APROM"),
                                 QStringLiteral("LDROM"), QStringLiteral("Data flash"),
                                 QStringLiteral("SPI flash"), QStringLiteral("Notes")};
    std::vector<QStringList> lines{heading};
    for (const ChipRow& row : rows)
        lines.push_back(TableLine(row));
    std::vector<qsizetype> widths(heading.size(), 0);
    for (const QStringList& line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    }
    QString text;
    for (const QStringList& line : lines) {
        QString out;
        // Each cell but the last is padded to its column width plus two blanks. trimmed() then
        // drops the blanks left at the end when the Notes cell is empty.
        for (qsizetype i = 0; i < line.size(); ++i)
            out += i + 1 < line.size() ? line[i].leftJustified(widths[i] + 2) : line[i];
        text += out.trimmed() + u'\n';
    }
    return text;
}

QJsonObject ChipTableJson(const std::vector<ChipRow>& rows, const QString& file, const QString& section)
{
    QJsonArray chips;
    for (const ChipRow& row : rows)
        chips.append(ChipJson(row));
    return {{QStringLiteral("schema"), QStringLiteral("kestra-chips/1")},
            {QStringLiteral("file"), file},
            {QStringLiteral("section"), section},
            {QStringLiteral("chips"), chips}};
}
