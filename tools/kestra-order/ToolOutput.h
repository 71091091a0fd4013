#pragma once
// Standard output and standard error of the tool. A failed write to
// standard output (a full disk, a closed pipe) is remembered, so that a
// command whose answer was lost does not report success.

#include <QJsonObject>
#include <QString>

// Written to standard output; nothing when the output has already failed.
void PrintOut(const QString& text);
// The document with "schema" set, indented, to standard output.
void PrintJson(QJsonObject json);
// The document with "schema" set, on one line with its line end.
void PrintJsonLine(QJsonObject json);
// "kestra-order: <text>" to standard error, unless quiet.
void PrintError(const QString& text);
// "warning: <text>" to standard error, unless quiet.
void PrintWarning(const QString& text);
// Informational lines ("... was saved.") to standard error; not when quiet.
void PrintNote(const QString& text);
// Extra detail to standard error, only when verbose.
void PrintDetail(const QString& text);

// text with every control character (C0, DEL, C1, line and paragraph
// separators) shown as \xNN or \uNNNN, so that a received file's fields
// cannot drive the terminal; a backslash is shown doubled.
QString Escaped(const QString& text);

void SetQuiet(bool quiet);
void SetVerbose(bool verbose);

// Flushes standard output; false when any write to it failed.
bool FinishOutput();

// The schema name every JSON document of the tool carries.
inline constexpr char kJsonSchema[] = "kestra-order/1";
