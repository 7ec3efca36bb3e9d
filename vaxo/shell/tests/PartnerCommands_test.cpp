// The partner command table: each code's effect and reply, blocks of the wrong shape, the
// orientation sensor's commands against a fake sensor.
#include "shell/PartnerCommands.h"

#include "setora/devices/BNO055.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands in for the orientation sensor. A test sets the values it hands back, and the counters and
// the pumps list show which calls reached it, so a test can also prove that a refused command left
// it alone.
class FakeSensor : public BNO055 {
public:
    int raw = 0;
    int adReads = 0;
    int calibResult = 0;
    // 0xE4 is 11 10 01 00 in binary, so the four two-bit fields come out as 3, 2, 1 and 0. As all
    // four differ, two swapped fields would show up in the message text.
    BYTE calib = 0xE4;
    std::vector<int> pumps;
    int inits = 0;
    // Only channel 2 yields the set value. A read of another channel gets -1, which would spoil
    // the expected results.
    int GetAD(int channel) override {
        ++adReads;
        return channel == 2 ? raw : -1;
    }
    int GetCalibStat(BYTE& sys, BYTE& gyro, BYTE& accel, BYTE& mag, BYTE& status) override {
        sys = calib >> 6;
        gyro = (calib >> 4) & 3;
        accel = (calib >> 2) & 3;
        mag = calib & 3;
        status = calib;
        return calibResult;
    }
    int Pump(int on) override {
        pumps.push_back(on);
        return 1;
    }
    int Init() override {
        ++inits;
        return 0;
    }
};

// Records what the command table asks of the program. The flags and the sensor are set by the
// test; sensor is not owned, and null means that none is fitted.
class Host : public PartnerCommandHost {
public:
    BOOL scanning = FALSE;
    BOOL offline = FALSE;
    BOOL tubeGrid = FALSE;
    BNO055* sensor = nullptr;
    std::vector<QString> opened;
    int fronts = 0;
    int scans = 0;
    BOOL GetScanningFlag() const override { return scanning; }
    BOOL IsOffline() const override { return offline; }
    void SetTubeGrid(BOOL on) override { tubeGrid = on; }
    BNO055* GetBNO055() const override { return sensor; }
    void OpenDocumentFile(const QString& path) override { opened.push_back(path); }
    void BringWindowToFront() override { ++fronts; }
    void OnScan() override { ++scans; }
};

// strncpy stops one byte short of the field and pads a shorter path with NULs, so the short paths
// used here end properly.
CopyDataBlock block(const char* path, int32_t word4 = 0) {
    CopyDataBlock b;
    b.nCode = 999; // the code of the message counts, not this
    b.nReserved1 = word4;
    std::strncpy(b.szPath, path, sizeof b.szPath - 1);
    return b;
}

class PartnerCommandsTest : public ::testing::Test {
protected:
    // The old message box records must go first, because the calibration test counts its boxes and
    // reads them by index. The responder answers OK, so no box waits for a user.
    void SetUp() override {
        clearMessageBoxCalls();
        setMessageBoxResponder([](const MessageBoxCall&) { return IDOK; });
    }
    void TearDown() override { setMessageBoxResponder({}); }
    LRESULT send(DWORD code, HPARTNER from = 7) { return commands.OnCopyData(from, code, nullptr, 0); }
    LRESULT send(DWORD code, const CopyDataBlock& b, HPARTNER from = 7) {
        return commands.OnCopyData(from, code, &b, sizeof b);
    }
    Host host;
    // Takes host by reference, so host has to stay declared before it: built first and destroyed
    // last.
    PartnerCommands commands{host};
};

// An accepted code is answered with 0x40000000 plus the code: 19747 is 0x4D23, giving 0x40004D23.
// The exception is 19741, which shares the reply of 19740. No sensor is set here, so 19750 to
// 19752 must also cope with a null one.
TEST_F(PartnerCommandsTest, RepliesOfTheSimpleCodes) {
    struct Case {
        DWORD code;
        LRESULT reply;
    } cases[] = {{19740, 0x40004D1C}, {19741, 0x40004D1C}, {19747, 0x40004D23}, {19750, 0x40004D26},
                 {19751, 0x40004D27}, {19752, 0x40004D28}, {19742, 0},          {19744, 0},
                 {19746, 0},          {19739, 0},          {19753, 0},          {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(send(c.code), c.reply) << c.code;
}

// Offline, 19740 still switches the tube grid on, but it returns 0 and does not remember the
// sender. Only a remembered sender becomes m_hPartnerWnd, and a later accepted one replaces it.
TEST_F(PartnerCommandsTest, TubeGridAndThePartnerWindow) {
    host.offline = TRUE;
    EXPECT_EQ(send(19740, 5), 0);
    EXPECT_TRUE(host.tubeGrid);
    EXPECT_EQ(commands.m_hPartnerWnd, 0u);
    EXPECT_EQ(send(19741, 6), 0x40004D1C); // in any mode
    EXPECT_EQ(commands.m_hPartnerWnd, 6u);
    host.offline = FALSE;
    EXPECT_EQ(send(19740, 8), 0x40004D1C);
    EXPECT_EQ(commands.m_hPartnerWnd, 8u);

    commands.PartnerGone(6); // another connection: the partner stays
    EXPECT_EQ(commands.m_hPartnerWnd, 8u);
    commands.PartnerGone(8);
    EXPECT_EQ(commands.m_hPartnerWnd, 0u);
}

TEST_F(PartnerCommandsTest, OpenKeepsTheBlockAndOpensItsPathAlsoWhileScanning) {
    host.scanning = TRUE;
    EXPECT_EQ(send(19743, block("/data/a.scn", 42)), 0x40004D1F);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0], "/data/a.scn");
    EXPECT_EQ(commands.m_CopyData.nReserved1, 42);
    EXPECT_EQ(host.scans, 0);
}

// A refusal carries 0x80000000 plus the code in place of 0x40000000. In neither case is a document
// opened by the command itself; the path is only kept in m_CopyData.
TEST_F(PartnerCommandsTest, OpenAndScanStartsAScanUnlessOneRuns) {
    EXPECT_EQ(send(19745, block("/data/first.scn")), 0x40004D21);
    EXPECT_EQ(host.fronts, 1);
    EXPECT_EQ(host.scans, 1);
    EXPECT_TRUE(host.opened.empty());

    host.scanning = TRUE;
    EXPECT_EQ(send(19745, block("/data/second.scn")), 0x80004D21);
    EXPECT_EQ(host.scans, 1);
    EXPECT_EQ(host.fronts, 1);
    EXPECT_EQ(commands.m_CopyData.path(), "/data/second.scn"); // replaced all the same
}

// Four shapes are refused for both codes: no block, a path without a NUL, one byte too few and one
// byte too many. A good block is stored first, so that the test can show that a refused one does
// not overwrite it.
TEST_F(PartnerCommandsTest, BlocksOfTheWrongShapeGetDefaultProcessing) {
    const CopyDataBlock kept = block("/data/kept.scn", 1);
    ASSERT_EQ(send(19743, kept), 0x40004D1F);
    host.opened.clear();

    CopyDataBlock noNul;
    std::memset(noNul.szPath, 'a', sizeof noNul.szPath);
    std::vector<char> longer(1041, 0);
    for (DWORD code : {19743u, 19745u}) {
        EXPECT_EQ(send(code), 0);
        EXPECT_EQ(send(code, noNul), 0);
        EXPECT_EQ(commands.OnCopyData(7, code, &kept, sizeof kept - 1), 0);
        EXPECT_EQ(commands.OnCopyData(7, code, longer.data(), longer.size()), 0);
    }
    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(host.scans, 0);
    // Compares the whole block, so even the nCode of 999 must have been stored as it was received.
    EXPECT_EQ(std::memcmp(&commands.m_CopyData, &kept, sizeof kept), 0);
    // A path that fills the field up to a final NUL is taken.
    noNul.szPath[sizeof noNul.szPath - 1] = 0;
    EXPECT_EQ(send(19743, noNul), 0x40004D1F);
    // 1023 characters and the final NUL use up the field.
    EXPECT_EQ(host.opened.at(0).size(), 1023);
}

// The expected values fit raw * 500 / 1023 as a whole number: 512 gives 250.2 and is reported as
// 250, 1 gives 0.49 and is reported as 0.
TEST_F(PartnerCommandsTest, AnalogueValueFromTheSensor) {
    FakeSensor sensor;
    EXPECT_EQ(send(19748), 0); // no sensor, nothing measured yet
    host.sensor = &sensor;
    struct Case {
        int raw;
        LRESULT value;
    } cases[] = {{1023, 500}, {512, 250}, {1, 0}, {0, 0}};
    for (const Case& c : cases) {
        sensor.raw = c.raw;
        EXPECT_EQ(send(19748), c.value) << c.raw;
    }
    sensor.raw = 1023;
    send(19748);
    host.scanning = TRUE;
    // A fresh read of 100 would give about 49, so the 500 below can only be the remembered value.
    sensor.raw = 100;
    const int reads = sensor.adReads;
    EXPECT_EQ(send(19748), 500); // the last value, the sensor untouched
    EXPECT_EQ(sensor.adReads, reads);
    host.scanning = FALSE;
    host.sensor = nullptr;
    EXPECT_EQ(send(19748), 500);
}

// The reply is the same with no sensor, with a good reading and with a failed one. Only the text
// of the message box tells them apart, hence the check of all three in order.
TEST_F(PartnerCommandsTest, CalibrationStatusMessages) {
    FakeSensor sensor;
    EXPECT_EQ(send(19749), 0x40004D25);
    host.sensor = &sensor;
    EXPECT_EQ(send(19749), 0x40004D25);
    sensor.calibResult = -1;
    EXPECT_EQ(send(19749), 0x40004D25);
    const auto calls = messageBoxCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].text, "9DOF not detected");
    EXPECT_EQ(calls[1].text,
              "BNO055 9DOF IMU Calibration Status (Raw: 228 0xe4)\nSys: 3/3  Gyro: 2/3  Accel: 1/3 Mag: 0/3");
    EXPECT_EQ(calls[2].text, "Error reading Calibration Status");
}

TEST_F(PartnerCommandsTest, PumpAndSensorStart) {
    FakeSensor sensor;
    host.sensor = &sensor;
    EXPECT_EQ(send(19750), 0x40004D26);
    EXPECT_EQ(send(19751), 0x40004D27);
    EXPECT_EQ(sensor.pumps, (std::vector<int>{TRUE, FALSE}));
    EXPECT_EQ(send(19752), 0x40004D28);
    EXPECT_EQ(sensor.inits, 1);
    host.scanning = TRUE;
    // The refusal must come before Init is called; the unchanged count below shows that a running
    // scan is not disturbed.
    EXPECT_EQ(send(19752), 0x80004D28);
    EXPECT_EQ(sensor.inits, 1);
}

// The block to send starts from the one last received: only nCode changes, here from 999 to 19746,
// while path, flags and the other words carry over.
TEST_F(PartnerCommandsTest, PrepareSendWritesTheCodeAndKeepsTheRest) {
    send(19743, block("/data/x.scn", 3));
    commands.m_CopyData.bHasPeaks = 1;
    const CopyDataBlock& out = commands.PrepareSend(19746);
    EXPECT_EQ(out.nCode, 19746);
    EXPECT_EQ(out.nReserved1, 3);
    EXPECT_EQ(out.bHasPeaks, 1);
    EXPECT_EQ(out.path(), "/data/x.scn");
}

} // namespace
