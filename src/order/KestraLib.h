#pragma once

#include <QString>
#include <QStringList>

class ArchiveReplacement;

// Where the archiver is looked for first: "7zr" beside the wizard library.
QString ArchiverBesideLibrary();

// "Cannot find <ArchiverBesideLibrary()> to extract template file."
QString MissingArchiverText();

// The archiver: "7zr" beside the wizard library, else "7zr" on PATH. Empty
// when neither exists; the caller logs MissingArchiverText() under its own
// source name. When the "7zr" found is a script that only execs a program
// (Debian's /usr/bin/7zr), that program is returned instead.
QString FindArchiver();

// What the archiver prints when all went well, and the whole line it prints
// it on: its last, once every file it wrote is closed.
inline constexpr char kArchiverSuccessText[] = "Everything is Ok";
inline constexpr char kArchiverSuccessLine[] = "\nEverything is Ok\n";

// The archiver's switches for packing: format, level, threads and stored
// times, fixed so that the same files give the same archive (the measured
// choice is documented beside the code).
QStringList ArchiverPackSettings();

// Packs files into a new 7z archive with the archiver:
//   7zr a <ArchiverPackSettings()> -spd -- <new archive> <files...>
// The new archive is written beside archivePath and replaces it only after
// the archiver finished cleanly (ArchiveReplacement): entries of an archive
// that was there are never kept, and a failed pack leaves what was there
// before and no other file. Files enter the archive in the given order.
// -spd keeps 7zr from expanding '*' and '?' in names, "--" keeps a name that
// starts with '-' or '@' from being read as a switch or a list file. Empty
// entries are skipped; a list with no names fails (7zr would otherwise pack
// its whole working folder). Success means the archiver ended normally with
// code 0 and printed "Everything is Ok"; otherwise the reason (a missing
// archiver, or the archiver's output) is logged at ERROR under source and
// false is returned.
bool PackWithArchiver(const QStringList& files, const QString& archivePath, const char* source);

// As PackWithArchiver, except that the new archive stays in replacement's
// private folder until the caller commits it (ArchiveReplacement::Commit):
// a step after the pack that fails can still leave what was at the target.
bool PackBeside(const QStringList& files, ArchiveReplacement& replacement, const char* source);

// Runs the archiver to pack files, in the given order, into newArchivePath,
// which must not exist (7zr adds to an archive that exists), with exactly the
// command line PackWithArchiver uses. Empty entries are skipped; no names at
// all is a failure. False with *error (the reason, with the archiver's output
// where it ran) otherwise; nothing is logged here.
bool PackNewArchive(const QStringList& files, const QString& newArchivePath, QString* error);

// Packs files into archivePath and deletes the listed files after success
// only; after a failure they all stay.
bool PackFileList(const QStringList& files, const QString& archivePath);
