// The order writer as a separate process: killed at random moments, and two
// of them writing one form at once.

#include "WriterFixture.h"

#include "OrderContentDir.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <random>
#include <signal.h>

namespace {

// Runs the writer in a child process, because SIGKILL gives it no chance to clean up and would end
// the test too if both shared a process. The tests save order contents to folders, start helpers
// on the fixture's form path and examine what they leave. In the random-kill test the folder is
// judged before Recover runs, and that judgement says which order Recover must then give.
// Reference orders are written to other folders first, so that the visible files can be compared
// byte for byte.
const QString kHelper = QStringLiteral(KESTRA_WRITER_HELPER);

// Processes whose command line names text (an archiver left behind).
QStringList ProcessesNaming(const QString& text)
{
    QStringList found;
    // The arguments in a cmdline file are separated by NUL bytes, so the search runs over raw
    // bytes. A process that ends between the listing and the open fails to open and is skipped.
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text.toUtf8()))
            found << dir;
    }
    return found;
}

} // namespace

class WriterKillTest : public WriterFixture
{
protected:
    QString SaveContent(const OrderContent& content, const QString& name)
    {
        const QString folder = Path(name);
        EXPECT_TRUE(SaveContentDir(folder, content));
        return folder;
    }

    // The archiver dies with its writer: gone at once, long before a pack of
    // its own would end (give the kernel a moment).
    void ExpectNoArchiverLeft()
    {
        QElapsedTimer gone;
        gone.start();
        // The loop just grants time; the fresh listing after it decides, also when the 100 ms ran
        // out.
        while (!ProcessesNaming(m_paths.stagingPrefix).isEmpty() && gone.elapsed() < 100)
            QThread::msleep(5);
        EXPECT_TRUE(ProcessesNaming(m_paths.stagingPrefix).isEmpty()) << "an archiver outlived its writer";
    }

    void StartHelper(QProcess* helper, const QString& content, int lockWaitMs = 10000)
    {
        // The helper's error text goes straight to the test's own error output, where it explains
        // an unexpected exit code.
        helper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper->start(kHelper, {m_paths.form, content, QString::number(lockWaitMs)});
        ASSERT_TRUE(helper->waitForStarted()) << helper->errorString().toStdString();
    }
};

TEST_F(WriterKillTest, KilledAtRandomMomentsLeavesOneWholeOrderAndNoArchiverBehind)
{
    // Large images, so that a kill often lands while 7zr packs.
    const OrderContent oldContent = Content(1, 4 << 20);
    // Another seed than the old order, so that each file can be told apart as old or new.
    const OrderContent newContent = Content(2, 4 << 20);
    const OrderBytes oldOrder = Expected(oldContent, "reference-old");
    const OrderBytes newOrder = Expected(newContent, "reference-new");
    const QString newFolder = SaveContent(newContent, "content-new");

    // How long one whole write takes, to spread the kills over it.
    QProcess timed;
    QElapsedTimer timer;
    // Started before the helper, so the span includes the launch; the 5 ms added below let some
    // kills fall at or after the end of a write.
    timer.start();
    StartHelper(&timed, newFolder);
    ASSERT_TRUE(timed.waitForFinished(60000));
    ASSERT_EQ(timed.exitCode(), 0);
    const int spanMs = int(timer.elapsed()) + 5;

    // Each run draws new moments; the trace shows the seed and span from which a failing run got
    // its delays.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", span " + std::to_string(spanMs) + " ms");
    int rolledForward = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QDir(m_paths.folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_paths.folder));
        // Even rounds replace an old order and odd ones start in an empty folder, 15 of each.
        const bool withOldOrder = round % 2 == 0;
        if (withOldOrder) {
            ASSERT_EQ(OrderWriter().Write(m_paths, oldContent, {}).status, OrderWriteStatus::Written);
        }
        const OrderBytes before = withOldOrder ? oldOrder : OrderBytes();

        QProcess helper;
        StartHelper(&helper, newFolder);
        // The delay is drawn in microseconds: a span of 200 ms gives 0 to 200000.
        QThread::usleep(std::uniform_int_distribution<int>(0, spanMs * 1000)(random));
        ::kill(pid_t(helper.processId()), SIGKILL);
        ASSERT_TRUE(helper.waitForFinished(60000));
        ExpectNoArchiverLeft();
        // Must come before Recover, which changes the very files this looks at.
        const bool rollsForward = ExpectOldOrNewOrRollForward(before, newOrder);
        // Counts the rounds where recovery has work to do: the new order is due but not yet wholly
        // in place. With the archive renamed and the form still old the round counts; with all
        // three files new it does not.
        rolledForward += rollsForward && !(ReadOrder(m_paths) == newOrder);
        OrderWriter::Recover(m_paths);
        ExpectOnly(rollsForward ? newOrder : before);
    }
    // Reported and not asserted, since it is chance how many kills land between the renames.
    RecordProperty("RolledForward", rolledForward);
}

TEST_F(WriterKillTest, TwoWritersOfOneFormBothFinishWithOneWholeOrder)
{
    const OrderContent first = Content(1, 1 << 20);
    const OrderContent second = Content(2, 1 << 20);
    const OrderBytes firstOrder = Expected(first, "reference-1");
    const OrderBytes secondOrder = Expected(second, "reference-2");
    const QString firstFolder = SaveContent(first, "content-1");
    const QString secondFolder = SaveContent(second, "content-2");
    // The folder is not cleared between rounds, so from the second on both helpers replace an
    // existing order. That succeeds because the helper sets overwrite, and its lock wait of 10 s
    // lets one sit out the other.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        QProcess one;
        QProcess two;
        StartHelper(&one, firstFolder);
        StartHelper(&two, secondFolder);
        ASSERT_TRUE(one.waitForFinished(60000));
        ASSERT_TRUE(two.waitForFinished(60000));
        EXPECT_EQ(one.exitCode(), 0);
        EXPECT_EQ(two.exitCode(), 0);
        const OrderBytes now = ReadOrder(m_paths);
        EXPECT_TRUE(now == firstOrder || now == secondOrder) << "a mixed order";
        // The order was just read, so what this adds is that no staging folder and no lock file
        // remain.
        ExpectOnly(now);
    }
}

TEST_F(WriterKillTest, ArchiverKilledWithItsWriterWhilePacking)
{
    // 24 MiB that does not compress: 7zr packs for a good while.
    std::mt19937 random(7);
    // 24 << 20 is 25165824 bytes. The generator's fixed seed makes them the same in every run.
    QByteArray noise(24 << 20, Qt::Uninitialized);
    for (char& byte : noise)
        byte = char(random());
    OrderContent content = Content(1);
    content.images[0].bytes = noise;
    // The path matters here, not just the bytes: the helper loads an image from its source file,
    // and the content folder holds only names and paths.
    content.images[0].sourcePath = MakeImage("noise/app.bin", noise);
    const QString folder = SaveContent(content, "content-noise");

    QProcess helper;
    StartHelper(&helper, folder);
    QElapsedTimer timer;
    timer.start();
    // Waiting until the archiver shows up in the process list aims the kill at the packing, where
    // a random delay might miss it.
    while (ProcessesNaming(m_paths.stagingPrefix).isEmpty() && timer.elapsed() < 20000)
        QThread::msleep(1);
    ASSERT_FALSE(ProcessesNaming(m_paths.stagingPrefix).isEmpty()) << "the writer never started the archiver";
    ::kill(pid_t(helper.processId()), SIGKILL);
    ASSERT_TRUE(helper.waitForFinished(60000));
    ExpectNoArchiverLeft();
    OrderWriter::Recover(m_paths);
    // A default OrderBytes has three null arrays, so this demands that the files are absent and
    // not merely empty.
    ExpectOnly(OrderBytes());
}
