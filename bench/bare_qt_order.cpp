// The yardstick of a whole order: the least a Qt program does to put an
// archive of the images on disk the way an order must. It reads each image
// once into memory, writes that copy into a private folder beside the
// archive (so that what is packed is what was read, as the order's sums
// are), runs the archiver there, syncs the archive, renames it into place
// and removes the folder. No chip data, no form, no read-me, no lock.
// Usage: bare_qt_order ARCHIVE ARCHIVER [SETTING...] -- IMAGE...
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool Fail(const char* what, const QString& path)
{
    std::fprintf(stderr, "bare_qt_order: %s %s\n", what, qPrintable(path));
    return false;
}

// The copy keeps the image's mode and modification time, which the archiver stores.
bool Stage(const QString& image, const QString& staged)
{
    QFile source(image);
    if (!source.open(QIODevice::ReadOnly))
        return Fail("cannot read", image);
    const QByteArray bytes = source.readAll();
    QFile copy(staged);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size())
        return Fail("cannot write", staged);
    copy.close();
    struct stat info {};
    if (::fstat(source.handle(), &info) != 0)
        return Fail("cannot read", image);
    const struct timespec times[2] = {{0, UTIME_OMIT}, info.st_mtim};
    return (::chmod(QFile::encodeName(staged).constData(), info.st_mode & 07777) == 0
            && ::utimensat(AT_FDCWD, QFile::encodeName(staged).constData(), times, 0) == 0)
           || Fail("cannot keep the mode and time of", image);
}

bool Sync(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced || Fail("cannot sync", path);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int separator = int(args.indexOf(QStringLiteral("--")));
    if (separator < 2 || separator == args.size() - 1) {
        std::fprintf(stderr, "usage: bare_qt_order ARCHIVE ARCHIVER [SETTING...] -- IMAGE...\n");
        return 2;
    }
    const QString archive = QFileInfo(args.at(0)).absoluteFilePath();
    QByteArray folderName = QFile::encodeName(archive + QStringLiteral(".XXXXXX"));
    if (::mkdtemp(folderName.data()) == nullptr) {
        Fail("cannot make a folder beside", archive);
        return 1;
    }
    const QString folder = QFile::decodeName(folderName);
    const QString packed = folder + QStringLiteral("/order.7z");

    QStringList pack{QStringLiteral("a")};
    pack += args.mid(2, separator - 2);
    pack << QStringLiteral("--") << packed;
    QStringList staged;
    bool ok = true;
    for (const QString& image : args.mid(separator + 1)) {
        staged << folder + QLatin1Char('/') + QFileInfo(image).fileName();
        ok = ok && Stage(image, staged.last());
    }
    if (ok) {
        QProcess archiver;
        archiver.setProcessChannelMode(QProcess::MergedChannels);
        archiver.start(args.at(1), pack + staged);
        ok = archiver.waitForFinished(-1) && archiver.exitStatus() == QProcess::NormalExit
             && archiver.exitCode() == 0;
        if (!ok)
            Fail("the archiver failed:", QString::fromLocal8Bit(archiver.readAll()));
    }
    for (const QString& copy : staged)
        QFile::remove(copy);
    ok = ok && Sync(packed)
         && (::rename(QFile::encodeName(packed).constData(), QFile::encodeName(archive).constData()) == 0
             || Fail("cannot rename into", archive));
    QFile::remove(packed);
    ::rmdir(folderName.constData());
    return ok ? 0 : 1;
}
