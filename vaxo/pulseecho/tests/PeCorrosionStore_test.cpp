// The corrosion point store: insert and over-write rules for one and many channels, A-scans stored
// with readings or on their own (re-used records overwritten in place), lost signals, the erase of
// Scan > Delete, and the pixel that shows what the point holds.
#include "pulseecho/PeCorrosionStore.h"

#include "PeakFixture.h"
#include "pulseecho/CscanImage.h"

#include "outside/corvat/CUTContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The store is declared last because its constructor is handed the grid and the A-scan file, and
// members are built in declaration order. Put before them, it would be given objects that do not
// exist yet.
struct Map {
    UTFn4 grid;
    UTFn1 ascans;
    CUTContext context;
    PeCorrosionStore store;
    explicit Map(bool multi = false) : store(grid, ascans, multi) {
        grid.m_XEnd = 4.0f;
        grid.m_YEnd = 4.0f;
        grid.SetInitSize(4);
        context.SetupDefaults(UT_CORR_ENC);
        UTFn9* t = context.GetDepthColourTable();
        // The depth scale runs from 1.0 at the first entry to 20.0 at the last, so the gate depths
        // used below, 9.0 to 15.0, lie inside it.
        t->ValueScale(0, 1.0f, t->GetNumEntries() - 1, 20.0f);
    }
    // The position 1.0, 2.0 belongs to the cell (1, 2) that the other helpers ask for; change both
    // together. The amplitude is fixed at 40, which the overwrite test relies on.
    static UTFn2 reading(float depth, int8_t channel = 1, uint8_t flags = PEAK_HIT) {
        return placedPeak(channel, 1.0f, 2.0f, depth, 40, flags);
    }
    // True means the reading went into the grid, false that the one already there stayed. The
    // default empty Ascan stores a reading without samples.
    bool put(float depth, bool overwrite, PeCorrosionStore::Ascan a = {}, int8_t channel = 1,
             uint8_t flags = PEAK_HIT) {
        UTFn2 r = reading(depth, channel, flags);
        return store.StoreReading(r, 1, 2, a, overwrite);
    }
    // The grid remembers where this walk stands, since NextPeaksAtPoint takes no point. A lookup
    // of another point inside the loop would divert it.
    std::vector<float> depths() {
        std::vector<float> out;
        for (UTFn2* p = grid.FindPeaksAtPoint(1, 2, 0); p; p = grid.NextPeaksAtPoint())
            out.push_back(p->m_Depth);
        return out;
    }
    UTFn2* first() { return grid.FindPeaksAtPoint(1, 2, 0); }
    BYTE pixel(int mode = PE_MIN_DEPTH) {
        // The table has to suit the mode: modes from 4 up take the amplitude table, lower ones the
        // depth table.
        return store.PixelOf(1, 2, mode, mode >= 4 ? *context.GetAmpColourTable() : *context.GetDepthColourTable());
    }
    BYTE colour(float depth) { return cscan::calcPaletteIndex(depth, *context.GetDepthColourTable()); }
};

// An A-scan payload of the given samples.
std::vector<BYTE> payload(std::vector<int8_t> samples) {
    // A 4-byte sample count comes first, then one byte per sample, so {1, 2, 3} gives 7 bytes that
    // begin with the count 3.
    std::vector<BYTE> p(4 + samples.size());
    const int32_t n = int32_t(samples.size());
    std::memcpy(p.data(), &n, 4);
    std::memcpy(p.data() + 4, samples.data(), samples.size());
    return p;
}

// The result only points into the vector, which must therefore outlive the store call. That is why
// the tests keep their payloads in named locals.
PeCorrosionStore::Ascan ascanOf(const std::vector<BYTE>& p) {
    return {p.data(), int(p.size())};
}

} // namespace

TEST(PeCorrosionStore, InsertKeepsTheThinnestAndDropsTheAscanOfAThickerReading) {
    Map m;
    const auto a = payload({1, 2, 3}), b = payload({7, 7, 7}), c = payload({9, 9, 9});
    EXPECT_TRUE(m.put(12.0f, false, ascanOf(a)));
    EXPECT_TRUE(m.put(9.5f, false, ascanOf(b)));
    // Taken after the second insert, so the later comparison judges the refused reading alone.
    const DWORD used = m.ascans.GetFileOffset();
    EXPECT_FALSE(m.put(11.0f, false, ascanOf(c)));
    EXPECT_EQ(m.depths(), std::vector<float>{9.5f});
    EXPECT_EQ(m.ascans.GetFileOffset(), used) << "the A-scan sent with 11.0 is dropped";
    AscanRecord* rec = m.ascans.Get(m.first()->m_AscanOffset);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->Samples()[0], 7) << "the point's record took 9.5's samples in place";
    EXPECT_EQ(m.pixel(), m.colour(9.5f));
}

TEST(PeCorrosionStore, OverwriteKeepsTheLatestAndItsColourInPlace) {
    Map m;
    const auto a = payload({1, 2, 3, 4}), b = payload({5, 6});
    EXPECT_TRUE(m.put(9.5f, true, ascanOf(a)));
    // The offset and the file's fill level are both kept: the first shows that the point still
    // refers to the same record, the second that none was appended elsewhere.
    const DWORD offset = m.first()->m_AscanOffset;
    const DWORD used = m.ascans.GetFileOffset();
    EXPECT_TRUE(m.put(11.0f, true, ascanOf(b)));
    EXPECT_EQ(m.depths(), std::vector<float>{11.0f});
    EXPECT_EQ(m.pixel(), m.colour(11.0f)) << "the deeper latest reading's colour";
    EXPECT_EQ(m.first()->m_AscanOffset, offset);
    EXPECT_EQ(m.ascans.GetFileOffset(), used) << "no new record";
    AscanRecord* rec = m.ascans.Get(offset);
    ASSERT_NE(rec, nullptr);
    // The record keeps its size of 4 although only 2 samples came. The two left over are zeroed,
    // otherwise the old 3 and 4 would trail the new 5 and 6.
    EXPECT_EQ(rec->m_NumSamples, 4u);
    const int8_t expected[] = {5, 6, 0, 0};
    EXPECT_EQ(std::memcmp(rec->Samples(), expected, 4), 0) << "min(new, old) samples, the rest zeroed";
    EXPECT_EQ(m.pixel(PE_MIN_AMP), cscan::calcPaletteIndex(40.0f, *m.context.GetAmpColourTable()));
}

TEST(PeCorrosionStore, LostSignalsOnlyFillWhatKnowsLessAndGateReadingsReplaceThem) {
    Map m;
    EXPECT_TRUE(m.put(-1.0f, false, {}, 1, PEAK_NOSIGNAL));
    EXPECT_EQ(m.pixel(), cscan::kNoSignal);
    EXPECT_TRUE(m.put(9.5f, false));
    EXPECT_EQ(m.depths(), std::vector<float>{9.5f});
    EXPECT_FALSE(m.put(-1.0f, false, {}, 1, PEAK_NOSIGNAL)) << "a lost signal does not hide a reading";
    EXPECT_EQ(m.pixel(), m.colour(9.5f));

    Map only;
    const auto a = payload({4, 4});
    // The reading goes in with PEAK_HIT, yet the stored flags are exactly PEAK_ASCAN:
    // StoreAscanOnly sets the flags itself, whatever the caller passed.
    UTFn2 r = Map::reading(0.0f);
    EXPECT_TRUE(only.store.StoreAscanOnly(r, 1, 2, ascanOf(a), false));
    EXPECT_EQ(only.first()->m_Flags, PEAK_ASCAN);
    EXPECT_EQ(only.pixel(), cscan::kEmpty) << "an A-scan alone shows nothing";
    EXPECT_TRUE(only.put(15.0f, false)) << "any gate reading replaces an A-scan-only reading";
    EXPECT_EQ(only.depths(), std::vector<float>{15.0f});
    UTFn2 late = Map::reading(0.0f);
    EXPECT_FALSE(only.store.StoreAscanOnly(late, 1, 2, ascanOf(a), false)) << "insert: the reading stays";
}

TEST(PeCorrosionStore, MultiChannelPointsKeepOneReadingPerChannel) {
    Map m(true);
    EXPECT_TRUE(m.put(9.0f, false, {}, 1));
    EXPECT_TRUE(m.put(12.0f, false, {}, 2)) << "channel 2 beside channel 1";
    // Thickness is compared within a channel: 13.0 loses to channel 2's own 12.0. The next line
    // over-writes channel 1's 9.0 with 14.0 and leaves channel 2 alone.
    EXPECT_FALSE(m.put(13.0f, false, {}, 2));
    EXPECT_TRUE(m.put(14.0f, true, {}, 1));
    std::vector<float> d = m.depths();
    // Sorted because the test does not depend on the order in which the grid returns a point's
    // readings.
    std::sort(d.begin(), d.end());
    EXPECT_EQ(d, (std::vector<float>{12.0f, 14.0f}));
    UTFn2 r = Map::reading(0.0f, 2);
    EXPECT_TRUE(m.store.StoreAscanOnly(r, 1, 2, {}, true));
    EXPECT_EQ(m.depths().size(), 2u) << "over-write: the channel's reading is replaced, not doubled";
}

TEST(PeCorrosionStore, DeleteErasesThePointsReadingsOrNothing) {
    Map m(true);
    m.put(9.0f, false, {}, 1);
    m.put(10.0f, false, {}, 2);
    // Both refused calls come first, so the successful erase also shows that they left the point's
    // readings in place.
    EXPECT_FALSE(m.store.Erase(3, 2, 1, 2)) << "a point without readings";
    EXPECT_FALSE(m.store.Erase(1, 9, 1, 2)) << "a row outside the grid";
    // One call takes away the readings of both channels.
    EXPECT_TRUE(m.store.Erase(1, 2, 1, 2));
    EXPECT_TRUE(m.depths().empty());
    EXPECT_EQ(m.pixel(), cscan::kEmpty);
}
