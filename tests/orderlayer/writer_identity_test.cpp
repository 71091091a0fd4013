// The order layer's archive and form hold exactly the bytes the dialogs'
// own pack and form production give for the same inputs.

#include "WriterFixture.h"

#include "CodeGenEngine.h"
#include "CodeGenHandle.h"
#include "GenerateFormFile.h"
#include "FilePack.h"
#include "FormRendering.h"
#include "KestraLib.h"
#include "ModuleInfo.h"
#include "RomImage.h"
#include "headless/ScriptedUi.h"

#include <QRegularExpression>

namespace {

// Runs the order writer and the production path on the same inputs and demands equal bytes. For
// archives, C_FilePack stages the images and PackWithArchiver packs them, then OrderWriter packs
// the same sources under the names that staging chose. For forms, the output of RenderTemplateForm
// is held against the file GenerateFormFile makes from an engine table with the same values.
// Rendering depends on a module folder, so SetUp builds a private one and points the program to it
// until TearDown.
const QString kBinDir = QStringLiteral(KESTRA_BIN_DIR);

RomImage Loaded(const QString& path)
{
    RomImage image;
    LoadWhole(image, path);
    return image;
}

// Every key the families put into "ChipConfig", with the option texts the
// template guide lists.
FormValueList FullValueTable()
{
    FormValueList values = {
        {"Config0", "0xFFFFFF7F"}, {"Config1", "0x0000F000"}, {"PartNo", "VX31B32F"},
        {"CustomerCodeChip", "VX31B32F"}, {"CustomerCode", "C-17"}, {"CustomerName", "A&B <1> \u00e9"},
        {"ApRomFile", "/roms/aprom.bin"}, {"LdRomFile", "/roms/ldrom.bin"}, {"SpiFlashFile", "/roms/spi.bin"},
        {"DataFlashFile", ""}, {"CheckSum_Aprom", "0x1234"}, {"CheckSum_Ldrom", "0x0000"},
        {"CheckSum_SpiFlash", "0x0000"}, {"CheckSum_DataFlash", "0x00FF"}, {"CRC32_Aprom", "0xCBF43926"},
        {"CRC32_Ldrom", "0x00000000"}, {"CRC32_SpiFlash", "0x00000000"}, {"CRC32_DataFlash", "0x12345678"},
        {"ApRomArchiveName", "aprom.bin"}, {"LdRomArchiveName", "ldrom.bin"}, {"SpiFlashArchiveName", "spi.bin"},
        {"DataFlashArchiveName", ""},
    };
    // The option keys come from the guide itself, so one added there joins the comparison without
    // a change here. If the guide cannot be opened, the table holds just the fixed keys above.
    QFile guide(QStringLiteral(KESTRA_SOURCE_DIR "/data/templates/README.md"));
    if (guide.open(QIODevice::ReadOnly)) {
        // A key counts when the back quotes enclose it alone: `OptBoot` gives OptBoot, while
        // `OptBoot=1` gives nothing.
        static const QRegularExpression name(QStringLiteral("`(Opt[A-Za-z0-9_]+)`"));
        QStringList keys;
        for (auto it = name.globalMatch(QString::fromUtf8(guide.readAll())); it.hasNext();)
            keys << it.next().captured(1);
        // The guide may mention a key several times; it enters the table once, at the place of its
        // first mention.
        keys.removeDuplicates();
        // Each value is built from its key, so no two options share a text and a mix-up of two
        // keys on one side shows in the form.
        for (const QString& key : keys)
            values.append({key, key + QStringLiteral(" text")});
    }
    return values;
}

} // namespace

class WriterIdentityTest : public WriterFixture
{
protected:
    void SetUp() override
    {
        WriterFixture::SetUp();
        ASSERT_TRUE(m_module.isValid());
        // Copies are used because a test below deletes the engine library from this folder; the
        // build's own files must stay.
        for (const char* name : {"libZyCodeGen.so", "FormTempl.info"})
            ASSERT_TRUE(QFile::copy(kBinDir + "/" + name, m_module.filePath(name))) << name << " is built";
        ASSERT_TRUE(WriteTestFile(m_module.filePath("Kestra.ini"), "[Kestra]\nVersion=2.4.1\n"));
        SetModuleFolderForTesting(m_module.path());
    }
    // Runs before m_module is destroyed and its folder deleted, so the setting does not go on
    // naming a folder that is gone.
    void TearDown() override { SetModuleFolderForTesting(QString()); }

    QTemporaryDir m_module;
};

TEST_F(WriterIdentityTest, ArchiveIsTheOneTheDialogsPackFromTheSameImages)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<QString, QString>> images;  // source file, label ("" for a fixed name below)
        std::vector<QString> fixedNames;                   // VX36: the names the archive holds
    };
    // The first two sources share the file name app.bin in different folders, which makes the
    // packer settle a name clash in the first case.
    const QString aprom = MakeImage("a/app.bin", PatternBytes(70000, 3));
    const QString ldrom = MakeImage("l/app.bin", PatternBytes(4096, 9));
    const QString flash = MakeImage("d/df.bin", QByteArray(2048, '\xFF'));
    const QString spi = MakeImage("s/spi.bin", PatternBytes(300000, 5));
    const std::vector<Case> cases = {
        {"template family, two files of one name", {{aprom, "APROM"}, {ldrom, "LDROM"}, {flash, "Data Flash"}}, {}},
        {"VX36, fixed names", {{aprom, ""}, {spi, ""}}, {"A1.bin", "A1_SPIFlash.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_FilePack pack;
        for (size_t i = 0; i < c.images.size(); ++i) {
            const RomImage image = Loaded(c.images[i].first);
            // An empty fixedNames selects packing by label; otherwise it needs one name for each
            // image, since both lists are read with the same index.
            ASSERT_TRUE(c.fixedNames.empty() ? pack.AddImage(image, c.images[i].second)
                                             : pack.AddImageAs(image, c.fixedNames[i]))
                << pack.GetErrorText().toStdString();
        }
        // Both cases use this path, so the archive of the case before has to go first.
        const QString today = Path("today.7z");
        QFile::remove(today);
        ASSERT_TRUE(PackWithArchiver(pack.GetStagedFiles(), today, "test"));

        OrderContent content;
        // The writer gets the names the packer gave its staged files, so the comparison is about
        // packing and not about naming. This relies on GetStagedFiles keeping the order in which
        // the images were added.
        for (size_t i = 0; i < c.images.size(); ++i)
            content.images.append({QFileInfo(pack.GetStagedFiles().at(int(i))).fileName(), c.images[i].first,
                                   Loaded(c.images[i].first).data});
        content.form = "form";
        // The write below uses default options and would answer Exists if the archive of the case
        // before were still there.
        QDir(m_paths.folder).removeRecursively();
        QDir().mkpath(m_paths.folder);
        ASSERT_EQ(OrderWriter().Write(m_paths, content, {}).status, OrderWriteStatus::Written);
        EXPECT_EQ(ReadTestFile(m_paths.archive), ReadTestFile(today));
    }
}

TEST_F(WriterIdentityTest, RenderedFormIsTheFileTheDialogsProduce)
{
    ScriptedUi ui;  // GenerateFormFile tells the user in a message box
    const FormValueList values = FullValueTable();
    for (const char* name : {"FormTQ600", "FormVX31", "FormVX43", "FormVX48"}) {
        SCOPED_TRACE(name);
        QByteArray form;
        QString error;
        ASSERT_TRUE(RenderTemplateForm(QString::fromLatin1(name), values, &form, &error)) << error.toStdString();

        CodeGenHandle engine = CodeGenHandle::Load();
        ASSERT_TRUE(engine);
        I_CodeGenTable* table = engine.Engine()->NewTable();
        // QString::utf16 gives a terminated array of 16-bit units, hence the cast. The strings
        // belong to values, which is declared before engine and so outlives it.
        for (const auto& [key, value] : values)
            table->SetValue(reinterpret_cast<const char16_t*>(key.utf16()), reinterpret_cast<const char16_t*>(value.utf16()));
        engine.Engine()->AddTable(u"ChipConfig", table);
        const QString produced = Path(QString::fromLatin1(name) + ".frm");
        ASSERT_TRUE(GenerateFormFile(engine.Engine(), produced, QString::fromLatin1(name)));
        EXPECT_EQ(form, ReadTestFile(produced));
        // Checks the form by itself, beyond the two producers agreeing: its last field is the
        // CRC-32 of the bytes before the closing "\r\nEncoding:", as eight upper-case hex digits.
        // A CRC of 0xAB must end the form with "|Check:000000AB". The last occurrence is searched
        // because the same text could also stand in the body.
        EXPECT_TRUE(form.endsWith("|Check:" + QString::asprintf("%08X", Crc32Bytes(form.left(form.lastIndexOf("\r\nEncoding:")))).toLatin1()));
    }
}

TEST_F(WriterIdentityTest, RenderFailuresGiveTheMessageAndWriteNothingBesideTheForm)
{
    struct Case
    {
        const char* name;
        // Null leaves the module folder complete.
        const char* removed;   // a file taken from the module folder
        QString templateName;
        QString expected;      // the start of the message
    };
    const std::vector<Case> cases = {
        {"no engine", "libZyCodeGen.so", "FormVX31", "Fail to create code gen engine."},
        {"no such template", nullptr, "FormNone", "Template FormNone is not in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.removed != nullptr)
            QFile::remove(m_module.filePath(c.removed));
        // A marker value: it must survive the call, which shows that a failed render leaves the
        // caller's buffer alone.
        QByteArray form = "untouched";
        QString error;
        EXPECT_FALSE(RenderTemplateForm(c.templateName, FullValueTable(), &form, &error));
        EXPECT_TRUE(error.startsWith(c.expected)) << error.toStdString();
        EXPECT_EQ(form, "untouched");
        // Put back so that the next case gets past loading the engine and fails for its own
        // reason, the template.
        if (c.removed != nullptr)
            QFile::copy(kBinDir + "/" + c.removed, m_module.filePath(c.removed));
    }
}
