/*
 * Builds the settings file's path anew from the caller's folder on each call and passes it to the
 * profile functions with a default, so no value is kept here between calls.
 */
#include "KestraSettings.h"

#include "IniProfile.h"
#include "PathHelpers.h"

namespace {

const QString kSection = QStringLiteral("Kestra");

// bufferChars counts one place for a terminator: 64 lets at most 63 characters through.
QString Read(const QString& folder, const char* key, const QString& defaultValue, int bufferChars)
{
    return ProfileGetString(kSection, QString::fromLatin1(key), defaultValue, KestraSettingsFile(folder),
                            bufferChars);
}

}  // namespace

QString KestraSettingsFile(const QString& folder)
{
    return JoinPath(folder, {QStringLiteral("Kestra.ini")});
}

QString KestraAppConfig(const QString& folder)
{
    return Read(folder, "AppConfig", QStringLiteral("AureloKestra"), 64);
}

QString KestraVersion(const QString& folder)
{
    return Read(folder, "Version", QString(), 32);
}

QString KestraTitle(const QString& folder)
{
    return Read(folder, "Title", QString(), 256);
}

int KestraCustomerEditable(const QString& folder)
{
    return ProfileGetInt(kSection, QStringLiteral("CustomerEditable"), 1, KestraSettingsFile(folder));
}
