#include "IniProfile.h"

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <QFile>
#include <QFileInfo>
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
    // Only a regular file is a profile; a pipe or device would block or never end.
    if (!QFileInfo(file).isFile())
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFile::NoError)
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
    CSimpleIniW ini(true, true, false);
    if (info.exists() && !LoadProfile(ini, file))
        return false;
    ini.SetSpaces(false);
    if (ini.SetValue(U(section), U(key), U(value), nullptr, true) < 0)
        return false;
    std::string out;
    if (ini.Save(out) < 0)
        return false;
    QSaveFile target(info.exists() ? info.canonicalFilePath() : file);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    if (target.write(out.data(), qint64(out.size())) != qint64(out.size())) {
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
