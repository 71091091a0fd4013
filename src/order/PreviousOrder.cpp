#include "PreviousOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Private copy -> the path the previous order's form stated, for every
// previous order open in this process.
struct StatedPaths
{
    QMutex mutex;
    QHash<QString, QString> paths;
};

StatedPaths& Registry()
{
    static StatedPaths registry;
    return registry;
}

void Register(const QString& copy, const QString& stated)
{
    StatedPaths& registry = Registry();
    const QMutexLocker lock(&registry.mutex);
    registry.paths.insert(copy, stated);
}

void Unregister(const QString& copy)
{
    StatedPaths& registry = Registry();
    const QMutexLocker lock(&registry.mutex);
    registry.paths.remove(copy);
}

// The registry above is this module's own: the wizard library links its own
// copy of the order layer, so a previous order the program opened is not in
// it. The private folder therefore also keeps its copies' stated paths in
// an index, which this process alone honours.
const char* const kIndexName = "stated-paths.json";
const char* const kIndexProcess = "process";
const char* const kIndexPaths = "paths";

bool WriteIndex(const QString& folder, const QJsonObject& paths, QString* error)
{
    const QJsonObject index{{kIndexProcess, QCoreApplication::applicationPid()}, {kIndexPaths, paths}};
    QSaveFile file(QDir(folder).filePath(QString::fromLatin1(kIndexName)));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(index).toJson()) < 0 || !file.commit()) {
        *error = QStringLiteral("cannot record the previous order's image paths: %1").arg(file.errorString());
        return false;
    }
    return true;
}

// The stated path of a copy in a private folder of this process (copies
// stand one folder a memory below it); empty when path is no such copy.
QString StatedPathFromIndex(const QString& path)
{
    const QFileInfo copy(path);
    QDir folder = copy.absoluteDir();
    if (!copy.isAbsolute() || !folder.cdUp() || !path.startsWith(QDir::tempPath() + QLatin1Char('/')))
        return QString();
    const QFileInfo indexInfo(folder.filePath(QString::fromLatin1(kIndexName)));
    if (!indexInfo.isFile() || indexInfo.ownerId() != ::geteuid())
        return QString();
    QFile file(indexInfo.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QJsonObject index = QJsonDocument::fromJson(file.readAll()).object();
    if (index.value(QLatin1String(kIndexProcess)).toInteger(-1) != QCoreApplication::applicationPid())
        return QString();
    return index.value(QLatin1String(kIndexPaths)).toObject().value(path).toString();
}

bool ImageOfLabel(const QString& label, OrderImage* image)
{
    for (int i = 0; i < kOrderImageCount; ++i)
        if (OrderImageLabel(OrderImage(i)) == label) {
            *image = OrderImage(i);
            return true;
        }
    return false;
}

const ArchiveMember* MemberNamed(const QList<ArchiveMember>& members, const QString& name)
{
    const auto it = std::find_if(members.begin(), members.end(),
                                 [&name](const ArchiveMember& member) { return member.strName == name; });
    return it == members.end() ? nullptr : &*it;
}

// The copy keeps the member's mode and time: the archiver stores both.
bool WriteCopy(const QString& path, const ArchiveMember& member, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(member.data) != member.data.size()
        || !file.flush()) {
        *error = QStringLiteral("cannot copy the image %1 out of the previous order: %2")
                     .arg(member.strName, file.errorString());
        return false;
    }
    ::fchmod(file.handle(), member.nMode & 0777);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {member.nModifiedSeconds, long(member.nModifiedNanoseconds)}};
    ::futimens(file.handle(), times);
    return true;
}

} // namespace

PreviousOrder::PreviousOrder() = default;

PreviousOrder::~PreviousOrder()
{
    for (const QString& file : m_files)
        if (!file.isEmpty())
            Unregister(file);
}

bool PreviousOrder::Open(const QString& formPath, QString* error)
{
    m_verdict = VerifyOrder(formPath);
    if (m_verdict.nExit != 0) {
        *error = FailedChecksText(m_verdict);
        return false;
    }
    return CopyImages(error);
}

bool PreviousOrder::CopyImages(QString* error)
{
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) {
        *error = QStringLiteral("cannot make a private folder for the previous order's images: %1")
                     .arg(m_folder->errorString());
        return false;
    }
    const bool templateForm = m_verdict.form.kind == OrderForm::TemplateForm;
    QJsonObject statedPaths;
    for (const StatedImage& stated : m_verdict.form.images) {
        OrderImage image = OrderImage::Aprom;
        const ArchiveMember* member = MemberNamed(m_verdict.members, stated.strArchiveName);
        if (!ImageOfLabel(stated.strLabel, &image) || member == nullptr) {
            *error = QStringLiteral("the previous order's archive has no %1").arg(stated.strArchiveName);
            return false;
        }
        // One folder a memory: two images of one name keep their names, and
        // the new archive names them as the old one did.
        const QString folder = QDir(m_folder->path()).filePath(QString::number(int(image)));
        const QString name = templateForm ? QFileInfo(stated.strStatedPath).fileName() : stated.strArchiveName;
        const QString copy = QDir(folder).filePath(name.isEmpty() ? stated.strArchiveName : name);
        if (!QDir().mkpath(folder) || !WriteCopy(copy, *member, error))
            return false;
        m_files[int(image)] = copy;
        const QString statedPath = templateForm ? stated.strStatedPath : copy;
        Register(copy, statedPath);
        statedPaths.insert(copy, statedPath);
    }
    return WriteIndex(m_folder->path(), statedPaths, error);
}

QString StatedImagePath(const QString& path)
{
    {
        StatedPaths& registry = Registry();
        const QMutexLocker lock(&registry.mutex);
        const auto it = registry.paths.constFind(path);
        if (it != registry.paths.constEnd())
            return it.value();
    }
    const QString indexed = StatedPathFromIndex(path);
    return indexed.isEmpty() ? path : indexed;
}

QString FailedChecksText(const OrderVerdict& verdict)
{
    QStringList lines;
    for (const OrderFinding& finding : verdict.findings)
        if (finding.result == OrderFinding::Failed)
            lines.append(QStringLiteral("%1: %2").arg(finding.strCheck, finding.strText));
    return lines.join(QLatin1Char('\n'));
}
