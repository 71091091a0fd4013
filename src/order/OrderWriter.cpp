#include "OrderWriter.h"

#include "EarlyOrderPack.h"
#include "OrderLock.h"
#include "PathHelpers.h"
#include "StagedPack.h"
#include "ZyLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <future>
#include <memory>
#include <vector>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kSource = "OrderWriter";

using FormMaker = std::function<bool(QByteArray* form, QString* error)>;

// Names inside a staging folder beside the archive (kStagedArchiveName). A
// finished staging folder is renamed to its name with kCompleteSuffix before
// anything is put in place.
const char* const kStagedForm = "form";
const char* const kStagedReadme = "readme";
const char* const kCompleteSuffix = ".complete";

// One file of an order: where the staged copy lies, where it goes.
struct OrderFile
{
    QString staged;   // name inside the staging folder
    QString target;   // the order's path, a link's target once resolved
    OrderWriteStep placed;
};

// The order's files that this write puts in place, in the order they go.
QList<OrderFile> FilesOf(const OrderPaths& paths, bool archive, bool readme)
{
    QList<OrderFile> files;
    if (archive)
        files.append({QString::fromLatin1(kStagedArchiveName), paths.archive, OrderWriteStep::ArchivePlaced});
    files.append({QString::fromLatin1(kStagedForm), paths.form, OrderWriteStep::FormPlaced});
    if (readme)
        files.append({QString::fromLatin1(kStagedReadme), paths.readme, OrderWriteStep::ReadmePlaced});
    return files;
}

// A target that is a symbolic link is replaced through the link; one that
// exists and is not a regular file is never replaced.
bool ResolveTarget(QString* target, QString* error)
{
    const QFileInfo info(*target);
    if (info.isSymLink())
        *target = QFileInfo(info.symLinkTarget()).absoluteFilePath();
    const QFileInfo resolved(*target);
    if (resolved.exists() && !resolved.isFile()) {
        *error = QStringLiteral("%1 exists and is not a regular file.").arg(*target);
        return false;
    }
    return true;
}

bool ResolveTargets(QList<OrderFile>* files, QString* error)
{
    for (OrderFile& file : *files)
        if (!ResolveTarget(&file.target, error))
            return false;
    return true;
}

bool SyncPath(const QString& path, int flags, QString* error)
{
    const int fd = ::open(NativePath(path).constData(), flags | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int cause = errno;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        *error = QStringLiteral("Cannot write %1 to disk: %2").arg(path, SystemErrorText(cause));
    return synced;
}

// The staged archive's size and modification time: whether the archiver
// wrote to it after a point.
struct StagedArchiveMark
{
    off_t size = -1;
    struct timespec modified {};

    static StagedArchiveMark Of(const QString& staging)
    {
        StagedArchiveMark mark;
        struct stat info {};
        if (::stat(NativePath(QDir(staging).filePath(QString::fromLatin1(kStagedArchiveName))).constData(), &info) == 0) {
            mark.size = info.st_size;
            mark.modified = info.st_mtim;
        }
        return mark;
    }

    bool operator!=(const StagedArchiveMark& other) const
    {
        return size != other.size || size < 0 || modified.tv_sec != other.modified.tv_sec
               || modified.tv_nsec != other.modified.tv_nsec;
    }
};

// The staged copies are no part of the order: they go, unsynced, while the
// order's files are synced.
std::future<void> RemoveStagedImages(const QString& staging, bool staged)
{
    if (!staged)
        return {};
    const QString folder = StagedImagesFolder(staging);
    return std::async(std::launch::async, [folder] { QDir(folder).removeRecursively(); });
}

enum class RunEnd
{
    Done,
    Stopped,
    Failed,
};

// The archive packed while besidePack does the rest of the staging: the
// archiver is started first (or was, by an early pack the caller took
// over), so that the form is made and written while it packs. What
// besidePack says (a form that cannot be made, a stop) comes before a pack
// that failed; a pack left unfinished is stopped with it. whenWritten runs
// once the archiver says the archive is written, while the archiver ends;
// whether the pack succeeded is known only on return.
RunEnd PackBesides(const QString& staging, const QList<ArchiveImage>& images, std::unique_ptr<StagedPack> pack,
                   const std::function<RunEnd()>& besidePack, const std::function<void()>& whenWritten, QString* error)
{
    if (!images.isEmpty() && !pack) {
        pack = std::make_unique<StagedPack>();
        if (!pack->Start(staging, images, error))
            return RunEnd::Failed;
    }
    const RunEnd beside = besidePack();
    if (beside != RunEnd::Done)
        return beside;
    if (images.isEmpty())
        return RunEnd::Done;
    if (pack->AwaitWritten())
        whenWritten();
    return pack->Finish(error) ? RunEnd::Done : RunEnd::Failed;
}

// A replaced file keeps its permissions.
void KeepPermissions(const QString& staged, const QString& target)
{
    struct stat old {};
    if (::stat(NativePath(target).constData(), &old) == 0)
        ::chmod(NativePath(staged).constData(), old.st_mode & 07777);
}

// Puts a staged file in place in one rename. A link's target on another file
// system is written beside that target and renamed there.
bool PlaceFile(const QString& staged, const QString& target, QString* error)
{
    if (::rename(NativePath(staged).constData(), NativePath(target).constData()) == 0)
        return true;
    const int cause = errno;
    if (cause == EXDEV) {
        QFile source(staged);
        QSaveFile copy(target);
        if (source.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly)
            && copy.write(source.readAll()) == source.size() && copy.commit()) {
            QFile::remove(staged);
            return true;
        }
        *error = QStringLiteral("Cannot write %1: %2").arg(target, copy.errorString());
        return false;
    }
    *error = QStringLiteral("Cannot move the new file to %1: %2").arg(target, SystemErrorText(cause));
    return false;
}

bool SyncFolders(const QList<OrderFile>& files, QString* error)
{
    QSet<QString> folders;
    for (const OrderFile& file : files)
        folders.insert(QFileInfo(file.target).absolutePath());
    for (const QString& folder : folders)
        if (!SyncPath(folder, O_RDONLY | O_DIRECTORY, error))
            return false;
    return true;
}

// The staged files synced at once, so that they share the file system's
// commits instead of waiting for one each; the first that fails, in the
// order's order, is the one named.
bool SyncStaged(const QString& staging, const QList<OrderFile>& files, QString* error)
{
    std::vector<std::future<bool>> syncs;
    QStringList errors(files.size());
    for (int i = 1; i < files.size(); ++i)
        syncs.push_back(std::async(std::launch::async, [&, i] {
            return SyncPath(QDir(staging).filePath(files[i].staged), O_RDONLY, &errors[i]);
        }));
    bool synced = files.isEmpty() || SyncPath(QDir(staging).filePath(files[0].staged), O_RDONLY, &errors[0]);
    for (std::future<bool>& sync : syncs)
        synced = sync.get() && synced;
    for (const QString& failed : errors)
        if (!failed.isEmpty()) {
            *error = failed;
            break;
        }
    return synced;
}

// Staging folders of this order: "<prefix>XXXXXX", complete ones with the
// suffix. Only the current user's own folders count. The folder is read
// name by name (an order's folder may hold many orders); only a name that
// fits is looked at further.
QStringList StagingFolders(const OrderPaths& paths)
{
    const QByteArray prefix = NativePath(QFileInfo(paths.stagingPrefix).fileName());
    const QByteArray completeSuffix(kCompleteSuffix);
    QStringList found;
    DIR* folder = ::opendir(NativePath(paths.folder).constData());
    if (folder == nullptr)
        return found;
    while (const struct dirent* entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix))
            continue;
        QByteArray rest = name.mid(prefix.size());
        if (rest.endsWith(completeSuffix))
            rest.chop(completeSuffix.size());
        if (rest.size() != kStagingRandomLength)
            continue;
        const QString path = QDir(paths.folder).filePath(QFile::decodeName(name));
        struct stat info {};
        if (::lstat(NativePath(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
            found << path;
    }
    ::closedir(folder);
    // In name order, as a listing gives them.
    found.sort();
    return found;
}

// Finishes a complete staging folder: what is still in it goes in place.
bool FinishStaging(const OrderPaths& paths, const QString& staging, QString* error)
{
    QList<OrderFile> files = FilesOf(paths, true, true);
    QList<OrderFile> left;
    for (const OrderFile& file : files)
        if (QFileInfo::exists(QDir(staging).filePath(file.staged)))
            left << file;
    if (!ResolveTargets(&left, error))
        return false;
    for (const OrderFile& file : left)
        if (!PlaceFile(QDir(staging).filePath(file.staged), file.target, error))
            return false;
    return left.isEmpty() || SyncFolders(left, error);
}

void RecoverLocked(const OrderPaths& paths)
{
    // This process's own early pack is a write in progress, not a killed one.
    const QString early = EarlyPackFolder(paths);
    for (const QString& staging : StagingFolders(paths)) {
        if (staging == early)
            continue;
        QString error;
        if (staging.endsWith(QLatin1String(kCompleteSuffix)) && !FinishStaging(paths, staging, &error)) {
            // Kept for a later run: its files are the newest order.
            ZYLOG_AT(ZYLOG_ERROR, kSource, QStringLiteral("Cannot finish the order in %1: %2").arg(staging, error));
            continue;
        }
        QDir(staging).removeRecursively();
    }
}

OrderWriteResult Failure(const QString& error)
{
    ZYLOG_AT(ZYLOG_ERROR, kSource, error);
    return {OrderWriteStatus::Failed, error};
}

using StepHook = std::function<bool(OrderWriteStep)>;

// The three files made whole in the staging folder, synced, and the folder
// marked complete; false (the folder removed) when a step fails.
RunEnd StageOrder(const QString& staging, std::unique_ptr<StagedPack> early, const OrderContent& content,
                  const FormMaker& makeForm, const QList<OrderFile>& files, const StepHook& step, QString* error)
{
    const auto stagedPath = [&staging](const char* name) { return QDir(staging).filePath(QString::fromLatin1(name)); };
    const auto formAndReadme = [&]() -> RunEnd {
        QByteArray madeForm;
        if (makeForm && !makeForm(&madeForm, error))
            return RunEnd::Failed;
        // The form whole, body and trailer, in one write.
        if (!WriteNewFile(stagedPath(kStagedForm), makeForm ? madeForm : content.form, 0666, false, error))
            return RunEnd::Failed;
        if (!step(OrderWriteStep::FormWritten))
            return RunEnd::Stopped;
        if (!content.readme.isEmpty() && !WriteNewFile(stagedPath(kStagedReadme), content.readme, 0666, false, error))
            return RunEnd::Failed;
        return step(OrderWriteStep::ReadmeWritten) ? RunEnd::Done : RunEnd::Stopped;
    };
    // The files are synced, and the staged images go, as soon as the
    // archiver has written the archive, while it ends. Both are joined
    // before the folder is renamed, and on every way out.
    const auto keepAndSync = [&](QString* syncError) {
        for (const OrderFile& file : files)
            KeepPermissions(QDir(staging).filePath(file.staged), file.target);
        return SyncStaged(staging, files, syncError);
    };
    QString syncError;
    std::future<bool> syncing;
    std::future<void> imagesGone;
    StagedArchiveMark written;
    const auto whenWritten = [&] {
        imagesGone = RemoveStagedImages(staging, true);
        written = StagedArchiveMark::Of(staging);
        syncing = std::async(std::launch::async, [&] { return keepAndSync(&syncError); });
    };
    const RunEnd packed = PackBesides(staging, content.images, std::move(early), formAndReadme, whenWritten, error);
    if (packed != RunEnd::Done)
        return packed;
    if (!imagesGone.valid())
        imagesGone = RemoveStagedImages(staging, !content.images.isEmpty());
    if (!step(OrderWriteStep::Packed))
        return RunEnd::Stopped;
    bool synced = false;
    if (syncing.valid()) {
        synced = syncing.get();
        if (!synced)
            *error = syncError;
        // Anything the archiver wrote after its last line is synced too.
        if (synced && written != StagedArchiveMark::Of(staging))
            synced = SyncPath(QDir(staging).filePath(QString::fromLatin1(kStagedArchiveName)), O_RDONLY, error);
    } else {
        synced = keepAndSync(error);
    }
    if (imagesGone.valid())
        imagesGone.wait();
    if (!synced)
        return RunEnd::Failed;
    if (!step(OrderWriteStep::Synced))
        return RunEnd::Stopped;
    if (::rename(NativePath(staging).constData(), NativePath(staging + QLatin1String(kCompleteSuffix)).constData()) != 0) {
        *error = QStringLiteral("Cannot mark %1 complete: %2").arg(staging, SystemErrorText(errno));
        return RunEnd::Failed;
    }
    return step(OrderWriteStep::MarkedComplete) ? RunEnd::Done : RunEnd::Stopped;
}

// Renames the files of a complete staging folder into place, in order. A
// failure among them leaves the folder for the next write to finish.
// The folder is not synced after the renames: one sync per file is all an
// order costs. Every file's bytes are on disk before its name moves, and
// the mark of completeness moves before any of them, so a crash right after
// leaves the old order whole, or a complete staging folder that the next
// write finishes; never a placed file without its bytes.
RunEnd PlaceOrder(const QString& complete, const QList<OrderFile>& files, const StepHook& step, QString* error)
{
    for (const OrderFile& file : files) {
        if (!PlaceFile(QDir(complete).filePath(file.staged), file.target, error))
            return RunEnd::Failed;
        if (!step(file.placed))
            return RunEnd::Stopped;
    }
    // Empty by now; anything left in it goes with it.
    if (::rmdir(NativePath(complete).constData()) != 0)
        QDir(complete).removeRecursively();
    return RunEnd::Done;
}

RunEnd WriteStaged(const OrderPaths& paths, const OrderContent& content, const FormMaker& makeForm,
                   const QList<OrderFile>& files, const StepHook& step, QString* error)
{
    // A pack this process started early of these very images is already
    // packing in a staging folder of its own.
    std::unique_ptr<StagedPack> early = TakeEarlyPack(paths, content.images);
    QString staging = early ? early->Staging() : QString();
    if (!early && !MakeStagingFolder(paths, &staging, error))
        return RunEnd::Failed;
    if (!step(OrderWriteStep::StagingMade))
        return RunEnd::Stopped;
    const RunEnd staged = StageOrder(staging, std::move(early), content, makeForm, files, step, error);
    if (staged == RunEnd::Failed)
        QDir(staging).removeRecursively();
    if (staged != RunEnd::Done)
        return staged;
    return PlaceOrder(staging + QLatin1String(kCompleteSuffix), files, step, error);
}

} // namespace

OrderWriteResult OrderWriter::Write(const OrderPaths& paths, const OrderContent& content,
                                    const OrderWriteOptions& options)
{
    if (paths.IsEmpty() || QFileInfo(paths.form).fileName().isEmpty())
        return Failure(QStringLiteral("Please choose the form file location."));
    if (paths.archive == paths.form || paths.readme == paths.form)
        return Failure(QStringLiteral("%1 cannot be the form file: the order's archive or read-me has that name.")
                           .arg(paths.form));
    const StepHook step = [this](OrderWriteStep done) {
        if (done == OrderWriteStep::Packed && afterPack)
            afterPack();
        return !afterStep || afterStep(done);
    };

    OrderLock lock;
    QString error;
    switch (lock.Take(paths.lock, options.lockWaitMs, &error)) {
    case OrderLock::Outcome::Taken:
        break;
    case OrderLock::Outcome::Busy:
        return {OrderWriteStatus::Locked,
                QStringLiteral("%1 is being written by another run; try again when it has finished.").arg(paths.form)};
    case OrderLock::Outcome::Failed:
        return Failure(error);
    }
    const OrderWriteResult stopped{OrderWriteStatus::Failed, QStringLiteral("The write was stopped.")};
    if (!step(OrderWriteStep::Locked))
        return lock.Abandon(), stopped;
    RecoverLocked(paths);

    if (!content.images.isEmpty() && !options.overwrite && QFileInfo(paths.archive).exists())
        return {OrderWriteStatus::Exists, QStringLiteral("File %1 already exists.").arg(paths.archive)};
    QList<OrderFile> files = FilesOf(paths, !content.images.isEmpty(), !content.readme.isEmpty());
    if (!ResolveTargets(&files, &error))
        return Failure(error);
    switch (WriteStaged(paths, content, formWhilePacking, files, step, &error)) {
    case RunEnd::Done:
        return {OrderWriteStatus::Written, QString()};
    case RunEnd::Stopped:
        return lock.Abandon(), stopped;
    case RunEnd::Failed:
        break;
    }
    return Failure(error);
}

void OrderWriter::Recover(const OrderPaths& paths)
{
    OrderLock lock;
    QString error;
    if (lock.Take(paths.lock, OrderWriteOptions().lockWaitMs, &error) == OrderLock::Outcome::Taken)
        RecoverLocked(paths);
    else
        ZYLOG_AT(ZYLOG_ERROR, kSource, error);
}
