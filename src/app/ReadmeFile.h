#pragma once

#include <QByteArray>
#include <QString>

// The read-me written beside a produced form file: it tells the customer to
// send the form file and its archive unchanged.

// "dir/A1.frm" -> "dir/A1_Readme.txt".
QString ReadmePathFor(const QString& strFormFilePath);
// "dir/A1.frm" -> "A1.7z": the archive the wizard wrote beside the form.
QString ArchiveNameFor(const QString& strFormFilePath);
// The file's bytes: UTF-8, CR LF line ends, no line end after the text.
QByteArray ReadmeBytes(const QString& strFormFilePath);
// Writes the read-me whole or not at all; false with *pError (the reason)
// when it cannot be written. *pReadmePath gets the path either way.
bool WriteReadme(const QString& strFormFilePath, QString* pReadmePath, QString* pError);
