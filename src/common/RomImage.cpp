#include "RomImage.h"

#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <libdeflate.h>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

// The vector paths use GCC/Clang target attributes; other compilers take the portable loop.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KESTRA_BYTESUM_X86 1
#endif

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

// Makes the pages of a fresh buffer present in one call before it is filled,
// instead of one fault each as the read reaches them: on a virtual machine a
// first touch costs microseconds a page (an image of 1 MiB, about a
// millisecond). Only whole pages inside the buffer; where the system cannot
// do this, the read faults them in as before.
void PrefaultForWriting(char* data, size_t size)
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t begin = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + size) & ~(page - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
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
    // Only a regular file is an image: a pipe or device would block or never
    // end, and opening never waits for one.
    QFile file;
    if (!OpenRegularFile(path, &file, nullptr)) {
        image.strError = QStringLiteral("Cannot open rom file: %1").arg(path);
        return 0;
    }
    if (TooLarge(file.size(), limit)) {
        image.strError = QStringLiteral("The size of file %1 is too large to save.").arg(path);
        return 0;
    }
    const quint32 size = quint32(file.size());
    // Read into a fresh buffer so a failed read keeps the previous image whole.
    // The read overwrites every byte, so zero-filling first would only cost a
    // second pass over the image.
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    PrefaultForWriting(bytes.data(), size);
    const qint64 got = size ? file.read(bytes.data(), qint64(size)) : 0;
    file.close();
    if (size == 0 || got != qint64(size)) {
        image.strError = QStringLiteral("Fail to load file %1").arg(path);
        return 0;
    }
    image.nSize = size;
    image.data = bytes;
    image.sourceFormat = FirmwareFormat::Raw;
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

namespace {

// The plain sum of the bytes, modulo 2^32: the reference every faster path
// must equal, and the path for CPUs without one.
quint32 ByteSumPortable(const uchar* p, size_t n)
{
    quint32 even = 0;
    quint32 odd = 0;
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        even += p[i];
        odd += p[i + 1];
    }
    if (i < n)
        even += p[i];
    return even + odd;
}

#ifdef KESTRA_BYTESUM_X86
// _mm_sad_epu8 against zero adds eight bytes into each 64-bit lane; four
// accumulators keep four loads in flight. 64-bit lanes cannot overflow for
// any image that fits in memory, and the low 32 bits are the plain sum.
quint32 ByteSumSse2(const uchar* p, size_t n)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero));
        acc1 = _mm_add_epi64(acc1, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16)), zero));
        acc2 = _mm_add_epi64(acc2, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 32)), zero));
        acc3 = _mm_add_epi64(acc3, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 48)), zero));
    }
    for (; i + 16 <= n; i += 16)
        acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero));
    const __m128i acc = _mm_add_epi64(_mm_add_epi64(acc0, acc1), _mm_add_epi64(acc2, acc3));
    const quint64 lanes = quint64(_mm_cvtsi128_si64(acc)) + quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
    return quint32(lanes) + ByteSumPortable(p + i, n - i);
}

// The same on 32-byte lanes; compiled for AVX2 in this function only and
// chosen at run time, so the rest of the program keeps the baseline ISA.
__attribute__((target("avx2"))) quint32 ByteSumAvx2(const uchar* p, size_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i acc0 = zero, acc1 = zero, acc2 = zero, acc3 = zero;
    size_t i = 0;
    for (; i + 128 <= n; i += 128) {
        acc0 = _mm256_add_epi64(acc0, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)), zero));
        acc1 = _mm256_add_epi64(acc1, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)), zero));
        acc2 = _mm256_add_epi64(acc2, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 64)), zero));
        acc3 = _mm256_add_epi64(acc3, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 96)), zero));
    }
    const __m256i acc = _mm256_add_epi64(_mm256_add_epi64(acc0, acc1), _mm256_add_epi64(acc2, acc3));
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    const quint64 lanes = quint64(_mm_cvtsi128_si64(half)) + quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
    return quint32(lanes) + ByteSumSse2(p + i, n - i);
}

using ByteSumFunction = quint32 (*)(const uchar*, size_t);

ByteSumFunction ChooseByteSum()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? ByteSumAvx2 : ByteSumSse2;
}
#endif

} // namespace

quint32 ByteSumBytes(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const size_t n = size_t(bytes.size());
#ifdef KESTRA_BYTESUM_X86
    static const ByteSumFunction sum = ChooseByteSum();
    return sum(p, n);
#else
    return ByteSumPortable(p, n);
#endif
}

quint32 ByteSum(const RomImage& image)
{
    return ByteSumBytes(image.data);
}

quint32 Crc32Bytes(const QByteArray& bytes)
{
    // The same CRC-32 as zlib's, computed with carry-less multiplication.
    if (bytes.isEmpty())
        return 0;
    return quint32(libdeflate_crc32(0, bytes.constData(), size_t(bytes.size())));
}

quint32 Crc32Continued(quint32 dwBefore, const QByteArray& piece)
{
    if (piece.isEmpty())
        return dwBefore;
    return quint32(libdeflate_crc32(dwBefore, piece.constData(), size_t(piece.size())));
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
