/*
 * Tests the rules that decide when the motor stop dialog ends, on a clock moved by hand, so that
 * no test has to wait. The rules set and kill their timers through ManualTimers, and runUntil
 * jumps from one due time to the next and hands each tick to OnTimer, until that asks for the end.
 * Setup comes first, because it fixes the stall time and the tolerance. When watching, the tests
 * feed positions to CheckPosn; when driving, SetTarget and StartPolling let the poll timer read an
 * encoder callback.
 */
#include "setora/dialogs/CDlgMotorStopRules.h"

#include "outside/corvat/UTFn6.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace {

// Window timers on a clock the test steps by hand: each timer fires every period until killed, and a
// tick goes to the rules as the dialog's timer handler would pass it.
class ManualTimers : public MotorStopTimers {
public:
    // Setting a timer that is already running replaces its period and counts from now again, as
    // with a window timer. The rules depend on this to restart the stall time.
    void setTimer(UINT id, UINT ms) override { m_timers[id] = {ms, m_now + ms}; }
    void killTimer(UINT id) override { m_timers.erase(id); }
    bool running(UINT id) const { return m_timers.count(id) != 0; }
    // Throws when the timer is not running, so it also fails a test that asks for a killed timer.
    UINT period(UINT id) const { return m_timers.at(id).period; }
    long now() const { return m_now; }

    // Advances the clock to `until`, firing due timers in time order. Answers the time at which the
    // rules asked the dialog to end, or -1.
    long runUntil(long until, CDlgMotorStopRules& rules,
                  const std::function<std::optional<LONG>(int)>& encoder = {}) {
        for (;;) {
            UINT next = 0;
            // One past the end, so a timer due exactly at the end still fires and a later one does
            // not.
            long due = until + 1;
            for (const auto& [id, t] : m_timers) {
                // With a strict comparison over a map sorted by id, the lower id goes first when
                // two timers are due at the same time.
                if (t.due < due) {
                    due = t.due;
                    next = id;
                }
            }
            // 0 stands for no timer due, so the rules must not use it as a timer id.
            if (!next) {
                m_now = until;
                return -1;
            }
            m_now = due;
            // The next due time is set before the tick is passed on, because OnTimer may kill or
            // reset this timer; doing it afterwards would bring a killed timer back. A period of 0
            // counts as 1 ms, otherwise the clock would stand still and the loop could go on for
            // ever.
            m_timers[next].due = m_now + std::max<UINT>(m_timers[next].period, 1);
            if (rules.OnTimer(next, encoder, *this))
                return m_now;
        }
    }

private:
    struct Timer {
        UINT period;
        long due;
    };
    std::map<UINT, Timer> m_timers;
    long m_now = 0;
};

// An axis of 100 counts per millimetre with the given stall time.
UTFn6 axisOf(float stallSeconds, int countsPerMm = 100) {
    UTFn6 axis;
    axis.SetName(QStringLiteral("Axis1"));
    axis.SetAxisUnits(AXIS_MM);
    // Ten times the ratio over a distance of 10 gives countsPerMm again. A negative ratio goes
    // through with its sign, which the tolerance test uses.
    axis.SetCalibEncoderCounts(countsPerMm * 10);
    axis.SetCalibDistance(10.0f);
    axis.SetStall(stallSeconds);
    // A number other than 0, so that the driving test can tell that the rules ask for the axis's
    // own encoder.
    axis.SetEncoder(2);
    return axis;
}

constexpr UINT Close = CDlgMotorStopRules::CloseTimerId;
constexpr UINT Poll = CDlgMotorStopRules::PollTimerId;

TEST(MotorStopRules, ToleranceFromTheProfileInMillimetres) {
    struct Case {
        const char* text;
        int countsPerMm;
        int expected;
    };
    // The tolerance is millimetres times counts per millimetre, so 0.2 at 100 gives 20, and it is
    // not less than 5. For 1e30 the product does not fit in an int and stops at the largest one.
    const Case cases[] = {
        {"0", 100, 50},       // default 0.5 mm
        {"", 100, 50},        // missing
        {"-1", 100, 50},      // negative
        {"abc", 100, 50},     // not a number
        {"nan", 100, 50},     // not greater than 0
        {"0.2", 100, 20},     //
        {" 0.25mm", 100, 25}, // leading blanks, trailing text as atof reads it
        {"0.02", 100, 5},     // 2 counts: raised to the minimum
        {"1", -100, 100},     // made positive
        {"1e30", 100, std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        const UTFn6 axis = axisOf(1.0f, c.countsPerMm);
        EXPECT_EQ(CDlgMotorStopRules::ToleranceCounts(axis, QString::fromLatin1(c.text)), c.expected)
            << c.text;
    }
}

TEST(MotorStopRules, SetupTakesTheAxisStallTimeOrKeepsTheDefaults) {
    ManualTimers timers;
    // 1.2345 s are 1234.5 ms, which are cut, not rounded, to 1234.
    UTFn6 axis = axisOf(1.2345f);
    CDlgMotorStopRules withAxis(&axis, FALSE);
    withAxis.Setup(QStringLiteral("0"), false, timers);
    EXPECT_EQ(withAxis.GetStallTime(), 1234);
    EXPECT_EQ(withAxis.GetTolerance(), 50);

    CDlgMotorStopRules none(nullptr, TRUE);
    // Without an axis there is no scale to turn the 3 mm into counts, so the text is ignored and
    // the defaults of 1000 ms and 10 counts stay.
    none.Setup(QStringLiteral("3"), false, timers);
    EXPECT_EQ(none.GetStallTime(), 1000);
    EXPECT_EQ(none.GetTolerance(), 10);
    // With false as its second argument, Setup leaves the close timer alone; the unattended test
    // passes true and has it running from the start.
    EXPECT_FALSE(timers.running(Close));
    EXPECT_EQ(none.GetMode(), CDlgMotorStopRules::Driving);
}

// Positions fed every 250 ms by the owner's timer; answers when the dialog would end.
long watch(CDlgMotorStopRules& rules, ManualTimers& timers, const std::vector<LONG>& positions,
           std::vector<BOOL>* results = nullptr) {
    for (LONG p : positions) {
        const BOOL r = rules.CheckPosn(p, timers);
        if (results)
            results->push_back(r);
        // The run includes its last millisecond, so a close timer due at the same moment as the
        // next check fires before that check can restart it.
        const long end = timers.runUntil(timers.now() + 250, rules);
        if (end >= 0)
            return end;
    }
    // With no more positions to feed, the clock runs on long enough for a close timer that is
    // still counting to fire.
    return timers.runUntil(timers.now() + 100000, rules);
}

TEST(MotorStopRules, WatchingEndsAfterTheStallTimeWithoutAStepBeyondTheTolerance) {
    // Tolerance 5 counts (0.05 mm at 100 counts/mm), stall 1 s.
    UTFn6 axis = axisOf(1.0f);
    struct Case {
        const char* what;
        std::vector<LONG> positions;
        long endsAt;
    };
    // Each position is compared with the one before it, not with the first. Creeping 3 counts a
    // check therefore never exceeds 5, although it adds up to 9, and the dialog ends 1000 ms after
    // the first check. A step of 6 at 250 ms restarts the count, which gives 1250.
    const Case cases[] = {
        {"creeping 3 counts a check", {0, 3, 6, 9, 9, 9, 9, 9}, 1000},
        {"still from the start", {0, 0, 0, 0, 0, 0}, 1000},
        {"a step of 6 restarts the count", {0, 6, 6, 6, 6, 6, 6, 6}, 250 + 1000},
        {"moving until 500 ms", {0, 10, 20, 20, 20, 20, 20, 20, 20}, 500 + 1000},
        {"a step of exactly 5 is no movement", {0, 5, 10, 15, 20, 20}, 1000},
    };
    for (const Case& c : cases) {
        ManualTimers timers;
        CDlgMotorStopRules rules(&axis, FALSE);
        rules.Setup(QStringLiteral("0.05"), false, timers);
        ASSERT_EQ(rules.GetTolerance(), 5);
        EXPECT_FALSE(timers.running(Close)) << "the first check starts the count";
        EXPECT_EQ(watch(rules, timers, c.positions), c.endsAt) << c.what;
        EXPECT_FALSE(rules.AtDest());
    }
}

TEST(MotorStopRules, WatchingAnswersWhetherTheAxisMoved) {
    UTFn6 axis = axisOf(1.0f);
    ManualTimers timers;
    CDlgMotorStopRules rules(&axis, FALSE);
    rules.Setup(QStringLiteral("0.05"), false, timers);
    std::vector<BOOL> results;
    watch(rules, timers, {0, 100, 103, 50}, &results);
    // The first check has nothing to compare with and answers FALSE. 100 to 103 stays within the 5
    // counts, and 103 to 50 shows that a step backwards counts as movement too.
    EXPECT_EQ(results, (std::vector<BOOL>{FALSE, TRUE, FALSE, TRUE}));
}

TEST(MotorStopRules, WatchingWithoutAnAxisUsesOneSecondAndTenCounts) {
    ManualTimers timers;
    CDlgMotorStopRules rules(nullptr, FALSE);
    rules.Setup(QStringLiteral("5"), false, timers);
    // Steps of exactly 10 are within the default tolerance, so the count runs from the first
    // check. In the second run, steps of 11 are movement, and the last one, at 500 ms, restarts
    // it.
    EXPECT_EQ(watch(rules, timers, {0, 10, 20, 30, 30}), 1000);
    ManualTimers moving;
    CDlgMotorStopRules again(nullptr, FALSE);
    again.Setup(QString(), false, moving);
    EXPECT_EQ(watch(again, moving, {0, 11, 22, 22, 22, 22, 22, 22}), 500 + 1000);
}

TEST(MotorStopRules, StallTimeZeroEndsAtTheNextTick) {
    UTFn6 axis = axisOf(0.0f);
    ManualTimers timers;
    CDlgMotorStopRules rules(&axis, FALSE);
    rules.Setup(QStringLiteral("0"), false, timers);
    rules.CheckPosn(0, timers);
    ASSERT_TRUE(timers.running(Close));
    // A stall time of 0 is passed on as it is, so the timer is due at the very time it is set and
    // the end comes at 0.
    EXPECT_EQ(timers.period(Close), 0u);
    EXPECT_EQ(timers.runUntil(10, rules), 0);
}

// An encoder that moves toward target at speed counts per millisecond from the start of the clock.
struct MovingEncoder {
    // Held by reference, so each reading follows the clock as runUntil moves it.
    const ManualTimers& timers;
    LONG from;
    LONG to;
    double perMs;
    // Keeps the encoder numbers in the order they were asked for, for the test to look at
    // afterwards.
    std::vector<int> encodersAsked;
    std::optional<LONG> operator()(int encoder) {
        encodersAsked.push_back(encoder);
        const double travelled = perMs * double(timers.now());
        const double span = double(to - from);
        // Only the sizes are compared, so the speed is given as a positive number for both
        // directions. Once the way is covered, the encoder stays at its end.
        if (std::fabs(travelled) >= std::fabs(span))
            return to;
        return LONG(from + (span > 0 ? travelled : -travelled));
    }
};

TEST(MotorStopRules, DrivingPollsAtOnceThenEvery250MsAndEnds250MsAfterArrival) {
    UTFn6 axis = axisOf(1.0f);
    struct Case {
        const char* what;
        LONG from;
        double perMs;
        long endsAt;
    };
    // Target 10 mm = 1000 counts, tolerance 50 counts.
    const Case cases[] = {
        {"already there", 980, 0.0, 1 + 250},
        {"within 50 counts at 950 ms, seen by the poll at 1001", 0, 1.0, 1001 + 250},
        {"from above", 2000, 2.0, 501 + 250},
    };
    // The polls fall at 1, 251, 501, 751 and 1001 ms. At 1 count per ms the fourth poll reads 751,
    // too far from 1000, and the fifth reads 1000, so the end comes at 1251. From 2000 at 2 counts
    // per ms, the poll at 251 reads 1498 and the one at 501 reads 1000, which ends at 751.
    for (const Case& c : cases) {
        ManualTimers timers;
        CDlgMotorStopRules rules(&axis, TRUE);
        rules.Setup(QStringLiteral("0"), false, timers);
        rules.SetTarget(10.0f);
        rules.StartPolling(timers);
        EXPECT_EQ(timers.period(Poll), 1u);
        MovingEncoder encoder{timers, c.from, 1000, c.perMs, {}};
        // Passed through std::ref because std::function would otherwise copy the encoder, and the
        // numbers it was asked for would be lost with the copy.
        const long end = timers.runUntil(100000, rules, std::ref(encoder));
        EXPECT_EQ(end, c.endsAt) << c.what;
        EXPECT_TRUE(rules.AtDest()) << c.what;
        EXPECT_FALSE(timers.running(Poll)) << c.what;
        EXPECT_EQ(encoder.encodersAsked.front(), 2) << c.what;
    }
}

TEST(MotorStopRules, DrivingShowsWhereTheAxisIsAndWhereItGoes) {
    UTFn6 axis = axisOf(1.0f);
    ManualTimers timers;
    CDlgMotorStopRules rules(&axis, TRUE);
    rules.Setup(QStringLiteral("0"), false, timers);
    rules.SetTarget(12.5f);
    // While driving, TRUE means that the target is not reached yet. 345 counts are 3.45 mm, which
    // the status text shows as 3.5.
    EXPECT_TRUE(rules.CheckPosn(345, timers));
    EXPECT_EQ(rules.GetStatusText(), QStringLiteral("Driving Axis1 from 3.5mm to 12.5mm"));
    // An attended drive does not arm the close timer, so standing still does not end it.
    EXPECT_FALSE(timers.running(Close));
}

TEST(MotorStopRules, DrivingThatNeverArrivesOrCannotReadWaitsForTheOperator) {
    UTFn6 axis = axisOf(1.0f);
    struct Case {
        const char* what;
        UTFn6* axis;
        std::function<std::optional<LONG>(int)> encoder;
    };
    // An empty optional stands for an encoder that could not be read. In the last row the callback
    // itself fails the test, because without an axis there is no encoder number to ask for.
    const Case cases[] = {
        {"stuck short of the target", &axis, [](int) { return std::optional<LONG>(100); }},
        {"unreadable encoder", &axis, [](int) { return std::optional<LONG>(); }},
        {"no axis", nullptr,
         [](int) -> std::optional<LONG> {
             ADD_FAILURE() << "read without an axis";
             return 0;
         }},
    };
    for (const Case& c : cases) {
        ManualTimers timers;
        CDlgMotorStopRules rules(c.axis, TRUE);
        rules.Setup(QStringLiteral("0"), false, timers);
        // The LONG overload takes counts and the float one axis units: 1000 counts here are the
        // 10.0f of the driving test.
        rules.SetTarget(LONG(1000));
        rules.StartPolling(timers);
        // -1 after a whole minute means that the rules did not ask for an end.
        EXPECT_EQ(timers.runUntil(60000, rules, c.encoder), -1) << c.what;
        EXPECT_TRUE(timers.running(Poll)) << c.what;
        // The first poll comes after 1 ms and sets the timer to 250, even when it got no position.
        EXPECT_EQ(timers.period(Poll), 250u) << c.what;
        EXPECT_FALSE(rules.AtDest()) << c.what;
    }
}

TEST(MotorStopRules, UnattendedTheDialogEndsAfterTheStallTimeWithoutMovement) {
    UTFn6 axis = axisOf(1.0f);
    struct Case {
        const char* what;
        BOOL automatic;
        std::function<std::optional<LONG>(int)> encoder;
        long endsAt;
    };
    // The close timer runs from Setup on, so without a readable position it fires at 1000. For the
    // stuck axis the first reading, at 1 ms, starts the count again, which gives 1001; the equal
    // readings after it do not.
    const Case cases[] = {
        {"driving, stuck after the first poll", TRUE, [](int) { return std::optional<LONG>(100); }, 1 + 1000},
        {"driving, unreadable", TRUE, [](int) { return std::optional<LONG>(); }, 1000},
        {"watching, never fed", FALSE, {}, 1000},
    };
    for (const Case& c : cases) {
        ManualTimers timers;
        CDlgMotorStopRules rules(&axis, c.automatic);
        rules.Setup(QStringLiteral("0"), true, timers);
        rules.SetTarget(LONG(1000));
        if (c.automatic)
            rules.StartPolling(timers);
        EXPECT_EQ(timers.runUntil(60000, rules, c.encoder), c.endsAt) << c.what;
    }
    // Still moving: every poll that moved restarts the count, and arrival ends it as usual.
    ManualTimers timers;
    CDlgMotorStopRules rules(&axis, TRUE);
    rules.Setup(QStringLiteral("0"), true, timers);
    rules.SetTarget(LONG(1000));
    rules.StartPolling(timers);
    MovingEncoder slow{timers, 0, 1000, 0.4, {}}; // 100 counts a poll, within 50 counts at 2375 ms
    // The poll at 2251 ms reads 900, which is 100 counts short. The next one, at 2501, reads 1000
    // and starts the last 250 ms.
    EXPECT_EQ(timers.runUntil(60000, rules, std::ref(slow)), 2501 + 250);
    EXPECT_TRUE(rules.AtDest());
}

TEST(MotorStopRules, LongAndFloatTargetsAgree) {
    UTFn6 axis = axisOf(1.0f, 40);
    axis.SetAxisUnits(AXIS_INCH);
    for (LONG counts : {0L, 1016L, -2540L, 12345L}) {
        ManualTimers t1, t2;
        CDlgMotorStopRules byCounts(&axis, TRUE), byReal(&axis, TRUE);
        byCounts.Setup(QStringLiteral("0"), false, t1);
        byReal.Setup(QStringLiteral("0"), false, t2);
        byCounts.SetTarget(counts);
        // QpToReal turns the counts into axis units, so both objects get the same target by
        // different ways, here on an axis set to inches.
        byReal.SetTarget(axis.QpToReal(float(counts)));
        // 500 counts off the target first, so that the status text has two different positions to
        // compare. Then exactly on the target, where CheckPosn answers FALSE and AtDest becomes
        // true.
        byCounts.CheckPosn(counts + 500, t1);
        byReal.CheckPosn(counts + 500, t2);
        EXPECT_EQ(byCounts.GetStatusText(), byReal.GetStatusText()) << counts;
        EXPECT_EQ(byCounts.CheckPosn(counts, t1), FALSE) << counts;
        EXPECT_EQ(byReal.CheckPosn(counts, t2), FALSE) << counts;
        EXPECT_TRUE(byCounts.AtDest() && byReal.AtDest()) << counts;
    }
}

TEST(MotorStopRules, EveryKeyAndButtonStopsButScanCode2C) {
    using In = MotorStopInput;
    struct Case {
        In input;
        int scanCode;
        bool stops;
    };
    // The scan code matters for plain keys, where 0x2C does not stop the motor. The system key
    // rows do not stop it with either code, and a mouse button stops it without a code.
    const Case cases[] = {
        {In::KeyDown, 0x01, true},     // Escape
        {In::KeyDown, 0x1C, true},     // Enter
        {In::KeyDown, 0x39, true},     // space
        {In::KeyDown, 0x2C, false},    //
        {In::SysKeyDown, 0x2C, false}, //
        {In::SysKeyDown, 0x3E, false}, // system keys go on to the dialog
        {In::ButtonDown, 0, true},     //
        {In::Other, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDlgMotorStopRules::StopsOnInput(c.input, c.scanCode), c.stops) << c.scanCode;

    // X11 key codes are the PC scan codes plus 8: 9 - 8 = 1, and 52 - 8 = 44, which is 0x2C. Codes
    // outside the X11 range, such as 0 and 300, give 0.
    EXPECT_EQ(CDlgMotorStopRules::ScanCodeFromX11(9), 0x01);  // Escape
    EXPECT_EQ(CDlgMotorStopRules::ScanCodeFromX11(52), 0x2C); // the key whose scan code is 0x2C
    EXPECT_EQ(CDlgMotorStopRules::ScanCodeFromX11(0), 0);     // synthetic events carry no key code
    EXPECT_EQ(CDlgMotorStopRules::ScanCodeFromX11(300), 0);
}

} // namespace
