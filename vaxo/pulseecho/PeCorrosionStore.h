#pragma once
// The point store of a corrosion map: every grid point keeps the reading that matters — in insert
// mode the thinnest wall seen (a lost signal only where nothing better is known), in over-write mode
// the latest — one per point for the single-channel maps, one per channel and point for the
// multi-channel ones, with an optional A-scan stored in the A-scan store (re-using the point's record
// where there is one). A-scan-only readings and the erasing of a point are served here too; the pixel
// of a point is recomputed from what the point holds, so screen and grid always agree. The caller
// holds the view's lock; the A-scan store's own lock is taken inside it.
#include "outside/corvat/UTFn1.h"
#include "outside/corvat/UTFn4.h"
#include "platform/WinTypes.h"

class UTFn9;

class PeCorrosionStore {
public:
    PeCorrosionStore(UTFn4& grid, UTFn1& ascans, bool multiChannel)
        : m_grid(grid), m_ascans(ascans), m_multi(multiChannel) {}

    // A pending A-scan: the hardware's payload (i32 sample count n, then the samples), size bytes.
    struct Ascan {
        const BYTE* payload = nullptr;
        int size = 0;
        explicit operator bool() const { return payload && size >= 4; }
    };

    // Stores a gate (flag 1) or lost-signal (flag 8) reading at the point by the mode's rule, taking
    // the A-scan along; true when it was stored (a pending A-scan is dropped otherwise).
    bool StoreReading(UTFn2& reading, int column, int row, Ascan ascan, bool overwrite);
    // An A-scan that came without a reading becomes an A-scan-only reading (flag 0x10) of the point;
    // true when the grid changed.
    bool StoreAscanOnly(UTFn2& reading, int column, int row, Ascan ascan, bool overwrite);
    // Removes every reading of channels first ... last at the point; true when any went.
    bool Erase(int column, int row, int first, int last);

    // The palette index the point shows: its readings merged by the colour mode (as the C-scan image
    // renders them), 106 when only a lost signal is known, 107 when nothing is.
    BYTE PixelOf(int column, int row, int colourMode, const UTFn9& table) const;

private:
    // The reading of the point this one competes with: the first (single channel) or the same
    // channel's (multi-channel); none when the point holds none.
    UTFn2* competitor(int column, int row, int channelId);
    // Stores the A-scan: a new record when the reading has none, else over the existing record
    // (as many samples as both hold, the rest of the old record zeroed).
    void storeAscan(UTFn2& reading, Ascan ascan);

    UTFn4& m_grid;
    UTFn1& m_ascans;
    bool m_multi;
};
