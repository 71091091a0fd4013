#pragma once
// An ELF executable to addressed runs of bytes: each loadable segment
// (PT_LOAD) with bytes in the file, p_filesz bytes at its physical address
// (p_paddr), as a programmer loads it into flash.

#include "FirmwareRecords.h"

#include <QString>

// False with *error naming the file (name), the segment and its address for
// a file libelf cannot read, a segment that runs past the end of the file
// (a truncated file), or a file without loadable bytes.
bool ReadElfSegments(const QByteArray& file, const QString& name, FirmwareRecords* records, QString* error);
