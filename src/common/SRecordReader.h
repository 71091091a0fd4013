#pragma once
// Motorola S-record text to addressed runs of bytes: data records S1, S2
// and S3 (16-, 24- and 32-bit addresses) up to the termination record (S7,
// S8 or S9); the header (S0) and the counts (S5, S6) are checked and left
// aside.

#include "FirmwareRecords.h"

#include <QString>

// False with *error naming the file (name), the line and the address for a
// line that is no record, a bad checksum, a record cut short, an unknown
// type, or a text that ends before its termination record.
bool ReadSRecord(const QByteArray& text, const QString& name, FirmwareRecords* records, QString* error);
