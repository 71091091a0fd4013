/*
 * Exercises C_FilePack from staging to finished archive: AddImage puts an image's bytes under a
 * file name in a temporary folder, and Pack has 7zr write the staged files into one archive.
 * Images come from MakeImage, whose path is only a name, or from LoadedImage, whose bytes also lie
 * in a real file. The tests compare staged files and archive members with the image data. Images
 * must be added before Pack, and the staged names last as long as their C_FilePack object. Failing
 * runs are judged by the error text, the log and what is left in the folders.
 */
#include "ArchiveFixture.h"
#include "FilePack.h"
#include "RomImage.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <QThread>

#include <memory>
#include <sys/stat.h>

namespace {

// The same seed gives the same bytes, and images within a test get different seeds, so a mix-up
// shows as a mismatch. No file is written at path. size must be at least 1, because the first byte
// is set unconditionally.
RomImage MakeImage(const QString& path, int size, quint32 seed)
{
    RomImage image;
    image.strPath = path;
    QRandomGenerator random(seed);
    image.data.resize(size);
    for (char& byte : image.data)
        byte = char(random.bounded(256));
    // Staging that took the data for a C string would stop at this byte and write an empty file.
    image.data[0] = '\0';  // a NUL in every image
    image.nSize = quint32(size);
    return image;
}

// Sorts its own copy, so the caller's list keeps its order. Duplicates stay in, so a doubled
// archive member still shows in a comparison.
QStringList Sorted(QStringList names)
{
    names.sort();
    return names;
}

class FilePackTest : public ArchiveFixture
{
};

TEST_F(FilePackTest, StagesUnderTheSuffixRuleAndPacksByteForByte)
{
    // Each row depends on those before it. The first app.bin keeps its name; the second finds it
    // taken and gets its label before the extension; the third finds app(LDROM).bin taken too and
    // gets the label a second time. The fourth has another label, so adding it once is enough, and
    // spi collides with nothing.
    struct Case {
        const char* source;
        const char* label;
        const char* staged;
        int size;
    } cases[] = {
        {"a/app.bin", "APROM", "app.bin", 65536},
        {"b/app.bin", "LDROM", "app(LDROM).bin", 4096},
        {"c/app.bin", "LDROM", "app(LDROM)(LDROM).bin", 1},
        {"d/app.bin", "Data Flash", "app(Data Flash).bin", 300},
        {"e/spi", "SPI Flash", "spi", 777},
    };
    C_FilePack pack;
    // The temporary folder comes into being with the first image, not with the object.
    EXPECT_TRUE(pack.GetTempFolder().isEmpty());
    QMap<QString, QByteArray> expected;
    QStringList stagedNames;
    quint32 seed = 1;
    for (const Case& c : cases) {
        // The source folders a to e only make the paths differ; the last path component alone
        // decides the staged name.
        const RomImage image = MakeImage(WorkPath(QString::fromLatin1(c.source)), c.size, seed++);
        ASSERT_TRUE(pack.AddImage(image, QString::fromLatin1(c.label))) << pack.GetErrorText().toStdString();
        expected.insert(QString::fromLatin1(c.staged), image.data);
        stagedNames << QString::fromLatin1(c.staged);
    }

    const QString folder = pack.GetTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    // The mask drops the file type bits of st_mode, leaving the permissions: full access for the
    // owner, none for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "staging folder must be private";
    ASSERT_EQ(pack.GetStagedFiles().size(), int(std::size(cases)));
    // Staged files are reported as full paths in the order they were added, so index i matches
    // stagedNames.
    for (int i = 0; i < pack.GetStagedFiles().size(); ++i) {
        const QString staged = pack.GetStagedFiles()[i];
        EXPECT_EQ(staged, QDir(folder).filePath(stagedNames[i]));
        EXPECT_EQ(ReadFile(staged), expected[stagedNames[i]]) << staged.toStdString();
    }

    const QString archive = WorkPath(QStringLiteral("order.7z"));
    ASSERT_TRUE(pack.Pack(archive)) << LogText().toStdString();
    // Names are compared as a list as well as in the map below, since a map would fold two members
    // of the same name into one.
    EXPECT_EQ(Sorted(archive_check::ListNames(archive)), Sorted(stagedNames));
    EXPECT_EQ(archive_check::ExtractAll(archive), expected);
}

// The order of the list matters: a*b.bin is staged first as a_b.bin, so the real a_b.bin at the
// end finds its name taken and becomes a_b(APROM).bin. aXb.bin and qZ.bin are there because
// a*b.bin and q?.bin would match them if read as wildcards.
TEST_F(FilePackTest, AwkwardNamesArePackedAsGiven)
{
    // Names that mean something to 7zr or to a shell survive staging and
    // packing unchanged; characters Windows refuses in a name become "_", so
    // the maker can extract every member (a name so made that is taken gets
    // the label).
    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("a*b.bin"), QStringLiteral("a_b.bin")},
        {QStringLiteral("aXb.bin"), QStringLiteral("aXb.bin")},
        {QStringLiteral("q?.bin"), QStringLiteral("q_.bin")},
        {QStringLiteral("qZ.bin"), QStringLiteral("qZ.bin")},
        {QStringLiteral("-dash.bin"), QStringLiteral("-dash.bin")},
        {QStringLiteral("@list.bin"), QStringLiteral("@list.bin")},
        {QStringLiteral("sp ace \"q\" 'x'.bin"), QStringLiteral("sp ace _q_ 'x'.bin")},
        {QStringLiteral("a_b.bin"), QStringLiteral("a_b(APROM).bin")},
    };
    C_FilePack pack;
    QMap<QString, QByteArray> expected;
    QStringList expectedNames;
    quint32 seed = 10;
    for (const auto& [name, member] : names) {
        // The size grows with the seed, from 110 to 117 bytes, so members swapped by mistake
        // differ in length as well as in content.
        const RomImage image = MakeImage(WorkPath(name), 100 + int(seed), seed);
        ++seed;
        ASSERT_TRUE(pack.AddImage(image, QStringLiteral("APROM"))) << pack.GetErrorText().toStdString();
        expected.insert(member, image.data);
        expectedNames << member;
    }
    ASSERT_TRUE(QDir().mkpath(WorkPath(QStringLiteral("out dir"))));
    // The archive's own path is awkward too: spaces, quotes, an @ and a file name that starts with
    // a dash.
    const QString archive = WorkPath(QStringLiteral("out dir/-order 'x' @.7z"));

    ASSERT_TRUE(pack.Pack(archive)) << LogText().toStdString();
    EXPECT_EQ(Sorted(archive_check::ListNames(archive)), Sorted(expectedNames));
    EXPECT_EQ(archive_check::ExtractAll(archive), expected);
}

TEST_F(FilePackTest, DestructionRemovesTheCopiesAndTheFolder)
{
    // Held by pointer so that the destructor runs at a chosen point and the test can look at the
    // disk afterwards.
    auto pack = std::make_unique<C_FilePack>();
    ASSERT_TRUE(pack->AddImage(MakeImage(WorkPath(QStringLiteral("app.bin")), 10, 1), QStringLiteral("APROM")));
    ASSERT_TRUE(pack->AddImage(MakeImage(WorkPath(QStringLiteral("app.bin")), 10, 2), QStringLiteral("LDROM")));
    ASSERT_TRUE(pack->Pack(WorkPath(QStringLiteral("x.7z"))));
    // Folder and file names are copied out now, because the object that reports them is gone after
    // the reset.
    const QString folder = pack->GetTempFolder();
    const QStringList staged = pack->GetStagedFiles();
    // Packing must leave the staged files in place; without this check, their absence after the
    // reset would prove nothing about the destructor.
    for (const QString& file : staged)
        ASSERT_TRUE(QFile::exists(file));

    pack.reset();
    for (const QString& file : staged)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(FilePackTest, FailedStagingKeepsTheReasonAndStagesNothing)
{
    // The second copy's suffix pushes its name past the file system's limit.
    const QString longName = QString(250, QLatin1Char('n')) + QStringLiteral(".bin");
    // The long name has 250 + 4 = 254 characters and just fits the usual limit of 255 bytes. With
    // "(LDROM)" added it would have 261, so the second image cannot be created.
    C_FilePack pack;
    ASSERT_TRUE(pack.AddImage(MakeImage(WorkPath(longName), 8, 1), QStringLiteral("APROM")));
    EXPECT_TRUE(pack.GetErrorText().isEmpty());

    RomImage second = MakeImage(WorkPath(longName), 8, 2);
    EXPECT_FALSE(pack.AddImage(second, QStringLiteral("LDROM")));
    EXPECT_FALSE(pack.GetErrorText().isEmpty());
    // The failed image must show neither in the list nor as a partial file in the folder; the
    // first one stays staged.
    EXPECT_EQ(pack.GetStagedFiles().size(), 1);
    EXPECT_EQ(QDir(pack.GetTempFolder()).entryList(QDir::Files).size(), 1);
}

TEST_F(FilePackTest, PackFailsWhenTheArchiverFailsOrNothingIsStaged)
{
    C_FilePack empty;
    const QString cwdArchive = WorkPath(QStringLiteral("nothing.7z"));
    EXPECT_FALSE(empty.Pack(cwdArchive));
    EXPECT_FALSE(QFile::exists(cwdArchive));
    EXPECT_TRUE(LogText().contains(QStringLiteral("No files to pack into ") + cwdArchive));

    // A regular file where the archive's folder should be: 7zr itself fails.
    C_FilePack pack;
    ASSERT_TRUE(pack.AddImage(MakeImage(WorkPath(QStringLiteral("app.bin")), 10, 1), QStringLiteral("APROM")));
    // With a regular file named plain, opening plain/order.7z fails in the system itself, whose
    // reason must reach the log.
    WriteFile(WorkPath(QStringLiteral("plain")), "x");
    EXPECT_FALSE(pack.Pack(WorkPath(QStringLiteral("plain/order.7z"))));
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Not a directory"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(FilePack:")));

    // Without an archiver beside the library or on PATH, under its own name.
    const QByteArray oldPath = qgetenv("PATH");
    // The pack still has its staged image, so the next failure can only come from the missing
    // archiver. PATH is put back before the checks, and the non-fatal EXPECT in between cannot
    // skip that.
    qputenv("PATH", "");
    EXPECT_FALSE(pack.Pack(WorkPath(QStringLiteral("order.7z"))));
    qputenv("PATH", oldPath);
    EXPECT_FALSE(QFile::exists(WorkPath(QStringLiteral("order.7z"))));
    // Form production logs the same sentence when it lacks the archiver; the source name FilePack
    // in the brackets tells the two apart.
    EXPECT_TRUE(LogText().contains(QStringLiteral("ERROR: Cannot find %1 to extract template file.(FilePack:")
                                       .arg(m_moduleDir.filePath(QStringLiteral("7zr")))))
        << LogText().toStdString();
}

// An image as the families have it: loaded from its file.
RomImage LoadedImage(const QString& path, int size, quint32 seed)
{
    // Writes the bytes to path and reads them back with LoadWhole. The folder must exist already.
    // EXPECT is used because the ASSERT macros cannot return from a function that has a result.
    RomImage made = MakeImage(path, size, seed);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(made.data);
    // Closing flushes the buffered bytes, so LoadWhole finds the whole file.
    file.close();
    RomImage image;
    EXPECT_EQ(LoadWhole(image, path), 1);
    return image;
}

struct stat StatOf(const QString& path)
{
    // The word struct is required, since the function stat hides the type of the same name. A path
    // that cannot be examined leaves all fields zero.
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// An image whose file still holds the loaded bytes is staged without copying
// them; one whose bytes differ from its file is written out. Both keep the
// source's modification time, which the archive stores.
TEST_F(FilePackTest, UnchangedImagesAreSharedChangedOnesWrittenBothKeepTheirTime)
{
    const RomImage unchanged = LoadedImage(WorkPath(QStringLiteral("same.bin")), 70000, 3);
    RomImage changed = LoadedImage(WorkPath(QStringLiteral("changed.bin")), 70000, 4);
    // XOR with a nonzero value always changes the byte. The size stays 70000, so only a comparison
    // of contents can tell the image from its file.
    changed.data[100] = char(changed.data[100] ^ 0x5A);
    C_FilePack pack;
    ASSERT_TRUE(pack.AddImage(unchanged, QStringLiteral("APROM")));
    ASSERT_TRUE(pack.AddImage(changed, QStringLiteral("LDROM")));

    const struct stat sameSource = StatOf(unchanged.strPath);
    const struct stat sameStaged = StatOf(pack.GetStagedFiles()[0]);
    // The same inode means that the staged name leads to the source's own file, so anything
    // written through it would change the user's data.
    EXPECT_EQ(sameStaged.st_ino, sameSource.st_ino) << "linked, not copied";
    EXPECT_EQ(ReadFile(pack.GetStagedFiles()[0]), unchanged.data);

    const struct stat changedSource = StatOf(changed.strPath);
    const struct stat changedStaged = StatOf(pack.GetStagedFiles()[1]);
    // A changed image needs an inode of its own; otherwise staging it would overwrite the file it
    // was loaded from.
    EXPECT_NE(changedStaged.st_ino, changedSource.st_ino);
    EXPECT_EQ(ReadFile(pack.GetStagedFiles()[1]), changed.data);
    // Seconds and nanoseconds are both compared, so a time restored only to the second is noticed.
    EXPECT_EQ(changedStaged.st_mtim.tv_sec, changedSource.st_mtim.tv_sec);
    EXPECT_EQ(changedStaged.st_mtim.tv_nsec, changedSource.st_mtim.tv_nsec);

    // Removing the pack removes its names only; the user's files stay whole.
    {
        C_FilePack gone;
        ASSERT_TRUE(gone.AddImage(unchanged, QStringLiteral("APROM")));
    }
    EXPECT_EQ(ReadFile(unchanged.strPath), unchanged.data);
}

// The same images give the same archive, byte for byte, from run to run.
TEST_F(FilePackTest, SameImagesGiveTheSameArchive)
{
    // LoadedImage does not create folders, so b must exist before its file is written.
    ASSERT_TRUE(QDir().mkpath(WorkPath(QStringLiteral("b"))));
    RomImage changed = LoadedImage(WorkPath(QStringLiteral("b/app.bin")), 5000, 7);
    // MakeImage put a NUL here, so 'x' is sure to make the image differ from its file.
    changed.data[0] = 'x';
    // Mixes both ways of staging: the first two match their files, while the changed one and the
    // last, filled below, do not. The changed app.bin comes after the plain one and so becomes
    // app(APROM).bin, which sorts before app.bin because "(" comes before ".".
    std::vector<RomImage> images = {
        LoadedImage(WorkPath(QStringLiteral("a.bin")), 300000, 5),
        LoadedImage(WorkPath(QStringLiteral("app.bin")), 4096, 6),
        changed,
        LoadedImage(WorkPath(QStringLiteral("ff.bin")), 65536, 8),
    };
    images[3].data.fill('\xFF');
    QByteArray archives[2];
    for (QByteArray& archive : archives) {
        // A new pack each round stages into a new folder, so the folder's path must not influence
        // the archive.
        C_FilePack pack;
        for (const RomImage& image : images)
            ASSERT_TRUE(pack.AddImage(image, QStringLiteral("APROM"))) << pack.GetErrorText().toStdString();
        const QString path = WorkPath(QStringLiteral("order.7z"));
        ASSERT_TRUE(pack.Pack(path)) << LogText().toStdString();
        // Read at once, because the second round packs to the same path.
        archive = ReadFile(path);
        // More than a second, so a packing time stored even in whole seconds would make the
        // archives differ.
        QThread::msleep(1100);
    }
    // Two failed reads would compare equal, so emptiness is ruled out first.
    EXPECT_FALSE(archives[0].isEmpty());
    EXPECT_TRUE(archives[0] == archives[1]) << "two packs a second apart differ";
    // 7zr orders the entries by name, whatever the order of its arguments.
    EXPECT_EQ(archive_check::ListNames(WorkPath(QStringLiteral("order.7z"))),
              (QStringList{QStringLiteral("a.bin"), QStringLiteral("app(APROM).bin"), QStringLiteral("app.bin"),
                           QStringLiteral("ff.bin")}));
}

// 7zr adds to an archive that exists; the pack replaces it instead, and only
// after a clean finish. A pack that fails leaves what was there before and
// nothing else.
TEST_F(FilePackTest, ExistingArchiveIsReplacedAndAFailedPackLeavesNothing)
{
    const QString archive = WorkPath(QStringLiteral("order.7z"));
    const QString old = WorkPath(QStringLiteral("old.bin"));
    WriteFile(old, "from an earlier order");
    int exitCode = -1;
    // Sets up an archive with one foreign member; if the pack merely added to it, old.bin would
    // still be listed later.
    archive_check::Run7zr({"a", "-bd", "--", archive, old}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    QFile::remove(old);
    // Hidden entries are included, so a temporary archive left behind under a dot name is found
    // too. The folder is read anew on each call.
    const auto entries = [this] {
        return QDir(m_workDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };

    C_FilePack pack;
    // MakeImage leaves no app.bin in the work folder, so the archive is the only entry expected
    // there.
    const RomImage image = MakeImage(WorkPath(QStringLiteral("app.bin")), 1000, 9);
    ASSERT_TRUE(pack.AddImage(image, QStringLiteral("APROM")));
    ASSERT_TRUE(pack.Pack(archive)) << LogText().toStdString();
    EXPECT_EQ(archive_check::ListNames(archive), QStringList{QStringLiteral("app.bin")});
    EXPECT_EQ(entries(), QStringList{QStringLiteral("order.7z")});

    // A staged file that vanished makes 7zr pack the rest and fail.
    C_FilePack failing;
    ASSERT_TRUE(failing.AddImage(MakeImage(WorkPath(QStringLiteral("one.bin")), 100, 1), QStringLiteral("APROM")));
    ASSERT_TRUE(failing.AddImage(MakeImage(WorkPath(QStringLiteral("two.bin")), 100, 2), QStringLiteral("APROM")));
    ASSERT_TRUE(QFile::remove(failing.GetStagedFiles()[1]));
    const QByteArray before = ReadFile(archive);
    EXPECT_FALSE(failing.Pack(archive));
    EXPECT_EQ(ReadFile(archive), before) << "a failed pack changed the archive that was there";
    EXPECT_EQ(entries(), QStringList{QStringLiteral("order.7z")});

    // The same failure without an earlier archive: here nothing at all may appear under the
    // requested name.
    const QString fresh = WorkPath(QStringLiteral("fresh.7z"));
    EXPECT_FALSE(failing.Pack(fresh));
    EXPECT_FALSE(QFileInfo::exists(fresh)) << "a failed pack left an archive";
    EXPECT_EQ(entries(), QStringList{QStringLiteral("order.7z")});
}

TEST_F(FilePackTest, ArchiveBehindALinkIsReplacedThroughItAndOtherKindsAreRefused)
{
    const QString target = WorkPath(QStringLiteral("real.7z"));
    // Not a valid archive, so the listing below succeeds only if the content was replaced as a
    // whole.
    WriteFile(target, "old");
    const QString link = WorkPath(QStringLiteral("link.7z"));
    ASSERT_TRUE(QFile::link(target, link));
    C_FilePack pack;
    ASSERT_TRUE(pack.AddImage(MakeImage(WorkPath(QStringLiteral("app.bin")), 100, 1), QStringLiteral("APROM")));
    ASSERT_TRUE(pack.Pack(link)) << LogText().toStdString();
    // Renaming the new archive onto the link's own path would have turned the link into a regular
    // file and left real.7z as it was.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(archive_check::ListNames(target), QStringList{QStringLiteral("app.bin")});

    const QString folder = WorkPath(QStringLiteral("folder.7z"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(pack.Pack(folder));
    EXPECT_TRUE(LogText().contains(folder + QStringLiteral(" exists and is not a regular file."))) << LogText().toStdString();
    // The refusal must come before anything is written into the folder.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

// With a TMPDIR that does not exist the temporary path is empty: staging must
// refuse clearly instead of putting the images under the root folder.
TEST_F(FilePackTest, MissingTemporaryFolderIsReported)
{
    const QByteArray previous = qgetenv("TMPDIR");
    const QString missing = WorkPath(QStringLiteral("no/such/tmp"));
    qputenv("TMPDIR", QFile::encodeName(missing));
    C_FilePack pack;
    // The result and the folder are kept and judged only after TMPDIR is restored, so a failing
    // check cannot leave the variable changed.
    const bool added = pack.AddImage(MakeImage(WorkPath(QStringLiteral("app.bin")), 10, 1), QStringLiteral("APROM"));
    const QString folder = pack.GetTempFolder();
    qputenv("TMPDIR", previous);
    EXPECT_FALSE(added) << "staged in " << folder.toStdString();
    // The message names the folder that TMPDIR asked for, as the temporary path itself is empty in
    // this case.
    EXPECT_EQ(pack.GetErrorText(),
              QStringLiteral("The temporary folder \"%1\" does not exist; the images cannot be staged.").arg(missing));
    EXPECT_TRUE(pack.GetStagedFiles().isEmpty());
}

} // namespace
