#include "../Settings.h"

#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QtDebug>

namespace {
const char* const kOrganization = "Corvane";

QString Key(const QString& strSection, const QString& strEntry)
{
    return strSection + QLatin1Char('/') + strEntry;
}

// The file QSettings keeps the module's store in, wherever QSettings::setPath
// put the user's folder, found without reading the store: QSettings reads its
// file when it is made, so a probe under an organisation of its own (whose
// files do not exist) names the folder.
QString StoreFile(const QString& strModule)
{
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("Corvane.store-probe"), QStringLiteral("probe"));
    const QString strFolder = QFileInfo(QFileInfo(probe.fileName()).path()).path();
    return strFolder + QLatin1Char('/') + QLatin1String(kOrganization) + QLatin1Char('/') + strModule
           + QStringLiteral(".conf");
}

// Logged once per file for the life of the process.
void WarnOnce(const QString& strFile, const QString& strProblem)
{
    static QMutex mutex;
    static QSet<QString> warned;
    QMutexLocker lock(&mutex);
    if (warned.contains(strFile))
        return;
    warned.insert(strFile);
    qWarning().noquote() << strProblem;
}

// Empty when the store is a regular file (through links) or not there yet.
QString ProblemOf(const QString& strFile)
{
    const QFileInfo info(strFile);
    if (!info.exists() || info.isFile())
        return QString();
    const QString strProblem =
        QStringLiteral("The settings file %1 is not a regular file; the settings are neither read from it "
                       "nor saved to it.")
            .arg(strFile);
    WarnOnce(strFile, strProblem);
    return strProblem;
}
}

UserSettings::UserSettings(const QString& strModuleName) : m_strModule(strModuleName) {}

QString UserSettings::Problem() const
{
    return ProblemOf(StoreFile(m_strModule));
}

// Reading a FIFO or device would block or never end, and saving replaces the
// file a link names: a store that is no regular file is left alone.
bool UserSettings::Usable() const
{
    return Problem().isEmpty();
}

QString UserSettings::GetProfileString(const QString& strSection, const QString& strEntry,
                                       const QString& strDefault) const
{
    if (!Usable())
        return strDefault;
    QSettings settings(QString::fromLatin1(kOrganization), m_strModule);
    QVariant v = settings.value(Key(strSection, strEntry));
    return v.isValid() ? v.toString() : strDefault;
}

bool UserSettings::WriteProfileString(const QString& strSection, const QString& strEntry,
                                      const QString& strValue)
{
    if (!Usable())
        return false;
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
    if (!Usable())
        return nDefault;
    QSettings settings(QString::fromLatin1(kOrganization), m_strModule);
    bool ok = false;
    int n = settings.value(Key(strSection, strEntry)).toInt(&ok);
    return ok ? n : nDefault;
}

bool UserSettings::WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue)
{
    if (!Usable())
        return false;
    QSettings settings(QString::fromLatin1(kOrganization), m_strModule);
    settings.setValue(Key(strSection, strEntry), nValue);
    settings.sync();
    return settings.status() == QSettings::NoError;
}
