#pragma once
// Intel HEX text to addressed runs of bytes: data records (00) under the
// extended segment (02) and linear (04) addresses, up to the end-of-file
// record (01); start addresses (03, 05) are read and left aside.

#include "FirmwareRecords.h"

#include <QString>

// False with *error naming the file (name), the line and the address for a
// line that is no record, a bad checksum, a record cut short, an unknown
// type, or a text that ends before its end-of-file record.
bool ReadIntelHex(const QByteArray& text, const QString& name, FirmwareRecords* records, QString* error);
