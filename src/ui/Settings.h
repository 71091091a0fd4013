#pragma once

#include "KestraUiExport.h"

#include <QString>

// The per-user settings of one module, kept under organization "Corvane" and
// application = the module name, one group per section (the registry on
// Windows, ~/.config/Corvane/<module>.conf here). Only a regular file (or a
// link to one) is read and saved; a store that is anything else (a link to a
// device, a FIFO, a folder) is never read or replaced: reads give the
// defaults, writes fail, and it is logged once.
class KESTRA_UI_EXPORT UserSettings
{
public:
    explicit UserSettings(const QString& strModuleName);

    const QString& ModuleName() const { return m_strModule; }

    QString GetProfileString(const QString& strSection, const QString& strEntry,
                             const QString& strDefault = QString()) const;
    // A null value removes the entry.
    bool WriteProfileString(const QString& strSection, const QString& strEntry,
                            const QString& strValue);
    // The default when the entry is missing or holds no integer.
    int GetProfileInt(const QString& strSection, const QString& strEntry, int nDefault) const;
    bool WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue);

    // Why the store is left alone, for the application to show; empty when
    // it is usable.
    QString Problem() const;

private:
    bool Usable() const;

    QString m_strModule;
};
