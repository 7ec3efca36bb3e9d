// The pod simulator's request handling: the input is a run of requests (code, payload length,
// payload), handled by one simulator in turn. Each request gets at most one reply, and a reply
// always carries its request's tag and code.
#include "FuzzInput.h"

#include "CSimOkapoDoc.h"
#include "OkapoRequests.h"
#include "SimLog.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    SimLog::instance().setOutput(false);
    CSimOkapoDoc doc;
    std::vector<std::vector<unsigned char>> replies;
    doc.SetSender([&](const CMsg& m) {
        replies.push_back(m.bytes());
        return true;
    });
    size_t at = 0;
    while (at + 4 <= size) {
        const uint16_t code = uint16_t(data[at] | (data[at + 1] << 8));
        const size_t length = std::min<size_t>(size_t(data[at + 2] | (data[at + 3] << 8)), size - at - 4);
        const std::vector<unsigned char> payload(data + at + 4, data + at + 4 + length);
        at += 4 + length;
        replies.clear();
        doc.HandleMessage(okapoFrame(code, payload, 0xC0DE0000u + uint32_t(at)));
        FUZZ_CHECK(replies.size() <= 1);
        if (!replies.empty()) {
            const std::vector<unsigned char>& r = replies.front();
            FUZZ_CHECK(r.size() >= 8);
            FUZZ_CHECK(le::u32(r.data()) == 0xC0DE0000u + uint32_t(at));
            FUZZ_CHECK(uint16_t(le::u16(r.data() + 4) & 0x7FFF) == code);
        }
    }
    return 0;
}
