// The orientation sensor's requests and how its replies are read, against a scripted bridge.
#include "setora/devices/BNO055.h"

#include "outside/serino/tests/PtyDevice.h"
#include "platform/Profile.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Orders byte strings element by element (the library's ordering trips a false bounds warning of the
// optimiser on vectors of bytes).
struct BytesLess {
    // Compares up to the shorter length, then puts the shorter string first, so {0x65} sorts
    // before {0x65, 0x02}. Equal strings give false both ways round, which the map needs to find a
    // scripted request again.
    bool operator()(const Bytes& a, const Bytes& b) const {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            if (a[i] != b[i])
                return a[i] < b[i];
        }
        return a.size() < b.size();
    }
};

// A bridge that answers each request with the reply scripted for its bytes (none: -1).
class FakeBridge : public BNO055 {
public:
    // Keyed by the whole request, so a request with one byte changed finds no reply and fails.
    std::map<Bytes, Bytes, BytesLess> replies;
    // Filled before the look-up, so requests that get no reply are listed too, in the order sent.
    std::vector<Bytes> requests;

    // Takes the place of the serial exchange: the sensor's own methods build their requests and
    // come here through the virtual call, so no port is needed.
    int WriteDataWithReply(const void* request, int length, void* reply, int replyMax) override {
        if (!request || length < 0)
            return -1;
        const auto* p = static_cast<const BYTE*>(request);
        Bytes bytes(p, p + static_cast<size_t>(length));
        requests.push_back(bytes);
        auto it = replies.find(bytes);
        if (it == replies.end() || !reply)
            return -1;
        // A long reply is cut to replyMax; a short one returns its true length, which is how a
        // test makes a short reply.
        const int n = std::min(static_cast<int>(it->second.size()), replyMax);
        std::memcpy(reply, it->second.data(), static_cast<size_t>(n));
        return n;
    }
    // The replies for the five requests of a successful Init. The tests remove or change one at a
    // time to reach a particular failure code.
    void scriptHealthySensor() {
        replies[{0x5A, 0x02, 0x60, 0x0E}] = {0xFF, 0x00};
        replies[{0x55, 0x51, 0x00, 0x01}] = {0xA0};
        replies[{0x55, 0x50, 0x41, 0x01, 0x21}] = {0x01};
        replies[{0x55, 0x50, 0x42, 0x01, 0x04}] = {0x01};
        replies[{0x55, 0x50, 0x3D, 0x01, 0x0C}] = {0x01};
    }
};

TEST(BNO055, AnalogueInputIsTwoBytesHighFirst) {
    FakeBridge bridge;
    // 0x03 * 256 + 0xFF is 1023.
    bridge.replies[{0x65, 0x02}] = {0x03, 0xFF};
    EXPECT_EQ(bridge.GetAD(2), 1023);
    bridge.replies[{0x65, 0x02}] = {0x02};
    EXPECT_EQ(bridge.GetAD(2), 0); // short reply
    EXPECT_EQ(bridge.GetAD(1), 0); // no reply
}

TEST(BNO055, CalibrationStatusSplitsTheByte) {
    FakeBridge bridge;
    BYTE sys = 9, gyro = 9, accel = 9, mag = 9, raw = 9;
    // Nothing is scripted yet, so the read fails and the outputs must keep the 9 they came with.
    EXPECT_EQ(bridge.GetCalibStat(sys, gyro, accel, mag, raw), -1);
    EXPECT_EQ(sys, 9);
    // 0xE4 is 11 10 01 00 in binary, two bits for each value from the top: 3, 2, 1, 0.
    bridge.replies[{0x55, 0x51, 0x35, 0x01}] = {0xE4};
    EXPECT_EQ(bridge.GetCalibStat(sys, gyro, accel, mag, raw), 0);
    EXPECT_EQ(sys, 3);
    EXPECT_EQ(gyro, 2);
    EXPECT_EQ(accel, 1);
    EXPECT_EQ(mag, 0);
    EXPECT_EQ(raw, 0xE4);
}

TEST(BNO055, InitStepsAndTheirFailureCodes) {
    // A leftover I2CFreq setting would change the mode byte of the first request.
    QFile::remove(Profile::path());
    struct Case {
        Bytes broken; // the request whose reply is taken away
        // The first case names an empty request, which is no key of the map, so nothing is erased
        // and Init succeeds.
        int expected;
    } cases[] = {{{}, 0},
                 {{0x5A, 0x02, 0x60, 0x0E}, -1},
                 {{0x55, 0x51, 0x00, 0x01}, -2},
                 {{0x55, 0x50, 0x41, 0x01, 0x21}, -4},
                 {{0x55, 0x50, 0x42, 0x01, 0x04}, -6},
                 {{0x55, 0x50, 0x3D, 0x01, 0x0C}, -3}};
    for (const Case& c : cases) {
        FakeBridge bridge;
        bridge.scriptHealthySensor();
        bridge.replies.erase(c.broken);
        EXPECT_EQ(bridge.Init(), c.expected);
    }
    FakeBridge wrongChip;
    wrongChip.scriptHealthySensor();
    // A reply of the right length with the wrong value must fail with the same code as no reply.
    wrongChip.replies[{0x55, 0x51, 0x00, 0x01}] = {0xA1};
    EXPECT_EQ(wrongChip.Init(), -2);
    FakeBridge refused;
    refused.scriptHealthySensor();
    refused.replies[{0x55, 0x50, 0x3D, 0x01, 0x0C}] = {0x00};
    EXPECT_EQ(refused.Init(), -3);

    // The setting turns the mode byte from 0x60 into 0x30. Nothing is scripted for this bridge, so
    // Init's result is ignored and its first request is what counts.
    Profile::writeInt("BNO", "I2CFreq", 50);
    FakeBridge slow;
    slow.Init();
    ASSERT_FALSE(slow.requests.empty());
    EXPECT_EQ(slow.requests[0], (Bytes{0x5A, 0x02, 0x30, 0x0E}));
    QFile::remove(Profile::path());
    EXPECT_EQ(BNO055::ModeForFrequency(20), 0x20);
    EXPECT_EQ(BNO055::ModeForFrequency(400), 0x60);
}

TEST(BNO055, PumpDrivesAtFullSpeedThenStops) {
    FakeBridge bridge;
    // No reply is scripted, so all three writes fail, yet they are sent and the result is 1: the
    // stop at the end goes out whatever happened before it.
    EXPECT_EQ(bridge.Pump(0), 1);
    const std::vector<Bytes> backwards = {
        {0x55, 0xC8, 0x01, 0x01, 0x80}, {0x55, 0xC8, 0x00, 0x01, 253}, {0x55, 0xC8, 0x00, 0x01, 0x00}};
    EXPECT_EQ(bridge.requests, backwards);
    bridge.requests.clear();
    bridge.Pump(1);
    ASSERT_EQ(bridge.requests.size(), 3u);
    EXPECT_EQ(bridge.requests[1][4], 254);
    // The speed takes the upper six bits and the direction the lower two. Half of 63 is cut to 31,
    // giving 126; -1 comes down to speed 0 but keeps its direction bit, and 250 is held at 63.
    EXPECT_EQ(BNO055::MotorControl(50), 31 * 4 + 2);
    EXPECT_EQ(BNO055::MotorControl(-1), 1);
    EXPECT_EQ(BNO055::MotorControl(250), 63 * 4 + 2);
}

TEST(BNO055, OnAMissingPortNothingOpens) {
    BNO055 sensor;
    EXPECT_NE(sensor.Open(3), 0);
    EXPECT_FALSE(sensor.IsOpen());
    EXPECT_EQ(sensor.Init(), -1);
    EXPECT_EQ(sensor.GetAD(2), 0);
}

TEST(BNO055, ScannerIdsFromTheAnalogueInput) {
    // The cases sit on the band edges: 41 to 122 is id 0, 123 begins id 1, 695 ends id 7, and
    // readings outside 41 to 695 give -1.
    struct Case {
        int reading;
        short id;
    } cases[] = {{0, -1}, {40, -1}, {41, 0}, {122, 0}, {123, 1}, {695, 7}, {696, -1}, {1023, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(BNO055::ScannerFromAD(c.reading), c.id) << c.reading;
}

// The bridge on a pseudo-terminal linked as COM4.
class BridgeOnPort : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::remove(Profile::path());
        folder.link(4, bridge.path());
        ASSERT_EQ(sensor.Open(4), 0);
        ASSERT_TRUE(sensor.IsOpen());
    }
    void TearDown() override { QFile::remove(Profile::path()); }
    // The six bytes of the fused-angle block for angles in sixteenths of a degree.
    static QByteArray angles(int heading, int roll, int pitch) {
        // Low byte first, in two's complement: -168 is 0xFF58 and goes out as 0x58, 0xFF.
        QByteArray b;
        for (int w : {heading, roll, pitch}) {
            b.append(static_cast<char>(w & 0xFF));
            b.append(static_cast<char>((w >> 8) & 0xFF));
        }
        return b;
    }
    // Checks that the bridge has received exactly what is expected, then forgets it; an answered
    // request afterwards makes sure nothing further was on its way.
    void expectSent(const QByteArray& expected) {
        // The barrier's answer proves that the bridge has handled what was sent earlier, so a
        // stray request would stand between expected and barrier.
        const QByteArray barrier = bytes({0x65, 0x07});
        bridge.answer(barrier, bytes({0x00, 0x01}));
        EXPECT_EQ(sensor.GetAD(7), 1);
        EXPECT_EQ(bridge.received().toHex(' '), (expected + barrier).toHex(' '));
        bridge.clearReceived();
    }

    SerialFolder folder;
    PtyDevice bridge;
    BNO055 sensor;
};

TEST_F(BridgeOnPort, InitSendsTheSetUpSequence) {
    bridge.answer(bytes({0x5A, 0x02, 0x60, 0x0E}), bytes({0xFF, 0x00}));
    bridge.answer(bytes({0x55, 0x51, 0x00, 0x01}), bytes({0xA0}));
    bridge.answer(bytes({0x55, 0x50, 0x41, 0x01, 0x21}), bytes({0x01}));
    bridge.answer(bytes({0x55, 0x50, 0x42, 0x01, 0x04}), bytes({0x01}));
    bridge.answer(bytes({0x55, 0x50, 0x3D, 0x01, 0x0C}), bytes({0x01}));
    EXPECT_EQ(sensor.Init(), 0);
    expectSent(bytes({0x5A, 0x02, 0x60, 0x0E, 0x55, 0x51, 0x00, 0x01, 0x55, 0x50, 0x41, 0x01,
                      0x21, 0x55, 0x50, 0x42, 0x01, 0x04, 0x55, 0x50, 0x3D, 0x01, 0x0C}));
}

TEST_F(BridgeOnPort, ASilentBridgeFailsEveryRead) {
    EXPECT_EQ(sensor.Init(), -1);
    float h = 1, r = 2, p = 3;
    // No bytes out of six gives 0 - 6.
    EXPECT_EQ(sensor.GetInclinometer(h, r, p), -6);
    EXPECT_EQ(h, 1);
    short x = 4, y = 5, z = 6;
    EXPECT_EQ(sensor.GetAccel(x, y, z), -6);
    EXPECT_EQ(x, 4);
    // Init gave up after its first request. The other two are alike: GetAccel reads the angle
    // block too and returns its raw words.
    expectSent(bytes({0x5A, 0x02, 0x60, 0x0E, 0x55, 0x51, 0x1A, 0x06, 0x55, 0x51, 0x1A, 0x06}));
}

TEST_F(BridgeOnPort, EulerReadGivesDegreesAndRawWords) {
    const QByteArray euler = bytes({0x55, 0x51, 0x1A, 0x06});
    // 350 * 16 = 5600 sixteenths; -168 / 16 = -10.5 and 33 / 16 = 2.0625. One scripted answer
    // serves both reads below.
    bridge.answer(euler, angles(350 * 16, -168, 33));
    float h = 0, r = 0, p = 0;
    EXPECT_EQ(sensor.GetInclinometer(h, r, p), 0);
    EXPECT_FLOAT_EQ(h, 350.0f);
    EXPECT_FLOAT_EQ(r, -10.5f);
    EXPECT_FLOAT_EQ(p, 2.0625f);
    short x = 0, y = 0, z = 0;
    EXPECT_EQ(sensor.GetAccel(x, y, z), 0);
    EXPECT_EQ(x, 5600);
    EXPECT_EQ(y, -168);
    EXPECT_EQ(z, 33);
    expectSent(euler + euler);
    bridge.clearScript();
    bridge.answer(euler, angles(1, 2, 3).left(4)); // a short reply
    // 4 - 6 = -2, and the heading keeps 350 from the read before.
    EXPECT_EQ(sensor.GetInclinometer(h, r, p), -2);
    EXPECT_FLOAT_EQ(h, 350.0f);
}

TEST_F(BridgeOnPort, AnglesRunOnPastTheTurnInsteadOfJumping) {
    struct Case {
        const char* what;
        std::vector<float> raw;
        std::vector<float> unwrapped;
    };
    // From 355 to 2 the raw value drops by 353, more than half a turn, so 360 is added and the
    // step becomes +7, giving 362. From 5 to 355 it rises by 350, which becomes -10, giving -5. A
    // step of exactly 180 is taken as it is in both directions.
    const Case cases[] = {
        {"heading across 360 and back", {350, 355, 2, 8, 355}, {350, 355, 362, 368, 355}},
        {"downwards across 0", {5, 355, 340}, {5, -5, -20}},
        {"exactly half a turn keeps its sign", {10, 190, 10}, {10, 190, 10}},
    };
    const QByteArray euler = bytes({0x55, 0x51, 0x1A, 0x06});
    EXPECT_NE(sensor.Open(9), 0); // frees the bridge for a fresh sensor per case
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Unwrapping depends on the previous reading, so each case needs a sensor without one.
        BNO055 fresh;
        ASSERT_EQ(fresh.Open(4), 0);
        bridge.clearScript();
        // Queued before the reads, which take them in this order. Whole degrees survive the
        // sixteenths exactly, so the float vectors can be compared for equality.
        for (float raw : c.raw)
            bridge.answer(euler, angles(int(raw * 16), int(raw * 16), 0));
        std::vector<float> headings, rolls;
        for (size_t i = 0; i < c.raw.size(); ++i) {
            float h = 0, r = 0, p = 0;
            ASSERT_EQ(fresh.GetInclinometer(h, r, p), 0);
            headings.push_back(h);
            rolls.push_back(r);
        }
        EXPECT_EQ(headings, c.unwrapped);
        EXPECT_EQ(rolls, c.unwrapped);
    }
}

TEST_F(BridgeOnPort, SetInclinometerMakesTheGivenAnglesCurrent) {
    const QByteArray euler = bytes({0x55, 0x51, 0x1A, 0x06});
    bridge.answer(euler, angles(100 * 16, 20 * 16, 30 * 16));
    float h = 0, r = 0, p = 0;
    ASSERT_EQ(sensor.GetInclinometer(h, r, p), 0);
    bridge.clearScript();
    bridge.answer(euler, angles(110 * 16, 25 * 16, 40 * 16)); // read by SetInclinometer
    bridge.answer(euler, angles(115 * 16, 25 * 16, 45 * 16));
    float heading = 0.0f;
    // Null leaves an axis as it is. This call uses up the 110 degree answer, so the next
    // GetInclinometer sees 115.
    sensor.SetInclinometer(&heading, nullptr, nullptr);
    ASSERT_EQ(sensor.GetInclinometer(h, r, p), 0);
    EXPECT_FLOAT_EQ(h, 5.0f);  // 0 at 110, then 5 degrees on
    EXPECT_FLOAT_EQ(r, 25.0f); // left alone: it follows the readings
    EXPECT_FLOAT_EQ(p, 45.0f);

    BNO055 unread; // an axis never read takes its first reading, whatever was set
    bridge.clearScript();
    EXPECT_NE(sensor.Open(9), 0);
    ASSERT_EQ(unread.Open(4), 0);
    bridge.answer(euler, angles(200 * 16, 0, 0));
    float set = 50.0f;
    unread.SetInclinometer(&set, &set, &set);
    ASSERT_EQ(unread.GetInclinometer(h, r, p), 0);
    EXPECT_FLOAT_EQ(h, 200.0f);
}

TEST_F(BridgeOnPort, CalibrationIsStoredOnlyWhenAllOfItCame) {
    const QByteArray read = bytes({0x55, 0x51, 0x55, 0x16});
    // 22 different bytes (0x16 in the request), so a swapped or lost byte would show.
    QByteArray calib;
    for (int i = 0; i < 22; ++i)
        calib.append(static_cast<char>(0x30 + i));

    bridge.answer(read, calib.left(10));
    // 10 - 22 = -12. A partial record must leave neither the flag nor the data behind, and the
    // load then has nothing to send and returns 0.
    EXPECT_EQ(sensor.SaveCalibToIni(), -12);
    EXPECT_EQ(Profile::getInt("BNO", "CalibValid", 0), 0);
    EXPECT_FALSE(Profile::getBinary("BNO", "CalibData"));
    EXPECT_EQ(sensor.LoadCalibFromIni(), 0);
    expectSent(read); // nothing sent by the load

    bridge.clearScript();
    bridge.answer(read, calib);
    EXPECT_EQ(sensor.SaveCalibToIni(), 0);
    EXPECT_EQ(Profile::getInt("BNO", "CalibValid", 0), 1);
    EXPECT_EQ(Profile::getBinary("BNO", "CalibData").value_or(QByteArray()), calib);
    expectSent(read);

    // The write names the same register and length as the read, with 0x50 in place of 0x51, and
    // carries the record behind them.
    const QByteArray write = bytes({0x55, 0x50, 0x55, 0x16}) + calib;
    bridge.answer(write, bytes({0x01}));
    EXPECT_EQ(sensor.LoadCalibFromIni(), 1 - 22);
    expectSent(write);

    // CalibValid is still 1 from the save above, so the length of the stored data is what stops
    // the load.
    Profile::writeBinary("BNO", "CalibData", calib.left(5)); // marked valid, but not a whole record
    EXPECT_NE(sensor.LoadCalibFromIni(), 0);
    expectSent({});
}

TEST_F(BridgeOnPort, PumpRunsBackwardsAtFullSpeedThenStops) {
    for (int control : {0xFD, 0xFE, 0x00})
        bridge.answer(bytes({0x55, 0xC8, 0x00, 0x01, control}), bytes({0x01}));
    bridge.answer(bytes({0x55, 0xC8, 0x01, 0x01, 0x80}), bytes({0x01}));
    EXPECT_EQ(sensor.Pump(0), 1);
    expectSent(
        bytes({0x55, 0xC8, 0x01, 0x01, 0x80, 0x55, 0xC8, 0x00, 0x01, 0xFD, 0x55, 0xC8, 0x00, 0x01, 0x00}));
    EXPECT_EQ(sensor.Pump(1), 1);
    expectSent(
        bytes({0x55, 0xC8, 0x01, 0x01, 0x80, 0x55, 0xC8, 0x00, 0x01, 0xFE, 0x55, 0xC8, 0x00, 0x01, 0x00}));
}

TEST_F(BridgeOnPort, ScannerAndAnalogueReadsOverThePort) {
    struct Case {
        int reading;
        short id;
        int result;
    } cases[] = {{40, -1, 0}, {41, 0, 1}, {695, 7, 1}, {696, -1, 0}};
    const QByteArray ad = bytes({0x65, 0x02});
    // Queued ahead and taken in order, high byte first: 695 is 0x02, 0xB7.
    for (const Case& c : cases)
        bridge.answer(ad, bytes({c.reading >> 8, c.reading & 0xFF}));
    for (const Case& c : cases) {
        // 99 is no valid id, so the test sees that GetScanner writes -1 even when it returns 0.
        short id = 99;
        EXPECT_EQ(sensor.GetScanner(id), c.result) << c.reading;
        EXPECT_EQ(id, c.id) << c.reading;
    }
    expectSent(ad + ad + ad + ad);
}

} // namespace
