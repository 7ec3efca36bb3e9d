// The scan file's stores: the peak grid block and the A-scan block. The first byte picks the store.
// A damaged block leaves the store empty as it was; a block that loads saves to one that loads back
// and saves to the same bytes.
#include "FuzzInput.h"

#include "outside/corvat/UTFn1.h"
#include "outside/corvat/UTFn4.h"

#include <QBuffer>
#include <QByteArray>

namespace {

QByteArray saveGrid(const UTFn4& grid) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    FUZZ_CHECK(grid.Save(b));
    return out;
}

// The block after one pad byte, so that its position is never the 0 that means a failure.
QByteArray saveAscans(UTFn1& ascans) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    b.write("\0", 1);
    FUZZ_CHECK(ascans.Append(b) == 1);
    return out;
}

// The saved block loads into a fresh store, which saves to the same bytes.
template <class Store, class Save, class Load>
void checkReloads(const QByteArray& saved, Save save, Load load) {
    QByteArray copy = saved;
    QBuffer again(&copy);
    again.open(QIODevice::ReadOnly);
    Store reloaded;
    FUZZ_CHECK(load(reloaded, again));
    FUZZ_CHECK(save(reloaded) == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (8u << 20))
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    if (data[0] & 1) {
        UTFn1 ascans;
        if (!ascans.Create(in, 0)) {
            FUZZ_CHECK(ascans.IsEmpty());
            return 0;
        }
        if (!ascans.IsEmpty())
            checkReloads<UTFn1>(saveAscans(ascans), saveAscans,
                                [](UTFn1& s, QBuffer& b) { return s.Create(b, 1); });
    } else {
        UTFn4 grid;
        const QByteArray empty = saveGrid(grid);
        if (!grid.Load(in)) {
            FUZZ_CHECK(saveGrid(grid) == empty);
            return 0;
        }
        checkReloads<UTFn4>(saveGrid(grid), saveGrid, [](UTFn4& s, QBuffer& b) { return s.Load(b); });
    }
    return 0;
}
