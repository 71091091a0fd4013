#pragma once

#include "KestraUiExport.h"

#include <QString>

#include <memory>

class QSettings;

// The per-user settings of one module, kept under organization "Corvane" and
// application = the module name, one group per section (the registry on
// Windows, ~/.config/Corvane/<module>.conf here). Only a regular file (or a
// link to one) is read and saved; a store that is anything else (a link to a
// device, a FIFO, a folder) is never read or replaced: reads give the
// defaults, writes fail, and it is logged once.
class KESTRA_UI_EXPORT UserSettings
{
public:
    // PerCall finds, checks and reads the store afresh for every call, so a
    // long-lived object sees what other programs write. ForLife does that
    // once, at the first call, and serves every read and write of the object
    // from the same store: for an object that lives for a few calls in a row.
    enum class Hold { PerCall, ForLife };

    explicit UserSettings(const QString& strModuleName, Hold hold = Hold::PerCall);
    ~UserSettings();
    UserSettings(const UserSettings&) = delete;
    UserSettings& operator=(const UserSettings&) = delete;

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
    struct Store;
    // The store of one call: the held one, or a fresh one in *pFresh. Null
    // when the store is no regular file.
    QSettings* Open(std::unique_ptr<Store>* pFresh) const;
    // The held store, found and read at the first call.
    Store& Held() const;

    QString m_strModule;
    Hold m_hold;
    mutable std::unique_ptr<Store> m_pHeld;
};
