// The Intel HEX reader on arbitrary bytes, and the layout of what it reads.

#include "FirmwareFuzzCheck.h"
#include "IntelHexReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckFirmwareReader(ReadIntelHex, data, size);
    return 0;
}
