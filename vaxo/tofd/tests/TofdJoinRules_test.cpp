// Joining two TOFD scans and the segment ends of a split: offsets, merged sizes, zero fill, the first
// sample time, scan end, gate and depth range, the refusals, and the segment table of both modes.
#include "tofd/TofdJoinRules.h"
#include "tofd/TofdProcessRules.h"

#include "outside/corvat/CUTScanAxis.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/corvat/UTFn7.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A record of n A-scans of m samples: sample (c, r) = base + c * 10 + r (never 0).
void fill(CUTTofd& t, int n, int m, int base) {
    ASSERT_TRUE(t.AllocSamples(n, m));
    for (int c = 0; c < n; ++c)
        for (int r = 0; r < m; ++r)
            t.m_pData[c * m + r] = int8_t(base + c * 10 + r);
}

int8_t at(const CUTTofd& t, int c, int r) {
    return t.m_pData[int64_t(c) * t.m_NumSamples + r];
}

TEST(TofdJoin, AlignsTheDatumRowsAndFillsTheRestWithZero) {
    CUTTofd a, b;
    fill(a, 5, 4, 1);   // A: 5 A-scans of 4 samples
    fill(b, 6, 3, -60); // B: 6 A-scans of 3 samples
    a.m_DigFreq = 50.0f;
    a.m_FirstSampleTime = 10.0f;
    a.m_ScanStart = 2.0f;
    a.m_ScanStep = 0.5f;
    // Datum at A (2, 1) and B (3, 2): A moves down by 1, B stays.
    ASSERT_EQ(tofdjoin::JoinBuffers(a, b, QPoint(2, 1), QPoint(3, 2), nullptr, nullptr),
              tofdjoin::JoinResult::Joined);
    // M = max(4 + 1, 3 + 0) = 5; N = 2 + 1 + 6 - 3 = 6.
    EXPECT_EQ(a.m_NumSamples, 5);
    EXPECT_EQ(a.m_NumAscans, 6);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(at(a, c, 0), 0) << c;
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(at(a, c, r + 1), int8_t(1 + c * 10 + r)) << c << "," << r;
    }
    for (int c = 3; c < 6; ++c) {
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(at(a, c, r), int8_t(-60 + c * 10 + r)) << c << "," << r;
        EXPECT_EQ(at(a, c, 3), 0);
        EXPECT_EQ(at(a, c, 4), 0);
    }
    // The datum rows meet: A's row 1 and B's row 2 are output row 2.
    EXPECT_EQ(at(a, 2, 2), int8_t(1 + 20 + 1));
    EXPECT_EQ(at(a, 3, 2), int8_t(-60 + 30 + 2));
    EXPECT_FLOAT_EQ(a.m_FirstSampleTime, 10.0f - 1.0f / 50.0f);
    EXPECT_FLOAT_EQ(a.m_ScanStart, 2.0f);
    EXPECT_FLOAT_EQ(a.m_ScanEnd, 0.5f * 6 + 2.0f);
    EXPECT_FLOAT_EQ(a.m_ScanStep, 0.5f);
}

TEST(TofdJoin, ADatumInTheLastAscanOfBCopiesOneAscanAndBShiftsWhenItsRowIsSmaller) {
    CUTTofd a, b;
    fill(a, 4, 3, 1);
    fill(b, 5, 3, 2);
    a.m_FirstSampleTime = 7.0f;
    ASSERT_EQ(tofdjoin::JoinBuffers(a, b, QPoint(1, 2), QPoint(4, 0), nullptr, nullptr),
              tofdjoin::JoinResult::Joined);
    EXPECT_EQ(a.m_NumAscans, 3);
    EXPECT_EQ(a.m_NumSamples, 5);
    EXPECT_EQ(at(a, 2, 2), int8_t(2 + 40));
    EXPECT_EQ(at(a, 2, 0), 0);
    // A was not shifted: its first sample time stays.
    EXPECT_FLOAT_EQ(a.m_FirstSampleTime, 7.0f);
    EXPECT_EQ(at(a, 1, 0), int8_t(1 + 10));
}

TEST(TofdJoin, DatumCellsAreClampedToTheirScans) {
    CUTTofd a, b;
    fill(a, 4, 3, 1);
    fill(b, 5, 3, 2);
    ASSERT_EQ(tofdjoin::JoinBuffers(a, b, QPoint(99, -4), QPoint(-3, 50), nullptr, nullptr),
              tofdjoin::JoinResult::Joined);
    // A to its last A-scan (4), B from its first (5): 9 A-scans; rows 0 and 2 meet.
    EXPECT_EQ(a.m_NumAscans, 9);
    EXPECT_EQ(a.m_NumSamples, 5);
}

TEST(TofdJoin, MovesGateOneAndRemapsAKnownDepthRangeAsAPartialSaveDoes) {
    CUTTofd a, b;
    fill(a, 3, 10, 1);
    fill(b, 3, 10, 1);
    a.m_ProcessFlags = TOFD_DEPTH_KNOWN;
    a.m_DepthStart = 5.0f;
    a.m_DepthEnd = 25.0f;
    UTFn7 channel;
    CUTGate* gate = channel.AddGate(1);
    ASSERT_NE(gate, nullptr);
    gate->SetGateStart(10.0f);
    CUTScanAxis axis;
    axis.SetStepSize(1.0f);
    ASSERT_EQ(tofdjoin::JoinBuffers(a, b, QPoint(1, 2), QPoint(0, 4), &channel, &axis),
              tofdjoin::JoinResult::Joined);
    // A moved down 2 rows of its 10: the range starts 2 rows earlier and reaches 12 rows on.
    EXPECT_EQ(a.m_NumSamples, 12);
    EXPECT_FLOAT_EQ(a.m_DepthStart, 5.0f - 20.0f * 2 / 10);
    EXPECT_FLOAT_EQ(a.m_DepthEnd, 5.0f + 20.0f * 10 / 10);
    EXPECT_FLOAT_EQ(gate->GetGateStart(), 10.0f - gate->ClkToUnit(2.0f, FALSE));
    EXPECT_FLOAT_EQ(gate->GetGateWidth(), gate->ClkToUnit(12.0f, FALSE));
    EXPECT_EQ(axis.GetNumBins(), 5);
    EXPECT_FLOAT_EQ(axis.GetEnd(), a.m_ScanEnd);
}

TEST(TofdJoin, RefusalsChangeNothing) {
    CUTTofd a, b;
    fill(a, 4, 3, 1);
    fill(b, 4, 3, 2);
    const std::vector<int8_t> before(a.m_pData, a.m_pData + 12);
    tofdproc::setAllocator([](size_t) -> void* { return nullptr; });
    EXPECT_EQ(tofdjoin::JoinBuffers(a, b, QPoint(1, 1), QPoint(1, 1), nullptr, nullptr),
              tofdjoin::JoinResult::OutOfMemory);
    tofdproc::setAllocator({});
    EXPECT_EQ(a.m_NumAscans, 4);
    EXPECT_EQ(std::vector<int8_t>(a.m_pData, a.m_pData + 12), before);

    // A result past the data model's limit is refused before anything is allocated: the sizes are
    // computed in 64 bits.
    CUTTofd tall;
    tall.m_NumSamples = 1 << 20;
    tall.m_NumAscans = 4096;
    tall.m_pData = reinterpret_cast<int8_t*>(1);
    const tofdjoin::JoinSize s = tofdjoin::JoinedSize(tall, tall, QPoint(4095, 0), QPoint(0, 0));
    EXPECT_EQ(s.samples * s.ascans, int64_t(1 << 20) * 8192);
    EXPECT_GT(s.samples * s.ascans, kUTMaxTofdSamples);
    EXPECT_EQ(tofdjoin::JoinBuffers(tall, tall, QPoint(4095, 0), QPoint(0, 0), nullptr, nullptr),
              tofdjoin::JoinResult::TooLarge);
    tall.m_pData = nullptr;

    CUTTofd empty;
    EXPECT_EQ(tofdjoin::JoinBuffers(empty, b, QPoint(0, 0), QPoint(0, 0), nullptr, nullptr),
              tofdjoin::JoinResult::NoScan);
}

TEST(TofdSplit, SegmentEnds) {
    struct {
        bool distance;
        int count, n;
        float step, start, size;
        std::vector<int> ends;
    } const cases[] = {
        {false, 3, 100, 1.0f, 0.0f, 0.0f, {33, 66, 100}},
        {false, 2, 7, 1.0f, 0.0f, 0.0f, {3, 7}},
        // More segments than A-scans: one A-scan each, none empty.
        {false, 5, 3, 1.0f, 0.0f, 0.0f, {1, 2, 3}},
        // Distance: 10 mm pieces of a 0.5 mm step.
        {true, 0, 45, 0.5f, 3.0f, 10.0f, {20, 40, 45}},
        // Larger than the scan: one piece.
        {true, 0, 30, 1.0f, 0.0f, 500.0f, {30}},
        // A scan that never advances: one piece.
        {true, 0, 12, 0.0f, 5.0f, 1.0f, {12}},
    };
    for (const auto& c : cases) {
        std::vector<int> ends;
        int start = 0;
        for (int k = 0; start < c.n && k < 200; ++k) {
            start = tofdjoin::SegmentEnd(c.distance, k, c.count, c.n, start, c.step, c.start, c.size);
            ends.push_back(start);
        }
        EXPECT_EQ(ends, c.ends) << c.distance << " " << c.count << " " << c.n;
    }
}

} // namespace
