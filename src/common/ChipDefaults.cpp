/*
 * Builds a table of default records, one per chip, from text properties. FillChipDefaults walks
 * the chip names of the root item and resolves each through a lookup, MakeChipDefaults turns the
 * item found into a record, and ReadHexList passes each list value to ParseHexWord. No error is
 * reported: a missing list counts as empty, and text without digits reads as 0.
 */
#include "ChipDefaults.h"

#include "ChipItemRegistry.h"
#include "HexWord.h"
#include "ItemProperty.h"

#include <algorithm>

namespace
{

bool IsBlank(QChar ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u'\v' || ch == u'\f';
}

// Copies the hexadecimal words of a chip's list key into words, at most
// FormInfo::kMaxWords of them, and answers how many it copied.
qint32 ReadHexList(I_ItemProperty* pChip, const char* key, quint32* words)
{
    int nCount = 0;
    const QString* pValues = pChip->GetStringList(QString::fromLatin1(key), &nCount);
    if (pValues == nullptr)
        return 0;
    // Cut before the loop, so the count returned is also the number of words written.
    nCount = std::min(nCount, FormInfo::kMaxWords);
    for (int i = 0; i < nCount; ++i)
        words[i] = ParseHexWord(pValues[i]);
    return nCount;
}

} // namespace

quint32 ParseHexWord(const QString& strText)
{
    int pos = 0;
    const int length = strText.size();
    while (pos < length && IsBlank(strText[pos]))
        ++pos;
    bool bNegative = false;
    if (pos < length && (strText[pos] == u'+' || strText[pos] == u'-'))
    {
        bNegative = strText[pos] == u'-';
        ++pos;
    }
    // "0x" counts as a prefix only when a hex digit follows it.
    if (pos + 2 < length && strText[pos] == u'0' && (strText[pos + 1] == u'x' || strText[pos + 1] == u'X')
        && HexDigitValue(strText[pos + 2]) >= 0)
        pos += 2;

    quint64 value = 0;
    bool bOverflow = false;
    for (; pos < length; ++pos)
    {
        const int digit = HexDigitValue(strText[pos]);
        if (digit < 0)
            break;
        value = value * 16 + static_cast<quint64>(digit);
        // Clamping at every digit keeps value below 2^36 before this test, so the 64-bit sum
        // cannot wrap however many digits follow.
        if (value > 0xFFFFFFFFull)
        {
            bOverflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    // Decided before the sign is applied: -100000000 gives 0xFFFFFFFF, while -FFFFFFFF still fits
    // and gives 1.
    if (bOverflow)
        return 0xFFFFFFFFu;
    const quint32 word = static_cast<quint32>(value);
    return bNegative ? static_cast<quint32>(0u - word) : word;
}

FormInfo MakeChipDefaults(I_ItemProperty* pChip)
{
    FormInfo info;
    if (pChip == nullptr)
        return info;
    info.nConfigCount = ReadHexList(pChip, "DefaultCfg", info.dwConfig);
    info.nMapCount = ReadHexList(pChip, "DefaultMap", info.dwMap);
    return info;
}

void FillChipDefaults(ChipDefaultTable& table, I_ItemProperty* pRoot)
{
    FillChipDefaults(table, pRoot, [](const QString& chipName) { return GetChipItem(chipName); });
}

void FillChipDefaults(ChipDefaultTable& table, I_ItemProperty* pRoot, const ChipItemLookup& lookup)
{
    if (pRoot == nullptr)
        return;
    int nChips = 0;
    const QString* pChips = pRoot->GetStringList(QStringLiteral("AvailableChips"), &nChips);
    // A name listed twice keeps the later result, and entries for unlisted chips stay untouched. A
    // null item from lookup still stores a reset record.
    for (int i = 0; pChips != nullptr && i < nChips; ++i)
        table[pChips[i]] = MakeChipDefaults(lookup(pChips[i]));
}
