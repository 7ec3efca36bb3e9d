// The processing rules of the TOFD tools on real buffers: resampling, straightening a shifted lateral
// wave, removal, normalisation with its rounding and threshold, samples outside the processed area
// kept bit for bit at 16 times the rate, an allocation failing at every point, and the onset search.
#include "tofd/TofdProcessRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tofdproc;

namespace {

// An owned buffer of M A-scans of N samples made by f(a, s).
struct Scan {
    // The buffer comes from malloc because the rules may put a new one in its place when the rate
    // changes, and the destructor frees whichever is there at the end.
    Samples s;
    template <class F>
    Scan(int M, int N, F f, float freq = 100.0f) {
        s.data = static_cast<int8_t*>(std::malloc(size_t(M) * size_t(N)));
        s.samples = N;
        s.ascans = M;
        s.freq = freq;
        for (int a = 0; a < M; ++a)
            for (int i = 0; i < N; ++i)
                at(a, i) = int8_t(f(a, i));
    }
    ~Scan() { std::free(s.data); }
    // The samples of one A-scan lie next to each other. The index uses the current sample count,
    // so it stays right after doubling or halving.
    int8_t& at(int a, int i) { return s.data[size_t(a) * size_t(s.samples) + size_t(i)]; }
    std::vector<int8_t> copy() const { return std::vector<int8_t>(s.data, s.data + size_t(s.ascans) * size_t(s.samples)); }
};

// A short pulse centred on row c.
int pulse(int i, int c) {
    // Seven rows wide: 100 in the middle, 62 one row away and -90 three rows away, so the maximum
    // is unique.
    const int d = i - c;
    return d < -3 || d > 3 ? 0 : int(100 * std::cos(d * 0.9));
}

int sine(int a, int i) {
    return int(90 * std::sin(0.3 * i + 0.1 * a));
}

const Progress kNoProgress{};

} // namespace

TEST(TofdProcessRules, DoublingAndHalvingKeepTheCountAndFrequency) {
    Scan scan(3, 5, [](int a, int i) { return a * 10 + i * 3 - 7; });
    const std::vector<int8_t> before = scan.copy();
    ASSERT_TRUE(doubleRate(scan.s));
    EXPECT_EQ(scan.s.samples, 10);
    EXPECT_FLOAT_EQ(scan.s.freq, 200.0f);
    EXPECT_EQ(scan.at(0, 0), -7);
    // Each new sample is the mean of its two neighbours: A-scan 0 begins -7, -4, so -11 / 2 gives
    // -5 in between.
    EXPECT_EQ(scan.at(0, 1), (-7 + -4) / 2) << "truncated toward zero";
    EXPECT_EQ(scan.at(0, 9), scan.at(0, 8)) << "the last new sample repeats the one before";
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(doubleRate(scan.s));
    // Four doublings in all make 80 samples at 1600; four halvings must lead back to exactly 5 and
    // 100.
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(halveRate(scan.s));
    EXPECT_EQ(scan.s.samples, 5);
    EXPECT_FLOAT_EQ(scan.s.freq, 100.0f);
    Scan odd(1, 7, [](int, int i) { return i; });
    ASSERT_TRUE(halveRate(odd.s));
    EXPECT_EQ(odd.s.samples, 3) << "the last odd sample is dropped";
    // Halving averages pairs: 0..5 become 0, 2 and 4, and the seventh sample has no partner.
    EXPECT_EQ(odd.at(0, 2), (4 + 5) / 2);
}

TEST(TofdProcessRules, ShiftLineMovesOneAscanAndFillsWithZeros) {
    for (int lag : {-3, 0, 2}) {
        // No value is 0, so a zero afterwards can only be a filled sample.
        Scan scan(2, 8, [](int a, int i) { return 1 + a * 10 + i; });
        shiftLine(scan.s, lag, 1);
        for (int j = 0; j < 8; ++j) {
            // A positive lag moves later samples forward: with lag 2, sample 0 becomes 13 and the
            // last two become 0. With lag -3 the first three are zeros.
            const int want = (j + lag >= 0 && j + lag < 8) ? 11 + j + lag : 0;
            EXPECT_EQ(scan.at(1, j), want) << lag << " " << j;
            EXPECT_EQ(scan.at(0, j), 1 + j);
        }
    }
}

TEST(TofdProcessRules, StraighteningAlignsAShiftedLateralWaveToTheTrainingRow) {
    // The lateral wave wanders by A-scan; the first 10 A-scans have it at row 40.
    auto row = [](int a) { return a < 10 ? 40 : 40 + (a % 7) - 3; };
    for (int doublings : {0, 4}) {
        Scan scan(40, 128, [&](int a, int i) { return pulse(i, row(a)) + pulse(i, 100) / 2; });
        // The rectangles run over A-scans horizontally and samples vertically, with right and
        // bottom excluded: training covers A-scans 0 to 9 and rows 34 to 46.
        const WinRect training(0, 34, 10, 47), effect(0, 28, 40, 54);
        ASSERT_TRUE(straighten(scan.s, doublings, training, effect, kNoProgress));
        for (int a = 0; a < 40; ++a) {
            int peak = 0;
            for (int i = 1; i < 128; ++i)
                if (scan.at(a, i) > scan.at(a, peak))
                    peak = i;
            // Without resampling the shift is a whole number of rows and must be exact. Averaging
            // on the way back from 16 times the rate may move the peak by one row.
            EXPECT_NEAR(peak, 40, doublings ? 1 : 0) << "A-scan " << a << " doublings " << doublings;
        }
    }
}

TEST(TofdProcessRules, TheWorkersGiveTheSameResultAsOneAscanAtATime) {
    auto wave = [](int a, int i) { return pulse(i, 30 + (a * 5) % 9) + (a * 13 + i * 7) % 7 - 3; };
    const WinRect training(0, 24, 6, 40);
    Scan all(48, 96, wave);
    ASSERT_TRUE(straighten(all.s, 4, training, WinRect(6, 20, 48, 50), kNoProgress));
    // The effect area is narrowed to one A-scan at a time, starting after the training ones. An
    // A-scan's result may depend only on itself and the training area, so scratch data shared
    // between workers would show up as a difference.
    for (int a = 6; a < 48; ++a) {
        Scan one(48, 96, wave);
        ASSERT_TRUE(straighten(one.s, 4, training, WinRect(a, 20, a + 1, 50), kNoProgress));
        ASSERT_EQ(std::memcmp(&one.at(a, 0), &all.at(a, 0), 96), 0) << "A-scan " << a;
    }
}

TEST(TofdProcessRules, OutsideTheProcessedAreaEverySampleStaysBitForBit) {
    struct Case {
        const char* name;
        int op;
    };
    for (const Case& c : std::vector<Case>{{"straighten", 0}, {"removal", 1}, {"normalisation", 2}}) {
        Scan scan(30, 64, sine);
        const std::vector<int8_t> before = scan.copy();
        const WinRect training(2, 10, 8, 20), effect(12, 5, 20, 40);
        int unmatched = 0;
        bool ok = c.op == 0   ? straighten(scan.s, 4, training, effect, kNoProgress)
                  : c.op == 1 ? removeStraight(scan.s, 4, training, effect, kNoProgress)
                              : normalise(scan.s, 4, training, WinRect(12, 0, 20, 64), 3, 5, &unmatched, kNoProgress);
        ASSERT_TRUE(ok) << c.name;
        int changed = 0;
        for (int a = 0; a < 30; ++a) {
            for (int i = 0; i < 64; ++i) {
                // Straightening and normalisation change whole A-scans, 12 to 19. Removal changes
                // only the rows of the training area, 10 to 19, although its effect area reaches
                // from 5 to 39.
                const bool acted = a >= 12 && a < 20 && (c.op != 1 || (i >= 10 && i < 20));
                const int8_t was = before[size_t(a) * 64 + size_t(i)];
                if (!acted)
                    ASSERT_EQ(scan.at(a, i), was) << c.name << " " << a << "," << i;
                else
                    changed += scan.at(a, i) != was;
            }
        }
        // Guards against an operation that passes the check above by doing nothing.
        EXPECT_GT(changed, 0) << c.name;
        EXPECT_EQ(scan.s.samples, 64);
        EXPECT_FLOAT_EQ(scan.s.freq, 100.0f);
    }
}

TEST(TofdProcessRules, RemovalOfAnEqualReferenceLeavesZerosAndClamps) {
    Scan equal(6, 16, [](int, int i) { return i * 5 - 30; });
    // All A-scans are equal, so the reference equals each of them and the difference is 0 inside
    // rows 2 to 11.
    ASSERT_TRUE(removeStraight(equal.s, 0, WinRect(0, 2, 6, 12), WinRect(0, 2, 6, 12), kNoProgress));
    for (int a = 0; a < 6; ++a)
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(equal.at(a, i), (i >= 2 && i < 12) ? 0 : i * 5 - 30);
    // Reference +100 (A-scans 0..1) taken from -100 and +127 samples: limited to -128, then 27.
    Scan clamp(4, 4, [](int a, int) { return a < 2 ? 100 : (a == 2 ? -100 : 127); });
    ASSERT_TRUE(removeStraight(clamp.s, 0, WinRect(0, 0, 2, 4), WinRect(2, 0, 4, 4), kNoProgress));
    EXPECT_EQ(clamp.at(2, 0), -128);
    EXPECT_EQ(clamp.at(3, 0), 27);
}

TEST(TofdProcessRules, NormalisationModesRoundingAndThreshold) {
    // Halves are rounded away from zero, and the result is then limited to the range of a signed
    // byte.
    EXPECT_EQ(roundSample(-2.5f), -3);
    EXPECT_EQ(roundSample(2.5f), 3);
    EXPECT_EQ(roundSample(300.0f), 127);
    EXPECT_EQ(roundSample(-300.0f), -128);
    // Reference A-scans 0..1 peak at +40/-40; A-scan 2 at +20/-10, so each mode has its own factor.
    struct Case {
        int mode;
        int8_t sample; // A-scan 2, row 0 (value 20) after normalisation
    };
    // Mode 1 compares the positive peaks, 40 / 20 = 2, so 20 becomes 40. Mode 2 compares the
    // negative ones, 40 / 10 = 4, giving 80. Mode 3 takes the larger magnitude, again 40 / 20.
    for (const Case& c : std::vector<Case>{{0, 0}, {1, 40}, {2, 80}, {3, 40}}) {
        Scan scan(3, 4, [](int a, int i) {
            if (a < 2)
                return i == 0 ? 40 : (i == 1 ? -40 : 0);
            return i == 0 ? 20 : (i == 1 ? -10 : 0);
        });
        // Starts at -1 so that a count of 0 can only have been written by the call.
        int unmatched = -1;
        ASSERT_TRUE(normalise(scan.s, 0, WinRect(0, 0, 2, 4), WinRect(2, 0, 3, 4), c.mode, 1, &unmatched, kNoProgress));
        if (c.mode == 0) {
            // Average: reference mean 0 and A-scan mean 2 -> below the threshold, unscaled.
            EXPECT_EQ(unmatched, 1);
            EXPECT_EQ(scan.at(2, 0), 20);
        } else {
            EXPECT_EQ(unmatched, 0) << c.mode;
            EXPECT_EQ(scan.at(2, 0), c.sample) << c.mode;
        }
    }
    // A threshold above every level: nothing changes, every effect A-scan is unmatched.
    Scan scan(10, 8, sine);
    const std::vector<int8_t> before = scan.copy();
    int unmatched = 0;
    // The sine stays within 90, so no level reaches 100. A-scans 0 to 3 lie in both areas and are
    // counted as well.
    ASSERT_TRUE(normalise(scan.s, 0, WinRect(0, 0, 4, 8), WinRect(0, 0, 10, 8), 3, 100, &unmatched, kNoProgress));
    EXPECT_EQ(unmatched, 10);
    EXPECT_EQ(scan.copy(), before);
}

TEST(TofdProcessRules, AFailedAllocationAtAnyPointLeavesTheScanAsItWas) {
    for (int op = 0; op < 3; ++op) {
        // Each round lets one later allocation fail, until the operation succeeds because it needs
        // fewer than that. Every allocation it makes has then failed once.
        for (int fail = 1;; ++fail) {
            Scan scan(16, 32, sine);
            const std::vector<int8_t> before = scan.copy();
            int calls = 0;
            setAllocator([&](size_t bytes) { return ++calls == fail ? nullptr : std::malloc(bytes); });
            int unmatched = 0;
            const WinRect training(0, 4, 4, 12), effect(0, 2, 16, 20);
            const bool ok = op == 0   ? straighten(scan.s, 4, training, effect, kNoProgress)
                            : op == 1 ? removeStraight(scan.s, 4, training, effect, kNoProgress)
                                      : normalise(scan.s, 4, training, effect, 1, 1, &unmatched, kNoProgress);
            // The allocator refers to variables of this round, so it is reset before they
            // disappear.
            setAllocator({});
            if (ok) {
                // Success in the first round would mean that the operation did not allocate
                // through the hook at all.
                EXPECT_GT(fail, 1) << "op " << op;
                break;
            }
            // The copy has the length given by the current sample count, so a scan left at a
            // higher rate fails here too.
            EXPECT_EQ(scan.copy(), before) << "op " << op << " allocation " << fail;
            EXPECT_EQ(scan.s.samples, 32);
            EXPECT_FLOAT_EQ(scan.s.freq, 100.0f);
        }
    }
    Scan scan(2, 4, sine);
    setAllocator([](size_t) { return nullptr; });
    EXPECT_FALSE(doubleRate(scan.s));
    EXPECT_FALSE(halveRate(scan.s));
    setAllocator({});
    EXPECT_EQ(scan.s.samples, 4);
}

TEST(TofdProcessRules, OnsetSearchFindsTheLateralWaveAndTheBackWall) {
    // 100 MHz, 100 ns pulses (5 MHz): P = 20, W = 30. A lateral wave at 200, a back wall at 600.
    auto burst = [](int i, int start, int amp) {
        // 0.314 is about 2 pi / 20, so a burst is three periods of 20 samples.
        return i >= start && i < start + 60 ? int(amp * std::sin((i - start) * 0.314)) : 0;
    };
    Scan scan(20, 1024, [&](int, int i) { return burst(i, 200, 30) + burst(i, 600, 110); });
    // The lateral wave is much weaker than the back wall, 30 against 110, so this search must not
    // simply take the strongest signal.
    const int lateral = findSignalOnset(scan.s, 100, true);
    const int back = findSignalOnset(scan.s, 100, false);
    EXPECT_NEAR(lateral, 200, 30);
    EXPECT_NEAR(back, 600, 30);
    Scan flat(4, 256, [](int, int) { return 0; });
    // A scan without any signal has no onset, which is reported as -1 and not as sample 0.
    EXPECT_EQ(findSignalOnset(flat.s, 0, true), -1);
}
