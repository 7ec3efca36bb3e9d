/*
 * Checks a ruler's scan marker in two ways: the pixel offset worked out for a value, and the
 * pixels painted. The first test runs a table of extents through one scale; the second paints into
 * an image and counts pure blue in single columns, which is how the marker shows up there.
 */
#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CVunScale.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(CVunScaleMarker, PixelAlongTheExtent) {
    CVunScale scale;
    ASSERT_TRUE(scale.Create(CVunScale::Below, 0, CRect(0, 0, 200, 20), nullptr, 0.0f, 100.0f, 9));
    scale.SetMarker(50.0f);
    EXPECT_EQ(scale.MarkerPixel(200), -1) << "hidden until shown";
    scale.Marker(TRUE);
    const struct {
        float min, max, value;
        int length, pixel;
    } cases[] = {
        {0.0f, 100.0f, 50.0f, 200, 100}, {0.0f, 100.0f, 0.0f, 200, 0},    {0.0f, 100.0f, 100.0f, 200, 199},
        {0.0f, 100.0f, -1.0f, 200, -1},  {0.0f, 100.0f, 101.0f, 200, -1}, {10.0f, 20.0f, 12.5f, 40, 10},
        {20.0f, 10.0f, 12.5f, 40, 30},   {5.0f, 5.0f, 5.0f, 40, -1},      {0.0f, 100.0f, 50.0f, 0, -1},
    };
    // In the reversed row the extent runs from 20 down to 10, so 12.5 lies 7.5 of 10 along it:
    // 0.75 * 40 = 30. The end value 100 is expected at 199, the last pixel of 200.
    for (const auto& c : cases) {
        scale.SetExtent(c.min, c.max);
        scale.SetMarker(c.value);
        EXPECT_EQ(scale.MarkerPixel(c.length), c.pixel) << c.min << ".." << c.max << " at " << c.value;
    }
    scale.Marker(FALSE);
    EXPECT_EQ(scale.MarkerPixel(200), -1);
}

// The number of blue pixels in column x of the image.
int bluePixels(const QImage& image, int x) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += image.pixelColor(x, y) == QColor(Qt::blue) ? 1 : 0;
    return n;
}

TEST(CVunScaleMarker, DrawnOnScreenOnlyWhileShown) {
    int argc = 1;
    char arg0[] = "vunscale_test";
    char* argv[] = {arg0, nullptr};
    // The application keeps using argc and argv, so both are locals that outlive it.
    QGuiApplication app(argc, argv);
    CVunScale scale;
    // 200 units over 200 pixels put the value 150 at about column 150.
    ASSERT_TRUE(scale.Create(CVunScale::Below, 0, CRect(0, 0, 200, 20), nullptr, 0.0f, 200.0f, 9));
    scale.SetMarker(150.0f);
    auto draw = [&](bool printing) {
        QImage image(200, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        CDC dc(&painter, &image);
        if (printing)
            scale.Print(&dc, CRect(0, 0, 200, 20));
        else
            scale.Draw(&dc);
        painter.end();
        return image;
    };
    EXPECT_EQ(bluePixels(draw(false), 150), 0);
    scale.Marker(TRUE);
    const QImage shown = draw(false);
    EXPECT_GT(bluePixels(shown, 150), 0);
    // A column away from the marker stays free of blue, so the count above comes from the marker.
    EXPECT_EQ(bluePixels(shown, 100), 0);
    EXPECT_EQ(bluePixels(draw(true), 150), 0) << "a printed ruler has no scan marker";
}

} // namespace
