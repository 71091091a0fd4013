/*
 * Turns an order and its content into a single line of space-separated fields and passes that line
 * to the log. The archive is opened at the moment the message is built, so the call must come
 * while that file is in its place.
 */
#include "OrderLog.h"

#include "Order.h"
#include "OrderContent.h"
#include "ZyLog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

namespace {

QString Sha256Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Hashed in pieces: an archive can be far larger than the images' memory.
QString FileSha256Hex(const QString& path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A failed open and a failed read end in the same word, so the log line is still written
    // whole.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QStringLiteral("unreadable");
    return QString::fromLatin1(hash.result().toHex());
}

QString FileField(const char* key, const QString& path, const QString& sha256)
{
    // The three-text arg() fills all places in one pass, so a path that itself holds "%3" stays as
    // it is.
    return QStringLiteral("%1=\"%2\" sha256=%3").arg(QLatin1String(key), path, sha256);
}

QString WordsField(const QList<quint32>& words)
{
    QStringList texts;
    // Padding makes 0x1F read 0x0000001F; an empty list leaves a bare "words=".
    for (quint32 word : words)
        texts << QStringLiteral("0x") + QString::number(word, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    return QStringLiteral("words=") + texts.join(QLatin1Char(','));
}

} // namespace

QString OrderWrittenMessage(const Order& order, const OrderContent& content)
{
    QStringList fields{QStringLiteral("chip=") + order.chip.name,
                       FileField("form", order.paths.form, Sha256Hex(content.form))};
    if (!content.images.isEmpty())
        fields << FileField("archive", order.paths.archive, FileSha256Hex(order.paths.archive));
    if (!content.readme.isEmpty())
        fields << FileField("readme", order.paths.readme, Sha256Hex(content.readme));
    fields << WordsField(order.words);
    return QStringLiteral("Order written: ") + fields.join(QLatin1Char(' '));
}

void LogOrderWritten(const Order& order, const OrderContent& content)
{
    ZyLog().Log(OrderWrittenMessage(order, content), ZYLOG_INFO);
}
