/*
 * Passes reads straight to one section of the per-user store, while each write first reads the
 * entry back and goes on only if it differs.
 */
#include "DeskSettings.h"

#include "KestraDeskResource.h"

#include <climits>

namespace {
const QString kSection = QString::fromLatin1(kKestraSection);
}

DeskSettings::DeskSettings() : m_store(QString::fromLatin1(kKestraDeskModule), UserSettings::Hold::ForLife) {}

QString DeskSettings::GetString(const QString& strEntry) const
{
    return m_store.GetProfileString(kSection, strEntry);
}

int DeskSettings::GetInt(const QString& strEntry, int nDefault) const
{
    return m_store.GetProfileInt(kSection, strEntry, nDefault);
}

void DeskSettings::WriteString(const QString& strEntry, const QString& strValue)
{
    // A null stored text means the entry is missing.
    const QString strStored = m_store.GetProfileString(kSection, strEntry);
    // Qt compares a null string equal to an empty one, so without the null test a first "" would
    // be skipped.
    if (!strStored.isNull() && strStored == strValue)
        return;
    m_store.WriteProfileString(kSection, strEntry, strValue.isNull() ? QStringLiteral("") : strValue);
}

void DeskSettings::WriteInt(const QString& strEntry, int nValue)
{
    // INT_MIN is never stored here: the entries hold ticks (0 or 1).
    if (m_store.GetProfileInt(kSection, strEntry, INT_MIN) == nValue)
        return;
    // A missing entry reads as INT_MIN, so even a first 0 gets here.
    m_store.WriteProfileInt(kSection, strEntry, nValue);
}
