// The manipulator record (the body of a manipulator file): a damaged record changes nothing; a
// record that loads saves to one that loads back and saves to the same bytes.
#include "FuzzInput.h"

#include "outside/corvat/UTFn15.h"

#include <QBuffer>
#include <QByteArray>

namespace {
QByteArray saved(const UTFn15& manip) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    FUZZ_CHECK(manip.Save(&b));
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    UTFn15 manip;
    const QByteArray fresh = saved(manip);
    if (!manip.Load(&in)) {
        FUZZ_CHECK(saved(manip) == fresh);
        return 0;
    }
    QByteArray once = saved(manip);
    QBuffer again(&once);
    again.open(QIODevice::ReadOnly);
    UTFn15 reloaded;
    FUZZ_CHECK(reloaded.Load(&again));
    FUZZ_CHECK(saved(reloaded) == saved(manip));
    return 0;
}
