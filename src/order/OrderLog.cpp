/*
 * Composes the one-line record of a written order from its paths, words and content, and hands it
 * to the module's log only when INFO lines are wanted.
 */
#include "OrderLog.h"

#include "Order.h"
#include "OrderContent.h"
#include "Sha256.h"
#include "ZyLog.h"

#include <QStringList>

namespace {

QString FileSha256OrUnreadable(const QString& path)
{
    QString hex;
    // A failed read gives a plain word where the digest would stand, so the record is still made.
    return FileSha256Hex(path, &hex) ? hex : QStringLiteral("unreadable");
}

QString FileField(const char* key, const QString& path, const QString& sha256)
{
    return QStringLiteral("%1=\"%2\" sha256=%3").arg(QLatin1String(key), path, sha256);
}

QString WordsField(const QList<quint32>& words)
{
    QStringList texts;
    // Padded to eight digits after the prefix: 0xFF becomes "0x000000FF", and two words are joined
    // by a comma without a space.
    for (quint32 word : words)
        texts << QStringLiteral("0x") + QString::number(word, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    return QStringLiteral("words=") + texts.join(QLatin1Char(','));
}

} // namespace

QString OrderWrittenMessage(const Order& order, const OrderContent& content)
{
    QStringList fields{QStringLiteral("chip=") + order.chip.name,
                       FileField("form", order.paths.form, Sha256Hex(content.form))};
    // Emptiness in content, not a look at the disk, decides which files are named.
    if (!content.images.isEmpty())
        fields << FileField("archive", order.paths.archive, FileSha256OrUnreadable(order.paths.archive));
    if (!content.readme.isEmpty())
        fields << FileField("readme", order.paths.readme, Sha256Hex(content.readme));
    fields << WordsField(order.words);
    return QStringLiteral("Order written: ") + fields.join(QLatin1Char(' '));
}

void LogOrderWritten(const Order& order, const OrderContent& content)
{
    // The message hashes the archive again: only when it is written.
    I_ZyLog& log = ZyLog();
    if (log.Wants(ZYLOG_INFO))
        log.Log(OrderWrittenMessage(order, content), ZYLOG_INFO);
}
