// The S-record reader on arbitrary bytes, and the layout of what it reads.

#include "FirmwareFuzzCheck.h"
#include "SRecordReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckFirmwareReader(ReadSRecord, data, size);
    return 0;
}
