// The ELF segment reader on arbitrary bytes, and the layout of what it reads.

#include "FirmwareFuzzCheck.h"
#include "ElfSegmentReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckFirmwareReader(ReadElfSegments, data, size);
    return 0;
}
