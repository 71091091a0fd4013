// Form file production of the template families: the engine module, the
// template taken out of the template archive, the render and the trailer.

#include "ConfigurationDlgBase.h"

#include "ChildProcess.h"
#include "CodeGenEngine.h"
#include "KestraBuildConfig.h"
#include "KestraLib.h"
#include "KestraSettings.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"
#include "RomImage.h"
#include "Services.h"
#include "ZyLog.h"

#include <QFile>
#include <QFileInfo>

namespace {

const char* const kLogSource = "ConfigurationDlgBase";

const char* const kTemplateArchiveName = "FormTempl.info";

void LogError(const QString& strMessage, int nLine)
{
    ZyLog().LogAt(strMessage, ZYLOG_ERROR, kLogSource, nLine);
}

QString EngineText(const char16_t* pszText)
{
    return pszText != nullptr ? QString::fromUtf16(pszText) : QString();
}

// The template exactly as stored, or an empty array with the reason in
// strReason (already logged). 7zr reports a wrong password only by its exit
// code and prints nothing for a name the archive lacks; in both cases what it
// printed must never reach the engine as a template.
QByteArray ExtractTemplate(const QString& strTemplateName, QString& strReason)
{
    const QString strArchive = JoinPath(ModuleFolder(), {QString::fromLatin1(kTemplateArchiveName)});
    if (!QFileInfo::exists(strArchive))
    {
        strReason = QStringLiteral("Cannot find template file archive: %1").arg(strArchive);
        LogError(strReason, __LINE__);
        return {};
    }
    const QString strArchiver = FindArchiver();
    if (strArchiver.isEmpty())
    {
        strReason = MissingArchiverText();
        LogError(strReason, __LINE__);
        return {};
    }

    // Without a "-p" switch 7zr reads the password from its standard input,
    // so the password never shows in the process list; nothing here logs it.
    const QStringList arguments = {QStringLiteral("e"), strArchive, QStringLiteral("-so"), QStringLiteral("-spd"),
                                   QStringLiteral("--"), strTemplateName};
    C_ChildProcess child;
    QByteArray output;
    if (!child.StartWithInput(strArchiver, arguments, QByteArrayLiteral(KESTRA_TEMPLATE_PASSWORD "\n")))
    {
        strReason = QStringLiteral("Cannot start %1 to extract template %2.").arg(strArchiver, strTemplateName);
        LogError(strReason, __LINE__);
        return {};
    }
    if (!child.ReadAll(output))
    {
        strReason = QStringLiteral("Extracting template %1 with %2 did not finish.").arg(strTemplateName, strArchiver);
        LogError(strReason, __LINE__);
        return {};
    }
    if (!child.ExitedNormally() || child.ExitCode() != 0)
    {
        strReason = QStringLiteral("Fail to extract template %1 from %2 (exit code %3).")
                        .arg(strTemplateName, strArchive)
                        .arg(child.ExitCode());
        LogError(strReason + QStringLiteral(" ") + FromAnsi(output).trimmed(), __LINE__);
        return {};
    }
    if (output.isEmpty())
    {
        strReason = QStringLiteral("Template %1 is not in %2.").arg(strTemplateName, strArchive);
        LogError(strReason, __LINE__);
        return {};
    }
    return output;
}

// The form's body as the engine left it. An empty body is one (its CRC is
// 0); a form that is gone or cannot be read back is not.
bool ReadBody(const QString& strFormPath, RomImage& body)
{
    const QFileInfo info(strFormPath);
    return info.isFile() && (info.size() == 0 || LoadWhole(body, strFormPath));
}

// Appends CR LF and the trailer at the end of the rendered form. On any
// failure the file is cut back to the rendered text, so it never ends in a
// half-written trailer.
bool AppendTrailer(const QString& strFormPath, quint32 dwCrc)
{
    QFile file(strFormPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const qint64 nBodySize = file.size();

    const QByteArray version = ToUtf8CodeUnits(KestraVersion(ModuleFolder()));
    const QByteArray trailer = QByteArray("\r\nEncoding:UTF-8|Version:") + version
                               + QByteArray("|Check:") + QString::asprintf("%08X", dwCrc).toLatin1();
    const bool bWritten = file.write(trailer) == trailer.size() && file.flush();
    if (!bWritten)
        file.resize(nBodySize);
    file.close();
    return bWritten && file.error() == QFileDevice::NoError;
}

} // namespace

CodeGenHandle C_ConfigurationDlgBase::LoadCodeGenEngine()
{
    return CodeGenHandle::Load();
}

bool C_ConfigurationDlgBase::GenerateFormFile(I_CodeGenModule* pEngine, const QString& strFormPath,
                                              const QString& strTemplateName)
{
    if (pEngine == nullptr)
        return false;

    // What the failure exit shows: the engine's own text once it rendered,
    // otherwise the reason found here (the engine has none then).
    QString strReason;
    if (strFormPath.isEmpty())
    {
        strReason = QStringLiteral("Form file path is NULL.");
        LogError(strReason, __LINE__);
    }
    else
    {
        const QByteArray templateText = ExtractTemplate(strTemplateName, strReason);
        if (!templateText.isEmpty())
        {
            const QString strPath = strFormPath;  // utf16() needs a stable copy
            const QString strName = strTemplateName;
            if (pEngine->Render(templateText.constData(), reinterpret_cast<const char16_t*>(strPath.utf16()),
                               reinterpret_cast<const char16_t*>(strName.utf16())) != 0)
            {
                // A body that cannot be read back would get the CRC of no
                // data, or become a form of its trailer alone.
                RomImage body;
                if (!ReadBody(strFormPath, body) || !AppendTrailer(strFormPath, Crc32(body)))
                {
                    // Without its trailer the form is no order: it goes, and
                    // the caller hears of a failure.
                    if (QFileInfo::exists(strFormPath) && !QFile::remove(strFormPath))
                        LogError(QStringLiteral("Fail to delete file %1.").arg(strFormPath), __LINE__);
                    Services().MessageBox(QStringLiteral("Fail to write extra info to file \"%1\".").arg(strFormPath),
                                          QString(), MessageIcon::Error);
                    return false;
                }
                Services().MessageBox(QStringLiteral("%1 was saved.").arg(strFormPath), QString(),
                                      MessageIcon::Information);
                return true;
            }
            strReason = EngineText(pEngine->GetErrorText());
            if (strReason.isEmpty())
                strReason = QStringLiteral("Fail to render template %1 into %2.").arg(strTemplateName, strFormPath);
            LogError(strReason, __LINE__);
        }
    }
    Services().MessageBox(strReason, QString(), MessageIcon::Information);
    return false;
}
