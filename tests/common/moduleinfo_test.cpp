// Where a module finds its run-time files: beside itself in the build tree or
// a folder install, in the package's library folder when installed.

#include "ModuleInfo.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

struct FolderCase {
    const char* what;
    QStringList iniFiles;  // the folders, under the root, holding a Kestra.ini
    QString module;        // the module's folder under the root
    QString expected;      // the run-time folder under the root
};

TEST(RunTimeFolder, BesideTheModuleFirstThenThePackagesLibraryFolder)
{
    const std::vector<FolderCase> cases = {
        {"build tree: everything beside the program", {"bin"}, "bin", "bin"},
        {"installed program", {"usr/lib/kestradesk"}, "usr/bin", "usr/lib/kestradesk"},
        {"installed library", {"usr/lib/kestradesk"}, "usr/lib/kestradesk", "usr/lib/kestradesk"},
        {"a copy beside the program wins", {"usr/bin", "usr/lib/kestradesk"}, "usr/bin", "usr/bin"},
        {"nothing anywhere: the module's folder, so messages name it", {}, "usr/bin", "usr/bin"},
        {"a library folder without Kestra.ini is not taken", {"usr/lib"}, "usr/bin", "usr/bin"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QDir dir(root.path());
        for (const QString& folder : {c.module, QStringLiteral("usr/lib/kestradesk")})
            ASSERT_TRUE(dir.mkpath(folder));
        for (const QString& folder : c.iniFiles) {
            ASSERT_TRUE(dir.mkpath(folder));
            ASSERT_TRUE(WriteTestFile(dir.filePath(folder + QStringLiteral("/Kestra.ini")), "[Kestra]\n"));
        }
        EXPECT_EQ(RunTimeFolder(dir.filePath(c.module)), dir.filePath(c.expected));
    }
}

// The package links its data into the library folder; a link counts as the
// file, so a program unpacked anywhere (not only under /usr) finds it.
TEST(RunTimeFolder, FollowsTheDataLinksOfThePackage)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/bin")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/lib/kestradesk")));
    ASSERT_TRUE(dir.mkpath(QStringLiteral("usr/share/kestradesk")));
    ASSERT_TRUE(WriteTestFile(dir.filePath(QStringLiteral("usr/share/kestradesk/Kestra.ini")), "[Kestra]\n"));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../share/kestradesk/Kestra.ini"),
                            dir.filePath(QStringLiteral("usr/lib/kestradesk/Kestra.ini"))));
    EXPECT_EQ(RunTimeFolder(dir.filePath(QStringLiteral("usr/bin"))),
              dir.filePath(QStringLiteral("usr/lib/kestradesk")));

    // A dangling link (the data package part missing) is no run-time folder.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("usr/share/kestradesk/Kestra.ini"))));
    EXPECT_EQ(RunTimeFolder(dir.filePath(QStringLiteral("usr/bin"))), dir.filePath(QStringLiteral("usr/bin")));
}

} // namespace
