#pragma once
// The forms a firmware image file comes in, as its content shows them.

#include <QString>

enum class FirmwareFormat
{
    Raw,       // the memory's bytes as they are
    IntelHex,  // ":" records, 16- or 32-bit addresses
    SRecord,   // "S1".."S9" records
    Elf,       // the loadable segments of an executable
};

// "raw", "Intel HEX", "Motorola S-record", "ELF".
QString FirmwareFormatName(FirmwareFormat format);
