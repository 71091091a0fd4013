#include "../Settings.h"

#include <QSettings>

namespace {
const char* const kOrganization = "Corvane";

QString Key(const QString& strSection, const QString& strEntry)
{
    return strSection + QLatin1Char('/') + strEntry;
}
}

UserSettings::UserSettings(const QString& strModuleName) : m_strModule(strModuleName) {}

QString UserSettings::GetProfileString(const QString& strSection, const QString& strEntry,
                                       const QString& strDefault) const
{
    QSettings settings(QString::fromLatin1(kOrganization), m_strModule);
    QVariant v = settings.value(Key(strSection, strEntry));
    return v.isValid() ? v.toString() : strDefault;
}

bool UserSettings::WriteProfileString(const QString& strSection, const QString& strEntry,
                                      const QString& strValue)
{
    QSettings settings(QString::fromLatin1(kOrganization), m_strModule);
    if (strValue.isNull())
        settings.remove(Key(strSection, strEntry));
    else
        settings.setValue(Key(strSection, strEntry), strValue);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

int UserSettings::GetProfileInt(const QString& strSection, const QString& strEntry,
                                int nDefault) const
{
    QSettings settings(QString::fromLatin1(kOrganization), m_strModule);
    bool ok = false;
    int n = settings.value(Key(strSection, strEntry)).toInt(&ok);
    return ok ? n : nDefault;
}

bool UserSettings::WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue)
{
    QSettings settings(QString::fromLatin1(kOrganization), m_strModule);
    settings.setValue(Key(strSection, strEntry), nValue);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
