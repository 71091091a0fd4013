#include "ChipPropertyDigest.h"

#include "EncryptPC1.h"
#include "IniDocument.h"
#include "RegularFile.h"
#include "Sha256.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QByteArray kHeader = QByteArrayLiteral("[ChipPropertyDigest]");
const QByteArray kKey = QByteArrayLiteral("SHA256");
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

QByteArray DigestHex(const QByteArray& bytes)
{
    return Sha256Hex(bytes).toLatin1();
}

// One line from *pos on, without its line end; *pos moves past the line end.
QByteArray TakeLine(const QByteArray& text, qsizetype* pos)
{
    const qsizetype feed = text.indexOf('\n', *pos);
    const qsizetype end = feed < 0 ? text.size() : feed;
    QByteArray line = text.mid(*pos, end - *pos);
    if (line.endsWith('\r'))
        line.chop(1);
    *pos = feed < 0 ? text.size() : feed + 1;
    return line;
}

// The text split into byte-order mark, digest line's value and the body the
// digest covers. hasSection is false when the text does not open with the
// digest section; value is empty when the section's line is not "SHA256 = x".
struct S_DigestParts {
    QByteArray bom;
    bool hasSection = false;
    QByteArray value;
    QByteArray body;
};

S_DigestParts SplitDigest(const QByteArray& text)
{
    S_DigestParts parts;
    parts.bom = text.startsWith(kBom) ? kBom : QByteArray();
    qsizetype pos = parts.bom.size();
    if (TakeLine(text, &pos).trimmed() != kHeader) {
        parts.body = text.mid(parts.bom.size());
        return parts;
    }
    parts.hasSection = true;
    const QByteArray line = TakeLine(text, &pos);
    const qsizetype equals = line.indexOf('=');
    if (equals > 0 && line.left(equals).trimmed() == kKey)
        parts.value = line.mid(equals + 1).trimmed();
    parts.body = text.mid(pos);
    return parts;
}

}  // namespace

bool IsChipPropertyText(const QByteArray& text)
{
    C_IniDocument document;
    document.Parse(text);
    for (const QString& section : document.SectionNames()) {
        if (!document.Value(section, QStringLiteral("AvailableChips")).isNull())
            return true;
    }
    return false;
}

QByteArray WithChipDigest(const QByteArray& text)
{
    const S_DigestParts parts = SplitDigest(text);
    const QByteArray eol = parts.body.contains("\r\n") ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    return parts.bom + kHeader + eol + kKey + " = " + DigestHex(parts.body) + eol + parts.body;
}

ChipDigestState CheckChipDigest(const QByteArray& text)
{
    const S_DigestParts parts = SplitDigest(text);
    if (!parts.hasSection)
        return ChipDigestState::Absent;
    return parts.value.toLower() == DigestHex(parts.body) ? ChipDigestState::Matches : ChipDigestState::Mismatch;
}

int EncryptWithChipDigest(C_EncryptPC1& engine, const QString& source, const QString& destination,
                          const char* password, QString* error)
{
    QByteArray text;
    // Anything larger than a text, or no regular file, is no chip property
    // text: the engine enciphers (or refuses) it as it is.
    if (!ReadRegularFile(source, kTextFileLimit, &text, nullptr) || !IsChipPropertyText(text))
        return engine.EncryptFile(source, destination, password, nullptr);
    QTemporaryDir folder;
    const QString copy = folder.filePath(QFileInfo(source).fileName());
    QFile out(copy);
    const QByteArray signedText = WithChipDigest(text);
    if (!folder.isValid() || !out.open(QIODevice::WriteOnly)
        || out.write(signedText) != signedText.size() || !out.flush()) {
        if (error)
            *error = QStringLiteral("Cannot make a private copy of %1 to add its digest").arg(source);
        return ENCRYPT_SOURCE_ERROR;
    }
    out.close();
    return engine.EncryptFile(copy, destination, password, nullptr);
}
