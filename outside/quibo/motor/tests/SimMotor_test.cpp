// The simulated motor names manipulator axes and drives the table entries of their encoders.
#include "SimAxisTableFixture.h"
#include "SimMotor.h"

#include "CUTContext.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Inherits the hand-stepped clock, so the motor, which works through the same table instance,
// moves in test time.
class SimMotorTest : public SimAxisTableTest {
protected:
    // Manipulator axis 0 is motorised on encoder 2 at 100 counts/mm and 10 mm/s; axis 1 reads
    // encoder 0 without a motor.
    static CUTContext context() {
        CUTContext ctx;
        ctx.SetupDefaults(UT_TOFD);
        UTFn15* manip = ctx.GetManip();
        manip->SetNumAxes(2);
        UTFn6* motorised = manip->GetAxis(0);
        motorised->SetEncoder(2);
        motorised->SetDriveType(DRIVE_MOTOR);
        // 1000 counts over 10 mm make 100 counts/mm, so 10 mm/s becomes 1000 counts/s.
        motorised->SetCalibEncoderCounts(1000);
        motorised->SetCalibDistance(10.0f);
        motorised->SetVelocity(10.0f);
        UTFn6* encoder = manip->GetAxis(1);
        // Neither axis has the encoder of its own number, so a motor that ignored the mapping
        // would fail the test.
        encoder->SetEncoder(0);
        encoder->SetDriveType(DRIVE_ENCODER);
        return ctx;
    }
};

TEST_F(SimMotorTest, AManipulatorAxisDrivesItsEncodersEntry) {
    SimMotorDrive motor;
    ASSERT_TRUE(motor.Init());
    CUTContext ctx = context();
    ASSERT_TRUE(motor.Configure(&ctx, -1));
    EXPECT_EQ(motor.EncoderOf(0), 2);
    EXPECT_EQ(motor.EncoderOf(1), 0);
    EXPECT_TRUE(table.isDriven(2));
    EXPECT_FALSE(table.isDriven(0)) << "axis 1 has no motor";

    ASSERT_TRUE(motor.SetPosition(0, 50));
    EXPECT_EQ(table.position(2), 50);
    // The preset of axis 0 must not land on the entry with the same number.
    EXPECT_EQ(table.position(0), 0);
    ASSERT_TRUE(motor.Goto(0, 1050)); // 1000 counts at 1000 counts/s
    t += 500ms;
    LONG counts = 0;
    ASSERT_TRUE(motor.GetPosition(0, &counts));
    // From 50, half a second at 1000 counts/s adds 500.
    EXPECT_EQ(counts, 550);
    EXPECT_EQ(counts, table.position(2));
    ASSERT_TRUE(motor.Stop(0));
    // Without the stop the axis would have reached 1050 by now.
    t += 500ms;
    EXPECT_EQ(table.position(2), 550);
    // Axis 1 maps to a valid encoder, 0, but that entry is not driven.
    EXPECT_FALSE(motor.GetPosition(1, &counts)) << "an axis the motor does not drive has no motor position";
    EXPECT_FALSE(motor.Goto(1, 10));
    // Axis 8 is one past the last, so EncoderOf answers -1.
    EXPECT_FALSE(motor.Goto(8, 10));
}

} // namespace
