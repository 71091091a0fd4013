/*
 * Tests the built shared library from outside: one test loads it, creates an engine through the
 * exported function and renders with it, the other lists the library's dynamic symbols and expects
 * that function alone.
 */
#include "CodeGenTestSupport.h"

#include <QLibrary>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char* const kModulePath = KESTRA_BIN_DIR "/libZyCodeGen.so";

TEST(CodeGenModuleLibrary, CreatesRendersAndReleasesThroughTheExport)
{
    QLibrary library(kModulePath);
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    // Looked up by name at run time, so the compiler cannot check that the cast matches the
    // function's real signature.
    auto pfnCreate = reinterpret_cast<PFN_CreateCodeGenModule>(library.resolve(kCreateCodeGenModuleName));
    ASSERT_NE(pfnCreate, nullptr);

    // With nowhere to store the engine, the call must fail and not write through the null pointer.
    EXPECT_EQ(pfnCreate(nullptr), 0);

    I_CodeGenModule* pEngine = nullptr;
    ASSERT_NE(pfnCreate(&pEngine), 0);
    ASSERT_NE(pEngine, nullptr);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AddValues(pEngine, "ChipConfig", {{"PartNo", "VX4300B"}, {"CustomerName", "A&B <1>"}});
    const QString strPath = dir.filePath("form.frm");
    ASSERT_NE(pEngine->Render("Part {{ChipConfig.PartNo}}\r\nFor {{ChipConfig.CustomerName}}", U16(strPath), u"FormVX43"),
              0)
        << ErrorOf(pEngine).toStdString();
    EXPECT_EQ(ReadAll(strPath), QByteArray("Part VX4300B\r\nFor A&B <1>"));

    EXPECT_EQ(pEngine->Render("{{ChipConfig.Foo}}", U16(dir.filePath("bad.frm")), u"FormVX43"), 0);
    EXPECT_EQ(ErrorOf(pEngine), "FormVX43: unknown value ChipConfig.Foo (line 1)");

    // Must come before unload, because the engine's code lives in the library.
    pEngine->Release();
    EXPECT_TRUE(library.unload());
}

// The toolchain's own markers that every shared object defines, and symbols
// carrying a version from a toolchain library; everything else is the
// module's.
bool IsToolchainSymbol(const QString& strName)
{
    static const QSet<QString> markers = {"_init", "_fini", "__bss_start", "_edata", "_end"};
    return markers.contains(strName) || strName.contains('@');
}

TEST(CodeGenModuleLibrary, ExportsOnlyCreateCodeGenModule)
{
    QProcess nm;
    nm.setStandardInputFile(QProcess::nullDevice());
    // Reads the dynamic symbol table and leaves out the symbols the library merely imports.
    nm.start(KESTRA_NM_PATH, {"-D", "--defined-only", kModulePath});
    ASSERT_TRUE(nm.waitForFinished(60000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().constData();

    QStringList own;
    for (const QString& line : QString::fromLocal8Bit(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(fields.size(), 2) << line.toStdString();
        // A line ends with the type letter and the name, so the last two fields are used. The
        // expected T marks a global symbol in the code section.
        if (!IsToolchainSymbol(fields.last()))
            own << fields[fields.size() - 2] + " " + fields.last();
    }
    EXPECT_EQ(own, QStringList{"T CreateCodeGenModule"});
}

} // namespace
