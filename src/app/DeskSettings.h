#pragma once

#include "Settings.h"

#include <QString>

// The application's per-user entries: organization "Corvane", module
// "KestraDesk", section "Kestra". Every write of the store goes to disk at
// once, so an entry that already holds the value is left alone. The store is
// found and read once per object: make one for the entries read or written
// together, not one to keep.
class DeskSettings
{
public:
    DeskSettings();

    QString GetString(const QString& strEntry) const;
    int GetInt(const QString& strEntry, int nDefault) const;
    // An empty text is stored as such (the entry stays).
    void WriteString(const QString& strEntry, const QString& strValue);
    void WriteInt(const QString& strEntry, int nValue);
    // Why the store cannot be used (a link to a device, a FIFO, a folder);
    // empty when it can.
    QString Problem() const { return m_store.Problem(); }

private:
    UserSettings m_store;
};
