#include "ChipFacts.h"

#include "ChipDefaults.h"
#include "ChipFamilies.h"
#include "ChipItemRegistry.h"
#include "FamilyDescription.h"
#include "FormInfo.h"
#include "HexWord.h"
#include "ItemProperty.h"


namespace {

// A word as the chip data writes it: hexadecimal digits, "0x" optional. Any
// other text is damage, never a word of 0.
bool IsHexWord(const QString& text)
{
    return ReadHexWord(QStringView(text).trimmed(), HexPrefix::Allowed);
}

// The item's words of key, at most as many as a request carries; false when
// fewer than needed are there or one of them is no hexadecimal word.
bool ReadWords(I_ItemProperty* item, const char* key, int needed, QList<quint32>* words)
{
    int count = 0;
    const QString* values = item->GetStringList(QString::fromLatin1(key), &count);
    if (values == nullptr || count < needed)
        return false;
    count = qMin(count, int(FormInfo::kMaxWords));
    for (int i = 0; i < count; ++i)
    {
        if (!IsHexWord(values[i]))
            return false;
        words->append(ParseHexWord(values[i]));
    }
    return true;
}

bool ReadSize(I_ItemProperty* item, const char* key, quint32* size)
{
    int ok = 0;
    *size = item->TryGetUInt(QString::fromLatin1(key), &ok);
    return ok != 0;
}

// An optional address: left at -1 when the key is not there, damage when
// it is there but no number.
bool ReadBase(I_ItemProperty* item, const char* key, qint64* base)
{
    if (item->GetString(QString::fromLatin1(key)) == nullptr)
        return true;
    quint32 value = 0;
    if (!ReadSize(item, key, &value))
        return false;
    *base = value;
    return true;
}

} // namespace

bool LoadChipFacts(const QString& chip, ChipFacts* facts, QString* error)
{
    I_ItemProperty* item = GetChipItem(chip);
    if (item == nullptr || !item->IsValid())
    {
        *error = QStringLiteral("Fail to load chip info %1").arg(chip);
        return false;
    }
    const FamilyDescription* family = FindFamily(ChipFamilyOf(item));
    if (family == nullptr)
    {
        *error = QStringLiteral("Chip %1 belongs to no chip family.").arg(chip);
        return false;
    }

    ChipFacts read;
    read.name = chip;
    read.family = family->key;
    QStringList missing;
    if (!ReadSize(item, "ApRomSize", &read.apromSize))
        missing << QStringLiteral("\"ApRomSize\"");
    // A family that orders no LDROM image may leave its size out.
    if (!ReadSize(item, "LdRomSize", &read.ldromSize))
    {
        read.ldromSize = 0;
        if (family->images.contains(OrderImage::Ldrom))
            missing << QStringLiteral("\"LdRomSize\"");
    }
    read.hasSpiFlash = item->GetBool(QStringLiteral("HasEmbeddedSPIF")) != 0;
    quint32 spiBits = 0;
    if (read.hasSpiFlash && !ReadSize(item, "EmbeddedSPIFSize", &spiBits))
        missing << QStringLiteral("\"EmbeddedSPIFSize\"");
    read.spiFlashSize = read.hasSpiFlash ? spiBits / 8 : 0;  // the chip data gives bits
    if (!ReadWords(item, "DefaultCfg", family->wordCount, &read.defaultWords))
        missing << QStringLiteral("\"DefaultCfg\" (%1 hexadecimal words)").arg(family->wordCount);
    if (!ReadWords(item, "DefaultMap", family->mapWordCount, &read.mapWords) && family->mapWordCount > 0)
        missing << QStringLiteral("\"DefaultMap\" (%1 hexadecimal words)").arg(family->mapWordCount);
    const std::pair<const char*, qint64*> bases[] = {
        {"LdRomBase", &read.ldromBase}, {"DataFlashBase", &read.dataFlashBase}, {"SpiFlashBase", &read.spiFlashBase}};
    for (const auto& [key, base] : bases)
        if (!ReadBase(item, key, base))
            missing << QStringLiteral("\"%1\"").arg(QLatin1String(key));
    if (!missing.isEmpty())
    {
        *error = QStringLiteral("The chip data of %1 is damaged: %2 cannot be read.")
                     .arg(chip, missing.join(QStringLiteral(", ")));
        return false;
    }
    const QString* code = item->GetString(QStringLiteral("CustomerCodeChip"));
    read.customerCodeChip = code != nullptr ? *code : chip;
    *facts = read;
    return true;
}
