#include "PathHelpers.h"

#include <QFile>

#include <climits>
#include <cstring>

namespace {

#ifdef Q_OS_WIN
const QChar kSeparator = QLatin1Char('\\');
bool IsSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }
QString Native(const QString& path)
{
    QString copy = path;
    return copy.replace(QLatin1Char('/'), QLatin1Char('\\'));
}
#else
const QChar kSeparator = QLatin1Char('/');
bool IsSeparator(QChar c) { return c == QLatin1Char('/'); }
QString Native(const QString& path) { return path; }
#endif

// Turns a root "/" into an empty text, so a caller that must keep the root has to test for it
// first.
void ChopSeparators(QString& text)
{
    while (!text.isEmpty() && IsSeparator(text.back()))
        text.chop(1);
}

int LastSeparator(const QString& text)
{
    for (int i = int(text.size()) - 1; i >= 0; --i) {
        if (IsSeparator(text.at(i)))
            return i;
    }
    // FileNameStart() relies on -1 here: adding one gives 0, the start of a path without
    // separators.
    return -1;
}

// Index where the file name starts (after the last separator or drive colon).
int FileNameStart(const QString& path)
{
    int start = LastSeparator(path) + 1;
#ifdef Q_OS_WIN
    if (start == 0 && path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        start = 2;
#endif
    return start;
}

// Index of the extension's dot within path, or path.size() when there is none.
int ExtensionStart(const QString& path, int nameStart)
{
    // The search covers the whole path, so a dot before nameStart belongs to a folder: in "/a.b/c"
    // the dot is at 2 and the name at 5, hence no extension. A name such as ".profile" is all
    // extension.
    int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= nameStart ? dot : int(path.size());
}

}  // namespace

QString JoinPath(const QString& first, std::initializer_list<QString> parts)
{
    QString result = first;
    for (const QString& part : parts) {
        int skip = 0;
        while (skip < part.size() && IsSeparator(part.at(skip)))
            ++skip;
        if (skip == part.size())
            continue;
        // An empty result gets no separator, so joining "" and "/x" gives the relative "x". "/"
        // with "/a/" and "b" gives "/a/b".
        if (!result.isEmpty() && !IsSeparator(result.back()))
            result += kSeparator;
        result += QStringView(part).mid(skip);
    }
    return result;
}

QString ResolvePath(const QString& base, const QString& relative)
{
    QString folder = Native(base);
    QString rest = Native(relative);
    // With a trailing separator left on, the first "../" would remove only that separator and not
    // the last folder.
    ChopSeparators(folder);
    const QString dotSep = QStringLiteral(".") + kSeparator;
    const QString dotDotSep = QStringLiteral("..") + kSeparator;
    // Only leading elements are resolved; a "../" further inside rest stays as it is.
    // "/data/roms/" with "../a.bin" gives "/data/a.bin".
    for (;;) {
        if (!rest.isEmpty() && IsSeparator(rest.front())) {
            rest.remove(0, 1);
        } else if (rest.startsWith(dotSep)) {
            rest.remove(0, 2);
        } else if (rest.startsWith(dotDotSep)) {
            rest.remove(0, 3);
            // "/data" is cut to an empty text, and a further "../" finds no separator and changes
            // nothing, so "../../x" ends at "/x".
            int cut = LastSeparator(folder);
            if (cut >= 0)
                folder.truncate(cut);
        } else {
            break;
        }
    }
    return folder + kSeparator + rest;
}

bool SplitPath(const QString& full, QString* folder, QString* name, QString* ext)
{
    const int nameStart = FileNameStart(full);
    const int extStart = ExtensionStart(full, nameStart);
#ifndef Q_OS_WIN
    // Both limits count bytes, not characters: a name of 128 two-byte letters is 256 bytes and
    // fails a NAME_MAX of 255. PATH_MAX includes the terminating null, hence ">=" against ">" for
    // the name. The outputs are still untouched on this return.
    if (full.toUtf8().size() >= PATH_MAX || full.mid(nameStart).toUtf8().size() > NAME_MAX)
        return false;
#endif
    QString dir = full.left(nameStart);
#ifdef Q_OS_WIN
    QString drive;
    if (dir.size() >= 2 && dir.at(1) == QLatin1Char(':')) {
        drive = dir.left(2);
        dir.remove(0, 2);
    }
    // "C:" and "\data\roms\" give "C:\data\roms\".
    if (!drive.isEmpty())
        dir = ResolvePath(drive, dir);
#endif
    if (folder)
        *folder = dir;
    if (name)
        *name = full.mid(nameStart, extStart - nameStart);
    if (ext)
        *ext = full.mid(extStart);
    return true;
}

bool SplitPath(const QString& full, QString* folder, QString* nameWithExt)
{
    QString name;
    QString ext;
    if (!SplitPath(full, folder, &name, &ext))
        return false;
    if (nameWithExt)
        *nameWithExt = name + ext;
    return true;
}

QString AddFileNameSuffix(const QString& path, const QString& suffix)
{
    const int nameStart = FileNameStart(path);
    const int extStart = ExtensionStart(path, nameStart);
    // Without an extension the last piece is empty and the suffix ends the name; ".profile" with
    // "(s)" becomes "(s).profile".
    const QString newName = path.mid(nameStart, extStart - nameStart) + suffix + path.mid(extStart);
    QString folder = path.left(nameStart);
    // Keep a root folder's own separator ("/x.bin" -> "/x(s).bin").
    if (folder.size() > 1)
        ChopSeparators(folder);
    if (folder.isEmpty())
        return newName;
    return JoinPath(folder, {newName});
}

QByteArray ToUtf8CodeUnits(const QString& text)
{
    QByteArray out;
    // Three bytes is the most one code unit can need, so the buffer never has to grow.
    out.reserve(text.size() * 3);
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out += char(u);
        } else if (u < 0x800) {
            out += char(0xC0 | (u >> 6));
            out += char(0x80 | (u & 0x3F));
        } else {
            // Surrogates come here too: D83D DE00 becomes ED A0 BD ED B8 80, where toUtf8() would
            // give F0 9F 98 80, so the two are not interchangeable.
            out += char(0xE0 | (u >> 12));
            out += char(0x80 | ((u >> 6) & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

QByteArray NativePath(const QString& path)
{
    return QFile::encodeName(path);
}

QString SystemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString FromAnsi(const QByteArray& bytes)
{
    return QString::fromLocal8Bit(bytes);
}

QString OnOneLine(const QString& text)
{
    QString line = text;
    // Each match is replaced in place, so the length stays the same and a CR LF pair leaves two
    // blanks.
    for (QChar& ch : line)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch.category() == QChar::Separator_Line
            || ch.category() == QChar::Separator_Paragraph)
            ch = QLatin1Char(' ');
    return line;
}
