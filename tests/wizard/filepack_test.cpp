#include "ArchiveFixture.h"
#include "FilePack.h"
#include "RomImage.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <memory>
#include <sys/stat.h>

namespace {

RomImage MakeImage(const QString& path, int size, quint32 seed)
{
    RomImage image;
    image.strPath = path;
    QRandomGenerator random(seed);
    image.data.resize(size);
    for (char& byte : image.data)
        byte = char(random.bounded(256));
    image.data[0] = '\0';  // a NUL in every image
    image.nSize = quint32(size);
    return image;
}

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
    EXPECT_TRUE(pack.GetTempFolder().isEmpty());
    QMap<QString, QByteArray> expected;
    QStringList stagedNames;
    quint32 seed = 1;
    for (const Case& c : cases) {
        const RomImage image = MakeImage(WorkPath(QString::fromLatin1(c.source)), c.size, seed++);
        ASSERT_TRUE(pack.AddImage(image, QString::fromLatin1(c.label))) << pack.GetErrorText().toStdString();
        expected.insert(QString::fromLatin1(c.staged), image.data);
        stagedNames << QString::fromLatin1(c.staged);
    }

    const QString folder = pack.GetTempFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "staging folder must be private";
    ASSERT_EQ(pack.GetStagedFiles().size(), int(std::size(cases)));
    for (int i = 0; i < pack.GetStagedFiles().size(); ++i) {
        const QString staged = pack.GetStagedFiles()[i];
        EXPECT_EQ(staged, QDir(folder).filePath(stagedNames[i]));
        EXPECT_EQ(ReadFile(staged), expected[stagedNames[i]]) << staged.toStdString();
    }

    const QString archive = WorkPath(QStringLiteral("order.7z"));
    ASSERT_TRUE(pack.Pack(archive)) << LogText().toStdString();
    EXPECT_EQ(Sorted(archive_check::ListNames(archive)), Sorted(stagedNames));
    EXPECT_EQ(archive_check::ExtractAll(archive), expected);
}

TEST_F(FilePackTest, AwkwardNamesArePackedAsGiven)
{
    // Names that mean something to 7zr or to a shell survive staging and
    // packing unchanged.
    const QStringList names{QStringLiteral("a*b.bin"),   QStringLiteral("aXb.bin"),
                            QStringLiteral("q?.bin"),    QStringLiteral("qZ.bin"),
                            QStringLiteral("-dash.bin"), QStringLiteral("@list.bin"),
                            QStringLiteral("sp ace \"q\" 'x'.bin")};
    C_FilePack pack;
    QMap<QString, QByteArray> expected;
    quint32 seed = 10;
    for (const QString& name : names) {
        const RomImage image = MakeImage(WorkPath(name), 100 + int(seed), seed);
        ++seed;
        ASSERT_TRUE(pack.AddImage(image, QStringLiteral("APROM"))) << pack.GetErrorText().toStdString();
        expected.insert(name, image.data);
    }
    ASSERT_TRUE(QDir().mkpath(WorkPath(QStringLiteral("out dir"))));
    const QString archive = WorkPath(QStringLiteral("out dir/-order 'x' @.7z"));

    ASSERT_TRUE(pack.Pack(archive)) << LogText().toStdString();
    EXPECT_EQ(Sorted(archive_check::ListNames(archive)), Sorted(names));
    EXPECT_EQ(archive_check::ExtractAll(archive), expected);
}

TEST_F(FilePackTest, DestructionRemovesTheCopiesAndTheFolder)
{
    auto pack = std::make_unique<C_FilePack>();
    ASSERT_TRUE(pack->AddImage(MakeImage(WorkPath(QStringLiteral("app.bin")), 10, 1), QStringLiteral("APROM")));
    ASSERT_TRUE(pack->AddImage(MakeImage(WorkPath(QStringLiteral("app.bin")), 10, 2), QStringLiteral("LDROM")));
    ASSERT_TRUE(pack->Pack(WorkPath(QStringLiteral("x.7z"))));
    const QString folder = pack->GetTempFolder();
    const QStringList staged = pack->GetStagedFiles();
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
    C_FilePack pack;
    ASSERT_TRUE(pack.AddImage(MakeImage(WorkPath(longName), 8, 1), QStringLiteral("APROM")));
    EXPECT_TRUE(pack.GetErrorText().isEmpty());

    RomImage second = MakeImage(WorkPath(longName), 8, 2);
    EXPECT_FALSE(pack.AddImage(second, QStringLiteral("LDROM")));
    EXPECT_FALSE(pack.GetErrorText().isEmpty());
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
    WriteFile(WorkPath(QStringLiteral("plain")), "x");
    EXPECT_FALSE(pack.Pack(WorkPath(QStringLiteral("plain/order.7z"))));
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Not a directory"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("(FilePack:")));

    // Without an archiver beside the library or on PATH, under its own name.
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", "");
    EXPECT_FALSE(pack.Pack(WorkPath(QStringLiteral("order.7z"))));
    qputenv("PATH", oldPath);
    EXPECT_FALSE(QFile::exists(WorkPath(QStringLiteral("order.7z"))));
    EXPECT_TRUE(LogText().contains(QStringLiteral("ERROR: Cannot find %1 to extract template file.(FilePack:")
                                       .arg(m_moduleDir.filePath(QStringLiteral("7zr")))))
        << LogText().toStdString();
}

} // namespace
