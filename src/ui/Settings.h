#pragma once

#include "KestraUiExport.h"

#include <QString>

// The per-user settings of one module, kept under organization "Corvane" and
// application = the module name, one group per section (the registry on
// Windows, ~/.config/Corvane/<module>.conf here).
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

private:
    QString m_strModule;
};
