#include "OrderPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

// Hidden names beside the form carry the form's name; one near the file
// system's name limit is shortened and made unique by a digest of it.
QString NameTag(const QString& formName)
{
    constexpr int kLongestTag = 160;
    if (formName.toUtf8().size() <= kLongestTag)
        return formName;
    const QByteArray digest = QCryptographicHash::hash(formName.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return formName.left(40) + QLatin1Char('~') + QString::fromLatin1(digest);
}

// The form's name up to its last dot, as the read-me and the archive name it.
QString FormStem(const QString& formName)
{
    const int dot = formName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? formName : formName.left(dot);
}

} // namespace

OrderPaths OrderPaths::ForForm(const QString& formPath)
{
    OrderPaths paths;
    if (formPath.isEmpty())
        return paths;
    const QFileInfo info(formPath);
    paths.form = info.absoluteFilePath();
    paths.folder = info.absolutePath();
    const QString name = info.fileName();
    const QString stem = FormStem(name);
    const QDir folder(paths.folder);
    // "order.frm" -> "order.7z", "order" -> "order.7z", "dot." -> "dot.7z".
    paths.archive = folder.filePath(stem + QStringLiteral(".7z"));
    paths.readme = folder.filePath(stem + QStringLiteral("_Readme.txt"));
    const QString tag = NameTag(name);
    paths.lock = folder.filePath(QStringLiteral(".%1.lock").arg(tag));
    paths.stagingPrefix = folder.filePath(QStringLiteral(".kp-%1-").arg(tag));
    return paths;
}
