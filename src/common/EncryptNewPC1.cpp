#include "EncryptNewPC1.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QByteArray kMagic = QByteArrayLiteral("WENC");
constexpr int kRecordHeadSize = 8;

quint16 WordAt(const QByteArray& bytes, int index)
{
    return quint16(quint8(bytes[2 * index]) | quint8(bytes[2 * index + 1]) << 8);
}

void PutWord(QByteArray& bytes, int index, quint16 value)
{
    bytes[2 * index] = char(value & 0xFF);
    bytes[2 * index + 1] = char(value >> 8);
}

// The stored source name is outside input: only its last path component is
// used, so it can never send the output into another folder.
QString SafeFileName(const QString& stored)
{
    QString name = stored.left(stored.indexOf(QChar(0)));
    name = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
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

bool C_EncryptNewPC1::QueryFile(const QString& path, quint16* count, int* listSize)
{
    if (C_EncryptPC1::QueryFile(path, count, listSize))
        return true;
    if (!IsOlderFormatName(path))
        return false;
    const bool answer = m_older.QueryFile(path, count, listSize);
    SetState(m_older);
    return answer;
}

int C_EncryptNewPC1::DecryptFile(const QString& source, QString& destination,
                                 const char* password, I_CipherProgress* progress)
{
    const int code = C_EncryptPC1::DecryptFile(source, destination, password, progress);
    if (code != ENCRYPT_NOT_CONTAINER || !IsOlderFormatName(source))
        return code;
    const int olderCode = m_older.DecryptFile(source, destination, password, progress);
    SetState(m_older);
    return olderCode;
}

bool C_EncryptNewPC1::ReadHeader(QFile& file)
{
    QByteArray magic;
    if (!ReadExact(file, kMagic.size(), &magic) || magic != kMagic)
        return false;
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
            return true;
        case TAG_SOURCE_NAME:
            if (length / 2 > quint32(kMaxSourceNameLength) || !ReadExact(file, length, &body))
                return false;
            body = DecipherBlock(body);
            m_path = QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData()), body.size() / 2);
            break;
        case TAG_PASSWORD_COUNT: {
            quint16 ignored = 0;
            if (length != 2 || !ReadMasked(file, &ignored))
                return false;
            break;
        }
        case TAG_PASSWORD: {
            quint16 passwordLength = 0;
            if (length < 2 || !ReadMasked(file, &passwordLength) || passwordLength > kMaxPasswordLength
                || quint32(passwordLength) + 2 != length || !ReadExact(file, passwordLength, &body)
                || m_passwords.size() >= 0xFFFF)
                return false;
            m_passwords.append(DecipherBlock(body));
            break;
        }
        default:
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
    PutWord(head, 0, quint16(0u - tag - low - high));
    PutWord(head, 1, tag);
    PutWord(head, 2, low);
    PutWord(head, 3, high);
    WriteBytes(file, EncipherBlock(head));
}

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
