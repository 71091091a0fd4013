/*
 * Answers each question by looking up keys in chip property items at the time of the call, so no
 * result is kept here. The delivery's own item, found under the key that KestraAppConfig gives for
 * the module folder, lists the offered chips, while a chip's own item, found under its name, tells
 * which customers may have it and which memories it has. ChipDataReadable belongs before these
 * questions, since an unreadable file would otherwise look like a chip that is not offered.
 */
#include "ChipDelivery.h"

#include "ChipItemRegistry.h"
#include "CustomerName.h"
#include "ItemProperty.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"

#include <QStringList>

namespace {

QStringList StringList(I_ItemProperty* item, const QString& key)
{
    QStringList list;
    int count = 0;
    // A null item or a missing key both end as an empty list, so callers need no check of their
    // own.
    const QString* values = item ? item->GetStringList(key, &count) : nullptr;
    for (int i = 0; values && i < count; ++i)
        list.append(values[i]);
    return list;
}

// An empty list admits everyone; else the name must begin with an entry
// (ignoring case), and an empty entry admits every name.
bool IsOfferedTo(const QStringList& dedicatedFor, const QString& customer)
{
    if (dedicatedFor.isEmpty())
        return true;
    for (const QString& entry : dedicatedFor)
        if (customer.startsWith(entry, Qt::CaseInsensitive))
            return true;
    return false;
}

QString ChipDataPath()
{
    return JoinPath(ModuleFolder(), {QStringLiteral("ChipProperty.cfg")});
}

// The delivery's own section, from the registry's one reading of the chip
// data per process.
I_ItemProperty* DeliveryItem()
{
    return GetChipItem(KestraAppConfig(ModuleFolder()));
}

} // namespace

bool ChipDataReadable(QString* error)
{
    if (DeliveryItem()->IsValid() != 0)
        return true;
    // Only a failure reads the file once more, for its reason.
    C_ItemProperty root(KestraAppConfig(ModuleFolder()), ChipDataPath());
    if (root.IsValid() != 0)
        return true;
    *error = QStringLiteral("the chip data %1 cannot be read or is damaged%2")
                 .arg(ChipDataPath(), root.GetErrorText().isEmpty() ? QString() : QStringLiteral(": ") + root.GetErrorText());
    return false;
}

QString OfferedChipName(const QString& chip)
{
    // A listed name that matches but is closed to this customer does not end the search; a later
    // entry may still match. The list's spelling is returned, so "vx31b32f" gives "VX31B32F" when
    // the list has it so.
    for (const QString& listed : StringList(DeliveryItem(), QStringLiteral("AvailableChips")))
        if (listed.compare(chip, Qt::CaseInsensitive) == 0
            && IsOfferedTo(StringList(GetChipItem(listed), QStringLiteral("DedicatedChipFor")), GetCustomerName()))
            return listed;
    return QString();
}

bool ChipHasMemory(const QString& chip, OrderImage image)
{
    I_ItemProperty* item = GetChipItem(chip);
    switch (image) {
    case OrderImage::Aprom:
        return true;
    case OrderImage::Ldrom:
        return item->GetBool(QStringLiteral("LDROM")) != 0;
    case OrderImage::DataFlash:
        return item->GetBool(QStringLiteral("HasDataFlash")) != 0;
    case OrderImage::SpiFlash:
        return item->GetBool(QStringLiteral("HasEmbeddedSPIF")) != 0;
    }
    return false;
}

QString FixedCustomerName()
{
    const QString name = GetCustomerName();
    // An empty name cannot be told from an editable one by the result: both leave the caller
    // without a fixed name.
    if (name.isEmpty() || KestraCustomerEditable(ModuleFolder()) != 0)
        return QString();
    return name;
}
