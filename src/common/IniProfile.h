#pragma once
// INI profile files with the Windows profile-function meanings: section and
// key names ignore case, a missing file, section or key gives the default,
// values lose surrounding blanks and one pair of enclosing quotes.
// Files are UTF-8 text (byte-order mark optional), CR LF or LF.

#include <QString>

// The value cut to bufferChars - 1 characters (the default too, less its
// trailing blanks); empty when bufferChars < 1.
QString ProfileGetString(const QString& section, const QString& key, const QString& defaultValue,
                         const QString& file, int bufferChars = 256);

// Leading blanks, an optional sign and the leading decimal digits of the
// value; a value without digits gives 0, a missing or empty one the default.
int ProfileGetInt(const QString& section, const QString& key, int defaultValue, const QString& file);

// Creates the file and the section when needed and sets the key; only the
// key's lines change, every other byte (comments, spacing, line ends) stays.
// The file is replaced atomically, so a failure never loses it. A section,
// key or value with a line break, a key with "=" or a section with "]" is
// refused.
bool ProfileWriteString(const QString& section, const QString& key, const QString& value,
                        const QString& file);

bool ProfileHasSection(const QString& section, const QString& file);
