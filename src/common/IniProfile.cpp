#include "IniProfile.h"

#include "RegularFile.h"

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <string>

namespace {

const UChar* U(const QString& text)
{
    return reinterpret_cast<const UChar*>(text.utf16());
}

QString Q(const UChar* text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text)) : QString();
}

// Loads the profile file; false when it cannot be read or parsed. Duplicate
// keys are kept so that the first one wins, as in the Windows profile files.
bool LoadProfile(CSimpleIniW& ini, const QString& file)
{
    // Only a regular file of text size is a profile; a pipe or device would
    // block or never end.
    QByteArray bytes;
    if (!ReadRegularFile(file, kTextFileLimit, &bytes, nullptr))
        return false;
    return ini.LoadData(bytes.constData(), size_t(bytes.size())) >= 0;
}

// The stored text of a key, null when the file, section or key is missing.
QString RawValue(const QString& section, const QString& key, const QString& file)
{
    CSimpleIniW ini(true, true, false);
    if (!LoadProfile(ini, file))
        return QString();
    CSimpleIniW::TNamesDepend values;
    if (!ini.GetAllValues(U(section), U(key), values) || values.empty())
        return QString();
    values.sort(CSimpleIniW::Entry::LoadOrder());
    QString text = Q(values.front().pItem);
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}

// One pair of matching enclosing quotes is not part of the value.
QString Unquote(const QString& value)
{
    QString text = value.trimmed();
    if (text.size() >= 2) {
        const QChar first = text.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && text.back() == first)
            return text.mid(1, text.size() - 2);
    }
    return text;
}

QString Cut(const QString& text, int bufferChars)
{
    if (bufferChars < 1)
        return QStringLiteral("");
    return text.left(bufferChars - 1);
}

QString WithoutTrailingBlanks(const QString& text)
{
    int end = int(text.size());
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

bool HasLineBreak(const QString& text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// A name that cannot end up as a line of its own or end early.
bool IsWritableName(const QString& name, const char16_t* stop)
{
    return !name.trimmed().isEmpty() && !HasLineBreak(name) && !name.contains(QChar(*stop));
}

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\t';
}

// One line of a profile file: [begin, contentEnd) is its text, [contentEnd,
// end) its line break (none on a last line without one).
struct S_Line {
    qsizetype begin;
    qsizetype contentEnd;
    qsizetype end;
};

QList<S_Line> SplitLines(const QByteArray& bytes, qsizetype from)
{
    QList<S_Line> lines;
    while (from < bytes.size()) {
        const qsizetype feed = bytes.indexOf('\n', from);
        const qsizetype end = feed < 0 ? bytes.size() : feed + 1;
        qsizetype contentEnd = feed < 0 ? bytes.size() : feed;
        if (contentEnd > from && bytes[contentEnd - 1] == '\r')
            --contentEnd;
        lines.append({from, contentEnd, end});
        from = end;
    }
    return lines;
}

// What a line is in the dialect the reader accepts.
struct S_LineMeaning {
    enum Kind { Other, Section, Key } kind = Other;
    QString name;
    qsizetype valueStart = 0; // Key: where the value starts (after "=" and blanks)
};

S_LineMeaning MeaningOf(const QByteArray& bytes, const S_Line& line)
{
    S_LineMeaning meaning;
    qsizetype first = line.begin;
    while (first < line.contentEnd && IsBlankByte(bytes[first]))
        ++first;
    if (first == line.contentEnd || bytes[first] == ';' || bytes[first] == '#')
        return meaning;
    const QByteArray text = bytes.mid(first, line.contentEnd - first);
    if (text.startsWith('[')) {
        const qsizetype close = text.indexOf(']');
        if (close > 0) {
            meaning.kind = S_LineMeaning::Section;
            meaning.name = QString::fromUtf8(text.mid(1, close - 1)).trimmed();
        }
        return meaning;
    }
    const qsizetype equals = text.indexOf('=');
    if (equals <= 0)
        return meaning;
    meaning.name = QString::fromUtf8(text.left(equals)).trimmed();
    if (meaning.name.isEmpty())
        return meaning;
    meaning.kind = S_LineMeaning::Key;
    meaning.valueStart = first + equals + 1;
    while (meaning.valueStart < line.contentEnd && IsBlankByte(bytes[meaning.valueStart]))
        ++meaning.valueStart;
    return meaning;
}

bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The file with key of section set to value, every other byte as it was: the
// key's first line is rewritten in place (its text up to the value kept) and
// its later duplicates in that section dropped; a new key follows the last
// entry of the section's first occurrence; a new section goes at the end.
QByteArray WithKeyWritten(const QByteArray& bytes, const QString& section, const QString& key,
                          const QByteArray& value)
{
    const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype firstFeed = bytes.indexOf('\n');
    const QByteArray eol = firstFeed > 0 && bytes[firstFeed - 1] == '\r' ? "\r\n" : "\n";
    QByteArray out = bytes.left(bom);
    bool inSection = false;
    bool sectionSeen = false;
    bool inFirstOccurrence = false;
    bool written = false;
    qsizetype insertAt = -1;
    for (const S_Line& line : SplitLines(bytes, bom)) {
        const S_LineMeaning meaning = MeaningOf(bytes, line);
        if (meaning.kind == S_LineMeaning::Section) {
            inSection = SameName(meaning.name, section);
            inFirstOccurrence = inSection && !sectionSeen;
            sectionSeen = sectionSeen || inSection;
        } else if (inSection && meaning.kind == S_LineMeaning::Key && SameName(meaning.name, key)) {
            if (!written) {
                out += bytes.mid(line.begin, meaning.valueStart - line.begin) + value
                     + bytes.mid(line.contentEnd, line.end - line.contentEnd);
                written = true;
            }
            continue;
        }
        out += bytes.mid(line.begin, line.end - line.begin);
        if (inFirstOccurrence && meaning.kind != S_LineMeaning::Other)
            insertAt = out.size();
    }
    if (written)
        return out;
    const QByteArray entry = key.toUtf8() + '=' + value + eol;
    if (insertAt < 0) {
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += eol;
        return out + '[' + section.toUtf8() + ']' + eol + entry;
    }
    const bool lineEnded = out[insertAt - 1] == '\n';
    return out.insert(insertAt, (lineEnded ? QByteArray() : eol) + entry);
}

}  // namespace

QString ProfileGetString(const QString& section, const QString& key, const QString& defaultValue,
                         const QString& file, int bufferChars)
{
    const QString raw = RawValue(section, key, file);
    if (raw.isNull())
        return Cut(WithoutTrailingBlanks(defaultValue), bufferChars);
    return Cut(Unquote(raw), bufferChars);
}

int ProfileGetInt(const QString& section, const QString& key, int defaultValue, const QString& file)
{
    const QString value = ProfileGetString(section, key, QString(), file);
    if (value.isEmpty())
        return defaultValue;
    int i = 0;
    while (i < value.size() && value.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < value.size() && (value.at(i) == QLatin1Char('-') || value.at(i) == QLatin1Char('+'))) {
        negative = value.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulated in 32 bits with wrap-around, as the profile functions do.
    quint32 number = 0;
    for (; i < value.size() && value.at(i) >= QLatin1Char('0') && value.at(i) <= QLatin1Char('9'); ++i)
        number = number * 10u + quint32(value.at(i).unicode() - u'0');
    if (negative)
        number = 0u - number;
    return int(number);
}

bool ProfileWriteString(const QString& section, const QString& key, const QString& value,
                        const QString& file)
{
    const QFileInfo info(file);
    // Replaced through a temporary file beside it, so only a regular file
    // (a link's target) qualifies; a device or folder is never replaced.
    if (info.exists() && !info.isFile())
        return false;
    if (!IsWritableName(section, u"]") || !IsWritableName(key, u"=") || HasLineBreak(value))
        return false;
    QByteArray bytes;
    if (info.exists() && !ReadRegularFile(file, kTextFileLimit, &bytes, nullptr))
        return false;
    const QByteArray out = WithKeyWritten(bytes, section, key, value.toUtf8());
    QSaveFile target(info.exists() ? info.canonicalFilePath() : file);
    // Unbuffered: a buffered QSaveFile commits a short write as complete.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (target.write(out) != out.size()) {
        target.cancelWriting();
        return false;
    }
    return target.commit();
}

bool ProfileHasSection(const QString& section, const QString& file)
{
    CSimpleIniW ini(true, true, false);
    if (!LoadProfile(ini, file))
        return false;
    return ini.GetSection(U(section)) != nullptr;
}
