// The rules of a line's end: the countdown, the raster line's name, the fast axis turned round, the
// channel title and a waveform record re-aligned with the scan axis.
#include "linescan/LineEndRules.h"

#include "outside/corvat/CUTScanAxis.h"
#include "outside/corvat/CUTTofd.h"

#include <gtest/gtest.h>

using namespace lineend;

namespace {
// Turns the steps into standard pairs, which compare with == and let a whole countdown be checked
// in one expectation.
std::vector<std::pair<QString, int>> flat(const std::vector<CountdownStep>& steps) {
    std::vector<std::pair<QString, int>> out;
    for (const auto& s : steps)
        out.push_back({s.text, s.sleepMs});
    return out;
}
} // namespace

// 1200 ms is cut into 500, 500 and 200. The text shows the whole seconds left at the start of each
// step: 1200 gives 1, while 700 and 200 give 0. A blank step without a sleep closes the list, and
// it is the only step for zero or negative times.
TEST(LineEndRules, CountdownShowsWholeSecondsEveryHalfSecond) {
    using V = std::vector<std::pair<QString, int>>;
    EXPECT_EQ(flat(Countdown(1200, "W %d")), (V{{"W 1", 500}, {"W 0", 500}, {"W 0", 200}, {" ", 0}}));
    EXPECT_EQ(flat(Countdown(0, "W %d")), (V{{" ", 0}}));
    EXPECT_EQ(flat(Countdown(-5, "W %d")), (V{{" ", 0}}));
    int total = 0;
    const auto capped = Countdown(60000, "W %d");
    for (const auto& s : capped)
        total += s.sleepMs;
    EXPECT_EQ(total, 15000) << "capped at 15 s";
    EXPECT_EQ(capped.front().text, "W 15");
}

TEST(LineEndRules, RasterLinesAreNamedForTheirSlowPosition) {
    const struct {
        const char *path, *title;
        float pos;
        const char* name;
    } cases[] = {
        {"/data/Plate(12).scn", "", 13.6f, "/data/Plate(14).scn"},
        {"/data/Plate.scn", "", 25.0f, "/data/Plate(25).scn"},
        {"", "", 13.6f, "Scan1(14)"},
        {"", "Weld*", 3.2f, "Weld(3)"},
        {"/d/(x).scn", "", 1.0f, "/d/(x)(1).scn"}, // a "(" at the start is kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(RasterLinePath(c.path, c.title, c.pos), c.name) << c.path << " / " << c.title;
}

TEST(LineEndRules, BothDirectionsSwapStartAndEndWithTheStepsSign) {
    CUTScanAxis a;
    a.SetStart(0.0f);
    a.SetEnd(100.0f);
    a.SetStepSize(1.0f);
    ReverseAxis(a);
    EXPECT_EQ(a.GetStart(), 100.0f);
    EXPECT_EQ(a.GetEnd(), 0.0f);
    EXPECT_EQ(a.GetStepSize(), -1.0f);
    // A second reversal must restore the axis exactly, so alternate lines can share one axis
    // object.
    ReverseAxis(a);
    EXPECT_EQ(a.GetStart(), 0.0f);
    EXPECT_EQ(a.GetEnd(), 100.0f);
    EXPECT_EQ(a.GetStepSize(), 1.0f);
}

TEST(LineEndRules, ChannelTitles) {
    EXPECT_EQ(ChannelTitle("Weld.scn", 3), "Weld(Chan3).scn");
    EXPECT_EQ(ChannelTitle("Scan1", 3), "Scan1(Chan3)");
    // The "*" is dropped from inside the name too, and the channel goes before the extension.
    EXPECT_EQ(ChannelTitle("We*ld.scn", 2), "Weld(Chan2).scn");
    EXPECT_EQ(ChannelTitle(".scn", 1), ".scn(Chan1)") << "a point at the start splits nothing";
}

// The count of 500 A-scans stays fixed while step and end give way. An end of 1000 makes the step
// 1000 / 500 = 2, written to both record and axis; a step of 0.5 then makes the end 500 * 0.5 =
// 250.
TEST(LineEndRules, RecordsFollowANewAxisKeepingTheirAscanCount) {
    CUTTofd r;
    r.m_NumAscans = 500;
    r.m_ScanStart = 0.0f;
    r.m_ScanEnd = 500.0f;
    r.m_ScanStep = 1.0f;
    CUTScanAxis a;
    a.SetStart(0.0f);
    a.SetEnd(1000.0f);
    a.SetStepSize(1.0f);
    AlignRecord(r, a); // a new end with the step unchanged stretches the step
    EXPECT_FLOAT_EQ(r.m_ScanStep, 2.0f);
    EXPECT_FLOAT_EQ(a.GetStepSize(), 2.0f);
    EXPECT_FLOAT_EQ(r.m_ScanEnd, 1000.0f);

    a.SetStepSize(0.5f); // a new step moves the end
    AlignRecord(r, a);
    EXPECT_FLOAT_EQ(r.m_ScanStep, 0.5f);
    EXPECT_FLOAT_EQ(r.m_ScanEnd, 250.0f);
    EXPECT_FLOAT_EQ(a.GetEnd(), 250.0f);
    // Running it again on matching values must be harmless.
    AlignRecord(r, a); // all equal: nothing changes
    EXPECT_FLOAT_EQ(a.GetEnd(), 250.0f);
    EXPECT_FLOAT_EQ(r.m_ScanStep, 0.5f);
}
