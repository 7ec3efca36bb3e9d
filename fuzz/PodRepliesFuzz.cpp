// The pod plug-in's reply decoding: capabilities, the live display and the data records, against
// the layout of a default pulse-echo set-up. The first byte picks the reply. Decoding stays inside
// the reply, and every record it keeps lies inside the bytes it appended.
#include "FuzzInput.h"

#include "PodCaps.h"
#include "PodDecoder.h"
#include "PodSetup.h"

#include "outside/corvat/CUTContext.h"

namespace {
const PodLayout& layout() {
    static const PodLayout l = [] {
        CUTContext context;
        context.SetupDefaults(UT_PULSE_ECHO);
        PodSetup setup;
        PodSetup::fromContext(context, true, setup);
        return setup.layout;
    }();
    return l;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (4u << 20))
        return 0;
    const uint8_t* reply = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 3) {
    case 0: {
        UTCAPS caps{};
        PodCaps::toUtcaps(reply, length, caps);
        break;
    }
    case 1: {
        std::vector<uint8_t> trace;
        for (int channel = 0; channel < 2; ++channel) {
            if (PodDecoder::decodeDisplay(reply, length, layout(), channel, trace))
                FUZZ_CHECK(trace.size() <= size_t(PodLayout::MaxGateSamples));
        }
        break;
    }
    default: {
        PodDecoder::KnownCounts known{};
        uint32_t sequence = 0;
        PodRecordSet set;
        PodDecoder::decodeRecords(reply, length, layout(), known, sequence, set);
        FUZZ_CHECK(set.bytes.size() <= length * 2 + set.records.size() * 4096);
        break;
    }
    }
    return 0;
}
