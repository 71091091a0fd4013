// A pack started before the order is known: the writer takes it over only
// when it staged exactly the order's images, and the order is the same bytes
// either way; a pack it does not take goes without a trace, and the writer's
// recovery of killed writes leaves a pack of this process alone.

#include "ChipFacts.h"
#include "EarlyOrderPack.h"
#include "WriterFixture.h"

#include <QFileInfo>

#include <functional>
#include <sys/stat.h>
#include <utime.h>

namespace {

// Starts packs from a guessed request and checks when they are taken, left alone or never begun,
// mostly by counting the staging folders that belong to the order's paths. A pack lives as long as
// its EarlyOrderPack object. TakeEarlyPack and the writer are given only paths and images, not
// that object, so it must still be in scope when they run. A pack can be taken once; one that is
// not taken has its folder removed.
EarlyOrderRequest RequestFor(const OrderPaths& paths, const OrderContent& content)
{
    EarlyOrderRequest request;
    request.form = paths.form;
    // The request has a slot for each OrderImage while the content is a plain list, so this relies
    // on the content holding APROM first and LDROM second.
    request.images[int(OrderImage::Aprom)] = content.images.at(0).sourcePath;
    request.images[int(OrderImage::Ldrom)] = content.images.at(1).sourcePath;
    // Without overwrite an archive already at the order's path keeps the pack from starting, and
    // these tests write to the same paths repeatedly.
    request.overwrite = true;
    return request;
}

} // namespace

class EarlyPackTest : public WriterFixture
{
};

TEST_F(EarlyPackTest, TakenOnlyWhenItStagedExactlyTheOrdersImages)
{
    const OrderContent content = Content(1);
    // Made before any early pack exists, so these bytes are a reference in which no such pack
    // played a part.
    const OrderBytes expected = Expected(content, "elsewhere");
    const struct
    {
        const char* name;
        // What happens between the early start and the write, and the images
        // the order then holds.
        std::function<void(OrderContent*)> meanwhile;
        bool taken;
    } cases[] = {
        {"the same images", [](OrderContent*) {}, true},
        {"a byte of an image differs", [](OrderContent* order) { order->images[0].bytes[100] ^= 1; }, false},
        {"an image named otherwise", [](OrderContent* order) { order->images[1].name = "A1_SPIFlash.bin"; }, false},
        {"one image fewer", [](OrderContent* order) { order->images.removeLast(); }, false},
        {"a source touched since",
         [](OrderContent* order) {
             // Sets the access and modification times and leaves the bytes alone, so the pack must
             // be refused on the file's time even though its content still matches.
             const struct utimbuf times = {1700000100, 1700000100};
             ::utime(QFile::encodeName(order->images[0].sourcePath).constData(), &times);
         },
         false},
        {"a source's mode changed since",
         [](OrderContent* order) { ::chmod(QFile::encodeName(order->images[1].sourcePath).constData(), 0600); },
         false},
        {"a staged copy removed by another run's recovery",
         [this](OrderContent*) {
             // Deletes the folder of the pack that is still alive, leaving it without its staged
             // copies; the order itself is unchanged.
             for (const QString& staging : StagingFoldersOf(m_paths))
                 QDir(staging).removeRecursively();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_paths.archive);
        // A fresh order for each case, since meanwhile may alter it. The request takes only the
        // source paths from it, so the change reaches the order after the pack has started.
        OrderContent order = Content(1);
        EarlyOrderPack early(RequestFor(m_paths, order));
        ASSERT_TRUE(early.Started());
        EXPECT_EQ(StagingFoldersOf(m_paths).size(), 1);
        c.meanwhile(&order);
        std::unique_ptr<StagedPack> pack = TakeEarlyPack(m_paths, order.images);
        EXPECT_EQ(pack != nullptr, c.taken);
        // A pack not taken is stopped and its folder gone at once; one taken
        // is the taker's, with its folder.
        EXPECT_EQ(StagingFoldersOf(m_paths).size(), c.taken ? 1 : 0);
        // Holds for both outcomes: a pack handed over is no longer on offer, and one turned down
        // has been ended by the first attempt.
        EXPECT_EQ(TakeEarlyPack(m_paths, order.images), nullptr) << "taken twice";
        // The path is read before the reset, as it cannot be asked for afterwards. The folder of a
        // taken pack is the taker's to delete; left behind, it would make the next case count two
        // folders instead of one.
        const QString staging = pack ? pack->Staging() : QString();
        pack.reset();
        if (!staging.isEmpty())
            QDir(staging).removeRecursively();
    }

    // Taken by the writer: the order is the bytes of one written without it.
    OrderContent order = Content(1);
    {
        // The block keeps the pack alive across Write and ends it before the files are compared,
        // so that anything it leaves behind is there to be seen.
        EarlyOrderPack early(RequestFor(m_paths, order));
        ASSERT_TRUE(early.Started());
        OrderWriteOptions options;
        options.overwrite = true;
        ASSERT_EQ(OrderWriter().Write(m_paths, order, options).status, OrderWriteStatus::Written);
        EXPECT_EQ(TakeEarlyPack(m_paths, order.images), nullptr) << "the writer took it";
    }
    ExpectOnly(expected);

    // Not taken: the writer packs the order's own bytes.
    order.images[0].bytes[7] ^= 1;
    // Computed after the bit is flipped. Only the order in memory has the changed byte; the
    // request below is built from an unchanged Content(1).
    const OrderBytes changed = Expected(order, "changed");
    {
        EarlyOrderPack early(RequestFor(m_paths, Content(1)));
        ASSERT_TRUE(early.Started());
        OrderWriteOptions options;
        options.overwrite = true;
        ASSERT_EQ(OrderWriter().Write(m_paths, order, options).status, OrderWriteStatus::Written);
    }
    // Had the writer taken the stale pack, the archive would hold the old byte 7 and differ from
    // these bytes.
    ExpectOnly(changed);
}

TEST_F(EarlyPackTest, RecoveryLeavesThisProcesssPackAndAnUntakenPackLeavesNothing)
{
    const OrderContent content = Content(2);
    const OrderBytes expected = Expected(content, "elsewhere");
    {
        EarlyOrderPack early(RequestFor(m_paths, content));
        ASSERT_TRUE(early.Started());
        const QStringList staging = StagingFoldersOf(m_paths);
        ASSERT_EQ(staging.size(), 1);
        EXPECT_EQ(EarlyPackFolder(m_paths), staging.first());
        // Recovery runs while the pack is alive and its folder looks like that of an unfinished
        // write. The list must stay the same, and the Write below must still succeed.
        OrderWriter::Recover(m_paths);
        EXPECT_EQ(StagingFoldersOf(m_paths), staging);
        OrderWriteOptions options;
        options.overwrite = true;
        ASSERT_EQ(OrderWriter().Write(m_paths, content, options).status, OrderWriteStatus::Written);
    }
    ExpectOnly(expected);

    // A pack no one takes (the order was refused after it started) goes
    // with its folder when it ends.
    QFile::remove(m_paths.archive);
    {
        // Nothing writes or takes here. The archive of the earlier write was removed just before,
        // so one found after the block could only have come from this pack.
        EarlyOrderPack early(RequestFor(m_paths, content));
        ASSERT_TRUE(early.Started());
    }
    EXPECT_TRUE(StagingFoldersOf(m_paths).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_paths.archive));
}

TEST_F(EarlyPackTest, StartsNothingWhenTheGuessCannotHold)
{
    const OrderContent content = Content(3);
    // A well-formed record, so the refusal is not due to a broken file: 16 data bytes 00 to 0F sum
    // to 0x78, with the length 0x10 that makes 0x88, and its two's complement is the checksum
    // 0x78.
    MakeImage("hex/app.hex", ":10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n");
    MakeImage("empty/app.bin", QByteArray());
    QFile huge(MakeImage("huge/app.bin", QByteArray()));
    // One byte over the limit, reached by resizing instead of writing the data. The cast makes the
    // addition 64 bits wide.
    ASSERT_TRUE(huge.resize(qint64(kNoChipHasMore) + 1));
    QDir().mkpath(Path("orders"));
    const QString existing = Path("orders/B1.7z");
    WriteTestFile(existing, "an archive of an earlier order");
    const struct
    {
        const char* name;
        std::function<void(EarlyOrderRequest*)> change;
        bool started;
    } cases[] = {
        {"raw images", [](EarlyOrderRequest*) {}, true},
        {"a HEX file, which the order converts",
         [this](EarlyOrderRequest* r) { r->images[int(OrderImage::Aprom)] = Path("hex/app.hex"); }, false},
        {"a HEX file taken raw",
         [this](EarlyOrderRequest* r) {
             // The same HEX file as in the case before; setting raw is all that lets the pack
             // start.
             r->images[int(OrderImage::Aprom)] = Path("hex/app.hex");
             r->raw = true;
         },
         true},
        {"an empty image, which no archive holds",
         [this](EarlyOrderRequest* r) { r->images[int(OrderImage::Ldrom)] = Path("empty/app.bin"); }, false},
        {"an image larger than any chip's memory",
         [this](EarlyOrderRequest* r) { r->images[int(OrderImage::Aprom)] = Path("huge/app.bin"); }, false},
        {"an image that is not there",
         [this](EarlyOrderRequest* r) { r->images[int(OrderImage::Ldrom)] = Path("missing.bin"); }, false},
        {"a folder for an image", [this](EarlyOrderRequest* r) { r->images[int(OrderImage::Ldrom)] = Path("hex"); },
         false},
        {"no image",
         [](EarlyOrderRequest* r) {
             // Assigning a new request clears every image slot, so the form is saved and put back
             // to leave the missing images as the reason.
             const QString form = r->form;
             *r = EarlyOrderRequest();
             r->form = form;
         },
         false},
        {"an archive there without overwrite",
         [this](EarlyOrderRequest* r) {
             // The form B1.frm leads to the archive B1.7z, which was written above.
             r->form = Path("orders/B1.frm");
             r->overwrite = false;
         },
         false},
        {"a form folder not made yet", [this](EarlyOrderRequest* r) { r->form = Path("new/A1.frm"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EarlyOrderRequest request = RequestFor(m_paths, content);
        c.change(&request);
        // Derived from the changed request, because some cases move the form and the staging
        // folders must be looked for at its new place.
        const OrderPaths paths = OrderPaths::ForForm(request.form);
        {
            EarlyOrderPack early(request);
            EXPECT_EQ(early.Started(), c.started);
            // Counted while the pack is alive, then again after the block, where even a started
            // pack must have left nothing.
            EXPECT_EQ(StagingFoldersOf(paths).size(), c.started ? 1 : 0);
        }
        EXPECT_TRUE(StagingFoldersOf(paths).isEmpty());
    }
    // Checked after all cases, so neither a refused start nor the end of a pack may have touched
    // the earlier order's archive.
    EXPECT_EQ(BytesOrNull(existing), "an archive of an earlier order");
}
