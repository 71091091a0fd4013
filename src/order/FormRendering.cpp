#include "FormRendering.h"

#include "ChildProcess.h"
#include "CodeGenEngine.h"
#include "CodeGenHandle.h"
#include "KestraBuildConfig.h"
#include "KestraLib.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"
#include "PrivateCache.h"
#include "PrivateTemporaryFolder.h"
#include "RomImage.h"
#include "ZyLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The form production's messages keep the source name they always had.
const char* const kLogSource = "ConfigurationDlgBase";
const char* const kTemplateArchiveName = "FormTempl.info";

void LogError(const QString& message, int line)
{
    ZyLog().LogAt(message, ZYLOG_ERROR, kLogSource, line);
}

QString TemplateArchivePath()
{
    return JoinPath(ModuleFolder(), {QString::fromLatin1(kTemplateArchiveName)});
}

// The archive and the archiver a template is taken out with; false with
// *error (logged) when either is missing.
bool TemplateSource(QString* archive, QString* archiver, QString* error)
{
    *archive = TemplateArchivePath();
    if (!QFileInfo::exists(*archive)) {
        *error = QStringLiteral("Cannot find template file archive: %1").arg(*archive);
        LogError(*error, __LINE__);
        return false;
    }
    *archiver = FindArchiver();
    if (archiver->isEmpty()) {
        *error = MissingArchiverText();
        LogError(*error, __LINE__);
        return false;
    }
    return true;
}

// Templates taken out once per process, by archive and name, and kept in the
// user's private cache: the archive's key derivation costs more than the
// rest of a form. The cache is used only where the archive could be opened.
class FormTemplates
{
public:
    // The template, taken out of the archive when neither this process nor
    // the private cache has it; false with *error (logged) as
    // ExtractFormTemplate fails.
    bool Get(const QString& templateName, QByteArray* text, QString* error)
    {
        QMutexLocker lock(&m_mutex);
        if (FindKnown(templateName, text))
            return true;
        QString archive;
        QString archiver;
        if (!TemplateSource(&archive, &archiver, error))
            return false;
        // With the archive and the archiver there, FindKnown has looked in
        // the private cache already.
        if (!ExtractFormTemplate(templateName, text, error))
            return false;
        // One that cannot be kept is taken out again by the next process.
        QString ignored;
        PrivateCache::ForUser().Keep(archive, templateName, *text, &ignored);
        m_known.insert(Key(templateName), *text);
        return true;
    }

    // Whether the template is known without taking it out: held by this
    // process, or found in the private cache (and held from now on). Says
    // nothing of a template it does not find.
    bool Known(const QString& templateName)
    {
        QMutexLocker lock(&m_mutex);
        QByteArray text;
        return FindKnown(templateName, &text);
    }

    static FormTemplates& Instance()
    {
        static FormTemplates templates;
        return templates;
    }

private:
    static QString Key(const QString& templateName)
    {
        return TemplateArchivePath() + QLatin1Char('\n') + templateName;
    }

    bool FindKnown(const QString& templateName, QByteArray* text)
    {
        const QString key = Key(templateName);
        const auto found = m_known.constFind(key);
        if (found != m_known.constEnd()) {
            *text = *found;
            return true;
        }
        // As Get: only where the archive and the archiver are there.
        const QString archive = TemplateArchivePath();
        if (!QFileInfo::exists(archive) || FindArchiver().isEmpty()
            || !PrivateCache::ForUser().Find(archive, templateName, text))
            return false;
        m_known.insert(key, *text);
        return true;
    }

    QMutex m_mutex;
    QHash<QString, QByteArray> m_known;
};

void FillValueTable(I_CodeGenModule* engine, const FormValueList& values)
{
    I_CodeGenTable* table = engine->NewTable();
    for (const auto& [key, value] : values)
        table->SetValue(reinterpret_cast<const char16_t*>(key.utf16()), reinterpret_cast<const char16_t*>(value.utf16()));
    engine->AddTable(u"ChipConfig", table);
}

// The engine renders into a path: a file in a folder only this user can read,
// read back whole and removed with the folder.
bool RenderBody(I_CodeGenModule* engine, const QString& templateName, const QByteArray& templateText,
                QByteArray* body, QString* error)
{
    const PrivateTemporaryFolder folder(QStringLiteral("KestraForm"));
    if (!folder.isValid()) {
        *error = QStringLiteral("Cannot create a temporary folder for the form: %1").arg(folder.errorString());
        LogError(*error, __LINE__);
        return false;
    }
    const QString output = QDir(folder.path()).filePath(QStringLiteral("form"));
    if (engine->Render(templateText.constData(), reinterpret_cast<const char16_t*>(output.utf16()),
                       reinterpret_cast<const char16_t*>(templateName.utf16()))
        == 0) {
        const char16_t* engineText = engine->GetErrorText();
        *error = engineText != nullptr ? QString::fromUtf16(engineText) : QString();
        if (error->isEmpty())
            *error = QStringLiteral("Fail to render template %1.").arg(templateName);
        LogError(*error, __LINE__);
        return false;
    }
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read the rendered form %1: %2").arg(templateName, file.errorString());
        LogError(*error, __LINE__);
        return false;
    }
    *body = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Cannot read the rendered form %1: %2").arg(templateName, file.errorString());
        LogError(*error, __LINE__);
        return false;
    }
    return true;
}

} // namespace

bool ExtractFormTemplate(const QString& templateName, QByteArray* text, QString* error)
{
    QString archive;
    QString archiver;
    if (!TemplateSource(&archive, &archiver, error))
        return false;

    // Without a "-p" switch 7zr reads the password from its standard input,
    // so the password never shows in the process list; nothing here logs it.
    const QStringList arguments = {QStringLiteral("e"), archive, QStringLiteral("-so"), QStringLiteral("-spd"),
                                   QStringLiteral("--"), templateName};
    C_ChildProcess child;
    QByteArray output;
    if (!child.StartWithInput(archiver, arguments, QByteArrayLiteral(KESTRA_TEMPLATE_PASSWORD "\n"))) {
        *error = QStringLiteral("Cannot start %1 to extract template %2.").arg(archiver, templateName);
        LogError(*error, __LINE__);
        return false;
    }
    if (!child.ReadAll(output)) {
        *error = QStringLiteral("Extracting template %1 with %2 did not finish.").arg(templateName, archiver);
        LogError(*error, __LINE__);
        return false;
    }
    // 7zr reports a wrong password only by its exit code and prints nothing
    // for a name the archive lacks; what it printed then is no template.
    if (!child.ExitedNormally() || child.ExitCode() != 0) {
        *error = QStringLiteral("Fail to extract template %1 from %2 (exit code %3).")
                     .arg(templateName, archive)
                     .arg(child.ExitCode());
        LogError(*error + QStringLiteral(" ") + FromAnsi(output).trimmed(), __LINE__);
        return false;
    }
    if (output.isEmpty()) {
        *error = QStringLiteral("Template %1 is not in %2.").arg(templateName, archive);
        LogError(*error, __LINE__);
        return false;
    }
    *text = output;
    return true;
}

QByteArray FormTrailer(quint32 crc)
{
    const QByteArray version = ToUtf8CodeUnits(KestraVersion(ModuleFolder()));
    return QByteArray("\r\nEncoding:UTF-8|Version:") + version + QByteArray("|Check:")
           + QString::asprintf("%08X", crc).toLatin1();
}

std::shared_ptr<void> PrepareTemplateForm(const QString& templateName)
{
    std::shared_ptr<void> module = CodeGenHandle::KeepModuleLoaded();
    FormTemplates::Instance().Known(templateName);
    return module;
}

bool RenderTemplateForm(const QString& templateName, const FormValueList& values, QByteArray* form,
                        QString* error)
{
    CodeGenHandle engine = CodeGenHandle::Load();
    if (!engine) {
        *error = QStringLiteral("Fail to create code gen engine.");
        LogError(*error, __LINE__);
        return false;
    }
    QByteArray templateText;
    if (!FormTemplates::Instance().Get(templateName, &templateText, error))
        return false;
    FillValueTable(engine.Engine(), values);
    QByteArray body;
    if (!RenderBody(engine.Engine(), templateName, templateText, &body, error))
        return false;
    *form = body + FormTrailer(Crc32Bytes(body));
    return true;
}
