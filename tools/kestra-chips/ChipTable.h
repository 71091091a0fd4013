#pragma once
// One row per chip of the chip list, as kestra-chips prints it.

#include <QString>
#include <QStringList>

#include <vector>

class I_ItemProperty;

struct ChipRow {
    QString name;
    QString family;   // empty when the chip belongs to none of the families
    QString aprom;
    QString ldrom;
    QString dataFlash;
    QString spiFlash;
    QString notes;
    bool valid = false;
};

// The family key a chip belongs to: the first of the families, in the order
// the wizard tests them, that the item IsA; with "/F065" for such VX36 parts.
QString ChipFamily(I_ItemProperty* chip);

ChipRow DescribeChip(const QString& name, I_ItemProperty* chip);

// Aligned columns with a heading line.
QString FormatChipTable(const std::vector<ChipRow>& rows);

// "16 KB", "1.5 KB", "100 B".
QString FormatSize(quint32 bytes);
