#pragma once
// One row per chip of the chip list, as kestra-chips prints it: an aligned
// table for people, a JSON document for programs.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>
#include <vector>

class I_ItemProperty;

struct ChipRow {
    QString name;
    QString family;   // empty when the chip belongs to none of the families
    bool valid = false;  // false: the chip is not in the chip property file
    quint32 aprom = 0;
    std::optional<quint32> ldrom;
    bool dataFlash = false;  // carved out of the APROM, so at most aprom bytes
    std::optional<quint32> spiFlash;
    // A memory the chip has but whose size it does not state (or not as a
    // number): shown as "unknown", never as the missing value read as a size.
    bool apromUnknown = false;
    bool ldromUnknown = false;
    bool spiFlashUnknown = false;
    bool otp = false;
    QString customerCode;
    QStringList onlyFor;  // the customers the chip is dedicated to
};

// The family key a chip belongs to: the first of the families, in the order
// the wizard tests them, that the item IsA; with "/F065" for such VX36 parts.
QString ChipFamily(I_ItemProperty* chip);

ChipRow DescribeChip(const QString& name, I_ItemProperty* chip);

// Aligned columns with a heading line.
QString FormatChipTable(const std::vector<ChipRow>& rows);

// The document of --json: "schema" "kestra-chips/1", the file and section
// read, and one object per chip with its sizes in bytes.
QJsonObject ChipTableJson(const std::vector<ChipRow>& rows, const QString& file, const QString& section);

// "16 KB", "1.5 KB", "100 B".
QString FormatSize(quint32 bytes);
