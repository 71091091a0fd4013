/*
 * Reads and writes the container header as a magic followed by tagged records, each led by an
 * 8-byte enciphered head whose four words sum to zero. ReadHeader fills the inherited passwords,
 * path and plain size and leaves the file at the data part, where the inherited streaming code
 * continues; WriteHeader emits that same state, so it must be set beforehand. HeaderEngine tries
 * this format first and falls back to m_older, and MakeOutputPath builds the output name from the
 * path that was read.
 */
#include "EncryptNewPC1.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QByteArray kMagic = QByteArrayLiteral("WENC");
constexpr int kRecordHeadSize = 8;

quint16 WordAt(const QByteArray& bytes, int index)
{
    // Low byte first: hex bytes 34 12 give 0x1234. The quint8 casts keep a byte above 0x7F from
    // sign-extending into the high half.
    return quint16(quint8(bytes[2 * index]) | quint8(bytes[2 * index + 1]) << 8);
}

void PutWord(QByteArray& bytes, int index, quint16 value)
{
    bytes[2 * index] = char(value & 0xFF);
    bytes[2 * index + 1] = char(value >> 8);
}

bool IsControl(QChar c)
{
    const QChar::Category category = c.category();
    return category == QChar::Other_Control || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// The stored source name is outside input: only its last path component is
// used, so it can never send the output into another folder, and a name that
// hides itself, reads as an option or holds control characters is no name.
QString SafeFileName(const QString& stored)
{
    // Without a NUL, indexOf gives -1 and left(-1) keeps the whole string.
    QString name = stored.left(stored.indexOf(QChar(0)));
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-'))
        || std::any_of(name.cbegin(), name.cend(), IsControl))
        return QString();
    return name;
}

} // namespace

C_EncryptNewPC1::C_EncryptNewPC1() = default;

C_EncryptNewPC1::C_EncryptNewPC1(const QByteArray& engineKey) : C_EncryptPC1(engineKey), m_older(engineKey) {}

C_EncryptNewPC1::~C_EncryptNewPC1() = default;

bool C_EncryptNewPC1::IsOlderFormatName(const QString& path)
{
    QString folder, name, extension;
    SplitPath(path, &folder, &name, &extension);
    return extension == QLatin1String(".wif");
}

C_EncryptPC1* C_EncryptNewPC1::HeaderEngine(QFile& file)
{
    if (ReadHeader(file))
        return this;
    // The failed attempt above has moved the file position, so the older header must be read from
    // the start again.
    if (!IsOlderFormatName(file.fileName()) || !file.seek(0) || !m_older.ReadHeader(file))
        return nullptr;
    QString folder, name, extension;
    SplitPath(file.fileName(), &folder, &name, &extension);
    m_older.m_path = name + QStringLiteral(".wmd");
    // The older header records no size, so it is taken from the bytes left behind the header,
    // capped at 32 bits.
    m_older.m_plainSize = quint32(std::min<qint64>(file.size() - file.pos(), 0xFFFFFFFF));
    return &m_older;
}

bool C_EncryptNewPC1::ReadHeader(QFile& file)
{
    QByteArray magic;
    if (!ReadExact(file, kMagic.size(), &magic) || magic != kMagic)
        return false;
    // Cleared because password records append. A failure further down leaves partial state, but
    // callers stop when HeaderEngine returns null.
    m_passwords.clear();
    m_path.clear();
    m_plainSize = 0;
    for (;;) {
        QByteArray head;
        if (!ReadExact(file, kRecordHeadSize, &head))
            return false;
        head = DecipherBlock(head);
        if (quint16(WordAt(head, 0) + WordAt(head, 1) + WordAt(head, 2) + WordAt(head, 3)) != 0)
            return false;
        const quint16 tag = WordAt(head, 1);
        const quint32 length = quint32(WordAt(head, 2)) | quint32(WordAt(head, 3)) << 16;
        const qint64 remaining = file.size() - file.pos();
        QByteArray body;
        switch (tag) {
        case TAG_PLAIN_SIZE:
            // A data part shorter or longer than recorded is a damaged file.
            if (remaining != qint64(length))
                return false;
            m_plainSize = length;
            // The only successful exit: a header without this record runs on until a read or check
            // fails.
            return true;
        case TAG_SOURCE_NAME:
            if (length / 2 > quint32(kMaxSourceNameLength) || !ReadExact(file, length, &body))
                return false;
            body = DecipherBlock(body);
            m_path = QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData()), body.size() / 2);
            break;
        case TAG_PASSWORD_COUNT: {
            quint16 ignored = 0;
            // The count is read only to step past it; the list is built from the password records
            // themselves.
            if (length != 2 || !ReadMasked(file, &ignored))
                return false;
            break;
        }
        case TAG_PASSWORD: {
            quint16 passwordLength = 0;
            // The record length includes the 2-byte masked length, so a 5-byte password has length
            // 7. The list stops at 0xFFFF entries because WriteHeader stores a 16-bit count.
            if (length < 2 || !ReadMasked(file, &passwordLength) || passwordLength > kMaxPasswordLength
                || quint32(passwordLength) + 2 != length || !ReadExact(file, passwordLength, &body)
                || m_passwords.size() >= 0xFFFF)
                return false;
            m_passwords.append(DecipherBlock(body));
            break;
        }
        default:
            // Unknown tags are skipped. The length is checked first because a seek beyond the end
            // of a file can succeed.
            if (qint64(length) > remaining || !file.seek(file.pos() + length))
                return false;
            break;
        }
    }
}

bool C_EncryptNewPC1::WriteHeader(QFile& file)
{
    WriteBytes(file, kMagic);
    const QString name = QFileInfo(m_path).fileName().left(kMaxSourceNameLength);
    QByteArray nameBytes(name.size() * 2, Qt::Uninitialized);
    for (int i = 0; i < name.size(); ++i)
        PutWord(nameBytes, i, name.at(i).unicode());
    WriteRecordHead(file, TAG_SOURCE_NAME, quint32(nameBytes.size()));
    WriteBytes(file, EncipherBlock(nameBytes));
    WriteCount(file, quint16(m_passwords.size()));
    for (const QByteArray& password : m_passwords)
        WriteString(file, password);
    // Must come last, since ReadHeader takes whatever follows this record as data.
    WriteRecordHead(file, TAG_PLAIN_SIZE, m_plainSize);
    return file.error() == QFileDevice::NoError;
}

void C_EncryptNewPC1::WriteCount(QFile& file, quint16 count)
{
    WriteRecordHead(file, TAG_PASSWORD_COUNT, 2);
    WriteMasked(file, count);
}

void C_EncryptNewPC1::WriteString(QFile& file, const QByteArray& password)
{
    WriteRecordHead(file, TAG_PASSWORD, quint32(password.size()) + 2);
    WriteMasked(file, quint16(password.size()));
    WriteBytes(file, EncipherBlock(password));
}

void C_EncryptNewPC1::WriteRecordHead(QFile& file, quint16 tag, quint32 length)
{
    const quint16 low = quint16(length & 0xFFFF);
    const quint16 high = quint16(length >> 16);
    QByteArray head(kRecordHeadSize, Qt::Uninitialized);
    // Makes the four words sum to 0 modulo 65536: tag 0x0101 with length 0x00012345 gives 0 -
    // 0x0101 - 0x2345 - 0x0001 = 0xDBB9.
    PutWord(head, 0, quint16(0u - tag - low - high));
    PutWord(head, 1, tag);
    PutWord(head, 2, low);
    PutWord(head, 3, high);
    WriteBytes(file, EncipherBlock(head));
}

// For source /in/a.x and stored name r.txt, wanted /out/ gives /out/r.txt, and wanted b gives
// /in/b.txt. If the stored name is refused and none is wanted, the result is a bare folder, which
// DecryptOpened rejects.
void C_EncryptNewPC1::MakeOutputPath(const QString& source, const QString& wanted, QString* out)
{
    QString wantedFolder, wantedName, wantedExtension;
    SplitPath(wanted, &wantedFolder, &wantedName, &wantedExtension);
    QString sourceFolder, sourceName, sourceExtension;
    SplitPath(source, &sourceFolder, &sourceName, &sourceExtension);
    const QString stored = SafeFileName(m_path);
    QString storedFolder, storedName, storedExtension;
    SplitPath(stored, &storedFolder, &storedName, &storedExtension);

    const QString folder = wantedFolder.isEmpty() ? sourceFolder : wantedFolder;
    QString fileName;
    if (wantedName.isEmpty())
        fileName = stored;
    else
        fileName = wantedName + (wantedExtension.isEmpty() ? storedExtension : wantedExtension);
    *out = folder + fileName;
}
