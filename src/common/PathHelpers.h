#pragma once
// Path and text helpers on the native separator: "/" on Linux, where a
// backslash is an ordinary file-name character; "\" and "/" on Windows.
// Paths are not limited to 260 characters: QString has no fixed buffer and
// Linux paths are longer than that.

#include <QByteArray>
#include <QString>

#include <initializer_list>

// Appends each non-empty part with exactly one separator between the pieces.
QString JoinPath(const QString& first, std::initializer_list<QString> parts);

// Resolves leading "/", "./" and "../" of relative against base (a "../"
// drops base's last element) and joins the rest with one separator.
QString ResolvePath(const QString& base, const QString& relative);

// folder keeps its trailing separator ("/data/roms/"), ext its dot (".bin").
// False only when the path cannot be a path here (a file name longer than
// NAME_MAX or a path longer than PATH_MAX in the file system's encoding).
// Any output pointer may be null.
bool SplitPath(const QString& full, QString* folder, QString* name, QString* ext);
bool SplitPath(const QString& full, QString* folder, QString* nameWithExt);

// "dir/app.bin" + "(LDROM)" -> "dir/app(LDROM).bin"; without an extension
// the suffix goes at the end.
QString AddFileNameSuffix(const QString& path, const QString& suffix);

// Each 16-bit code unit encoded on its own (a surrogate pair becomes two
// 3-byte sequences), no byte-order mark.
QByteArray ToUtf8CodeUnits(const QString& text);

// path in the file system's encoding, for a system call.
QByteArray NativePath(const QString& path);

// The system's words for an errno value.
QString SystemErrorText(int code);

// 8-bit text in the platform's narrow encoding (the locale's, which Qt takes
// as UTF-8 on Linux) to UTF-16; the whole array is converted.
QString FromAnsi(const QByteArray& bytes);

// text with every control character and line or paragraph separator turned
// into a blank, so a free-text value written into a form cannot break its
// line or forge the lines after it.
QString OnOneLine(const QString& text);
