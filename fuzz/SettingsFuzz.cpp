// The settings part of a settings or scan file. The header's body length and CRC are made to match
// the input, so mutations reach the chunk parser instead of stopping at the checksum. A failed load
// leaves the context as it was; a loaded context saves to bytes that load back to the same context;
// rounding it to its own capabilities takes bounded time.
#include "FuzzInput.h"

#include "outside/corvat/CUTContext.h"

#include <QByteArray>
#include <QtEndian>
#include <zlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < size_t(CUTContext::kHeaderSize) || size > (16u << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    char* h = bytes.data();
    const uint32_t bodyLength = uint32_t(size - CUTContext::kHeaderSize);
    qToLittleEndian<uint32_t>(bodyLength, h + 16);
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(h + CUTContext::kHeaderSize),
                            uInt(bodyLength));
    qToLittleEndian<uint32_t>(uint32_t(crc), h + 20);

    CUTContext context;
    const DWORD before = context.CRC();
    qsizetype used = 0;
    if (!context.LoadFromBytes(bytes, &used)) {
        FUZZ_CHECK(context.CRC() == before);
        return 0;
    }
    FUZZ_CHECK(used > 0 && used <= bytes.size());
    const QByteArray saved = context.SaveToBytes();
    CUTContext again;
    FUZZ_CHECK(again.LoadFromBytes(saved));
    FUZZ_CHECK(again.CRC() == context.CRC());
    FUZZ_CHECK(again.SaveToBytes() == saved);
    const CUTCaps caps = *context.GetCaps();
    FUZZ_CHECK(context.RoundToHardwareValue(&caps));
    return 0;
}
