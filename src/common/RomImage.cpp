#include "RomImage.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

namespace {

// Sign-extends the limit, so 0x80000000 and above admit every file that
// fits the record's 32-bit size; a larger one would load only in part.
bool TooLarge(qint64 fileSize, quint32 limit)
{
    if (quint64(fileSize) > 0xFFFFFFFFu)
        return true;
    const quint64 widened = quint64(qint64(qint32(limit)));
    return quint64(fileSize) > widened;
}

}  // namespace

int LoadLimited(RomImage& image, const QString& path, quint32 limit)
{
    image.nSizeLimit = qint32(limit);
    if (path.isEmpty()) {
        // No file given: no image, so no stale data for the checksums either.
        image.nSize = 0;
        image.data.clear();
        return 1;
    }
    image.strPath = path;
    const QFileInfo info(path);
    if (info.exists() && !info.isDir() && TooLarge(info.size(), limit)) {
        image.strError = QStringLiteral("The size of file %1 is too large to save.").arg(path);
        return 0;
    }
    QFile file(path);
    if (!info.exists() || info.isDir() || !file.open(QIODevice::ReadOnly)) {
        image.strError = QStringLiteral("Cannot open rom file: %1").arg(path);
        return 0;
    }
    const quint32 size = quint32(info.size());
    // Read into a fresh buffer so a failed read keeps the previous image whole.
    QByteArray bytes(qsizetype(size), '\0');
    const qint64 got = size ? file.read(bytes.data(), qint64(size)) : 0;
    file.close();
    if (size == 0 || got != qint64(size)) {
        image.strError = QStringLiteral("Fail to load file %1").arg(path);
        return 0;
    }
    image.nSize = size;
    image.data = bytes;
    return 1;
}

int LoadWhole(RomImage& image, const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        image.strError = QStringLiteral("Fail to get file status \"%1\"").arg(path);
        return 0;
    }
    return LoadLimited(image, path, quint32(quint64(info.size()) & 0xFFFFFFFFu));
}

int Save(RomImage& image, const QString& path)
{
    // Written in place, so a device or a link keeps what it is; every step
    // is checked, so a short write is never reported as success.
    QFile file(path);
    if (path.isEmpty() || QFileInfo(path).isDir() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        image.strError = QStringLiteral("Cannot write to file \"%1\"").arg(path);
        return 0;
    }
    const qint64 size = image.data.size();
    bool written = size == 0 || file.write(image.data.constData(), size) == size;
    written = file.flush() && written;
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        image.strError = QStringLiteral("Error when save to %1").arg(path);
        return 0;
    }
    image.strSavedPath = path;
    return 1;
}

quint32 ByteSumBytes(const QByteArray& bytes)
{
    // Two running sums let the compiler keep two independent chains.
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    quint32 even = 0;
    quint32 odd = 0;
    qsizetype i = 0;
    for (; i + 1 < n; i += 2) {
        even += p[i];
        odd += p[i + 1];
    }
    if (i < n)
        even += p[i];
    return even + odd;
}

quint32 ByteSum(const RomImage& image)
{
    return ByteSumBytes(image.data);
}

quint32 Crc32Bytes(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return 0;
    return quint32(crc32_z(0L, reinterpret_cast<const Bytef*>(bytes.constData()), z_size_t(bytes.size())));
}

quint32 Crc32(const RomImage& image)
{
    return Crc32Bytes(image.data);
}

QString GroupDigits(quint64 n)
{
    const QString digits = QString::number(n);
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

bool FileSummary(const QString& path, QString* summary)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        if (summary)
            summary->clear();
        return false;
    }
    RomImage image;
    LoadWhole(image, path);
    if (summary) {
        *summary = QStringLiteral("size: %1 Bytes, checksum:%2, crc32:%3")
                       .arg(GroupDigits(quint64(info.size())))
                       .arg(ByteSum(image) & 0xFFFFu, 4, 16, QLatin1Char('0'))
                       .arg(Crc32(image), 8, 16, QLatin1Char('0'));
    }
    return true;
}
