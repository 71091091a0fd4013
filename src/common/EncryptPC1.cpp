#include "EncryptPC1.h"

#include "KestraBuildConfig.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whitens every key: the 16 key bytes are this table XOR the key text's XOR.
// Containers can only be read with the table they were written with.
constexpr quint8 kWhitening[16] = {0x5A, 0xC3, 0x17, 0x8E, 0x2B, 0xF4, 0x61, 0x9D,
                                   0x3C, 0xE7, 0x08, 0xB2, 0x75, 0xD9, 0x4F, 0xA6};

constexpr int kEngineKeyLength = 16;
static_assert(sizeof(KESTRA_DEFAULT_KEY) - 1 <= kEngineKeyLength,
              "the default key must fit the 16-byte engine key");

constexpr qint64 kChunkSize = 64 * 1024;

// Reports integer percentages of a stream as they are crossed. Exact integer
// arithmetic keeps the steps strictly increasing for files of any size.
class C_ProgressCounter {
public:
    C_ProgressCounter(I_CipherProgress* progress, qint64 total) : m_progress(progress), m_total(total)
    {
        if (m_progress)
            m_progress->Begin();
    }

    // Bytes that may be processed before the next percentage is reached.
    qint64 Room() const
    {
        if (!m_progress || m_total == 0)
            return std::numeric_limits<qint64>::max();
        const qint64 next = ((m_last + 1) * m_total + 99) / 100;
        return std::max<qint64>(1, next - m_done);
    }

    void Advance(qint64 count)
    {
        m_done += count;
        if (!m_progress || m_total == 0)
            return;
        const int percent = int(m_done * 100 / m_total);
        if (percent > m_last && percent < 100) {
            m_last = percent;
            m_progress->Step(percent);
        }
    }

    int Finish()
    {
        if (!m_progress)
            return 0xFFFF;
        m_progress->Step(100);
        return m_progress->End();
    }

    // A failed stream closes the progress without claiming completion.
    void Abort()
    {
        if (m_progress)
            m_progress->End();
    }

private:
    I_CipherProgress* m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    int m_last = 0;
};

using Transform = std::function<void(quint8*, qint64)>;

// Passes everything from the current position of source to its end through
// transform into destination. Returns the progress result, or -1 on a read or
// write failure.
int PumpStream(QFile& source, QFile& destination, const Transform& transform,
               I_CipherProgress* progress)
{
    const qint64 total = std::max<qint64>(0, source.size() - source.pos());
    C_ProgressCounter counter(progress, total);
    QByteArray buffer(int(std::min(kChunkSize, std::max<qint64>(total, 1))), Qt::Uninitialized);
    bool failed = false;
    for (qint64 done = 0; done < total && !failed;) {
        const qint64 wanted = std::min<qint64>(buffer.size(), total - done);
        const qint64 got = source.read(buffer.data(), wanted);
        if (got != wanted) {
            failed = true;
            break;
        }
        auto* data = reinterpret_cast<quint8*>(buffer.data());
        for (qint64 i = 0; i < got;) {
            const qint64 n = std::min(got - i, counter.Room());
            transform(data + i, n);
            i += n;
            counter.Advance(n);
        }
        failed = destination.write(buffer.constData(), got) != got;
        done += got;
    }
    if (failed) {
        counter.Abort();
        return -1;
    }
    return counter.Finish();
}

// Only a regular file is read: a pipe or a device would block, or has no size
// to stream.
bool OpenInput(QFile& file)
{
    return QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly);
}

// What a new output is: its mode before the umask, and whether it may replace
// a file that is already there.
struct S_OutputKind {
    mode_t mode;
    bool mayReplace;
};
constexpr S_OutputKind kContainerOutput{0666, true};

// Writes a file beside its target and renames it over the target only when
// complete, so a failure or an interruption never leaves a partial target.
// A link is written through to the file it names; a target that is not a
// regular file, or is read-only, is refused before anything is written.
class C_ReplacingFile {
public:
    C_ReplacingFile(const QString& target, S_OutputKind kind) : m_kind(kind)
    {
        const QFileInfo info(target);
        // A dangling link resolves to nothing and is refused below.
        m_target = info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath();
    }

    ~C_ReplacingFile()
    {
        if (m_temp.isOpen())
            m_temp.close();
        if (!m_tempPath.isEmpty())
            ::unlink(m_tempPath.constData());
    }

    bool Open()
    {
        if (m_target.isEmpty() || !CheckTarget())
            return false;
        const QFileInfo info(m_target);
        const QByteArray folder = QFile::encodeName(info.absolutePath());
        const QByteArray prefix = "." + FitName(QFile::encodeName(info.fileName())) + ".";
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray path = folder + "/" + prefix + RandomSuffix();
            // The kernel applies the umask to the mode given here.
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, m_kind.mode);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            m_tempPath = path;
            return m_temp.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
        }
        return false;
    }

    QFile& File() { return m_temp; }

    bool Commit()
    {
        if (!m_temp.flush() || m_temp.error() != QFileDevice::NoError)
            return false;
        if (::fsync(m_temp.handle()) != 0)
            return false;
        if (m_existingMode && ::fchmod(m_temp.handle(), *m_existingMode) != 0)
            return false;
        m_temp.close();
        const QByteArray target = QFile::encodeName(m_target);
        if (!(m_kind.mayReplace ? ::rename(m_tempPath.constData(), target.constData()) == 0
                                : RenameNoReplace(m_tempPath, target)))
            return false;
        m_tempPath.clear();
        return true;
    }

private:
    bool CheckTarget()
    {
        struct stat info {};
        if (::stat(QFile::encodeName(m_target).constData(), &info) != 0)
            return errno == ENOENT;
        // Also when root could write it: a file without any write bit is kept.
        if (!S_ISREG(info.st_mode) || !m_kind.mayReplace || (info.st_mode & 0222) == 0
            || ::access(QFile::encodeName(m_target).constData(), W_OK) != 0)
            return false;
        m_existingMode = info.st_mode & 07777;
        return true;
    }

    // The temporary name adds a dot and 7 bytes; a name near the file-system
    // limit is cut (at a character boundary) so that it still fits.
    static QByteArray FitName(const QByteArray& name)
    {
        constexpr int kNameMax = 255;
        constexpr int kAdded = 1 + 1 + 6;
        QByteArray cut = name.left(kNameMax - kAdded);
        while (cut.size() < name.size() && !cut.isEmpty() && (quint8(name[cut.size()]) & 0xC0) == 0x80)
            cut.chop(1);
        return cut;
    }

    static QByteArray RandomSuffix()
    {
        static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QByteArray suffix(6, Qt::Uninitialized);
        for (char& c : suffix)
            c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        return suffix;
    }

    // Fails when the target exists, also when it appeared after the check.
    static bool RenameNoReplace(const QByteArray& from, const QByteArray& to)
    {
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // File systems without the flag: a hard link never replaces either.
        if (::link(from.constData(), to.constData()) != 0)
            return false;
        ::unlink(from.constData());
        return true;
    }

    S_OutputKind m_kind;
    QString m_target;
    QByteArray m_tempPath;
    std::optional<mode_t> m_existingMode;
    QFile m_temp;
};

// Replaces the container at path by the engine's header followed by the rest
// of file (positioned at its data part) passed through transform.
int ReplaceContainer(I_Encrypt& engine, QFile& file, const QString& path, const Transform& transform)
{
    C_ReplacingFile output(path, kContainerOutput);
    if (!output.Open() || !engine.WriteHeader(output.File()))
        return ENCRYPT_TEMP_FILE_ERROR;
    if (PumpStream(file, output.File(), transform, nullptr) < 0)
        return file.error() != QFileDevice::NoError ? ENCRYPT_SOURCE_ERROR : ENCRYPT_TEMP_FILE_ERROR;
    file.close();
    return output.Commit() ? ENCRYPT_OK : ENCRYPT_TEMP_FILE_ERROR;
}

// One block: a fresh stream from the engine key; src and dst may coincide.
void RunBlock(const QByteArray& key, const quint8* src, quint8* dst, int length, bool decipher)
{
    C_PC1Stream pc1;
    pc1.Setup(key.constData(), int(key.size()));
    for (int i = 0; i < length; ++i)
        dst[i] = decipher ? pc1.Decipher(src[i]) : pc1.Encipher(src[i]);
}

quint16 ReadWord(const QByteArray& bytes, int offset)
{
    return quint16(quint8(bytes[offset]) | quint8(bytes[offset + 1]) << 8);
}

} // namespace

// ---- PC1 stream -----------------------------------------------------------

void C_PC1Stream::Setup(const char* keyText)
{
    Setup(keyText, keyText ? int(std::strlen(keyText)) : 0);
}

void C_PC1Stream::Setup(const char* keyText, int length)
{
    quint8 x = 0;
    for (int i = 0; i < length; ++i)
        x ^= quint8(keyText[i]);
    for (int j = 0; j < 16; ++j)
        m_key[j] = qint8(kWhitening[j] ^ x);
    m_si = 0;
    m_x1a2 = 0;
    std::memset(m_x1a0, 0, sizeof m_x1a0);
}

quint16 C_PC1Stream::Code(int i)
{
    const quint16 d = quint16(m_x1a2 + i);
    const quint16 a = m_x1a0[i];
    const quint16 sOld = m_si;
    quint16 c = d != 0 ? quint16(d * 0x4E35u) : 0;
    c = quint16(c + a * 0x015Au);
    m_si = quint16(a * 0x015Au);
    m_x1a2 = quint16(sOld + c);
    m_x1a0[i] = quint16(a * 0x4E35u + 1);
    return m_x1a0[i] ^ m_x1a2;
}

quint16 C_PC1Stream::Assemble()
{
    // Key bytes are signed: a byte of 0x80..0xFF lowers the word it forms.
    auto word = [this](int j) { return quint16(m_key[j] * 256 + m_key[j + 1]); };
    m_x1a0[0] = word(0);
    quint16 inter = Code(0);
    for (int i = 1; i < 8; ++i) {
        m_x1a0[i] = m_x1a0[i - 1] ^ word(2 * i);
        inter ^= Code(i);
    }
    return inter;
}

void C_PC1Stream::MixPlain(quint8 plain)
{
    for (qint8& k : m_key)
        k = qint8(k ^ plain);
}

quint8 C_PC1Stream::Encipher(quint8 plain)
{
    const quint16 inter = Assemble();
    MixPlain(plain);
    return quint8(plain ^ (inter >> 8) ^ (inter & 0xFF));
}

quint8 C_PC1Stream::Decipher(quint8 cipher)
{
    const quint16 inter = Assemble();
    const quint8 plain = quint8(cipher ^ (inter >> 8) ^ (inter & 0xFF));
    MixPlain(plain);
    return plain;
}

void C_PC1Stream::Encipher(quint8* data, qint64 length)
{
    for (qint64 i = 0; i < length; ++i)
        data[i] = Encipher(data[i]);
}

void C_PC1Stream::Decipher(quint8* data, qint64 length)
{
    for (qint64 i = 0; i < length; ++i)
        data[i] = Decipher(data[i]);
}

// ---- engine of the older format -------------------------------------------

C_EncryptPC1::C_EncryptPC1() : C_EncryptPC1(QByteArray(KESTRA_DEFAULT_KEY)) {}

C_EncryptPC1::C_EncryptPC1(const QByteArray& engineKey) : m_engineKey(engineKey.left(kEngineKeyLength)) {}

C_EncryptPC1::~C_EncryptPC1() = default;

void C_EncryptPC1::Release()
{
    delete this;
}

C_EncryptPC1* C_EncryptPC1::HeaderEngine(QFile& file)
{
    return ReadHeader(file) ? this : nullptr;
}

bool C_EncryptPC1::QueryFile(const QString& path, quint16* count, int* listSize)
{
    if (path.isNull())
        return true;
    QFile file(path);
    if (!OpenInput(file))
        return true;
    C_EncryptPC1* engine = HeaderEngine(file);
    if (!engine)
        return false;
    SetState(*engine);
    int size = 2;
    for (const QByteArray& password : m_passwords)
        size += password.size() + 1;
    if (count)
        *count = quint16(m_passwords.size());
    if (listSize)
        *listSize = size;
    return true;
}

int C_EncryptPC1::GetPasswordList(const QString& path, char* buffer, int bufferSize)
{
    QFile file(path);
    if (!OpenInput(file))
        return ENCRYPT_SOURCE_ERROR;
    C_EncryptPC1* engine = HeaderEngine(file);
    if (!engine)
        return ENCRYPT_NOT_CONTAINER;
    SetState(*engine);
    return ListPasswords(buffer, bufferSize);
}

int C_EncryptPC1::ListPasswords(char* buffer, int bufferSize) const
{
    qint64 needed = m_passwords.isEmpty() ? 2 : 1;
    for (const QByteArray& password : m_passwords)
        needed += password.size() + 1;
    if (!buffer || bufferSize < needed)
        return ENCRYPT_DESTINATION_ERROR;
    char* out = buffer;
    for (const QByteArray& password : m_passwords) {
        std::memcpy(out, password.constData(), size_t(password.size()));
        out += password.size();
        *out++ = '\0';
    }
    *out++ = '\0';
    if (m_passwords.isEmpty())
        *out = '\0';
    return ENCRYPT_OK;
}

int C_EncryptPC1::EncryptFile(const QString& source, const QString& destination,
                              const char* password, I_CipherProgress* progress)
{
    m_path = source;
    QFile input(source);
    if (!OpenInput(input))
        return ENCRYPT_SOURCE_ERROR;
    // The header records the plain size in 32 bits.
    if (input.size() > qint64(std::numeric_limits<quint32>::max()))
        return ENCRYPT_SOURCE_ERROR;
    if (password && std::strlen(password) > size_t(kMaxPasswordLength))
        return ENCRYPT_WRONG_PASSWORD;
    m_passwords.clear();
    if (password)
        m_passwords.append(QByteArray(password));
    m_plainSize = quint32(input.size());

    C_ReplacingFile output(destination, kContainerOutput);
    if (!output.Open() || !WriteHeader(output.File()))
        return ENCRYPT_DESTINATION_ERROR;
    if (CipherStream(input, output.File(), password, m_engineKey, false, progress) < 0)
        return input.error() != QFileDevice::NoError ? ENCRYPT_SOURCE_ERROR : ENCRYPT_DESTINATION_ERROR;
    return output.Commit() ? ENCRYPT_OK : ENCRYPT_DESTINATION_ERROR;
}

int C_EncryptPC1::DecryptFile(const QString& source, QString& destination,
                              const char* password, I_CipherProgress* progress)
{
    QFile input(source);
    if (!OpenInput(input))
        return ENCRYPT_SOURCE_ERROR;
    C_EncryptPC1* engine = HeaderEngine(input);
    if (!engine)
        return ENCRYPT_NOT_CONTAINER;
    SetState(*engine);
    return DecryptOpened(input, destination, destination, password, progress);
}

int C_EncryptPC1::DecryptOpened(QFile& source, const QString& wanted, QString& destination,
                                const char* password, I_CipherProgress* progress)
{
    // A wanted path that names something other than a file or folder is
    // refused as it is, never turned into a new name beside it.
    const QFileInfo wantedInfo(wanted);
    if (wantedInfo.exists() && !wantedInfo.isFile() && !wantedInfo.isDir())
        return ENCRYPT_DESTINATION_ERROR;
    QString outputPath;
    MakeOutputPath(source.fileName(), wanted, &outputPath);
    m_path = outputPath;
    const QString outputName = QFileInfo(outputPath).fileName();
    if (outputName.isEmpty())
        return ENCRYPT_DESTINATION_ERROR;
    // A name the container chose never replaces the user's file unasked.
    const bool namedByContainer = outputName != wantedInfo.fileName();

    // With stored passwords any of them opens the file and the first is the
    // key; without, the default key is, so that a given password cannot turn
    // the output into garbage.
    QByteArray firstPassword;
    const char* key = nullptr;
    if (!m_passwords.isEmpty()) {
        if (!password || !m_passwords.contains(QByteArray(password)))
            return ENCRYPT_WRONG_PASSWORD;
        firstPassword = m_passwords.first();
        key = firstPassword.constData();
    }

    // Deciphered text is readable by its owner only.
    C_ReplacingFile output(outputPath, S_OutputKind{0600, !namedByContainer || m_replaceNamedOutput});
    if (!output.Open())
        return ENCRYPT_DESTINATION_ERROR;
    if (CipherStream(source, output.File(), key, m_engineKey, true, progress) < 0)
        return source.error() != QFileDevice::NoError ? ENCRYPT_SOURCE_ERROR : ENCRYPT_DESTINATION_ERROR;
    if (!output.Commit())
        return ENCRYPT_DESTINATION_ERROR;
    destination = outputPath;
    return ENCRYPT_OK;
}

void C_EncryptPC1::EncryptBlock(const quint8* src, quint8* dst, int length)
{
    RunBlock(m_engineKey, src, dst, length, false);
}

void C_EncryptPC1::DecryptBlock(const quint8* src, quint8* dst, int length)
{
    RunBlock(m_engineKey, src, dst, length, true);
}

int C_EncryptPC1::FirstPasswordCheck(const char* current) const
{
    if (!current || QByteArray(current) != m_passwords.first())
        return ENCRYPT_WRONG_PASSWORD;
    return ENCRYPT_OK;
}

int C_EncryptPC1::AddPassword(const QString& path, const char* current, const char* newPassword)
{
    QFile file(path);
    if (!OpenInput(file))
        return ENCRYPT_SOURCE_ERROR;
    C_EncryptPC1* engine = HeaderEngine(file);
    if (!engine)
        return ENCRYPT_NOT_CONTAINER;
    const int code = engine->AddToOpened(file, path, current, newPassword);
    SetState(*engine);
    return code;
}

int C_EncryptPC1::AddToOpened(QFile& file, const QString& path, const char* current, const char* newPassword)
{
    if (!newPassword || std::strlen(newPassword) > size_t(kMaxPasswordLength))
        return ENCRYPT_WRONG_PASSWORD;
    if (m_passwords.isEmpty())
        return ReencipherUnprotected(file, path, newPassword);
    if (const int code = FirstPasswordCheck(current))
        return code;
    const QByteArray added(newPassword);
    // A stored password cannot be added twice, and the count is 16 bits.
    if (m_passwords.contains(added) || m_passwords.size() >= 0xFFFF)
        return ENCRYPT_SOURCE_ERROR;
    m_passwords.append(added);
    return RewriteHeader(file, path);
}

int C_EncryptPC1::RemovePassword(const QString& path, const char* current, const char* removed)
{
    QFile file(path);
    if (!OpenInput(file))
        return ENCRYPT_SOURCE_ERROR;
    C_EncryptPC1* engine = HeaderEngine(file);
    if (!engine)
        return ENCRYPT_NOT_CONTAINER;
    const int code = engine->RemoveFromOpened(file, path, current, removed);
    SetState(*engine);
    return code;
}

int C_EncryptPC1::RemoveFromOpened(QFile& file, const QString& path, const char* current, const char* removed)
{
    if (m_passwords.isEmpty())
        return ENCRYPT_OK;
    if (const int code = FirstPasswordCheck(current))
        return code;
    // The first password keys the data part, so it is never removed.
    const qsizetype index = removed ? m_passwords.indexOf(QByteArray(removed), 1) : -1;
    if (index < 1)
        return ENCRYPT_PASSWORD_NOT_FOUND;
    m_passwords.removeAt(index);
    return RewriteHeader(file, path);
}

int C_EncryptPC1::RewriteHeader(QFile& file, const QString& path)
{
    // The data part is copied byte for byte behind the new header.
    return ReplaceContainer(*this, file, path, [](quint8*, qint64) {});
}

int C_EncryptPC1::ReencipherUnprotected(QFile& file, const QString& path, const char* newPassword)
{
    // Deciphered and re-enciphered in one pass, so no plain copy reaches the disk.
    m_passwords = {QByteArray(newPassword)};
    m_plainSize = quint32(file.size() - file.pos());
    C_PC1Stream in;
    in.Setup(m_engineKey.constData(), int(m_engineKey.size()));
    C_PC1Stream out;
    out.Setup(newPassword);
    const int code = ReplaceContainer(*this, file, path, [&in, &out](quint8* data, qint64 length) {
        in.Decipher(data, length);
        out.Encipher(data, length);
    });
    // Success tells the caller the file had no password; it now has the new one.
    return code == ENCRYPT_OK ? ENCRYPT_SOURCE_ERROR : code;
}

int C_EncryptPC1::CipherStream(QFile& source, QFile& destination, const char* password,
                               const QByteArray& defaultKey, bool decipher, I_CipherProgress* progress)
{
    C_PC1Stream pc1;
    if (password)
        pc1.Setup(password);
    else
        pc1.Setup(defaultKey.constData(), int(defaultKey.size()));
    const Transform transform = [&pc1, decipher](quint8* data, qint64 length) {
        if (decipher)
            pc1.Decipher(data, length);
        else
            pc1.Encipher(data, length);
    };
    return PumpStream(source, destination, transform, progress);
}

// ---- older header -----------------------------------------------------------

bool C_EncryptPC1::ReadHeader(QFile& file)
{
    quint16 count = 0;
    if (!ReadMasked(file, &count))
        return false;
    QList<QByteArray> passwords;
    for (int i = 0; i < count; ++i) {
        quint16 length = 0;
        QByteArray password;
        if (!ReadMasked(file, &length) || length > kMaxPasswordLength || !ReadExact(file, length, &password))
            return false;
        passwords.append(DecipherBlock(password));
    }
    m_passwords = passwords;
    return true;
}

bool C_EncryptPC1::WriteHeader(QFile& file)
{
    WriteCount(file, quint16(m_passwords.size()));
    for (const QByteArray& password : m_passwords)
        WriteString(file, password);
    return file.error() == QFileDevice::NoError;
}

void C_EncryptPC1::WriteCount(QFile& file, quint16 count)
{
    WriteMasked(file, count);
}

void C_EncryptPC1::WriteString(QFile& file, const QByteArray& password)
{
    WriteMasked(file, quint16(password.size()));
    WriteBytes(file, EncipherBlock(password));
}

void C_EncryptPC1::MakeOutputPath(const QString& source, const QString&, QString* out)
{
    QString folder, name, extension;
    SplitPath(source, &folder, &name, &extension);
    *out = folder + name + QStringLiteral(".wmd");
}

// ---- shared helpers -----------------------------------------------------------

void C_EncryptPC1::SplitPath(const QString& path, QString* folder, QString* name, QString* extension)
{
    qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = std::max(cut, path.lastIndexOf(QLatin1Char('\\')));
#endif
    *folder = path.left(cut + 1);
    const QString fileName = path.mid(cut + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    *name = dot < 0 ? fileName : fileName.left(dot);
    *extension = dot < 0 ? QString() : fileName.mid(dot);
}

QByteArray C_EncryptPC1::EncipherBlock(const QByteArray& plain) const
{
    QByteArray out(plain.size(), Qt::Uninitialized);
    RunBlock(m_engineKey, reinterpret_cast<const quint8*>(plain.constData()),
             reinterpret_cast<quint8*>(out.data()), int(plain.size()), false);
    return out;
}

QByteArray C_EncryptPC1::DecipherBlock(const QByteArray& cipher) const
{
    QByteArray out(cipher.size(), Qt::Uninitialized);
    RunBlock(m_engineKey, reinterpret_cast<const quint8*>(cipher.constData()),
             reinterpret_cast<quint8*>(out.data()), int(cipher.size()), true);
    return out;
}

bool C_EncryptPC1::ReadExact(QFile& file, qint64 length, QByteArray* out)
{
    // A damaged length must never cause a large allocation.
    if (length < 0 || length > file.size() - file.pos())
        return false;
    out->resize(length);
    return file.read(out->data(), length) == length;
}

bool C_EncryptPC1::ReadMasked(QFile& file, quint16* value)
{
    QByteArray bytes;
    if (!ReadExact(file, 2, &bytes))
        return false;
    *value = ReadWord(bytes, 0) ^ kHeaderMask;
    return true;
}

void C_EncryptPC1::WriteMasked(QFile& file, quint16 value)
{
    const quint16 masked = value ^ kHeaderMask;
    const char bytes[2] = {char(masked & 0xFF), char(masked >> 8)};
    WriteBytes(file, QByteArray(bytes, 2));
}

void C_EncryptPC1::WriteBytes(QFile& file, const QByteArray& bytes)
{
    // A short write leaves the file's error set; WriteHeader reports it.
    file.write(bytes);
}

void C_EncryptPC1::SetState(const C_EncryptPC1& other)
{
    if (&other == this)
        return;
    m_passwords = other.m_passwords;
    m_path = other.m_path;
    m_plainSize = other.m_plainSize;
}
