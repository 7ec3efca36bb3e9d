/*
 * Checks the rules behind the channel page without opening one: gate slots, the interface switch,
 * the function table, probe and angle sums and the stepping between channels. The larger groups
 * are tables of cases, run with EXPECT so that one failing case does not hide the next. For the
 * slot rules channelWith builds the channel and gateIds reads back what is left of it.
 */
#include <gtest/gtest.h>

#include "outside/corvat/UTFn7.h"
#include "setora/pages/CCfgChanPanRules.h"

#include <set>

using namespace ChanPanRules;

namespace {

// A channel holding the gates of the ids given; each id < 0 or > 0 with `enabled`.
UTFn7 channelWith(std::initializer_list<int> ids, bool interfaceEnabled = true) {
    UTFn7 c(1);
    for (int id : ids) {
        CUTGate* g = c.AddGate(id);
        // The flag is applied to the interface gate only; other gates keep the state AddGate gave
        // them.
        if (id == -1)
            g->Enable(interfaceEnabled);
    }
    return c;
}

std::set<int> gateIds(const UTFn7& c) {
    // A set sorts the ids, so the comparison does not depend on the order in which the gates were
    // added.
    std::set<int> ids;
    for (const auto& e : c.Gates())
        ids.insert(e.first);
    return ids;
}

} // namespace

TEST(ChanPanRules, GateSlotsFromTheChannelsGates) {
    struct Case {
        const char* what;
        std::initializer_list<int> ids;
        bool interfaceEnabled;
        GateSlots expected;
        std::set<int> kept;
    };
    // A slot holds a gate id, or 0 when empty. assignGateSlots also trims the channel: from {1, 2,
    // 3, 5} it shows 1 and 2 and removes 3 and 5. An enabled interface uses up a slot, so gate 2
    // is removed; a disabled one uses none, so gates 1 and 2 both stay.
    const Case cases[] = {
        {"one measurement gate", {-3, 1}, true, {{1, 0}}, {-3, 1}},
        {"two measurement gates", {1, 2}, true, {{1, 2}}, {1, 2}},
        {"the third measurement gate is dropped", {1, 2, 3, 5}, true, {{1, 2}}, {1, 2}},
        {"interface in slot 0, first gate in slot 1", {-1, 1}, true, {{-1, 1}}, {-1, 1}},
        {"an interface keeps only one measurement gate", {-1, 1, 2}, true, {{-1, 1}}, {-1, 1}},
        {"a disabled interface gate is not shown", {-1, 1, 2}, false, {{1, 2}}, {-1, 1, 2}},
        {"storage gates are passed over and kept", {1, 11, 2, 12}, true, {{1, 2}}, {1, 2, 11, 12}},
        {"no gates", {-3}, true, {{0, 0}}, {-3}},
    };
    for (const Case& c : cases) {
        UTFn7 channel = channelWith(c.ids, c.interfaceEnabled);
        EXPECT_EQ(assignGateSlots(channel), c.expected) << c.what;
        EXPECT_EQ(gateIds(channel), c.kept) << c.what;
    }
}

TEST(ChanPanRules, InterfaceFollowsGateOnesFunction) {
    struct Case {
        GateSlots before;
        bool gate1IsInterface;
        GateSlots after;
        bool moved;
    };
    // followInterface edits the slots in place and returns whether they changed. Turning gate 1
    // into the interface shifts {1, 0} right to {-1, 1}; turning it back shifts left and leaves 0
    // behind.
    const Case cases[] = {
        {{{1, 0}}, true, {{-1, 1}}, true},   // switching gate 1 to the interface
        {{{0, 0}}, true, {{-1, 0}}, true},   // a new interface gate with no gate yet
        {{{-1, 1}}, false, {{1, 0}}, true},  // back to a measurement gate
        {{{-1, 1}}, true, {{-1, 1}}, false}, // unchanged
        {{{1, 2}}, false, {{1, 2}}, false},
    };
    for (const Case& c : cases) {
        GateSlots s = c.before;
        EXPECT_EQ(followInterface(s, c.gate1IsInterface), c.moved);
        EXPECT_EQ(s, c.after);
    }
}

TEST(ChanPanRules, FunctionTable) {
    struct Case {
        int function;
        int type, first, second;
        bool record, iface;
    };
    // The columns are function, gate type, first and second peak, whether a threshold is recorded,
    // and whether it is the interface gate. The type 4 functions differ only in the second peak:
    // 15, 1 or 2.
    const Case cases[] = {
        {FnTofd, 3, 0, 0, false, false},         {FnRF, 3, 0, 0, false, false},
        {FnPeaks, 4, 1, 15, true, false},        {FnEchoDynamic, 4, 1, 15, true, false},
        {FnThicknessMin, 4, 1, 1, true, false},  {FnThicknessDiff, 4, 1, 2, true, false},
        {FnLossOfSignal, 5, 1, 1, false, false}, {FnInterface, 1, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        const GateWrite w = gateWrite(c.function);
        EXPECT_EQ(w.type, c.type) << c.function;
        EXPECT_EQ(w.peakFirst, c.first) << c.function;
        EXPECT_EQ(w.peakSecond, c.second) << c.function;
        EXPECT_EQ(w.recordThreshold, c.record) << c.function;
        EXPECT_EQ(w.interfaceGate, c.iface) << c.function;
    }
    // The second argument is the present unit. Of the cases tried, only peaks in unit 0 call for a
    // change.
    EXPECT_TRUE(needsDistanceUnits(FnPeaks, 0));
    EXPECT_FALSE(needsDistanceUnits(FnPeaks, 1));
    EXPECT_FALSE(needsDistanceUnits(FnRF, 0));
    EXPECT_FALSE(needsDistanceUnits(FnInterface, 0));
}

TEST(ChanPanRules, ProbesAnglesAndUnits) {
    // The size of the separation is halved around the centre: 80 / 2 gives -40 and 40. Going back,
    // a transmitter at -40 means 80.
    const ProbeOffsets o = tofdOffsets(-80);
    EXPECT_FLOAT_EQ(o.tx, -40);
    EXPECT_FLOAT_EQ(o.rx, 40);
    EXPECT_FLOAT_EQ(tofdSeparation(-40), 80);

    // With false the given skew of 30 is ignored and replaced by 180 for a negative angle or 0 for
    // a positive one. With true the 30 is kept.
    const AngleSkew fixed = storedAngle(-45, 30, false);
    EXPECT_FLOAT_EQ(fixed.angle, 45);
    EXPECT_FLOAT_EQ(fixed.skew, 180);
    EXPECT_FLOAT_EQ(storedAngle(45, 30, false).skew, 0);
    EXPECT_FLOAT_EQ(storedAngle(-45, 30, true).skew, 30);
    // The reverse of storedAngle: skew 180 turns 45 into -45, but only while both flags are false.
    EXPECT_FLOAT_EQ(shownAngle(45, 180, false, false), -45);
    EXPECT_FLOAT_EQ(shownAngle(45, 180, true, false), 45);
    EXPECT_FLOAT_EQ(shownAngle(45, 180, false, true), 45);

    EXPECT_EQ(gateDecimals(1), 1);
    EXPECT_EQ(gateDecimals(0), 2);
    EXPECT_EQ(gateDecimals(2), 2);
    EXPECT_FLOAT_EQ(offsetRange(4), 100);
    EXPECT_FLOAT_EQ(offsetRange(3), 1000);
    // Doubled percent signs, as in a printf format, come out single.
    EXPECT_EQ(editMessage("between 0%% and 100%%"), QStringLiteral("between 0% and 100%"));
}

TEST(ChanPanRules, ChannelNavigation) {
    const auto all = [](int) { return true; };
    // The arguments are the current channel, the count, the step and a test for channels that may
    // be shown. Stepping back from 1 of 3 wraps to 3.
    EXPECT_EQ(stepChannel(1, 3, -1, all), 3);
    EXPECT_EQ(stepChannel(3, 3, 1, all), 1);
    EXPECT_EQ(stepChannel(2, 3, 1, all), 3);
    // Channel 2 fails the test and is passed over.
    EXPECT_EQ(stepChannel(1, 3, 1, [](int n) { return n == 3; }), 3);
    EXPECT_EQ(stepChannel(2, 3, 1, [](int) { return false; }), 2); // a full circle changes nothing
    EXPECT_EQ(stepChannel(1, 1, 1, all), 1);

    // The second argument is the count after the deletion. From 3 with 2 left the page must fall
    // back to 2; from 2 with 2 left it stays and shows the channel that moved up.
    EXPECT_EQ(channelAfterDelete(3, 2), 2);
    EXPECT_EQ(channelAfterDelete(2, 2), 2);
    // Moves to the channel after the current one, but not past the count: 2 of 4 gives 3, and 4 of
    // 4 stays 4.
    EXPECT_EQ(channelAfterInsert(2, 4), 3);
    EXPECT_EQ(channelAfterInsert(4, 4), 4);
}
