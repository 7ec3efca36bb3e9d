// The pod plug-in's reply decoding: capabilities, the live display and the data records, against
// the layout of a default pulse-echo set-up. The first byte picks the reply. Decoding stays inside
// the reply, every record it keeps lies inside the bytes it appended, and the reader's in-place
// decoding of the same reply gives the same records and payloads.
#include "FuzzInput.h"

#include "PodCaps.h"
#include "PodDecoder.h"
#include "PodSetup.h"

#include "outside/corvat/CUTContext.h"

#include <cstring>
#include <vector>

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
        const bool ok = PodDecoder::decodeRecords(reply, length, layout(), known, sequence, set);
        FUZZ_CHECK(set.bytes.size() <= length * 2 + set.records.size() * 4096);
        // Decoded in place, as the reader does with a whole frame, the records and payloads are the same.
        std::vector<uint8_t> frame(12 + length, 0);
        if (length)
            std::memcpy(frame.data() + 12, reply, length);
        uint32_t inPlaceSequence = 0;
        PodRecordSet inPlace;
        FUZZ_CHECK(PodDecoder::decodeRecordsInPlace(std::move(frame), 12, layout(), known, inPlaceSequence,
                                                    inPlace) == ok);
        FUZZ_CHECK(inPlaceSequence == sequence && inPlace.records.size() == set.records.size());
        for (size_t i = 0; i < set.records.size(); ++i) {
            const PodRecord& a = set.records[i];
            const PodRecord& b = inPlace.records[i];
            FUZZ_CHECK(a.type == b.type && a.size == b.size && a.sequence == b.sequence &&
                       a.channelId == b.channelId && a.gateId == b.gateId);
            FUZZ_CHECK(size_t(b.payload) + b.size <= inPlace.bytes.size());
            FUZZ_CHECK(std::memcmp(set.bytes.data() + a.payload, inPlace.bytes.data() + b.payload, a.size) == 0);
        }
        break;
    }
    }
    return 0;
}
