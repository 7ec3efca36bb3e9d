// The per-record positions of a fetch while the simulated motor drives an axis: each firing reads
// the driven encoder at its own time, so a line fills evenly instead of in jumps.
#include "PodSession.h"

#include "../../motor/tests/SimAxisTableFixture.h"

using namespace std::chrono_literals;

namespace {

// Records of firings first ... last, two records per firing, with the pod's counts 7 and 9.
std::vector<PodRecord> firings(uint32_t first, uint32_t last) {
    std::vector<PodRecord> out;
    for (uint32_t s = first; s <= last; ++s)
        for (int k = 0; k < 2; ++k) {
            PodRecord r;
            r.type = PodRecord::Peak;
            r.sequence = s;
            r.countCount = 2;
            r.counts[0] = 7;
            r.counts[1] = 9;
            out.push_back(r);
        }
    return out;
}

} // namespace

using PodStampingTest = SimAxisTableTest;

TEST_F(PodStampingTest, EachFiringCarriesTheDrivenAxisPositionAtItsOwnTime) {
    table.setDriven(0, true, 1000.0);
    const auto from = t;
    ASSERT_TRUE(table.moveTo(0, 10000));
    t += 400ms; // 400 counts travelled during the fetch
    std::vector<PodRecord> records = firings(11, 14);
    PodSession::stampDrivenCounts(records, 0x3, from, t);
    const int32_t expected[] = {100, 100, 200, 200, 300, 300, 400, 400};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].counts[0], expected[i]) << "record " << i;
        EXPECT_EQ(records[i].counts[1], 9) << "an axis the motor does not drive keeps the pod's count";
    }
}

TEST_F(PodStampingTest, WithoutADrivenAxisOrWithOneOutsideTheMaskNothingChanges) {
    std::vector<PodRecord> records = firings(1, 3);
    PodSession::stampDrivenCounts(records, 0x3, t - 100ms, t);
    table.setDriven(4, true, 1000.0);
    table.setPosition(4, 555);
    PodSession::stampDrivenCounts(records, 0x3, t - 100ms, t);
    for (const PodRecord& r : records) {
        EXPECT_EQ(r.counts[0], 7);
        EXPECT_EQ(r.counts[1], 9);
    }
    // The second reported encoder is the driven one when the mask names it.
    PodSession::stampDrivenCounts(records, 0x11, t - 100ms, t);
    EXPECT_EQ(records[0].counts[0], 7);
    EXPECT_EQ(records[0].counts[1], 555);
}
