// The partner's command block: only a block of exactly the partner's size with a terminated path is
// taken, and the path read from a taken block stays inside it.
#include "FuzzInput.h"

#include "shell/PartnerCommands.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool valid = PartnerCommands::IsValidBlock(data, size);
    FUZZ_CHECK(!valid || size == sizeof(CopyDataBlock));
    if (valid) {
        CopyDataBlock block;
        std::memcpy(&block, data, sizeof block);
        FUZZ_CHECK(block.path().toLocal8Bit().size() < qsizetype(sizeof block.szPath));
    }
    return 0;
}
