// The message framer: a byte stream fed in pieces gives the frames a stream fed whole gives, every
// frame is within its bound, and a frame built from a body reads back as that body.
#include "FuzzInput.h"

#include "outside/netora/MsgFramer.h"

#include <vector>

namespace {
constexpr uint32_t kMaxFrame = 1u << 16;

std::vector<std::vector<unsigned char>> frames(const uint8_t* data, size_t size, size_t piece, bool* ok) {
    MsgFramer framer(kMaxFrame);
    std::vector<std::vector<unsigned char>> out;
    *ok = true;
    for (size_t at = 0; at < size && *ok; at += piece) {
        const size_t n = std::min(piece, size - at);
        *ok = framer.feed(reinterpret_cast<const char*>(data + at), qsizetype(n));
        while (framer.hasMessage()) {
            const std::unique_ptr<CMsg> m = framer.take();
            FUZZ_CHECK(m && m->length() >= 4 && uint32_t(m->length()) <= kMaxFrame);
            out.push_back(m->bytes());
        }
    }
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    const size_t piece = size_t(data[0] % 7) + 1;
    bool wholeOk = false, piecesOk = false;
    const auto whole = frames(data + 1, size - 1, size, &wholeOk);
    const auto pieces = frames(data + 1, size - 1, piece, &piecesOk);
    FUZZ_CHECK(wholeOk == piecesOk);
    FUZZ_CHECK(whole == pieces);

    const CMsg body(int(std::min<size_t>(size - 1, 4096)), data + 1);
    const QByteArray framed = MsgFramer::frame(body);
    MsgFramer framer(kMaxFrame);
    FUZZ_CHECK(framer.feed(framed.constData(), framed.size()));
    const std::unique_ptr<CMsg> back = framer.take();
    FUZZ_CHECK(back && back->length() == body.length() + 4);
    FUZZ_CHECK(std::equal(body.bytes().begin(), body.bytes().end(), back->bytes().begin() + 4));
    return 0;
}
