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

// Reading a FIFO or device would block or never end, and saving replaces the
// file a link names: a store that is no regular file is left alone. It is
// checked before QSettings is made, since QSettings reads its file at once.
struct UserSettings::Store {
    QString strProblem;
    std::unique_ptr<QSettings> pSettings;  // null when there is a problem

    explicit Store(const QString& strModule) : strProblem(ProblemOf(StoreFile(strModule)))
    {
        if (strProblem.isEmpty())
            pSettings = std::make_unique<QSettings>(QString::fromLatin1(kOrganization), strModule);
    }
};

UserSettings::UserSettings(const QString& strModuleName, Hold hold) : m_strModule(strModuleName), m_hold(hold) {}

UserSettings::~UserSettings() = default;

QString UserSettings::Problem() const
{
    if (m_hold == Hold::PerCall)
        return ProblemOf(StoreFile(m_strModule));
    return Held().strProblem;
}

UserSettings::Store& UserSettings::Held() const
{
    if (!m_pHeld)
        m_pHeld = std::make_unique<Store>(m_strModule);
    return *m_pHeld;
}

QSettings* UserSettings::Open(std::unique_ptr<Store>* pFresh) const
{
    if (m_hold == Hold::PerCall) {
        *pFresh = std::make_unique<Store>(m_strModule);
        return (*pFresh)->pSettings.get();
    }
    return Held().pSettings.get();
}

QString UserSettings::GetProfileString(const QString& strSection, const QString& strEntry,
                                       const QString& strDefault) const
{
    std::unique_ptr<Store> fresh;
    QSettings* pSettings = Open(&fresh);
    if (!pSettings)
        return strDefault;
    QVariant v = pSettings->value(Key(strSection, strEntry));
    return v.isValid() ? v.toString() : strDefault;
}

bool UserSettings::WriteProfileString(const QString& strSection, const QString& strEntry,
                                      const QString& strValue)
{
    std::unique_ptr<Store> fresh;
    QSettings* pSettings = Open(&fresh);
    if (!pSettings)
        return false;
    if (strValue.isNull())
        pSettings->remove(Key(strSection, strEntry));
    else
        pSettings->setValue(Key(strSection, strEntry), strValue);
    pSettings->sync();
    return pSettings->status() == QSettings::NoError;
}

int UserSettings::GetProfileInt(const QString& strSection, const QString& strEntry,
                                int nDefault) const
{
    std::unique_ptr<Store> fresh;
    QSettings* pSettings = Open(&fresh);
    if (!pSettings)
        return nDefault;
    bool ok = false;
    int n = pSettings->value(Key(strSection, strEntry)).toInt(&ok);
    return ok ? n : nDefault;
}

bool UserSettings::WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue)
{
    std::unique_ptr<Store> fresh;
    QSettings* pSettings = Open(&fresh);
    if (!pSettings)
        return false;
    pSettings->setValue(Key(strSection, strEntry), nValue);
    pSettings->sync();
    return pSettings->status() == QSettings::NoError;
}
