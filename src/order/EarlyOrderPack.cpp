#include "EarlyOrderPack.h"

#include "ArchiveMemberName.h"
#include "ChipFacts.h"
#include "FirmwareFile.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <utility>

struct EarlyOrderPack::Run
{
    OrderPaths paths;
    std::unique_ptr<StagedPack> pack;  // null once taken
};

namespace {

QMutex g_earlyMutex;
EarlyOrderPack::Run* g_pEarly = nullptr;

// Whether the family tables list chip as a part of a family that names the
// images after the form.
bool FormNamesImages(const QString& chip)
{
    for (const FamilyDescription* family : FamilyDescriptions())
        if (family->templateName.isEmpty() && family->parts.contains(chip, Qt::CaseInsensitive))
            return true;
    return false;
}

// The images as the family archives raw files; false when the guess cannot
// hold: a file that cannot be opened, is empty (no image is archived then),
// larger than any chip's memory (it would be copied only to be refused) or
// would be converted, or an image the family does not name.
bool GuessImages(const EarlyOrderRequest& request, QList<ImageFileCopy>* files)
{
    const bool formNamed = FormNamesImages(request.chip);
    QStringList taken;
    for (int i = 0; i < kOrderImageCount; ++i) {
        const OrderImage image = OrderImage(i);
        const QString& path = request.images[i];
        if (path.isEmpty())
            continue;
        QFile file;
        if (!OpenRegularFile(path, &file, nullptr) || file.size() == 0 || quint64(file.size()) > kNoChipHasMore
            || (!request.raw && DetectFirmwareFormat(file.read(kFirmwareHeadBytes)) != FirmwareFormat::Raw))
            return false;
        const QString name =
            formNamed ? FormNamedMember(request.form, image)
                      : UniqueArchiveName(ArchivedFileName(path, FirmwareFormat::Raw), OrderImageLabel(image), taken);
        if (name.isEmpty())
            return false;
        taken << name;
        files->append({name, path});
    }
    return !files->isEmpty();
}

// A pack that no one took: the archiver stopped, its folder gone.
void Discard(std::unique_ptr<StagedPack> pack)
{
    if (!pack)
        return;
    const QString staging = pack->Staging();
    pack.reset();
    QDir(staging).removeRecursively();
}

} // namespace

EarlyOrderPack::EarlyOrderPack(const EarlyOrderRequest& request)
{
    const OrderPaths paths = OrderPaths::ForForm(request.form);
    QList<ImageFileCopy> files;
    if (paths.IsEmpty() || (!request.overwrite && QFileInfo::exists(paths.archive)) || !GuessImages(request, &files))
        return;
    QString staging;
    QString error;
    if (!MakeStagingFolder(paths, &staging, &error))
        return;
    auto run = std::make_unique<Run>();
    run->paths = paths;
    run->pack = std::make_unique<StagedPack>();
    if (!run->pack->StartCopies(staging, files, &error)) {
        Discard(std::move(run->pack));
        return;
    }
    m_pRun = std::move(run);
    const QMutexLocker lock(&g_earlyMutex);
    g_pEarly = m_pRun.get();
}

EarlyOrderPack::~EarlyOrderPack()
{
    if (!m_pRun)
        return;
    {
        const QMutexLocker lock(&g_earlyMutex);
        if (g_pEarly == m_pRun.get())
            g_pEarly = nullptr;
    }
    Discard(std::move(m_pRun->pack));
}

bool EarlyOrderPack::Started() const
{
    return m_pRun != nullptr;
}

std::unique_ptr<StagedPack> TakeEarlyPack(const OrderPaths& paths, const QList<ArchiveImage>& images)
{
    std::unique_ptr<StagedPack> pack;
    {
        const QMutexLocker lock(&g_earlyMutex);
        if (g_pEarly == nullptr || !g_pEarly->pack || g_pEarly->paths.stagingPrefix != paths.stagingPrefix)
            return nullptr;
        pack = std::move(g_pEarly->pack);
    }
    if (pack->Holds(images))
        return pack;
    Discard(std::move(pack));
    return nullptr;
}

QString EarlyPackFolder(const OrderPaths& paths)
{
    const QMutexLocker lock(&g_earlyMutex);
    if (g_pEarly == nullptr || !g_pEarly->pack || g_pEarly->paths.stagingPrefix != paths.stagingPrefix)
        return QString();
    return g_pEarly->pack->Staging();
}
