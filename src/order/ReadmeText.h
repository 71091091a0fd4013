#pragma once
// The read-me beside an order's form: it tells the customer to send the form
// file and its archive unchanged. Made in memory; writing it is the caller's.

#include <QByteArray>
#include <QString>

// "dir/A1.frm" -> "dir/A1_Readme.txt".
QString ReadmePathFor(const QString& strFormFilePath);
// "dir/A1.frm" -> "A1.7z": the archive written beside the form.
QString ArchiveNameFor(const QString& strFormFilePath);
// The file's bytes: UTF-8, CR LF line ends, no line end after the text.
QByteArray ReadmeBytes(const QString& strFormFilePath);
