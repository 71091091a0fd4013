#pragma once
// An order's pack started before the order is known: the order tool starts
// one first thing, from its raw arguments, so that the archiver packs while
// the process sets up, reads the chip data and makes the order. It guesses
// the archive's names as the family tables name raw images: after the form
// for a part of a family that names them so, else each file under its own
// name; the writer takes the pack over only when it staged exactly the
// order's images (StagedPack::Holds), and otherwise stops it and packs as
// always. The archive is the same either way. One at a time.

#include "FamilyDescription.h"
#include "StagedPack.h"

#include <QString>

#include <memory>

struct EarlyOrderRequest
{
    QString chip;
    QString form;
    QString images[kOrderImageCount];  // by OrderImage; empty where none is given
    bool raw = false;                  // the images are taken byte for byte, whatever they hold
    bool overwrite = false;            // an archive that exists may be replaced
};

class EarlyOrderPack
{
public:
    // Starts nothing when the guess cannot hold: no image, an image that
    // cannot be read, is empty or would be converted, two images of one
    // name, an archive that exists without overwrite, a staging folder that
    // cannot be made (the form's folder does not exist yet).
    explicit EarlyOrderPack(const EarlyOrderRequest& request);
    // Stops a pack no one took and removes its staging folder.
    ~EarlyOrderPack();
    EarlyOrderPack(const EarlyOrderPack&) = delete;
    EarlyOrderPack& operator=(const EarlyOrderPack&) = delete;

    bool Started() const;

    struct Run;  // the order layer's own

private:
    std::unique_ptr<Run> m_pRun;
};

// For the writer, holding the order's lock: the early pack for paths when it
// staged exactly images, which the caller then owns with its staging folder.
// An early pack of other images is stopped and its folder removed. Null when
// there is none.
std::unique_ptr<StagedPack> TakeEarlyPack(const OrderPaths& paths, const QList<ArchiveImage>& images);

// The staging folder of an early pack for paths that no one took yet, which
// the writer's recovery of killed writes leaves alone; empty when none.
QString EarlyPackFolder(const OrderPaths& paths);
