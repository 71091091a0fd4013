/*
 * Stores text values by key, where setting a key again replaces its value and a null key is
 * ignored.
 */
#include "CodeGenTable.h"

void C_CodeGenTable::SetValue(const char16_t* key, const char16_t* value)
{
    if (!key)
        return;
    // A null value is stored as an empty one, so Lookup still finds the key.
    m_values.insert(QString::fromUtf16(key), value ? QString::fromUtf16(value) : QString());
}

bool C_CodeGenTable::Lookup(const QString& key, QString* pValue) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return false;
    if (pValue)
        *pValue = it.value();
    return true;
}
