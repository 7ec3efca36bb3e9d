// The partner link's frames: a stream taken frame by frame as the link takes it from a connection.
// Every frame taken is one the link itself writes (re-framed, it gives back exactly the bytes taken),
// and a stream that is incomplete or refused is left as it was, with nothing taken.
#include "FuzzInput.h"

#include "shell/PartnerLink.h"

#include <QtEndian>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const QByteArray original(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray input = original;
    qsizetype consumed = 0;
    for (;;) {
        const qsizetype before = input.size();
        PartnerLink::Message m;
        const PartnerLink::Take take = PartnerLink::TakeFrame(input, m);
        if (take != PartnerLink::Take::Taken) {
            FUZZ_CHECK(input.size() == before);
            FUZZ_CHECK(m.kind == 0 && m.word == 0 && m.data.isNull());
            if (take == PartnerLink::Take::Incomplete && before >= PartnerLink::kHeaderSize) {
                const uint32_t stated = qFromLittleEndian<uint32_t>(input.constData() + 8);
                FUZZ_CHECK(before < PartnerLink::kHeaderSize + qsizetype(stated));
            }
            break;
        }
        FUZZ_CHECK(m.kind == PartnerLink::kCommand || m.kind == PartnerLink::kReply);
        FUZZ_CHECK(m.data.size() <= qsizetype(PartnerLink::kMaxData));
        FUZZ_CHECK(m.kind == PartnerLink::kCommand || m.data.isEmpty());
        const QByteArray frame = PartnerLink::Frame(m.kind, m.word, m.data);
        FUZZ_CHECK(before - input.size() == frame.size());
        FUZZ_CHECK(QByteArrayView(original).sliced(consumed, frame.size()) == frame);
        consumed += frame.size();
    }
    FUZZ_CHECK(QByteArrayView(original).sliced(consumed) == input);
    return 0;
}
