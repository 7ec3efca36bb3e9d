// The orientation sensor's requests and how its replies are read, against a scripted bridge.
#include "setora/devices/BNO055.h"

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
    std::map<Bytes, Bytes, BytesLess> replies;
    std::vector<Bytes> requests;

    int WriteDataWithReply(const void* request, int length, void* reply, int replyMax) override {
        if (!request || length < 0)
            return -1;
        const auto* p = static_cast<const BYTE*>(request);
        Bytes bytes(p, p + static_cast<size_t>(length));
        requests.push_back(bytes);
        auto it = replies.find(bytes);
        if (it == replies.end() || !reply)
            return -1;
        const int n = std::min(static_cast<int>(it->second.size()), replyMax);
        std::memcpy(reply, it->second.data(), static_cast<size_t>(n));
        return n;
    }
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
    bridge.replies[{0x65, 0x02}] = {0x03, 0xFF};
    EXPECT_EQ(bridge.GetAD(2), 1023);
    bridge.replies[{0x65, 0x02}] = {0x02};
    EXPECT_EQ(bridge.GetAD(2), 0); // short reply
    EXPECT_EQ(bridge.GetAD(1), 0); // no reply
}

TEST(BNO055, CalibrationStatusSplitsTheByte) {
    FakeBridge bridge;
    BYTE sys = 9, gyro = 9, accel = 9, mag = 9, raw = 9;
    EXPECT_EQ(bridge.GetCalibStat(sys, gyro, accel, mag, raw), -1);
    EXPECT_EQ(sys, 9);
    bridge.replies[{0x55, 0x51, 0x35, 0x01}] = {0xE4};
    EXPECT_EQ(bridge.GetCalibStat(sys, gyro, accel, mag, raw), 0);
    EXPECT_EQ(sys, 3);
    EXPECT_EQ(gyro, 2);
    EXPECT_EQ(accel, 1);
    EXPECT_EQ(mag, 0);
    EXPECT_EQ(raw, 0xE4);
}

TEST(BNO055, InitStepsAndTheirFailureCodes) {
    QFile::remove(Profile::path());
    struct Case {
        Bytes broken; // the request whose reply is taken away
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
    wrongChip.replies[{0x55, 0x51, 0x00, 0x01}] = {0xA1};
    EXPECT_EQ(wrongChip.Init(), -2);
    FakeBridge refused;
    refused.scriptHealthySensor();
    refused.replies[{0x55, 0x50, 0x3D, 0x01, 0x0C}] = {0x00};
    EXPECT_EQ(refused.Init(), -3);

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
    EXPECT_EQ(bridge.Pump(0), 1);
    const std::vector<Bytes> backwards = {
        {0x55, 0xC8, 0x01, 0x01, 0x80}, {0x55, 0xC8, 0x00, 0x01, 253}, {0x55, 0xC8, 0x00, 0x01, 0x00}};
    EXPECT_EQ(bridge.requests, backwards);
    bridge.requests.clear();
    bridge.Pump(1);
    ASSERT_EQ(bridge.requests.size(), 3u);
    EXPECT_EQ(bridge.requests[1][4], 254);
    EXPECT_EQ(BNO055::MotorControl(50), 31 * 4 + 2);
    EXPECT_EQ(BNO055::MotorControl(-1), 1);
    EXPECT_EQ(BNO055::MotorControl(250), 63 * 4 + 2);
}

TEST(BNO055, WithoutASerialLayerNothingOpens) {
    BNO055 sensor;
    EXPECT_NE(sensor.Open(3), 0);
    EXPECT_FALSE(sensor.IsOpen());
    EXPECT_EQ(sensor.Init(), -1);
    EXPECT_EQ(sensor.GetAD(2), 0);
}

} // namespace
