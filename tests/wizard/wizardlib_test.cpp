// The wizard library as the application sees it: loaded at run time, reached
// only through CreateKestraWizard and I_GenformWizard.

#include "AureloKestraApp.h"
#include "ChipItemRegistry.h"
#include "I_GenformWizard.h"
#include "I_Kestra.h"
#include "ItemProperty.h"
#include "KestraFactory.h"
#include "ModuleState.h"
#include "Settings.h"

#include "headless/ScriptedUi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace
{

const QString kFailText = QStringLiteral("Fail to create Kestra.");

QString BinLibraryPath()
{
    return QStringLiteral(KESTRA_BIN_DIR "/libAureloKestra.so");
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A loaded copy of the library and its export.
class WizardLibrary
{
public:
    explicit WizardLibrary(const QString& path) : m_library(path)
    {
        if (m_library.load())
            m_create = reinterpret_cast<PFN_CreateKestraWizard>(m_library.resolve(kCreateKestraWizardName));
    }
    ~WizardLibrary() { m_library.unload(); }

    bool IsLoaded() const { return m_create != nullptr; }
    QString ErrorString() const { return m_library.errorString(); }
    int Create(I_GenformWizard** ppWizard) const { return m_create(ppWizard); }

    // A new wizard, released when the holder ends.
    struct Releaser
    {
        void operator()(I_GenformWizard* p) const { p->Release(); }
    };
    using WizardPtr = std::unique_ptr<I_GenformWizard, Releaser>;
    WizardPtr NewWizard() const
    {
        I_GenformWizard* pWizard = nullptr;
        return Create(&pWizard) == 1 ? WizardPtr(pWizard) : WizardPtr();
    }

private:
    QLibrary m_library;
    PFN_CreateKestraWizard m_create = nullptr;
};

// Chip property data of the fixtures: a plain INI document, which the store
// reads as well as an enciphered one.
const char* const kFixtureChips =
    "[AureloKestra]\n"
    "AvailableChips = {Plain, Both, VX43, Deep, Mixed}\n"
    "[VX31]\n"
    "ApRomSize = 0x10000\n"
    "[VX48]\n"
    "ApRomSize = 0x20000\n"
    "[VX43]\n"
    "ApRomSize = 0x8000\n"
    "[VX36]\n"
    "[TQ600]\n"
    "[F065]\n"
    "ISA = [VX36]\n"
    "[Plain]\n"
    "ApRomSize = 0x1000\n"
    "[Both]\n"
    "ISA = [VX48], [VX31]\n"
    "[Deep]\n"
    "ISA = [F065]\n"
    "[Mixed]\n"
    "ISA = [TQ600], [VX36]\n";

// The library copied into a folder of its own with fixture data beside it
// and a log that records everything.
class FixtureFolder
{
public:
    FixtureFolder()
    {
        m_bReady = m_dir.isValid()
            && QFile::copy(BinLibraryPath(), LibraryPath())
            && WriteFile(m_dir.filePath(QStringLiteral("ChipProperty.cfg")), kFixtureChips)
            && WriteFile(m_dir.filePath(QStringLiteral("ZyLog.ini")), "[AureloKestra]\nLevel=5\nType=1\n");
    }

    bool IsReady() const { return m_bReady; }
    QString LibraryPath() const { return m_dir.filePath(QStringLiteral("libAureloKestra.so")); }
    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QStringList LogLines() const
    {
        return QString::fromUtf8(ReadFile(Path("AureloKestra.log"))).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    bool m_bReady = false;
};

} // namespace

TEST(WizardLibrary, NullAddressGivesZeroAndAWizardStartsClean)
{
    WizardLibrary library(BinLibraryPath());
    ASSERT_TRUE(library.IsLoaded()) << library.ErrorString().toStdString();
    EXPECT_EQ(library.Create(nullptr), 0);

    I_GenformWizard* pWizard = nullptr;
    ASSERT_EQ(library.Create(&pWizard), 1);
    ASSERT_NE(pWizard, nullptr);
    EXPECT_TRUE(pWizard->GetErrorText().isEmpty());
    EXPECT_EQ(pWizard->Reserved(1, 2, 3, 4, 5), 0);
    pWizard->Release();
}

// An empty request reaches the family dialog, whose request check refuses it
// (no configuration words); a family without its dialog yet ends with
// "Fail to create Kestra.".
TEST(WizardLibrary, EveryBundledFamilyReachesItsDialog)
{
    ScriptedUi ui;
    WizardLibrary library(BinLibraryPath());
    ASSERT_TRUE(library.IsLoaded()) << library.ErrorString().toStdString();
    ASSERT_TRUE(QFile::exists(QStringLiteral(KESTRA_BIN_DIR "/ChipProperty.cfg")));

    const struct
    {
        const char* chip;
        const char* family;
    } cases[] = {{"TQ600A16", "TQ600"}, {"VX31A64D", "VX31"}, {"VX43E64A", "VX43"},
                 {"VX48G128", "VX48"},  {"VX36F072", "VX36"}, {"VX36F065", "VX36"}};
    for (const auto& c : cases)
    {
        auto pWizard = library.NewWizard();
        ASSERT_TRUE(pWizard);
        FormInfo info;
        info.strPartNo = QString::fromLatin1(c.chip);
        EXPECT_EQ(pWizard->Run(&info), 3) << c.chip;
        if (KestraFactory::HasDialog(QString::fromLatin1(c.family)))
        {
            EXPECT_FALSE(pWizard->GetErrorText().isEmpty()) << c.chip;
            EXPECT_NE(pWizard->GetErrorText(), kFailText) << c.chip;
        }
        else
            EXPECT_EQ(pWizard->GetErrorText(), kFailText) << c.chip;
        EXPECT_TRUE(info.strFormFilePath.isEmpty()) << c.chip;
    }
    // The bundled chips load: the registry had nothing to report, and no
    // dialog was shown.
    EXPECT_TRUE(ui.Transcript().isEmpty()) << ui.Transcript().join('\n').toStdString();
}

TEST(WizardLibrary, NullRequestEndsWithFailToCreate)
{
    WizardLibrary library(BinLibraryPath());
    ASSERT_TRUE(library.IsLoaded()) << library.ErrorString().toStdString();
    auto pWizard = library.NewWizard();
    ASSERT_TRUE(pWizard);
    EXPECT_EQ(pWizard->Run(nullptr), 3);
    EXPECT_EQ(pWizard->GetErrorText(), kFailText);
}

TEST(WizardLibrary, FailedRequestsOnFixtureChips)
{
    ScriptedUi ui;
    FixtureFolder folder;
    ASSERT_TRUE(folder.IsReady());
    WizardLibrary library(folder.LibraryPath());
    ASSERT_TRUE(library.IsLoaded()) << library.ErrorString().toStdString();

    struct Case
    {
        const char* chip;
        bool logged;         // "Cannot load chip property [chip]" expected
        const char* family;  // null: no family
    } const cases[] = {
        {"Missing", true, nullptr},   // no section in the chip property file
        {"Plain", false, nullptr},    // a chip of no family
        {"Both", false, "VX31"},      // VX31 is tested before VX48
        {"VX43", false, "VX43"},      // a section named after its family
    };
    for (const Case& c : cases)
    {
        const int nLinesBefore = folder.LogLines().size();
        auto pWizard = library.NewWizard();
        ASSERT_TRUE(pWizard);
        FormInfo info;
        info.strPartNo = QString::fromLatin1(c.chip);
        // A fixture chip with a dialog passes its request check (it has no
        // words to count and no images), opens, and is cancelled by the
        // scripted user, who has no script for it.
        const bool bDialog = c.family != nullptr && KestraFactory::HasDialog(QString::fromLatin1(c.family));
        EXPECT_EQ(pWizard->Run(&info), bDialog ? 1 : 3) << c.chip;
        EXPECT_EQ(pWizard->GetErrorText(), bDialog ? QString() : kFailText) << c.chip;

        const QStringList lines = folder.LogLines().mid(nLinesBefore);
        if (c.logged)
        {
            ASSERT_EQ(lines.size(), 1) << c.chip << ": " << lines.join('\n').toStdString();
            const QRegularExpression line(
                QStringLiteral(R"(^\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\] ERROR: Cannot load chip property \[%1\]\(KestraFactory:\d+\)$)")
                    .arg(QString::fromLatin1(c.chip)));
            EXPECT_TRUE(line.match(lines.first()).hasMatch()) << lines.first().toStdString();
        }
        else
        {
            EXPECT_TRUE(lines.isEmpty()) << c.chip << ": " << lines.join('\n').toStdString();
        }
    }

    // The registry's own report of the missing chip went to an error box,
    // once, and no other message box was shown.
    const QStringList transcript = ui.Transcript().filter(QStringLiteral("MessageBox"));
    ASSERT_EQ(transcript.size(), 1) << transcript.join('\n').toStdString();
    EXPECT_TRUE(transcript.first().startsWith(
        QStringLiteral("MessageBox Error OK \"Error\": Fail to load chip item [Missing]")))
        << transcript.first().toStdString();
}

// VX36 chips, bundled or inheriting the family, reach the VX36 dialog, which
// refuses a request without its configuration word before showing anything.
TEST(WizardLibrary, VX36ChipsReachTheirDialog)
{
    ScriptedUi ui;
    FixtureFolder folder;
    ASSERT_TRUE(folder.IsReady());
    WizardLibrary bundled(BinLibraryPath());
    WizardLibrary fixture(folder.LibraryPath());
    ASSERT_TRUE(bundled.IsLoaded()) << bundled.ErrorString().toStdString();
    ASSERT_TRUE(fixture.IsLoaded()) << fixture.ErrorString().toStdString();

    const QString strRefused = QStringLiteral("For VX36 chip series, 1 config should be given instead of 0");
    const std::pair<WizardLibrary*, const char*> cases[] = {
        {&bundled, "VX36F072"}, {&bundled, "VX36F065"},
        {&fixture, "Deep"},   // through two levels of ISA
        {&fixture, "Mixed"},  // VX36 is tried before TQ600
    };
    for (const auto& [pLibrary, chip] : cases)
    {
        auto pWizard = pLibrary->NewWizard();
        ASSERT_TRUE(pWizard);
        FormInfo info;
        info.strPartNo = QString::fromLatin1(chip);
        EXPECT_EQ(pWizard->Run(&info), 3) << chip;
        EXPECT_EQ(pWizard->GetErrorText(), strRefused) << chip;
    }
    EXPECT_TRUE(ui.Transcript().isEmpty()) << ui.Transcript().join('\n').toStdString();
}

TEST(WizardLibrary, ErrorTextStaysForLaterRuns)
{
    FixtureFolder folder;
    ASSERT_TRUE(folder.IsReady());
    WizardLibrary library(folder.LibraryPath());
    ASSERT_TRUE(library.IsLoaded()) << library.ErrorString().toStdString();
    auto pWizard = library.NewWizard();
    ASSERT_TRUE(pWizard);

    FormInfo info;
    info.strPartNo = QStringLiteral("Plain");
    EXPECT_EQ(pWizard->Run(&info), 3);
    info.strPartNo = QStringLiteral("VX43");
    EXPECT_EQ(pWizard->Run(&info), 3);
    EXPECT_EQ(pWizard->GetErrorText(), kFailText);
}

TEST(WizardLibrary, RunForConfigWithoutGeneratorAnswersZero)
{
    FixtureFolder folder;
    ASSERT_TRUE(folder.IsReady());
    WizardLibrary library(folder.LibraryPath());
    ASSERT_TRUE(library.IsLoaded()) << library.ErrorString().toStdString();

    for (const char* chip : {"Missing", "Plain"})
    {
        auto pWizard = library.NewWizard();
        ASSERT_TRUE(pWizard);
        quint32 words[2] = {0x11111111u, 0x22222222u};
        EXPECT_EQ(pWizard->RunForConfig(QString::fromLatin1(chip), folder.Path("profile.ini"), words, 2), 0) << chip;
        EXPECT_EQ(pWizard->GetErrorText(), kFailText) << chip;
        EXPECT_EQ(words[0], 0x11111111u) << chip;
        EXPECT_EQ(words[1], 0x22222222u) << chip;
    }
    EXPECT_FALSE(QFile::exists(folder.Path("profile.ini")));
}

TEST(WizardLibrary, ExportsOnlyItsEntryPoint)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), BinLibraryPath()});
    ASSERT_TRUE(nm.waitForFinished(30000));
    ASSERT_EQ(nm.exitCode(), 0) << nm.readAllStandardError().toStdString();

    // Symbols every linker adds to a shared object, not the library's own.
    const QStringList toolchain = {QStringLiteral("_init"), QStringLiteral("_fini"),
                                   QStringLiteral("__bss_start"), QStringLiteral("_edata"),
                                   QStringLiteral("_end")};
    QStringList own;
    const QString output = QString::fromLocal8Bit(nm.readAllStandardOutput());
    for (const QString& line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    {
        const QString name = line.section(QLatin1Char(' '), -1);
        if (!toolchain.contains(name.section(QLatin1Char('@'), 0, 0)))
            own << name;
    }
    EXPECT_EQ(own, QStringList{QStringLiteral("CreateKestraWizard")}) << output.toStdString();
}

// The family decision, on items of the fixture document.
TEST(KestraFactoryDecision, FirstFamilyInTheFixedOrderWins)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ChipProperty.cfg"));
    ASSERT_TRUE(WriteFile(path, kFixtureChips));
    C_ItemProperty root(QStringLiteral("AureloKestra"), path);
    ASSERT_TRUE(root.IsValid());

    struct Case
    {
        const char* chip;
        const char* family;  // null: no family
    } const cases[] = {
        {"Both", "VX31"},    // inherits VX48 first, but VX31 is tested earlier
        {"VX43", "VX43"},    // the section itself is named after the family
        {"Deep", "VX36"},    // through two levels of ISA
        {"Mixed", "VX36"},   // VX36 before TQ600
        {"TQ600", "TQ600"},
        {"Plain", nullptr},
        {"Missing", nullptr},
    };
    for (const Case& c : cases)
    {
        C_ItemProperty item(root.Document(), QString::fromLatin1(c.chip));
        const char* family = KestraFactory::FamilyOf(&item);
        if (c.family == nullptr)
            EXPECT_EQ(family, nullptr) << c.chip << " -> " << family;
        else
            EXPECT_STREQ(family, c.family) << c.chip;
    }
    EXPECT_EQ(KestraFactory::FamilyOf(nullptr), nullptr);
}

// A family dialog joins the factory's table as one row; the row builds it
// with the constructor of each mode, also a profile constructor that takes
// the part number only.
namespace
{

class C_StubKestra : public I_Kestra
{
public:
    void Release() override { delete this; }
    bool Run(bool) override { return false; }
    bool GetConfigs(quint32*, int) override { return false; }
    const QString& GetErrorText() const override { return m_strError; }
    int GetResult() const override { return 0; }

    QString m_strError;  // how it was built
};

class C_TwoArgumentProfileDlg : public C_StubKestra
{
public:
    explicit C_TwoArgumentProfileDlg(FormInfo* pInfo) { m_strError = "request " + pInfo->strPartNo; }
    C_TwoArgumentProfileDlg(const QString& strPartNo, const QString& strProfile)
    {
        m_strError = "profile " + strPartNo + " " + strProfile;
    }
};

class C_PartOnlyProfileDlg : public C_StubKestra
{
public:
    explicit C_PartOnlyProfileDlg(FormInfo* pInfo) { m_strError = "request " + pInfo->strPartNo; }
    explicit C_PartOnlyProfileDlg(const QString& strPartNo) { m_strError = "part only " + strPartNo; }
};

QString BuiltBy(I_Kestra* pKestra)
{
    const QString strText = pKestra != nullptr ? pKestra->GetErrorText() : QStringLiteral("nothing");
    if (pKestra != nullptr)
        pKestra->Release();
    return strText;
}

} // namespace

TEST(KestraFamilyRow, BuildsTheDialogInEachMode)
{
    FormInfo info;
    info.strPartNo = QStringLiteral("VX3100");
    const QString profile = QStringLiteral("/p/config.ini");

    constexpr KestraFamily full = KestraFamily::Of<C_TwoArgumentProfileDlg>("VX31");
    EXPECT_STREQ(full.pszFamily, "VX31");
    EXPECT_EQ(BuiltBy(full.fromRequest(&info)), QStringLiteral("request VX3100"));
    EXPECT_EQ(BuiltBy(full.fromProfile(QStringLiteral("VX3100"), profile)),
              QStringLiteral("profile VX3100 /p/config.ini"));

    constexpr KestraFamily partOnly = KestraFamily::Of<C_PartOnlyProfileDlg>("TQ600");
    EXPECT_EQ(BuiltBy(partOnly.fromRequest(&info)), QStringLiteral("request VX3100"));
    EXPECT_EQ(BuiltBy(partOnly.fromProfile(QStringLiteral("TQ600A16"), profile)), QStringLiteral("part only TQ600A16"));

    constexpr KestraFamily pending = KestraFamily::Pending("VX43");
    EXPECT_STREQ(pending.pszFamily, "VX43");
    EXPECT_EQ(pending.fromRequest, nullptr);
    EXPECT_EQ(pending.fromProfile, nullptr);
}

// The module state switch routes the registry's reports to an error box only
// while a call from the application is running.
TEST(ModuleStateGuard, ShowsRegistryReportsOnlyInsideACall)
{
    ResetChipItemRegistryForTesting();
    ScriptedUi ui;
    {
        C_ModuleStateGuard outer;
        {
            C_ModuleStateGuard inner;
            EXPECT_EQ(C_ModuleStateGuard::Depth(), 2);
        }
        // The inner guard's end must not restore the default yet.
        GetChipItem(QStringLiteral("InsideCall"));
    }
    EXPECT_EQ(C_ModuleStateGuard::Depth(), 0);
    const QStringList inside = ui.Transcript();
    ASSERT_EQ(inside.size(), 1) << inside.join('\n').toStdString();
    EXPECT_TRUE(inside.first().startsWith(QStringLiteral("MessageBox Error OK \"Error\": ")))
        << inside.first().toStdString();
    EXPECT_TRUE(inside.first().contains(QStringLiteral("InsideCall"))) << inside.first().toStdString();

    ui.ClearTranscript();
    GetChipItem(QStringLiteral("OutsideCall"));
    EXPECT_TRUE(ui.Transcript().isEmpty()) << ui.Transcript().join('\n').toStdString();
    ResetChipItemRegistryForTesting();
}

// The family dialogs keep their per-user settings through the library's
// application object: organization "Corvane", application "AureloKestra".
TEST(AureloKestraApp, SettingsGoToTheLibrarysOwnStore)
{
    // Keeps the user's real settings out of the test.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path());

    CAurelo_KestraApp& app = CAurelo_KestraApp::Instance();
    EXPECT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.IsInitialised());
    EXPECT_EQ(app.Settings().ModuleName(), QStringLiteral("AureloKestra"));

    const QString value = QStringLiteral("/forms/%1.frm").arg(QCoreApplication::applicationPid());
    ASSERT_TRUE(app.Settings().WriteProfileString(QStringLiteral("TQ600"), QStringLiteral("FormFilePath"), value));
    QSettings store(QStringLiteral("Corvane"), QStringLiteral("AureloKestra"));
    EXPECT_EQ(store.value(QStringLiteral("TQ600/FormFilePath")).toString(), value)
        << store.fileName().toStdString();
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Corvane/AureloKestra.conf"))));
}
