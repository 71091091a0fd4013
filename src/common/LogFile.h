#pragma once
// Where a log file can lie and how it is kept small: a program installed in a
// system folder cannot write beside itself, so its log goes to the user's
// state folder; a log is capped and rotated once.

#include <QByteArray>
#include <QString>

// "$XDG_STATE_HOME/kestradesk", or "~/.local/state/kestradesk" when that
// variable is unset, empty or not absolute; empty when there is no home.
QString KestraStateFolder();

// True when this process can make files in folder (an existing folder that
// grants it write and search access, on a file system mounted for writing).
bool IsWritableFolder(const QString& folder);

// Makes folder (and its parents) private to the user (0700) when missing;
// false with *error ("<the folder that failed>: <why>") when it cannot.
bool MakeStateFolder(const QString& folder, QString* error);

// Appends bytes to the regular file path (made when missing). When the file
// would grow past cap bytes, it is first renamed to path + ".1", which
// replaces the older one, so the log never takes more than twice the cap.
// False when the file cannot be opened or written (a folder in its place).
bool AppendToCappedFile(const QString& path, const QByteArray& bytes, qint64 cap);
