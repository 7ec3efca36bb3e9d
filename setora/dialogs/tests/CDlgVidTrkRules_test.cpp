/*
 * Checks the VidTrkRules functions by value, with no dialog or hardware: the test of a chosen
 * window, the place and shape of its picture, the mapping between image pixels and picture points
 * in both directions, and the read-out texts. The first two tests run through tables whose failing
 * rows print their numbers.
 */
#include "setora/dialogs/CDlgVidTrkRules.h"

#include <gtest/gtest.h>

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using namespace VidTrkRules;

TEST(VidTrkRules, TheWindowCheckGivesTheFirstFailure) {
    struct Case {
        short sx, wx, sy, wy, block;
        BOOL square;
        const char* message;
    };
    // Where a row breaks several limits, it fixes which one is told: the square 600 x 600 window
    // is also too wide, yet the vertical sum comes first. The limit itself is accepted, and it is
    // rounded down to whole blocks: block 100 turns 768 into 700. A block of 0 or -5 counts as 1.
    const Case cases[] = {
        {0, 600, 0, 500, 16, TRUE, "The horizontal width must be less than 576"},
        {0, 576, 0, 500, 16, TRUE, ""},
        {0, 600, 0, 600, 16, TRUE, "The sum of the vertical start and height must be less than 576"},
        {200, 600, 0, 500, 16, FALSE, "The sum of the horizontal start and width must be less than 768"},
        {0, 768, 0, 576, 16, FALSE, ""},
        {0, 768, 0, 576, 100, FALSE, "The horizontal width must be less than 700"},
        {0, 700, 0, 576, 100, FALSE, "The vertical height must be less than 500"},
        {-16, 576, 0, 576, 16, TRUE, "The horizontal start must not be negative"},
        {0, 576, -1, 576, 16, TRUE, "The vertical start must not be negative"},
        {0, 0, 0, 576, 16, TRUE, "The horizontal width must be at least 16"},
        {0, 64, 0, 8, 16, FALSE, "The vertical height must be at least 16"},
        {0, 0, 0, 576, 0, FALSE, "The horizontal width must be at least 1"},
        {0, 1, 0, 1, -5, FALSE, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(validate(c.sx, c.wx, c.sy, c.wy, c.block, c.square), QString::fromLatin1(c.message))
            << c.sx << " " << c.wx << " " << c.sy << " " << c.wy << " block " << c.block;
}

// A 400 x 300 area.
TEST(VidTrkRules, ThePictureKeepsTheWindowsShape) {
    const QRect area(10, 20, 400, 300);
    struct Case {
        int w, h;
        bool stretch, square;
        QRect picture;
    };
    // The picture is centred in the area: for 768 x 288 the height is 400 * 288 / 768 = 150, so
    // the top is 20 + (300 - 150) / 2 = 95.
    const Case cases[] = {
        {576, 576, true, true, QRect(60, 20, 300, 300)},   // square: the smaller side
        {768, 576, true, false, QRect(10, 20, 400, 300)},  // 4:3 fills it
        {768, 288, true, false, QRect(10, 95, 400, 150)},  // wide: full width
        {384, 576, true, false, QRect(110, 20, 200, 300)}, // tall: full height
        {768, 576, false, false, QRect(18, 26, 384, 288)}, // half size
        {576, 576, false, true, QRect(66, 26, 288, 288)},  // half size, square
    };
    for (const Case& c : cases)
        EXPECT_EQ(pictureRect(area, c.w, c.h, c.stretch, c.square), c.picture) << c.w << "x" << c.h;
}

TEST(VidTrkRules, PointsMarkersBandsAndReset) {
    EXPECT_TRUE(inWindow(0, 0, 576, 576));
    EXPECT_FALSE(inWindow(576, 10, 576, 576));
    EXPECT_FALSE(inWindow(kNoTarget, kNoTarget, 768, 576));
    EXPECT_FALSE(inWindow(-1, 0, 768, 576));
    EXPECT_EQ(crossHair(288, 144, QSize(300, 300), 576, 576), QPoint(150, 75));
    // Marker positions count in blocks: 9 * 32 = 288 and 4.5 * 32 = 144, the same image pixel as
    // the cross-hair above.
    EXPECT_EQ(markerPoint(9, 4.5f, 32, QSize(300, 300), 576, 576), QPoint(150, 75));
    // A band over the middle quarter of a 400 x 300 picture of the full image.
    const QRect full(0, 0, 768, 576);
    // A picture point is 768 / 400 = 1.92 image pixels, so 100 becomes 192 and 200 becomes 384.
    EXPECT_EQ(fromBand(QRect(100, 75, 200, 150), QSize(400, 300), full, false), (Window{192, 384, 144, 288}));
    EXPECT_EQ(fromBand(QRect(-50, -50, 200, 150), QSize(400, 300), full, false), (Window{0, 288, 0, 192}))
        << "clamped to the picture";
    // The start of the window on show is added to the band: 0 + 96, and 150 * 576 / 300 = 288.
    EXPECT_EQ(fromBand(QRect(0, 0, 150, 150), QSize(300, 300), QRect(96, 0, 576, 576), true),
              (Window{96, 288, 0, 288}));
    EXPECT_EQ(fullScreen(true), (Window{96, 576, 0, 576}));
    EXPECT_EQ(fullScreen(false), (Window{0, 768, 0, 576}));
    EXPECT_EQ(positionText(123, true), "123");
    EXPECT_EQ(positionText(kNoTarget, false), "???");
    EXPECT_EQ(levelText(42, true), "42 %");
    EXPECT_EQ(levelText(42, false), "???");
}

} // namespace
