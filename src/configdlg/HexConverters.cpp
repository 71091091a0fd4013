/*
 * Moves a masked field between a configuration word and its hexadecimal text; the returned lambdas
 * hold the mask by value, so they stay valid after the call.
 */
#include "HexConverters.h"

#include "ChipDefaults.h"

QString ToHexText(quint32 dwWord, quint32 dwMask)
{
    return QStringLiteral("%1").arg(dwWord & dwMask, 8, 16, QLatin1Char('0')).toUpper();
}

quint32 FromHexText(const QString& strText, quint32 dwWord, quint32 dwMask)
{
    // Text "12" over word 0xAABBCCDD with mask 0xFF gives 0xAABBCC12.
    return (ParseHexWord(strText) & dwMask) | (dwWord & ~dwMask);
}

VarToWordConverter HexToWordConverter(quint32 dwMask)
{
    return [dwMask](const QString& strText, quint32 dwWord) { return FromHexText(strText, dwWord, dwMask); };
}

VarToTextConverter HexToTextConverter(quint32 dwMask)
{
    return [dwMask](quint32 dwWord) { return ToHexText(dwWord, dwMask); };
}
