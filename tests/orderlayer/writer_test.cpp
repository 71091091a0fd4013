// The order writer: a write stopped after each of its steps, and what it
// refuses or keeps.

#include "WriterFixture.h"

#include "KestraLib.h"
#include "OrderLock.h"

#include <QElapsedTimer>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The steps of a write in the order a whole write must report them. One test compares this list
// with the reported steps exactly; another walks it and stops a write after each entry. A step new
// to the writer therefore needs its entry at the right place here, or the first test fails and the
// second never stops there. The strings only label failures.
const std::vector<std::pair<OrderWriteStep, const char*>> kSteps = {
    {OrderWriteStep::Locked, "Locked"},
    {OrderWriteStep::StagingMade, "StagingMade"},
    {OrderWriteStep::FormWritten, "FormWritten"},
    {OrderWriteStep::ReadmeWritten, "ReadmeWritten"},
    {OrderWriteStep::Packed, "Packed"},
    {OrderWriteStep::Synced, "Synced"},
    {OrderWriteStep::MarkedComplete, "MarkedComplete"},
    {OrderWriteStep::ArchivePlaced, "ArchivePlaced"},
    {OrderWriteStep::FormPlaced, "FormPlaced"},
    {OrderWriteStep::ReadmePlaced, "ReadmePlaced"},
};

// Options for a write that may replace an existing order; with default options the writer answers
// Exists when the archive is already there.
OrderWriteOptions Overwriting()
{
    OrderWriteOptions options;
    options.overwrite = true;
    return options;
}

// The archive's member, as 7zr extracts it.
QByteArray Member(const QString& archive, const QString& name)
{
    QProcess unpack;
    unpack.setStandardInputFile(QProcess::nullDevice());
    // -so sends the member's bytes to standard output and -spd switches wildcards off, so the name
    // is matched literally. The "--" ends the switches, so that a name beginning with a dash is
    // not taken for one.
    unpack.start(QStringLiteral("7zr"), {"e", "-so", "-spd", archive, "--", name});
    unpack.waitForFinished(60000);
    return unpack.readAllStandardOutput();
}

} // namespace

class WriterTest : public WriterFixture
{
public:
    // Public because the spoil functions reach the paths through a plain WriterTest pointer, and a
    // test's own class has no access to a protected member of its base through such a pointer.
    const OrderPaths& Paths() const { return m_paths; }
};

TEST_F(WriterTest, WriteStoppedAfterEachStepLeavesOneWholeOrderAndTheNextWriteCleansUp)
{
    // The reference orders are written in folders of their own and compared byte for byte with the
    // ones under test. That works because MakeImage gives each image a fixed mode and modification
    // time, so equal content must give equal archives.
    const OrderContent oldContent = Content(1);
    const OrderContent newContent = Content(2);
    const OrderBytes oldOrder = Expected(oldContent, "reference-old");
    const OrderBytes newOrder = Expected(newContent, "reference-new");
    ASSERT_FALSE(oldOrder.archive.isEmpty());
    // If the two archives were equal, the checks below could not tell an old file from a new one.
    ASSERT_FALSE(oldOrder.archive == newOrder.archive);

    for (bool withOldOrder : {true, false}) {
        for (const auto& [stopAt, name] : kSteps) {
            for (bool recoverFirst : {true, false}) {
                SCOPED_TRACE(std::string(name) + (withOldOrder ? ", over an old order" : ", in an empty folder")
                             + (recoverFirst ? ", then Recover" : ", then Write"));
                // Each combination starts from an emptied folder, so nothing a former stop left
                // behind can help or disturb this one.
                QDir(m_paths.folder).removeRecursively();
                ASSERT_TRUE(QDir().mkpath(m_paths.folder));
                // A default OrderBytes has three null arrays, which stands for "no file there" and
                // differs from three empty files.
                const OrderBytes before = withOldOrder ? oldOrder : OrderBytes();
                if (withOldOrder) {
                    ASSERT_EQ(OrderWriter().Write(m_paths, oldContent, {}).status, OrderWriteStatus::Written);
                }

                OrderWriter stopped;
                std::vector<OrderWriteStep> seen;
                // Returning false from afterStep stops the write after that step. The step is
                // copied into stop because a lambda cannot capture a structured binding before
                // C++20.
                stopped.afterStep = [&, stop = stopAt](OrderWriteStep step) {
                    seen.push_back(step);
                    return step != stop;
                };
                EXPECT_EQ(stopped.Write(m_paths, newContent, Overwriting()).status, OrderWriteStatus::Failed);
                // The last step seen must be the one stopped at: this shows both that the writer
                // got there and that it reported nothing after it.
                ASSERT_EQ(seen.back(), stopAt) << "the writer never reached this step";
                // True means recovery has to finish the new order. For example, with the new
                // archive in place while the old form and read-me still have their successors
                // waiting in the ".complete" folder, Recover must give newOrder. With the old
                // order whole and no complete staging folder, it must give before.
                const bool rollsForward = ExpectOldOrNewOrRollForward(before, newOrder);

                if (recoverFirst) {
                    OrderWriter::Recover(m_paths);
                    ExpectOnly(rollsForward ? newOrder : before);
                }
                // Without the Recover call above, this write meets the leftovers of the stopped
                // one itself and has to end in the same clean state.
                EXPECT_EQ(OrderWriter().Write(m_paths, newContent, Overwriting()).status, OrderWriteStatus::Written);
                ExpectOnly(newOrder);
            }
        }
    }
}

TEST_F(WriterTest, EveryStepIsReportedInOrder)
{
    OrderWriter writer;
    std::vector<OrderWriteStep> seen;
    writer.afterStep = [&seen](OrderWriteStep step) {
        seen.push_back(step);
        return true;
    };
    ASSERT_EQ(writer.Write(m_paths, Content(1), {}).status, OrderWriteStatus::Written);
    std::vector<OrderWriteStep> all;
    for (const auto& step : kSteps)
        all.push_back(step.first);
    // Comparing whole vectors also catches a step that is missing, repeated or out of place.
    EXPECT_EQ(seen, all);
}

TEST_F(WriterTest, ExistingArchiveWithoutOverwriteTouchesNothing)
{
    const OrderContent oldContent = Content(1);
    ASSERT_EQ(OrderWriter().Write(m_paths, oldContent, {}).status, OrderWriteStatus::Written);
    const OrderBytes oldOrder = ReadOrder(m_paths);
    const OrderWriteResult result = OrderWriter().Write(m_paths, Content(2), {});
    EXPECT_EQ(result.status, OrderWriteStatus::Exists);
    EXPECT_TRUE(result.error.contains(m_paths.archive)) << result.error.toStdString();
    ExpectOnly(oldOrder);
}

TEST_F(WriterTest, FormNameEndingInADotHasOneArchiveForEveryWrite)
{
    m_paths = OrderPaths::ForForm(Path("orders/dot."));
    // The trailing dot is dropped before the suffix is added: "dot." gives "dot.7z", not
    // "dot..7z".
    EXPECT_EQ(m_paths.archive, Path("orders/dot.7z"));
    ASSERT_EQ(OrderWriter().Write(m_paths, Content(1), {}).status, OrderWriteStatus::Written);
    const OrderBytes first = ReadOrder(m_paths);
    EXPECT_FALSE(first.archive.isNull());
    // The paths are derived afresh, as a later run would do. Were the archive named differently
    // this time, the write would miss the existing one and return Written.
    EXPECT_EQ(OrderWriter().Write(OrderPaths::ForForm(Path("orders/dot.")), Content(2), {}).status,
              OrderWriteStatus::Exists);
    ExpectOnly(first);
}

TEST_F(WriterTest, TargetsThatAreLinksAreReplacedThroughTheLink)
{
    ASSERT_TRUE(QDir().mkpath(Path("elsewhere")));
    const QString realForm = Path("elsewhere/real.frm");
    const QString realArchive = Path("elsewhere/real.7z");
    ASSERT_TRUE(WriteTestFile(realForm, "old form"));
    ASSERT_TRUE(WriteTestFile(realArchive, "old archive"));
    ::chmod(QFile::encodeName(realForm).constData(), 0640);
    ASSERT_TRUE(QFile::link(realForm, m_paths.form));
    ASSERT_TRUE(QFile::link(realArchive, m_paths.archive));

    const OrderContent content = Content(1);
    ASSERT_EQ(OrderWriter().Write(m_paths, content, Overwriting()).status, OrderWriteStatus::Written);
    // Renaming a staged file onto the link's own path would turn the link into a regular file and
    // leave the real one old; these checks and the two reads below rule out both.
    EXPECT_TRUE(QFileInfo(m_paths.form).isSymLink());
    EXPECT_TRUE(QFileInfo(m_paths.archive).isSymLink());
    EXPECT_EQ(ReadTestFile(realForm), content.form);
    EXPECT_EQ(Member(realArchive, "app.bin"), content.images[0].bytes);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(realForm).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
    EXPECT_TRUE(StagingFoldersOf(m_paths).isEmpty());
}

TEST_F(WriterTest, RefusalsLeaveTheOldOrderAndNoStagingFolder)
{
    // spoil runs after the old order is written and the new content made. It either puts something
    // other than a regular file at a target path or gives the second image a bad name; reason is
    // the text the error must contain.
    struct Case
    {
        const char* name;
        std::function<void(WriterTest*, OrderContent*)> spoil;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"the form path is a folder",
         [](WriterTest* t, OrderContent*) { QFile::remove(t->Paths().form), QDir().mkdir(t->Paths().form); },
         "exists and is not a regular file."},
        {"the read-me path is a FIFO",
         [](WriterTest* t, OrderContent*) {
             QFile::remove(t->Paths().readme);
             ::mkfifo(QFile::encodeName(t->Paths().readme).constData(), 0600);
         },
         "exists and is not a regular file."},
        {"an image name with a folder in it", [](WriterTest*, OrderContent* c) { c->images[1].name = "sub/app.bin"; },
         "Invalid image name in the archive: sub/app.bin"},
        {"two images of one name", [](WriterTest*, OrderContent* c) { c->images[1].name = "app.bin"; },
         "Two images have the name app.bin in the archive."},
    };
    const OrderContent oldContent = Content(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(m_paths.folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_paths.folder));
        ASSERT_EQ(OrderWriter().Write(m_paths, oldContent, {}).status, OrderWriteStatus::Written);
        OrderContent content = Content(2);
        c.spoil(this, &content);
        // Read after spoil, so a target that became a folder or FIFO counts as null here.
        // BytesOrNull checks the file type before opening, so the FIFO cannot block the read.
        const OrderBytes before = ReadOrder(m_paths);

        const OrderWriteResult result = OrderWriter().Write(m_paths, content, Overwriting());
        EXPECT_EQ(result.status, OrderWriteStatus::Failed);
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.reason))) << result.error.toStdString();
        ExpectOnly(before);
    }
}

TEST_F(WriterTest, SecondWriterWaitsForTheLockThenGivesUp)
{
    const OrderContent oldContent = Content(1);
    ASSERT_EQ(OrderWriter().Write(m_paths, oldContent, {}).status, OrderWriteStatus::Written);
    const OrderBytes oldOrder = ReadOrder(m_paths);

    OrderLock held;
    QString error;
    ASSERT_EQ(held.Take(m_paths.lock, 0, &error), OrderLock::Outcome::Taken) << error.toStdString();
    OrderWriteOptions options = Overwriting();
    options.lockWaitMs = 300;
    QElapsedTimer timer;
    timer.start();
    const OrderWriteResult result = OrderWriter().Write(m_paths, Content(2), options);
    EXPECT_EQ(result.status, OrderWriteStatus::Locked);
    // Shows that the writer used its whole wait instead of refusing at once.
    EXPECT_GE(timer.elapsed(), 300);
    EXPECT_TRUE(result.error.contains(m_paths.form)) << result.error.toStdString();
    // ExpectOnly does not fit yet, as it demands that no lock file exists while held still has the
    // lock.
    EXPECT_TRUE(ReadOrder(m_paths) == oldOrder);

    held.Release();
    EXPECT_EQ(OrderWriter().Write(m_paths, Content(2), options).status, OrderWriteStatus::Written);
    ExpectOnly(Expected(Content(2), "reference-new"));
}

TEST_F(WriterTest, ImageGivenThroughALinkIsArchivedAsItsBytes)
{
    OrderContent content = Content(1);
    const QString link = Path("link-to-app.bin");
    ASSERT_TRUE(QFile::link(content.images[0].sourcePath, link));
    // Only the source path changes; the bytes in the content stay those of the real file.
    content.images[0].sourcePath = link;
    ASSERT_EQ(OrderWriter().Write(m_paths, content, {}).status, OrderWriteStatus::Written);
    EXPECT_EQ(Member(m_paths.archive, "app.bin"), content.images[0].bytes);
    // The same archive as for the file itself: its mode and time, not the link's.
    EXPECT_EQ(ReadOrder(m_paths).archive, Expected(Content(1), "reference").archive);
}

// The files are synced once the archiver says the archive is written, while
// it ends; what it does after that line still counts: bytes it adds are in
// the placed archive, and a run that then fails leaves the old order.
TEST_F(WriterTest, WhatTheArchiverDoesAfterItsLastLineDecidesTheOrder)
{
    struct Case
    {
        const char* name;
        const char* after;  // shell commands after the success line
        OrderWriteStatus status;
        const char* reason;
    };
    const Case cases[] = {
        {"adds bytes and ends well", "printf 'part2' >> \"$archive\"\nexit 0\n", OrderWriteStatus::Written, nullptr},
        {"ends with an error", "exit 1\n", OrderWriteStatus::Failed, "(exit code 1)"},
        {"is killed", "kill -9 $$\n", OrderWriteStatus::Failed, "(crashed)"},
    };
    ASSERT_EQ(OrderWriter().Write(m_paths, Content(1), {}).status, OrderWriteStatus::Written);

    // A stand-in archiver first on the path: it writes part of the archive,
    // prints the archiver's last line, waits, then does the case's part.
    const QString bin = Path("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // Puts PATH back in its destructor, so it is restored even when a failed ASSERT leaves the
    // test early and later tests find the usual archiver.
    struct PathFirst
    {
        explicit PathFirst(const QString& folder) : old(qgetenv("PATH"))
        {
            qputenv("PATH", QFile::encodeName(folder) + ":" + old);
        }
        ~PathFirst() { qputenv("PATH", old); }
        const QByteArray old;
    } pathFirst(bin);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each case, because the first case replaces the order: the two failing runs
        // must then keep its "part1part2" archive.
        const OrderBytes before = ReadOrder(m_paths);
        const QString archiver = bin + "/7zr";
        // The loop shifts the arguments until "--" is first, which makes $2 the archive path. The
        // sleep keeps the process alive after its success line, so the case's commands run when
        // the writer may already have acted on that line.
        ASSERT_TRUE(WriteTestFile(archiver, QByteArray("#!/bin/sh\n"
                                                       "while [ \"$1\" != \"--\" ]; do shift; done\n"
                                                       "archive=\"$2\"\n"
                                                       "printf 'part1' > \"$archive\"\n"
                                                       "printf '\\nEverything is Ok\\n'\n"
                                                       "sleep 0.2\n")
                                                + c.after));
        ::chmod(QFile::encodeName(archiver).constData(), 0755);
        ASSERT_EQ(FindArchiver(), archiver) << "an archiver beside the library would be used";

        const OrderWriteResult result = OrderWriter().Write(m_paths, Content(2), Overwriting());
        EXPECT_EQ(result.status, c.status) << result.error.toStdString();
        if (c.reason == nullptr) {
            // "part2" was added only after the success line, so finding it here shows that the
            // late bytes reached the placed archive.
            EXPECT_EQ(ReadOrder(m_paths).archive, QByteArray("part1part2"));
            EXPECT_TRUE(StagingFoldersOf(m_paths).isEmpty());
            continue;
        }
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.reason))) << result.error.toStdString();
        ExpectOnly(before);
    }
}
