#include "GenerateFormFile.h"

#include "CodeGenEngine.h"
#include "FormRendering.h"
#include "RomImage.h"
#include "Services.h"
#include "ZyLog.h"

#include <QFile>
#include <QFileInfo>

namespace {

const char* const kLogSource = "ConfigurationDlgBase";

void LogError(const QString& strMessage, int nLine)
{
    ZyLog().LogAt(strMessage, ZYLOG_ERROR, kLogSource, nLine);
}

QString EngineText(const char16_t* pszText)
{
    return pszText != nullptr ? QString::fromUtf16(pszText) : QString();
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

    const QByteArray trailer = FormTrailer(dwCrc);
    const bool bWritten = file.write(trailer) == trailer.size() && file.flush();
    if (!bWritten)
        file.resize(nBodySize);
    file.close();
    return bWritten && file.error() == QFileDevice::NoError;
}

} // namespace

bool GenerateFormFile(I_CodeGenModule* pEngine, const QString& strFormPath,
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
        QByteArray templateText;
        if (ExtractFormTemplate(strTemplateName, &templateText, &strReason))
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
