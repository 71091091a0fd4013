#pragma once
// The images of an order copied into its staging folder and the archiver
// started on the copies, so that what is packed is what was read: the
// copies keep the source files' modes and modification times, which the
// archive stores. The writer starts one when it stages an order; a pack
// started before the order was known (EarlyOrderPack) is one too, taken over
// only when it staged exactly the order's images.

#include "ArchiverPack.h"
#include "OrderContent.h"
#include "OrderPaths.h"
#include "WriteBehind.h"

#include <QList>
#include <QString>

#include <optional>
#include <sys/stat.h>

// The staged archive's name in the staging folder, and the length of the
// random part of the folder's name.
inline constexpr char kStagedArchiveName[] = "order.7z";
inline constexpr int kStagingRandomLength = 6;

// "<staging>/images": where a staging folder's copies of the images lie.
QString StagedImagesFolder(const QString& staging);

// A new staging folder of an order, "<stagingPrefix>XXXXXX" made by mkdtemp
// (mode 0700); false with *error when it cannot be made.
bool MakeStagingFolder(const OrderPaths& paths, QString* staging, QString* error);

// Writes bytes whole into a new file at path (one write unless the system
// takes less), mode as the umask allows, or exactly mode when exact.
bool WriteNewFile(const QString& path, const QByteArray& bytes, mode_t mode, bool exact, QString* error);

// An image file to be copied as it is into a staging folder, under name.
struct ImageFileCopy
{
    QString name;
    QString path;
};

class StagedPack
{
public:
    // Copies images (their bytes) into "<staging>/images" and starts the
    // archiver on the copies, writing "<staging>/order.7z". False with
    // *error when an image cannot be staged (a bad or doubled name, a failed
    // write); an archiver that cannot be started is said by Finish.
    bool Start(const QString& staging, const QList<ArchiveImage>& images, QString* error);
    // As Start, the copies made from the files themselves, by the system
    // (only regular files are opened, and never waited on).
    bool StartCopies(const QString& staging, const QList<ImageFileCopy>& files, QString* error);

    // True when this pack staged the same images as images: the same names
    // (in any order: the archiver orders its entries by name), each staged
    // copy still in place and holding exactly the image's bytes, and each
    // source still the file it was then, unchanged in size, mode and
    // modification time, which the archive keeps.
    bool Holds(const QList<ArchiveImage>& images) const;

    // As ArchiverPack's; a pack that never started fails with why.
    bool AwaitWritten();
    bool Finish(QString* error);

    QString ArchivePath() const;
    QString ImagesFolder() const;
    const QString& Staging() const { return m_staging; }

private:
    // What a staged copy was made from, as it was then.
    struct Source
    {
        QString name;
        bool known = false;  // the source could be looked at
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        mode_t mode = 0;
        struct timespec modified {};

        void Take(const struct stat& info);
        bool SameFile(const Source& other) const;
    };

    static Source SourceAt(const QString& name, const QString& path);
    static Source SourceOf(const QString& name, int fd);
    bool MakeImagesFolder(QString* error);
    bool AddName(const QString& name, QString* error);
    bool StageBytes(const ArchiveImage& image, QString* error);
    bool StageCopy(const ImageFileCopy& file, QString* error);
    QString StagedPath(const QString& name) const;
    bool StagedHolds(const QString& name, const QByteArray& bytes) const;
    // Stages each item by stage, then starts the archiver on the copies.
    template <typename Item>
    bool StartWith(const QString& staging, const QList<Item>& items, bool (StagedPack::*stage)(const Item&, QString*),
                   QString* error);

    QString m_staging;
    QList<Source> m_sources;
    ArchiverPack m_pack;
    QString m_startError;
    bool m_started = false;
    std::optional<WriteBehind> m_toDisk;
};
