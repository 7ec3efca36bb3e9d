// The compressed-sample codec: decoding any stream stays inside its buffers, and every sequence
// compresses to a stream that decodes back to it.
#include "FuzzInput.h"

#include "VaxoCodec.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20))
        return 0;
    // The first two bytes give the sample count asked of the stream that follows.
    const int count = int(data[0]) | (int(data[1]) << 8);
    std::vector<unsigned char> out(size_t(count) + 1);
    VAXODecompress(data + 2, int(size - 2), out.data(), count);

    unsigned char* packed = nullptr;
    int packedLength = 0;
    VAXOCompress(data, int(size), &packed, &packedLength);
    FUZZ_CHECK(packed && packedLength > 0);
    std::vector<unsigned char> back(size);
    FUZZ_CHECK(VAXODecompress(packed, packedLength, back.data(), int(size)) == 1);
    FUZZ_CHECK(std::memcmp(back.data(), data, size) == 0);
    FUZZ_CHECK(VAXOCompressFreeBuffer(packed, packedLength) == 1);
    return 0;
}
