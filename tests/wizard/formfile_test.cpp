// Form production with the real engine module, the real 7zr and the packed
// template archive, all placed in a private module folder as they lie beside
// the wizard library.

#include "ConfigDlgFixture.h"

#include "CodeGenEngine.h"
#include "CodeGenHandle.h"
#include "GenerateFormFile.h"
#include "FileSizeLimit.h"
#include "KestraBuildConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <zlib.h>

#include <functional>

namespace {

// SetUp copies the engine module and the template archive from here; tests replace or delete only
// the copies.
const QString kBinDir = QStringLiteral(KESTRA_BIN_DIR);

// Every key the families put into "ChipConfig".
const std::vector<std::pair<QString, QString>> kValues = {
    {"Config0", "0xFFFFFF7F"}, {"Config1", "0x0000F000"}, {"PartNo", "PART-4711"},
    {"CustomerCodeChip", "CHIP-4711"}, {"CustomerCode", "C-17"}, {"CustomerName", "A&B <1> \u00e9"},
    {"ApRomFile", "/roms/aprom.bin"}, {"LdRomFile", "/roms/ldrom.bin"}, {"SpiFlashFile", "/roms/spi.bin"},
    {"DataFlashFile", "/roms/df.bin"}, {"CheckSum_Aprom", "0x1234"}, {"CheckSum_Ldrom", "0x0000"},
    {"CheckSum_SpiFlash", "0x0000"}, {"CheckSum_DataFlash", "0x00FF"}, {"CRC32_Aprom", "0xCBF43926"},
    {"CRC32_Ldrom", "0x00000000"}, {"CRC32_SpiFlash", "0x00000000"}, {"CRC32_DataFlash", "0x12345678"},
    {"ApRomArchiveName", "aprom.bin"}, {"LdRomArchiveName", ""}, {"SpiFlashArchiveName", ""},
    {"DataFlashArchiveName", "df.bin"},
};

// The keys the families add after the shared ones, from the template guide.
QStringList AddedKeys()
{
    // Without the guide the list is empty, and a template that uses one of its keys is then
    // refused for an unknown value.
    QFile guide(QStringLiteral(KESTRA_SOURCE_DIR "/data/templates/README.md"));
    QStringList keys;
    if (!guide.open(QIODevice::ReadOnly))
        return keys;
    // Matches only names in backticks that start with Opt; group 1 holds the name without the
    // backticks.
    static const QRegularExpression name(QStringLiteral("`(Opt[A-Za-z0-9_]+)`"));
    for (auto it = name.globalMatch(QString::fromUtf8(guide.readAll())); it.hasNext();)
        keys << it.next().captured(1);
    // The guide may mention a key more than once; each is wanted in the table only once.
    keys.removeDuplicates();
    return keys;
}

// The result points into the string's own buffer, so it holds only while text lives unchanged. A
// temporary passed straight into a call is fine, as it lasts until the end of that statement.
const char16_t* U16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.utf16());
}

// Computes the trailer independently with zlib. The CRC covers the body alone, neither the line
// break that opens the trailer nor the version.
QByteArray ExpectedTrailer(const QByteArray& body, const QByteArray& version)
{
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    // Upper case and padding apply to the number only, giving eight digits: "abc" yields 352441C2,
    // and an empty body has CRC 0, which becomes 00000000.
    return "\r\nEncoding:UTF-8|Version:" + version + "|Check:" + QByteArray::number(quint32(crc), 16).toUpper().rightJustified(8, '0');
}

// Renders through the real engine, then does something to the form as
// another program could right after rendering.
class C_AfterRender : public I_CodeGenModule
{
public:
    // The engine is borrowed, not owned. It must outlive the wrapper, which holds in the tests
    // because the fixture releases it in TearDown.
    explicit C_AfterRender(I_CodeGenModule* pEngine) : m_pEngine(pEngine) {}
    virtual ~C_AfterRender() = default;

    // Does nothing on purpose: the engine belongs to the fixture's handle, and passing the call on
    // would release it a second time.
    void Release() override {}
    I_CodeGenTable* NewTable() override { return m_pEngine->NewTable(); }
    void AddTable(const char16_t* name, I_CodeGenTable* table) override { m_pEngine->AddTable(name, table); }
    // Nonzero means success. The hook runs only then, between rendering and the writing of the
    // trailer, and the result is passed on unchanged, so form production carries on as if nothing
    // had happened.
    int Render(const char* text, const char16_t* path, const char16_t* name) override
    {
        const int nResult = m_pEngine->Render(text, path, name);
        if (nResult != 0)
            Rendered(QString::fromUtf16(path));
        return nResult;
    }
    void Reserved4() override {}
    const char16_t* GetErrorText() override { return m_pEngine->GetErrorText(); }

protected:
    virtual void Rendered(const QString& path) = 0;

private:
    I_CodeGenModule* m_pEngine;
};

// Takes the rendered form away, so there is no body to check.
class C_RemoveAfterRender : public C_AfterRender
{
public:
    using C_AfterRender::C_AfterRender;

protected:
    void Rendered(const QString& path) override { QFile::remove(path); }
};

// Makes the form unwritable, as a form locked by another program would be.
class C_LockAfterRender : public C_AfterRender
{
public:
    using C_AfterRender::C_AfterRender;
    // The lock must go before the work folder is cleared, since an immutable file cannot be
    // deleted even by root.
    ~C_LockAfterRender() override { Unlock(); }

    // Whether the lock really keeps an append out (root ignores file modes,
    // so there the immutable attribute is used).
    bool Locked() const
    {
        QFile file(m_strPath);
        // An empty path means that Rendered has not run, so nothing is locked and no open is
        // tried.
        return !m_strPath.isEmpty() && !file.open(QIODevice::WriteOnly | QIODevice::Append);
    }

protected:
    void Rendered(const QString& path) override
    {
        // Stored first, because SetImmutable and the later Unlock both work on this path.
        m_strPath = path;
        // The mode is changed before the immutable attribute is set, as an immutable file refuses
        // a change of mode.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        if (geteuid() == 0)
            SetImmutable(true);
    }

private:
    void Unlock()
    {
        if (m_strPath.isEmpty())
            return;
        // The reverse order of locking: the attribute has to be cleared before the mode can be
        // given back.
        if (geteuid() == 0)
            SetImmutable(false);
        QFile::setPermissions(m_strPath, QFile::ReadOwner | QFile::WriteOwner);
    }
    void SetImmutable(bool bOn)
    {
        // Read-only is enough for the attribute calls, and the locked file would not open for
        // writing anyway. Failures are passed over here; Locked finds out whether the lock took
        // effect.
        const int fd = ::open(QFile::encodeName(m_strPath).constData(), O_RDONLY);
        if (fd < 0)
            return;
        int flags = 0;
        // The present flags are read first so that just the one bit changes and the file's other
        // attributes survive.
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags = bOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

private:
    QString m_strPath;
};

} // namespace

// Gives each test a module folder with its own copies of the engine and the template archive,
// which it may replace. The engine is loaded on the first call of Engine(), so a test that swaps
// the module must do so before that.
class FormFileTest : public ConfigDlgFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first, as the copies below go into the module folder.
        ConfigDlgFixture::SetUp();
        for (const char* name : {"libZyCodeGen.so", "FormTempl.info"})
        {
            const QString source = kBinDir + "/" + name;
            ASSERT_TRUE(QFileInfo::exists(source)) << source.toStdString() << " is built by the project";
            ASSERT_TRUE(QFile::copy(source, ModulePath(name)));
        }
        // The default version, which appears in the expected trailers; tests that need another one
        // rewrite the file.
        SetVersion("1.0.3");
    }

    void TearDown() override
    {
        // Released before the base fixture is taken down, the reverse of the order of setting up.
        ReleaseEngine();
        ConfigDlgFixture::TearDown();
    }

    void SetVersion(const QByteArray& version)
    {
        WriteFile(ModulePath("Kestra.ini"), "[Kestra]\nAppConfig=AureloKestra\nVersion=" + version + "\n");
    }

    // The engine as the families load it, with a full value table.
    I_CodeGenModule* Engine()
    {
        // Later calls return the same engine, so the table is filled once and tests may call this
        // as often as they like. The result is null if loading fails.
        if (m_pEngine == nullptr)
        {
            m_engine = CodeGenHandle::Load();
            m_pEngine = m_engine.Engine();
            if (m_pEngine == nullptr)
                return nullptr;
            // A value is reached in a template by table and key: PartNo in this table is
            // {{ChipConfig.PartNo}}.
            I_CodeGenTable* pTable = m_pEngine->NewTable();
            for (const auto& [key, value] : kValues)
                pTable->SetValue(U16(key), U16(value));
            // The option texts the families add, as the template guide lists them.
            for (const QString& key : AddedKeys())
                pTable->SetValue(U16(key), U16(key + QStringLiteral(" text")));
            m_pEngine->AddTable(u"ChipConfig", pTable);
        }
        return m_pEngine;
    }

    void ReleaseEngine()
    {
        // The raw pointer is cleared along with the handle, so a later Engine() loads afresh
        // instead of returning a dangling pointer.
        m_engine.Reset();
        m_pEngine = nullptr;
    }

    // Replaces the template archive by one holding the given templates.
    void PackTemplates(const std::vector<std::pair<QString, QByteArray>>& templates,
                       const QString& password = QStringLiteral(KESTRA_TEMPLATE_PASSWORD))
    {
        QTemporaryDir source;
        ASSERT_TRUE(source.isValid());
        // -spd turns off wildcard matching and -- ends the switches, so each template name is
        // taken literally.
        QStringList arguments = {"a", "-t7z", "-bd", "-y", "-p" + password, ModulePath("FormTempl.info"), "-spd", "--"};
        for (const auto& [name, text] : templates)
        {
            // Templates are passed by bare name and 7zr runs in their folder, so the entries carry
            // the names that GenerateFormFile asks for, without a path.
            WriteFile(source.filePath(name), text);
            arguments << name;
        }
        // 7zr would add to an existing archive, and the templates from the build would remain
        // beside the given ones.
        QFile::remove(ModulePath("FormTempl.info"));
        QProcess packer;
        packer.setWorkingDirectory(source.path());
        // If 7zr asks a question, it meets the end of input instead of waiting for an answer.
        packer.setStandardInputFile(QProcess::nullDevice());
        packer.start(QStringLiteral("7zr"), arguments);
        ASSERT_TRUE(packer.waitForFinished(60000));
        ASSERT_EQ(packer.exitCode(), 0) << packer.readAll().toStdString();
    }

    QStringList MessageBoxes() const { return m_pUi->Transcript().filter(QStringLiteral("MessageBox")); }

    // Owns the loaded module; m_pEngine below only points to the engine it holds.
    CodeGenHandle m_engine;
    I_CodeGenModule* m_pEngine = nullptr;
};

TEST_F(FormFileTest, LoadCodeGenEngineReportsEachWayOfFailing)
{
    struct Case
    {
        const char* name;
        const char* fake;  // null: the real module; "": none at all
        const char* logged;
        bool bModuleLoaded;
    };
    // The last two cases load a module but get no engine from it, which is why IsModuleLoaded and
    // Engine are checked separately. The real engine must come first, since the other cases
    // replace the copy made by SetUp.
    const Case cases[] = {
        {"real engine", nullptr, nullptr, true},
        {"no module", "", "Fail to load code gen engine from ", false},
        {"no export", "noexport", "Cannot get function pointer CreateCodeGenModule.", true},
        {"create fails", "createfails", "Cannot get code gen engine from dll. Execute CreateCodeGenModule fail.", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString enginePath = ModulePath("libZyCodeGen.so");
        if (c.fake != nullptr)
        {
            // QFile::copy does not overwrite, so the old module has to go first; for the empty
            // name it simply stays away.
            QFile::remove(enginePath);
            if (*c.fake != '\0')
            {
                ASSERT_TRUE(QFile::copy(QStringLiteral(KESTRA_FAKE_CODEGEN_DIR "/%1/libZyCodeGen.so").arg(c.fake),
                                        enginePath));
            }
        }
        // Starts each case with no log, so that the success case can expect an empty one.
        QFile::remove(ModulePath(ModuleName() + ".log"));

        CodeGenHandle engine = CodeGenHandle::Load();
        EXPECT_EQ(engine.Engine() != nullptr, c.logged == nullptr);
        EXPECT_EQ(bool(engine), c.logged == nullptr);
        EXPECT_EQ(engine.IsModuleLoaded(), c.bModuleLoaded);
        if (c.logged != nullptr)
        {
            // Only the message about a missing module ends with its path, so the path is added for
            // that case alone.
            const QString expected = QString::fromLatin1(c.logged)
                                     + (c.fake != nullptr && *c.fake == '\0' ? enginePath : QString());
            EXPECT_TRUE(LogText().contains("ERROR: " + expected + "(ConfigurationDlgBase:")) << LogText().toStdString();
        }
        else
        {
            EXPECT_TRUE(LogText().isEmpty()) << LogText().toStdString();
        }
        // The module must be unloaded before the next case puts another file at the same path.
        engine.Reset();
        EXPECT_FALSE(engine.IsModuleLoaded());
        // Loading reports to the log only; showing a message is left to the caller.
        EXPECT_TRUE(MessageBoxes().isEmpty());
    }
}

TEST_F(FormFileTest, EachFamilyTemplateRendersWithItsTrailer)
{
    for (const char* name : {"FormTQ600", "FormVX31", "FormVX43", "FormVX48"})
    {
        SCOPED_TRACE(name);
        m_pUi->ClearTranscript();
        const QString form = WorkPath(QString::fromLatin1(name) + ".frm");
        ASSERT_NE(Engine(), nullptr);
        EXPECT_TRUE(GenerateFormFile(Engine(), form, QString::fromLatin1(name)));

        const QByteArray file = ReadFile(form);
        // Searches from the end, because the trailer is the last thing in the file whatever the
        // body contains.
        const int nTrailer = file.lastIndexOf("\r\nEncoding:UTF-8|");
        // Rules out both a missing trailer, which gives -1, and an empty body, which gives 0.
        ASSERT_GT(nTrailer, 0) << file.toStdString();
        const QByteArray body = file.left(nTrailer);
        EXPECT_EQ(file.mid(nTrailer), ExpectedTrailer(body, "1.0.3"));
        EXPECT_TRUE(body.contains("PART-4711"));
        // The customer name must come through as plain UTF-8, with &, < and > not escaped.
        EXPECT_TRUE(body.contains(QStringLiteral("A&B <1> \u00e9").toUtf8()));
        // Any leftover braces would mean that a tag was not rendered.
        EXPECT_FALSE(body.contains("{{"));
        EXPECT_EQ(MessageBoxes(), QStringList{"MessageBox Information OK \"\": " + form + " was saved. -> OK"});
    }
}

// The template password reaches 7zr on its standard input, never on its
// argument list, which every user of the machine can read while it runs.
TEST_F(FormFileTest, TemplatePasswordGoesToTheArchiverOnStandardInput)
{
    const QString args = WorkPath("args");
    const QString input = WorkPath("stdin");
    const QString archiver = ModulePath("7zr");
    // Stands in for 7zr: it records its arguments one per line, saves its input and prints a
    // template to standard output. cat ends only at the end of input, so the caller has to close
    // the pipe after the password.
    WriteFile(archiver, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + args.toUtf8() + "'\ncat > '" + input.toUtf8()
                            + "'\nprintf 'Part {{ChipConfig.PartNo}}'\n");
    QFile::setPermissions(archiver, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString form = WorkPath("stdin.frm");
    ASSERT_NE(Engine(), nullptr);
    ASSERT_TRUE(GenerateFormFile(Engine(), form, "FormVX31")) << LogText().toStdString();
    // The form holds the value in place of the tag, so what the archiver printed was indeed used
    // as the template.
    EXPECT_TRUE(ReadFile(form).startsWith("Part PART-4711\r\n")) << ReadFile(form).toStdString();
    EXPECT_EQ(ReadFile(input), QByteArray(KESTRA_TEMPLATE_PASSWORD "\n"));
    const QByteArray given = ReadFile(args);
    // The whole argument list is compared: extract, to standard output, with the template name
    // taken literally after the end of the switches.
    EXPECT_EQ(given, "e\n" + ModulePath("FormTempl.info").toUtf8() + "\n-so\n-spd\n--\nFormVX31\n");
    EXPECT_FALSE(given.contains(KESTRA_TEMPLATE_PASSWORD));
}

TEST_F(FormFileTest, TrailerCarriesTheCrcOfTheBodyAndTheVersion)
{
    // "abc" has a known CRC to check against, and the second template consists of a comment tag,
    // which gives an empty body.
    PackTemplates({{"FormAbc", "abc"}, {"FormEmpty", "{{! renders nothing }}"}});
    struct Case
    {
        const char* name;
        const char* templ;
        QByteArray versionSetting;  // empty: no Version key
        QByteArray expected;
    };
    // The check value is 352441C2 in each row with the body "abc", whatever the version, so the
    // version is not part of the CRC. A version of 40 nines is cut to 31, while the accented
    // letter and the euro sign pass through as their UTF-8 bytes.
    const Case cases[] = {
        {"abc", "FormAbc", "1.0.3", "abc\r\nEncoding:UTF-8|Version:1.0.3|Check:352441C2"},
        {"empty body", "FormEmpty", "1.0.3", "\r\nEncoding:UTF-8|Version:1.0.3|Check:00000000"},
        {"no version", "FormAbc", "", "abc\r\nEncoding:UTF-8|Version:|Check:352441C2"},
        {"non-ASCII version", "FormAbc", "2.0-\xC3\xA9\xE2\x82\xAC",
         "abc\r\nEncoding:UTF-8|Version:2.0-\xC3\xA9\xE2\x82\xAC|Check:352441C2"},
        {"long version", "FormAbc", QByteArray(40, '9'),
         "abc\r\nEncoding:UTF-8|Version:" + QByteArray(31, '9') + "|Check:352441C2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Writes a settings file without a Version key, which must give an empty field and not a
        // failure.
        if (c.versionSetting.isEmpty())
            WriteFile(ModulePath("Kestra.ini"), "[Kestra]\nTitle=KestraDesk\n");
        else
            SetVersion(c.versionSetting);
        const QString form = WorkPath(QStringLiteral("%1.frm").arg(c.name));
        ASSERT_NE(Engine(), nullptr);
        EXPECT_TRUE(GenerateFormFile(Engine(), form, QString::fromLatin1(c.templ)));
        EXPECT_EQ(ReadFile(form), c.expected);
    }
}

TEST_F(FormFileTest, NullEngineFailsSilently)
{
    EXPECT_FALSE(GenerateFormFile(nullptr, WorkPath("x.frm"), "FormVX31"));
    EXPECT_TRUE(MessageBoxes().isEmpty());
    EXPECT_TRUE(LogText().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(WorkPath("x.frm")));
}

// Every failure before or in rendering shows its reason, is logged and leaves
// no form behind, so nothing that looks like a valid form is ever produced.
TEST_F(FormFileTest, FailuresShowTheReasonAndLeaveNoForm)
{
    // One case empties PATH, so the value is kept for restoring it after each call.
    const QByteArray pathEnv = qgetenv("PATH");
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        QString templ;
        QString shown;  // part of the message shown (information icon)
    };
    // For the wrong password the archive is packed with another one, so the built-in password
    // fails to open it. The last case gets as far as the engine, whose own error text must be
    // shown.
    const std::vector<Case> cases = {
        {"wrong password", [&] { PackTemplates({{"FormVX31", "{{ChipConfig.PartNo}}"}}, "WRONGPW1"); },
         "FormVX31", "Fail to extract template FormVX31 from " + ModulePath("FormTempl.info") + " (exit code 2)."},
        {"template not in archive", [] {}, "FormNope", "Template FormNope is not in " + ModulePath("FormTempl.info") + "."},
        {"no archive", [&] { QFile::remove(ModulePath("FormTempl.info")); }, "FormVX31",
         "Cannot find template file archive: " + ModulePath("FormTempl.info")},
        {"no archiver", [] { qputenv("PATH", ""); }, "FormVX31",
         "Cannot find " + ModulePath("7zr") + " to extract template file."},
        {"engine refuses the template", [&] { PackTemplates({{"FormBad", "x {{ChipConfig.Missing}} y"}}); },
         "FormBad", "FormBad: unknown value ChipConfig.Missing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // In the first pass the copy from SetUp is still there and QFile::copy refuses; later
        // passes find it removed and copy it anew. Either way the case starts from the built
        // archive.
        ASSERT_TRUE(QFile::copy(kBinDir + "/FormTempl.info", ModulePath("FormTempl.info")) ||
                    QFileInfo::exists(ModulePath("FormTempl.info")));
        QFile::remove(ModulePath(ModuleName() + ".log"));
        m_pUi->ClearTranscript();
        // Runs after the log and the transcript are cleared, so both hold only what this case
        // produces.
        c.arrange();

        const QString form = WorkPath("failed.frm");
        ASSERT_NE(Engine(), nullptr);
        EXPECT_FALSE(GenerateFormFile(Engine(), form, c.templ));
        // Restored at once, because PackTemplates in a later case finds 7zr through PATH.
        qputenv("PATH", pathEnv);

        EXPECT_FALSE(QFileInfo::exists(form));
        const QStringList shown = MessageBoxes();
        ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString();
        EXPECT_TRUE(shown[0].startsWith("MessageBox Information OK")) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(c.shown)) << shown[0].toStdString();
        // Logged under the form production's own source name.
        const QRegularExpression logged("ERROR: " + QRegularExpression::escape(c.shown)
                                            + R"(.*?\(ConfigurationDlgBase:\d+\))",
                                        QRegularExpression::DotMatchesEverythingOption);
        EXPECT_TRUE(logged.match(LogText()).hasMatch()) << LogText().toStdString();
        EXPECT_FALSE(LogText().contains(KESTRA_TEMPLATE_PASSWORD));
        // Removes what the case left, so that the next pass copies the built archive again.
        QFile::remove(ModulePath("FormTempl.info"));
    }
}

TEST_F(FormFileTest, EmptyFormPathIsRefused)
{
    // A working engine is needed here, since a null one fails silently before any message could
    // appear.
    ASSERT_NE(Engine(), nullptr);
    EXPECT_FALSE(GenerateFormFile(Engine(), QString(), "FormVX31"));
    EXPECT_EQ(MessageBoxes(), QStringList{"MessageBox Information OK \"\": Form file path is NULL. -> OK"});
    EXPECT_TRUE(LogText().contains("ERROR: Form file path is NULL.(ConfigurationDlgBase:"));
}

// A form without its trailer is not an order: the failure is shown and
// answered as one, and no trailer-less form stays behind where it can go.
TEST_F(FormFileTest, FormWhoseTrailerCannotBeWrittenIsAFailure)
{
    PackTemplates({{"FormAbc", "abc"}});
    ASSERT_NE(Engine(), nullptr);
    const QString form = WorkPath("full.frm");
    // Starts as true, so that only a real refusal by GenerateFormFile satisfies the check below.
    bool bGenerated = true;
    {
        // The body takes 3 bytes and the trailer's first 17 already exceed the 13 that remain. The
        // block ends the limit before the checks run.
        C_FileSizeLimit limit(16);  // room for the body, not for the trailer
        ASSERT_TRUE(limit.Active());
        bGenerated = GenerateFormFile(Engine(), form, "FormAbc");
    }
    EXPECT_FALSE(bGenerated);
    EXPECT_FALSE(QFileInfo::exists(form));
    EXPECT_EQ(MessageBoxes(),
              QStringList{"MessageBox Error OK \"\": Fail to write extra info to file \"" + form + "\". -> OK"});
}

// A rendered form that is gone before its body is checked never comes back
// as a form of its trailer alone.
TEST_F(FormFileTest, FormGoneAfterRenderingIsAFailure)
{
    PackTemplates({{"FormAbc", "abc"}});
    ASSERT_NE(Engine(), nullptr);
    // Packing and loading are done with the real engine beforehand; the wrapper only adds the
    // deletion after rendering.
    C_RemoveAfterRender removing(Engine());
    const QString form = WorkPath("gone.frm");
    EXPECT_FALSE(GenerateFormFile(&removing, form, "FormAbc"));
    // Opening the missing form for append would create it anew with nothing but a trailer.
    EXPECT_FALSE(QFileInfo::exists(form));
    EXPECT_EQ(MessageBoxes(),
              QStringList{"MessageBox Error OK \"\": Fail to write extra info to file \"" + form + "\". -> OK"});
}

// A form locked after rendering cannot even be removed again: still a failure.
TEST_F(FormFileTest, LockedFormAfterRenderingIsAFailure)
{
    PackTemplates({{"FormAbc", "abc"}});
    ASSERT_NE(Engine(), nullptr);
    // Destroyed at the end of the test, even when it is skipped, so the form is unlocked before
    // TearDown.
    C_LockAfterRender locking(Engine());
    const QString form = WorkPath("locked.frm");
    EXPECT_FALSE(GenerateFormFile(&locking, form, "FormAbc"));
    // Where neither the file mode nor the attribute keeps writes out, the message cannot be
    // expected, so the rest is skipped.
    if (!locking.Locked())
        GTEST_SKIP() << "this file system lets every write through";
    EXPECT_EQ(MessageBoxes(),
              QStringList{"MessageBox Error OK \"\": Fail to write extra info to file \"" + form + "\". -> OK"});
}
