#pragma once

#include <QString>
#include <QStringList>

// Where the archiver is looked for first: "7zr" beside the wizard library.
QString ArchiverBesideLibrary();

// "Cannot find <ArchiverBesideLibrary()> to extract template file."
QString MissingArchiverText();

// The archiver: "7zr" beside the wizard library, else "7zr" on PATH. Empty
// when neither exists; the caller logs MissingArchiverText() under its own
// source name.
QString FindArchiver();

// Packs files into a 7z archive with the archiver:
//   7zr a -spd -- <archivePath> <files...>
// -spd keeps 7zr from expanding '*' and '?' in names, "--" keeps a name that
// starts with '-' or '@' from being read as a switch or a list file. Empty
// entries are skipped; a list with no names fails (7zr would otherwise pack
// its whole working folder). Success means the archiver ended normally with
// code 0 and printed "Everything is Ok"; otherwise the reason (a missing
// archiver, or the archiver's output) is logged at ERROR under source and
// false is returned.
bool PackWithArchiver(const QStringList& files, const QString& archivePath, const char* source);

// Packs files into archivePath and deletes the listed files after success
// only; after a failure they all stay.
bool PackFileList(const QStringList& files, const QString& archivePath);
