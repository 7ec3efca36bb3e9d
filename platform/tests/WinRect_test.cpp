// Rectangles with exclusive right and bottom edges, and COLORREF conversions.
#include "platform/ColorRef.h"
#include "platform/WinRect.h"

#include <gtest/gtest.h>

// WinRect's right and bottom lie just outside the area, while QRect::right() is left + width - 1:
// 10 + 100 - 1 = 109, one less than the edge 110. A conversion that takes right() for the edge
// loses a pixel.
TEST(WinRect, ExclusiveEdgesAndQRectRoundTrip) {
    const WinRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.toQRect(), QRect(10, 20, 100, 50));
    EXPECT_EQ(r.toQRect().right(), 109);
    EXPECT_EQ(WinRect::fromQRect(QRect(10, 20, 100, 50)), r);
    EXPECT_TRUE(r.PtInRect({10, 20}));
    EXPECT_TRUE(r.PtInRect({109, 69}));
    EXPECT_FALSE(r.PtInRect({110, 20}));
    EXPECT_FALSE(r.PtInRect({10, 70}));
    EXPECT_TRUE(WinRect(5, 5, 5, 9).IsRectEmpty());
    EXPECT_TRUE(WinRect(5, 5, 4, 9).IsRectEmpty());
    EXPECT_TRUE(WinRect().IsRectNull());
}

TEST(WinRect, IntersectUnionNormalize) {
    WinRect out;
    EXPECT_TRUE(out.IntersectRect({0, 0, 10, 10}, {5, 5, 20, 20}));
    EXPECT_EQ(out, WinRect(5, 5, 10, 10));
    // Touching edges do not overlap, since the right edge is outside.
    EXPECT_FALSE(out.IntersectRect({0, 0, 10, 10}, {10, 0, 20, 10}));
    // A failed intersection also resets the target, which still held 5, 5, 10, 10 from the first
    // call.
    EXPECT_TRUE(out.IsRectNull());
    EXPECT_TRUE(out.UnionRect({0, 0, 10, 10}, {20, 5, 30, 15}));
    EXPECT_EQ(out, WinRect(0, 0, 30, 15));
    // An empty rectangle adds nothing to a union; counted as a point at the origin it would give
    // 0, 0, 3, 4.
    EXPECT_TRUE(out.UnionRect({0, 0, 0, 0}, {1, 2, 3, 4}));
    EXPECT_EQ(out, WinRect(1, 2, 3, 4));
    WinRect n(30, 40, 10, 20);
    n.NormalizeRect();
    EXPECT_EQ(n, WinRect(10, 20, 30, 40));
    n.InflateRect(2, 3);
    EXPECT_EQ(n, WinRect(8, 17, 32, 43));
    n.OffsetRect(-8, -17);
    EXPECT_EQ(n, WinRect(0, 0, 24, 26));
}

TEST(ColorRef, ByteOrderIsBlueGreenRed) {
    const COLORREF c = RGB(0x12, 0x34, 0x56);
    // Red sits in the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) = 0x563412. QRgb keeps red in
    // bits 16 to 23, so converting swaps red and blue.
    EXPECT_EQ(c, 0x00563412u);
    EXPECT_EQ(colorRefToQColor(c), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(colorRefToQRgb(c), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(qColorToColorRef(QColor(0x12, 0x34, 0x56)), c);
    EXPECT_EQ(qRgbToColorRef(qRgb(0xFF, 0, 0)), 0x000000FFu);
    EXPECT_EQ(colorRefToQColor(0xFF0000FFu), QColor(Qt::red)); // high byte ignored
    EXPECT_EQ(qColorToColorRef(QColor::fromHsv(0, 255, 255)), 0x000000FFu);
}
