/*
 * Hashes a byte array or a file through nettle's init and update calls; both end in DigestHex, so
 * equal bytes give equal text.
 */
#include "Sha256.h"

#include <QFile>

#include <nettle/sha2.h>

namespace {

constexpr qint64 kPieceSize = 1 << 20;

QString DigestHex(sha256_ctx* context)
{
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(context, sizeof digest, digest);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

} // namespace

QString Sha256Hex(const QByteArray& bytes)
{
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, size_t(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.constData()));
    return DigestHex(&context);
}

// *hex is written only once the whole file has been read, so a failure leaves it as it was.
bool FileSha256Hex(const QString& path, QString* hex)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    sha256_ctx context;
    sha256_init(&context);
    QByteArray piece(kPieceSize, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(piece.data(), kPieceSize);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        // Only the n bytes just read count: after a short read, the rest of piece is stale or
        // uninitialized.
        sha256_update(&context, size_t(n), reinterpret_cast<const uint8_t*>(piece.constData()));
    }
    *hex = DigestHex(&context);
    return true;
}
