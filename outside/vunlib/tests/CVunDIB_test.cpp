// Lines of one palette index drawn into an 8-bit bitmap, clipped to it.
#include "outside/vunlib/CVunDIB.h"

#include <gtest/gtest.h>

TEST(CVunDIBLine, DrawsBothEndsAndClipsToTheBitmap) {
    CVunDIB d;
    ASSERT_TRUE(d.Create(10, 8));
    d.Fill(5);
    d.Line(1, 1, 4, 1, 9);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(d.GetPixelIndex(x, 1), (x >= 1 && x <= 4) ? 9 : 5) << x;
    d.Line(2, 2, 2, 2, 7);
    EXPECT_EQ(d.GetPixelIndex(2, 2), 7) << "a point";
    d.Line(-1000000, 6, 2000000000, 6, 3); // far outside on both sides
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(d.GetPixelIndex(x, 6), 3);
    d.Line(0, 0, 9, 7, 4);
    EXPECT_EQ(d.GetPixelIndex(0, 0), 4);
    EXPECT_EQ(d.GetPixelIndex(9, 7), 4);
    d.Fill(5);
    d.Line(-5, -5, -1, 20, 8); // wholly outside
    d.Line(20, 0, 30, 7, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(d.GetPixelIndex(x, y), 5);
}
