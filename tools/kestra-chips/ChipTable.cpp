#include "ChipTable.h"

#include "ChipFamilies.h"
#include "ItemProperty.h"

#include <algorithm>

namespace {

// The size a key states, in bytes after dividing by unitsPerByte; "unknown"
// when the chip does not state it (or not as a number), never the missing
// value's all-ones read as a size.
QString SizeOf(I_ItemProperty* chip, const QString& key, quint32 unitsPerByte = 1)
{
    int ok = 0;
    const quint32 value = chip->TryGetUInt(key, &ok);
    return ok ? FormatSize(value / unitsPerByte) : QStringLiteral("unknown");
}

QString SizeOrDash(bool present, const QString& size)
{
    return present ? size : QStringLiteral("-");
}

QString Notes(I_ItemProperty* chip)
{
    QStringList notes;
    if (chip->GetBool(QStringLiteral("IsOTP")))
        notes << QStringLiteral("OTP");
    if (const QString* code = chip->GetString(QStringLiteral("CustomerCodeChip")))
        notes << QStringLiteral("customer code %1").arg(*code);
    int count = 0;
    const QString* customers = chip->GetStringList(QStringLiteral("DedicatedChipFor"), &count);
    if (count > 0)
        notes << QStringLiteral("only for %1").arg(QStringList(customers, customers + count).join(u'/'));
    return notes.join(QStringLiteral(", "));
}

} // namespace

QString FormatSize(quint32 bytes)
{
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024.0, 0, 'f', 1);
    return QStringLiteral("%1 B").arg(bytes);
}

QString ChipFamily(I_ItemProperty* chip)
{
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
    if (!row.valid) {
        row.notes = QStringLiteral("not in the chip property file");
        return row;
    }
    row.family = ChipFamily(chip);
    row.aprom = SizeOf(chip, QStringLiteral("ApRomSize"));
    row.ldrom = SizeOrDash(chip->GetBool(QStringLiteral("LDROM")), SizeOf(chip, QStringLiteral("LdRomSize")));
    // Data flash is carved out of the APROM space, so APROM bounds it.
    row.dataFlash = chip->GetBool(QStringLiteral("HasDataFlash"))
        ? QStringLiteral("in APROM, up to %1").arg(row.aprom)
        : QStringLiteral("-");
    // The embedded SPI flash size is stated in bits.
    row.spiFlash = SizeOrDash(chip->GetBool(QStringLiteral("HasEmbeddedSPIF")),
                              SizeOf(chip, QStringLiteral("EmbeddedSPIFSize"), 8));
    row.notes = Notes(chip);
    return row;
}

QString FormatChipTable(const std::vector<ChipRow>& rows)
{
    const QStringList heading = {QStringLiteral("Chip"), QStringLiteral("Family"), QStringLiteral("APROM"),
                                 QStringLiteral("LDROM"), QStringLiteral("Data flash"),
                                 QStringLiteral("SPI flash"), QStringLiteral("Notes")};
    std::vector<QStringList> lines{heading};
    for (const ChipRow& row : rows)
        lines.push_back({row.name, row.family.isEmpty() ? QStringLiteral("?") : row.family, row.aprom,
                         row.ldrom, row.dataFlash, row.spiFlash, row.notes});
    std::vector<qsizetype> widths(heading.size(), 0);
    for (const QStringList& line : lines) {
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[i] = std::max(widths[i], line[i].size());
    }
    QString text;
    for (const QStringList& line : lines) {
        QString out;
        for (qsizetype i = 0; i < line.size(); ++i)
            out += i + 1 < line.size() ? line[i].leftJustified(widths[i] + 2) : line[i];
        text += out.trimmed() + u'\n';
    }
    return text;
}
