#pragma once
// An options file: section "GenformWizard" with one "key=value" line per
// option the order changes from the chip's defaults. Read strictly, because
// a line the reader skipped would silently order the chip's default there:
// an unknown section, key or value, a key given twice, or a line that is
// none of these is an error naming the file and the line.

#include "FamilyDescription.h"

#include <QString>

// The section an options file holds.
inline constexpr char kOptionsSection[] = "GenformWizard";

// The values the file gives, by the family's own keys and value spellings.
// False with *error ("<file>:<line>: ...", or "cannot read the options file
// <file>: <reason>") when the file cannot be read or a line is not allowed.
bool ReadOptionsFile(const QString& path, const FamilyDescription& family, const ChipFacts& chip,
                     OptionValues* values, QString* error);

// The options file text as bytes, for tests and fuzzing: the same rules
// without the file. name is what the messages call it.
bool ParseOptionsText(const QByteArray& text, const QString& name, const FamilyDescription& family,
                      const ChipFacts& chip, OptionValues* values, QString* error);

// A hexadecimal value as the options file may give it ("F000", "0x0000F000")
// in eight upper-case digits; empty when it is none.
QString NormalizedHex(const QString& text);
