/*
 * Steps the fixture's clock by hand and compares exact counts, so no test waits for real time.
 * Each test starts with free axes at 0 and has to call setDriven before it can order motion.
 */
#include "SimAxisTableFixture.h"

using namespace std::chrono_literals;

TEST_F(SimAxisTableTest, GotoMovesAtTheAxisSpeedAndStopsAtTheTarget) {
    table.setDriven(1, true, 1000.0);
    ASSERT_TRUE(table.moveTo(1, 500));
    EXPECT_TRUE(table.isMoving(1));
    t += 250ms;
    EXPECT_EQ(table.position(1), 250);
    // 1250 ms at 1000 counts/s would give 1250 without the target at 500.
    t += 1s;
    EXPECT_EQ(table.position(1), 500);
    EXPECT_FALSE(table.isMoving(1));

    ASSERT_TRUE(table.moveTo(1, -100)); // backwards from where it stopped
    t += 300ms;
    EXPECT_EQ(table.position(1), 200);
    t += 1s;
    EXPECT_EQ(table.position(1), -100);
}

TEST_F(SimAxisTableTest, AxesThatAreNotDrivenRefuseToMove) {
    EXPECT_FALSE(table.moveTo(0, 100));
    EXPECT_FALSE(table.jog(0, 10.0));
    // The numbers just below and just above the valid range.
    EXPECT_FALSE(table.moveTo(-1, 100));
    EXPECT_FALSE(table.moveTo(SimAxisTable::AxisCount, 100));
    EXPECT_FALSE(table.anyDriven());
    table.setDriven(3, true, 100.0);
    EXPECT_TRUE(table.anyDriven());
    table.releaseAll();
    EXPECT_FALSE(table.isDriven(3));
}

TEST_F(SimAxisTableTest, JogRunsUntilStoppedAndPresetHaltsTheAxis) {
    table.setDriven(0, true, 1000.0);
    ASSERT_TRUE(table.jog(0, -40.0));
    t += 2s;
    // Two seconds at -40 counts/s; the jog uses its own speed, not the axis speed of 1000.
    EXPECT_EQ(table.position(0), -80);
    table.stop(0);
    t += 2s;
    EXPECT_EQ(table.position(0), -80);
    EXPECT_FALSE(table.isMoving(0));

    ASSERT_TRUE(table.moveTo(0, 1000));
    t += 100ms;
    // Presets in mid-move, at 100 counts. Had the move survived, the axis would read 1000 a second
    // later.
    table.setPosition(0, 7);
    t += 1s;
    EXPECT_EQ(table.position(0), 7);
}

TEST_F(SimAxisTableTest, AStallingAxisStopsForGoodAtItsStallPoint) {
    table.setDriven(2, true, 1000.0);
    table.setStall(2, true, 120);
    ASSERT_TRUE(table.moveTo(2, 500));
    t += 100ms;
    EXPECT_EQ(table.position(2), 100);
    EXPECT_TRUE(table.isMoving(2));
    t += 1s;
    // Free travel would be 1100 counts, past both stops; the stall at 120 is nearer than the
    // target at 500.
    EXPECT_EQ(table.position(2), 120);
    EXPECT_FALSE(table.isMoving(2));
    // A new order is accepted but the axis stays where it stuck.
    EXPECT_TRUE(table.moveTo(2, 500));
    t += 1s;
    EXPECT_EQ(table.position(2), 120);
    // A target short of the stall point is reached as usual.
    table.setPosition(2, 0);
    // Now both 50 and 120 lie within the second's travel, and the nearer target ends the move.
    ASSERT_TRUE(table.moveTo(2, 50));
    t += 1s;
    EXPECT_EQ(table.position(2), 50);
}
