#pragma once
// The option table and decoded words in the words of every JSON document of
// the tool: one option object (key, caption, kind, control, word, mask), one
// spelling of a word ("0x%08X").

#include "ChipDescription.h"
#include "FamilyDescription.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// "0x0000F000".
QString Hex8(quint32 value);

// "check", "list", "radio", "hex".
QString OptionKindName(OptionKind kind);

QJsonArray WordsJson(const QList<quint32>& words);

// The bits an option moves: its field, or for an option that counts only
// with another one on (TQ60's watchdog power-down) the bits its values
// differ in there.
quint32 MovedBits(const FamilyOption& option);

// key, caption, kind, control, word ("Config0"), mask (MovedBits).
QJsonObject OptionJson(const FamilyOption& option);

// Each option with the value the words select (options whose bits name no
// value have an empty value), in the order given.
QJsonArray DecodedOptionsJson(const QList<const FamilyOption*>& options, const OptionValues& decoded);
