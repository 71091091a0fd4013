#pragma once
// The rule by which a template family's archive names its images, shared by
// the order layer and the dialogs' pack.

#include <QString>
#include <QStringList>

// A template family's member name for an image file named fileName (no
// folder), given the names taken before it: each character that Windows
// refuses in a name (* ? \ : " < > | and control characters) becomes "_",
// and a name taken already, compared ignoring case (the maker may extract
// onto a file system that ignores it), gets "(label)" before its extension
// until it is free: app.bin, APP(LDROM).BIN, app(LDROM)(LDROM).bin.
QString UniqueArchiveName(const QString& fileName, const QString& label, const QStringList& taken);
