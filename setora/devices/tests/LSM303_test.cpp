// The accelerometer behind the I2C bridge on a pseudo-terminal, and its tilt angles.
#include "setora/devices/LSM303.h"

#include "outside/serino/tests/PtyDevice.h"

#include <gtest/gtest.h>

namespace {

// Builds a reply of three 16-bit values, low byte first. Masking keeps the two's complement form
// of negatives: -2 becomes FE FF.
QByteArray words(int x, int y, int z) {
    return bytes({x & 0xFF, (x >> 8) & 0xFF, y & 0xFF, (y >> 8) & 0xFF, z & 0xFF, (z >> 8) & 0xFF});
}

class AccelerometerOnPort : public ::testing::Test {
protected:
    void SetUp() override {
        folder.link(7, bridge.path());
        ASSERT_EQ(sensor.Open(7), 0);
    }
    // These three requests must match what the sensor sends byte for byte, since the scripted
    // bridge recognises a request by its bytes.
    const QByteArray setMode = bytes({0x5A, 0x02, 0x60, 0x04});
    const QByteArray control = bytes({0x55, 0x32, 0x20, 0x01, 0x37});
    const QByteArray read = bytes({0x55, 0x33, 0xA8, 0x06});

    SerialFolder folder;
    PtyDevice bridge;
    LSM303 sensor;
};

TEST_F(AccelerometerOnPort, InitSetsTheBridgeAndTheControlRegister) {
    struct Case {
        const char* what;
        QByteArray modeReply, controlReply;
        int result;
        QByteArray sent;
    };
    // Each failing step has its own code. After a wrong mode reply Init stops, so only the first 4
    // bytes are sent; a refused control write is noticed after all 9.
    const Case cases[] = {
        {"ready", bytes({0xFF, 0x00}), bytes({0x01}), 0,
         bytes({0x5A, 0x02, 0x60, 0x04, 0x55, 0x32, 0x20, 0x01, 0x37})},
        {"bridge answers wrongly", bytes({0x00, 0x00}), bytes({0x01}), -1, bytes({0x5A, 0x02, 0x60, 0x04})},
        {"control refused", bytes({0xFF, 0x00}), bytes({0x00}), -2,
         bytes({0x5A, 0x02, 0x60, 0x04, 0x55, 0x32, 0x20, 0x01, 0x37})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bridge.clearScript();
        bridge.clearReceived();
        bridge.answer(setMode, c.modeReply);
        bridge.answer(control, c.controlReply);
        EXPECT_EQ(sensor.Init(), c.result);
        EXPECT_EQ(bridge.received().toHex(' '), c.sent.toHex(' '));
    }
}

TEST_F(AccelerometerOnPort, TiltFromSmoothedAccelerations) {
    short x = 0, y = 0, z = 0;
    EXPECT_EQ(sensor.GetAccel(x, y, z), -6) << "silent bridge";
    float a = -1, b = -1, c = -1;
    // The read error is passed on unchanged and the angles are left alone, so a keeps its -1.
    EXPECT_EQ(sensor.GetInclinometer(a, b, c), -6);
    EXPECT_EQ(a, -1);

    // Two answers to the same request are used in turn, and the last one repeats: the third read,
    // by GetAccel below, gets it again.
    bridge.answer(read, words(0, 0, 1000)); // lying flat
    bridge.answer(read, words(1000, -2, 1000));
    // The first reading is taken whole, not averaged with zero. Otherwise z would stand at 500
    // here and at 750, not 1000, after the next one.
    EXPECT_EQ(sensor.GetInclinometer(a, b, c), 0);
    EXPECT_FLOAT_EQ(a, 0.0f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    EXPECT_FLOAT_EQ(c, 270.0f);
    // Smoothed: half the old and half the new value, truncated: x 500, y -1, z 1000.
    EXPECT_EQ(sensor.GetInclinometer(a, b, c), 0);
    float ea, eb, ec;
    LSM303::TiltAngles(500, -1, 1000, ea, eb, ec);
    EXPECT_FLOAT_EQ(a, ea);
    EXPECT_FLOAT_EQ(b, eb);
    EXPECT_FLOAT_EQ(c, ec);
    // A check that does not lean on TiltAngles: the arctangent of 500/1000 is 26.565 degrees, and
    // the negative tilt is brought into the turn by adding 360.
    EXPECT_NEAR(a, 360.0 - 26.565, 0.01);
    // GetAccel returns the values as read; the smoothing belongs to GetInclinometer, so x is 1000
    // here and not an average.
    EXPECT_EQ(sensor.GetAccel(x, y, z), 0);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(z, 1000);
}

TEST(LSM303, TiltAnglesLieInOneTurn) {
    struct Case {
        int x, y, z;
        float first, second, third;
    };
    // The flat position and its reverse differ by half a turn in all three angles: 0, 0, 270
    // against 180, 180, 90.
    const Case cases[] = {
        {0, 0, 1000, 0.0f, 0.0f, 270.0f},
        {0, 0, -1000, 180.0f, 180.0f, 90.0f},
        {-1000, 0, 0, 90.0f, 180.0f, 180.0f}, // Z not above 0: the sign turns over
    };
    for (const Case& c : cases) {
        float a, b, d;
        LSM303::TiltAngles(c.x, c.y, c.z, a, b, d);
        // The tolerance does not wrap around, so 359.999 would not pass for 0.
        EXPECT_NEAR(a, c.first, 0.01) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(b, c.second, 0.01) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(d, c.third, 0.01) << c.x << "," << c.y << "," << c.z;
    }
}

} // namespace
