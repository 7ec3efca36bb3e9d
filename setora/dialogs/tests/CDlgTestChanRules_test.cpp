/*
 * Checks the calculations behind the channel test list without a dialog or hardware. ListPeaks
 * walks a scripted block, takes the peaks of one channel's first firing and turns each into a row
 * of six text cells, using the velocity, probe, gate and thickness of a context. AmplitudePercent
 * and FoldDepth cover single steps of that, and TestPrf the pulse rate. The cells in order are
 * channel, time, range, depth, amplitude and co-ordinates.
 */
#include "setora/dialogs/CDlgTestChanRules.h"

#include "ScriptedBlock.h"

#include "outside/corvat/CUTContext.h"

#include <gtest/gtest.h>

using namespace TestChanRules;

namespace {

// Channel 2 at 100 MHz in millimetres at 5920 m/s, a 45° receiving probe at x = 10, gate 1.
CUTContext makeContext() {
    CUTContext context;
    context.SetupDefaults(UT_CORR_MULTI_ENC);
    UTFn7* ch = context.GetChannel(2);
    ch->SetDigFreq(100.0f);
    ch->SetUnits(GATE_MM);
    ch->SetVelocity(5920.0f);
    ch->GetRxProbeInfo()->SetAngle(-45.0f);
    ch->GetRxProbeInfo()->SetOffsetX(10.0f);
    // With no shoe delay the whole measured time counts as travel in the plate, which keeps the
    // expected ranges easy to work out.
    ch->GetRxProbeInfo()->SetShoeDelay(0.0f);
    // Gate 1 gives a peak its range. The tests also count on gate 2 being absent, to see a row
    // with an empty range.
    if (!ch->GetGate(1))
        ch->AddGate(1);
    context.GetGeometry()->SetThickness(20.0f);
    return context;
}

// Gives a readable text for a missing row, so a list that is too short fails the comparison
// instead of reading past the vector. The column is not checked.
std::string cell(const std::vector<PeakRow>& rows, size_t row, int column) {
    return row < rows.size() ? rows[row].cells[column].toStdString() : std::string("<no row>");
}

} // namespace

// Eight channels would get 1000 / 8 = 125, which is raised to 200; four get 250, above their
// minimum of 20. No channels leaves the rate undivided instead of dividing by zero.
TEST(TestChanRules, SharesThePrfNotBelowTheMinimum) {
    struct Case {
        short prf;
        int channels, minimum;
        short expected;
    } cases[] = {{1000, 8, 200, 200}, {1000, 4, 20, 250}, {1000, 0, 20, 1000}, {1000, 1, 20, 1000}};
    for (const Case& c : cases)
        EXPECT_EQ(TestPrf(c.prf, c.channels, c.minimum), c.expected) << c.prf << "/" << c.channels;
}

// Full screen is 127 and the division cuts toward zero: 64 x 100 / 127 = 50.4 gives 50, and -128
// gives -100.8, cut to -100. One step either way is below one percent and shows 0.
TEST(TestChanRules, AmplitudesArePercentagesOfFullScreen) {
    const std::pair<int, int> cases[] = {{127, 100}, {-128, -100}, {0, 0}, {64, 50},
                                         {-64, -50}, {-1, 0},      {1, 0}};
    for (auto [amplitude, percent] : cases)
        EXPECT_EQ(AmplitudePercent(amplitude), percent) << amplitude;
}

// The sound bounces between the two faces. In a plate of 20, a depth of 30 is 10 past the back
// wall and so 10 from the top; 50 has turned again at 40 and is 10 down. A thickness of zero or
// less leaves the depth as it is.
TEST(TestChanRules, DepthsFoldIntoThePlate) {
    struct Case {
        double depth, thickness, expected;
    } cases[] = {
        {30, 20, 10}, {50, 20, 10}, {15, 20, 15}, {40, 20, 0},
        {70, 20, 10}, {30, 0, 30},  {30, -5, 30}, {20, 20, 20},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FoldDepth(c.depth, c.thickness), c.expected) << c.depth << " in " << c.thickness;
}

TEST(TestChanRules, ListsTheFirstFiringOfTheChannel) {
    CUTContext context = makeContext();
    ScriptedBlock block;
    block
        .peak(1, 1, 90, 100) // another channel before: passed over
        .nextFiring()
        .ascan(2, 11)
        .peak(2, 1, 127, 400)
        .peak(2, 2, -128, 650)
        .nextFiring()
        .peak(2, 1, 50, 500) // the channel's next firing: not adjacent, not listed
        .nextFiring()
        .peak(3, 1, 60, 100) // another channel after: the walk ends
        .peak(2, 1, 70, 300);
    // Starts as the opposite of what is expected, so the check proves that ListPeaks wrote it.
    bool seen = false;
    const std::vector<PeakRow> rows = ListPeaks(block, context, 2, false, &seen);
    EXPECT_TRUE(seen);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(cell(rows, 0, 0), "2");
    EXPECT_EQ(cell(rows, 0, 1), "4.00µs");
    EXPECT_EQ(cell(rows, 0, 4), "100%");
    EXPECT_EQ(cell(rows, 1, 4), "-100%");
    // 400 samples at 100 MHz: 4 µs there and back at 5.92 mm/µs is 11.84 mm of range.
    EXPECT_EQ(cell(rows, 0, 2), "11.84 mm");
    EXPECT_EQ(cell(rows, 0, 3), "8.37 mm") << "range x cos 45°";
    EXPECT_EQ(cell(rows, 0, 5), "18.4, 8.4 mm") << "x = 10 + range x sin 45°";
    EXPECT_EQ(cell(rows, 1, 0), "2");
    EXPECT_EQ(cell(rows, 1, 2), "") << "gate 2 is not one of the channel's: no range";
}

// At 1500 samples the range is 15 µs x 5.92 / 2 = 44.4 mm, so depth and surface distance are both
// 31.4. Flag 1 turns folding on: 31.4 is 11.4 past the back wall and becomes 20 - 11.4 = 8.6. The
// surface distance is not folded.
TEST(TestChanRules, CoordinatesFollowSkewAndFolding) {
    struct Case {
        float skew;
        DWORD flags;
        int time;
        const char* coords;
    } cases[] = {
        {0, 0, 400, "18.4, 8.4 mm"},
        {90, 0, 400, "1.6, 8.4 mm"}, // skewed: the surface distance is subtracted
        {0, 0, 1500, "41.4, 31.4 mm"},
        {0, 1, 1500, "41.4, 8.6 mm"}, // folded: 31.4 in a 20 plate
    };
    for (const Case& c : cases) {
        // Built anew for each case because the skew and the flags are written into it.
        CUTContext context = makeContext();
        UTFn7* ch = context.GetChannel(2);
        ch->GetRxProbeInfo()->SetSkew(c.skew);
        ch->SetFlags(c.flags);
        ScriptedBlock block;
        block.peak(2, 1, 64, c.time);
        const std::vector<PeakRow> rows = ListPeaks(block, context, 2, false, nullptr);
        EXPECT_EQ(cell(rows, 0, 5), c.coords) << c.skew << " " << c.flags << " " << c.time;
    }
}

// The first peak is the zero point and gets no row, so two peaks give one. Its amplitude is still
// its own: 80 x 100 / 127 = 62.99, cut to 62.
TEST(TestChanRules, RelativeModeListsTimesFromTheFirstPeak) {
    CUTContext context = makeContext();
    ScriptedBlock block;
    block.peak(2, 1, 100, 400).peak(2, 1, 80, 650);
    const std::vector<PeakRow> rows = ListPeaks(block, context, 2, true, nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(cell(rows, 0, 1), "2.50µs") << "250 samples at 100 MHz";
    EXPECT_EQ(cell(rows, 0, 4), "62%");
    EXPECT_EQ(cell(rows, 0, 5), "") << "no co-ordinates in relative mode";
}

// A lost record keeps its row, so the firing remains visible, but its zero time must not be turned
// into a range or a position.
TEST(TestChanRules, NoSignalFillsOnlyTheAmplitude) {
    CUTContext context = makeContext();
    ScriptedBlock block;
    block.peak(2, 1, 0, 0, QUIBO_REC_LOST);
    const std::vector<PeakRow> rows = ListPeaks(block, context, 2, false, nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(cell(rows, 0, 0), "2");
    EXPECT_EQ(cell(rows, 0, 4), "No Signal");
    for (int c : {1, 2, 3, 5})
        EXPECT_EQ(cell(rows, 0, c), "") << c;
}

// Channel 2 has a record but no peak; channel 99 has a peak but no settings to convert it with.
// Both give an empty list, and seen has to be cleared from its initial true.
TEST(TestChanRules, ABlockWithoutTheChannelOrAChannelThatDoesNotExistListsNothing) {
    CUTContext context = makeContext();
    for (int channel : {2, 99}) {
        ScriptedBlock block;
        block.peak(1, 1, 90, 100).ascan(2, 11).nextFiring().peak(99, 1, 20, 30);
        bool seen = true;
        EXPECT_TRUE(ListPeaks(block, context, channel, false, &seen).empty()) << channel;
        EXPECT_FALSE(seen) << "channel 2 has only an A-scan; the context has no channel 99";
    }
}
