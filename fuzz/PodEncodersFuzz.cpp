// The pod plug-in's encoder reply decoding: a reply taken sets exactly the counts of encoders 0 to 3
// to the reply's own, from a reply that names a count the pod can have; a refused one sets nothing.
#include "FuzzInput.h"

#include "PodCommands.h"
#include "PodDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const PodDecoder::KnownCounts before{-8, 7, -6, 5, -4, 3, -2, 1};
    PodDecoder::KnownCounts counts = before;
    if (!PodDecoder::decodeEncoders(data, size, counts)) {
        FUZZ_CHECK(counts == before);
        return 0;
    }
    auto le32 = [data](size_t at) {
        return uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
               uint32_t(data[at + 3]) << 24;
    };
    FUZZ_CHECK(size >= 4 + 4 * size_t(PodCmd::PodAxes));
    const unsigned encoders = unsigned(data[0]) | unsigned(data[1]) << 8;
    FUZZ_CHECK(encoders >= unsigned(PodCmd::PodAxes) && encoders <= counts.size());
    for (size_t k = 0; k < counts.size(); ++k)
        FUZZ_CHECK(counts[k] == (k < size_t(PodCmd::PodAxes) ? int32_t(le32(4 + 4 * k)) : before[k]));
    return 0;
}
