// The colour swatch drawn offscreen and compared by pixels (each bar column's colour, the no-signal box),
// an empty palette, printing to PDF read back through poppler, and printing into a y-down rectangle
// without print information.
#include "setora/pages/CCfgColourRules.h"
#include "setora/pages/CCfgColourSwatch.h"

#include "outside/corvat/UTFn9.h"
#include "outside/vunlib/CVunScale.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Magenta is none of the four band colours, so finding it in a picture proves that the no-signal
// box was drawn.
const COLORREF kNoSignal = RGB(255, 0, 255);

UTFn9 fourBands() {
    UTFn9 p;
    p.SetNumEntries(4);
    const COLORREF colours[] = {RGB(255, 0, 0), RGB(0, 200, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
    for (int i = 0; i < 4; ++i) {
        p.SetColorRef(i, colours[i]);
        p.SetValue(i, 25.0f * float(i + 1));
    }
    return p;
}

QImage blank() {
    QImage image(400, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Only the 24 colour bits are compared, since the top byte of a pixel is alpha. The match is
// exact, so a blended edge pixel doesn't count.
bool contains(const QImage& image, QRgb colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                return true;
    return false;
}

// A COLORREF has red in its low byte and a QRgb has blue there. Comparing them directly would swap
// the red and blue bands.
QRgb rgbOf(COLORREF c) {
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

TEST(ColourSwatch, EachBarColumnTakesItsValuesColourAndTheBoxTheNoSignalColour) {
    UTFn9 palette = fourBands();
    CCfgColourSwatch swatch(&palette);
    CRect rect(0, 0, 400, 60);
    // Draw() takes no rectangle, so the size has to be given here first.
    ASSERT_TRUE(swatch.OnSize(rect));
    QImage image = blank();
    {
        // The block ends the device context and then the painter before any pixel of the image is
        // read.
        QPainter painter(&image);
        CDC dc(&painter, &image);
        swatch.Draw(&dc, &kNoSignal);
    }
    // The bar starts 16 pixels in; its columns run until the outline on its right.
    const int y = 2, left = 16;
    // The search starts one pixel in because column 16 is the black outline itself and would end
    // it at once. No band is black, so the next black pixel is the right outline.
    int right = left + 1;
    while (right < image.width() && QColor(image.pixel(right, y)) != QColor(Qt::black))
        ++right;
    // With a no-signal colour the bar must stop short of the right margin to leave room for the
    // box.
    ASSERT_LT(right, 400 - 16);
    const int columns = right - left;
    for (int x = left + 1; x < right; ++x) {
        // Columns are counted from the left outline, so the first coloured pixel, x = 17, is
        // column 1. The expected colour comes from the same rule the swatch is meant to follow.
        const int entry = ColourRules::swatchEntry(palette, x - left, columns);
        ASSERT_GE(entry, 0);
        ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, rgbOf(palette.GetColorRef(entry)) & 0xFFFFFF) << x;
    }
    // Five pixels high, white below the outline.
    EXPECT_EQ(image.pixel(left + 5, 4) & 0xFFFFFF, rgbOf(palette.GetColorRef(0)) & 0xFFFFFF);
    // Rows up to 4 are coloured and row 5 is the lower outline.
    EXPECT_EQ(QColor(image.pixel(left + 5, 5)), QColor(Qt::black));
    // The no-signal box right of the bar, its text below.
    bool box = false;
    for (int x = right; x < 400; ++x)
        box = box || (image.pixel(x, 3) & 0xFFFFFF) == (rgbOf(kNoSignal) & 0xFFFFFF);
    EXPECT_TRUE(box);
    // The value scale took the caption and the digits.
    ASSERT_TRUE(swatch.GetScale());
    // No caption was passed to the constructor, so this is the default one.
    EXPECT_EQ(swatch.GetScale()->GetCaption(), QStringLiteral("Depth(mm)"));
    EXPECT_EQ(swatch.GetScale()->GetDigits(), 4);
    // The scale ends at the palette's last value, 25 * 4 = 100.
    EXPECT_FLOAT_EQ(swatch.GetScale()->GetExtentMax(), 100.0f);

    // Without a no-signal colour the bar reaches to 16 pixels from the right.
    QImage plain = blank();
    {
        QPainter painter(&plain);
        CDC dc(&painter, &plain);
        swatch.Draw(&dc, nullptr);
    }
    EXPECT_FALSE(contains(plain, rgbOf(kNoSignal)));
    // Column 382 lies just inside the wider bar, well past three quarters of its width, so it
    // shows the fourth band.
    EXPECT_EQ(plain.pixel(400 - 18, y) & 0xFFFFFF, rgbOf(palette.GetColorRef(3)) & 0xFFFFFF);
}

TEST(ColourSwatch, AnEmptyPaletteDrawsOnlyItsOutlineAndBox) {
    UTFn9 empty;
    CCfgColourSwatch swatch(&empty, "Amplitude(%)");
    // The caption alone decides this: both swatches use the same palette.
    EXPECT_FALSE(swatch.IsPlainNumbers());
    EXPECT_TRUE(CCfgColourSwatch(&empty, "Depth(mm)").IsPlainNumbers());
    CRect rect(0, 0, 400, 60);
    swatch.OnSize(rect);
    QImage image = blank();
    {
        QPainter painter(&image);
        CDC dc(&painter, &image);
        swatch.Draw(&dc, &kNoSignal);
    }
    EXPECT_TRUE(contains(image, rgbOf(kNoSignal)));
    EXPECT_EQ(QColor(image.pixel(16, 2)), QColor(Qt::black));
    // No entry can be found for any column, so the inside of the outline keeps the white
    // background.
    EXPECT_EQ(QColor(image.pixel(40, 2)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(40, 30)), QColor(Qt::white)) << "no scale without values";
}

TEST(ColourSwatch, SizesFollowTheirOwnRules) {
    UTFn9 p = fourBands();
    CCfgColourSwatch swatch(&p);
    CRect r(10, 20, 110, 60);
    swatch.OnSize(r);
    // A width of zero is refused. At 300 the right edge becomes 300 - 10 = 290, which repeats the
    // left margin of 10 on the right.
    EXPECT_FALSE(swatch.OnSize(0, 0, 80));
    EXPECT_TRUE(swatch.OnSize(0, 300, 80));
    EXPECT_EQ(swatch.GetRect(), CRect(10, 20, 290, 60));
}

TEST(ColourSwatch, PrintsToPdfAndIntoAYDownRectangleWithoutPrintInformation) {
    UTFn9 palette = fourBands();
    CCfgColourSwatch swatch(&palette);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("swatch.pdf"));
    {
        // The PDF is complete only once the painter has ended and the writer is gone, so both live
        // in this block and the tools below run after it.
        QPdfWriter writer(pdf);
        writer.setResolution(300);
        QPainter painter(&writer);
        CDC dc(&painter);
        dc.SetLoEnglish(writer.resolution());
        dc.SetPrinting(true);
        CPrintInfo info;
        // LoEnglish units are hundredths of an inch with y pointing up, so a rectangle going down
        // the page has a negative bottom. This one is 6 inches wide and 0.8 high.
        info.m_rectDraw = CRect(0, 0, 600, -80);
        swatch.Print(&dc, &info, nullptr, &kNoSignal);
    }
    QProcess raster;
    // At 100 dots per inch one pixel of the picture equals one LoEnglish unit. With -singlefile
    // the name is page.png, without a page number added.
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"), pdf,
                  dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(raster.waitForFinished(60000));
    ASSERT_EQ(raster.exitCode(), 0) << raster.readAllStandardError().toStdString();
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(contains(page, rgbOf(palette.GetColorRef(i)))) << i;
    EXPECT_TRUE(contains(page, rgbOf(kNoSignal)));
    // Everything stands near the top of the page, where the rectangle is.
    bool belowTop = false;
    // The rectangle is only 80 pixels high at this resolution. A y axis taken the wrong way would
    // put the red band elsewhere, so rows from 150 down must not contain it.
    for (int y = 150; y < page.height() && !belowTop; ++y)
        for (int x = 0; x < page.width(); ++x)
            if ((page.pixel(x, y) & 0xFFFFFF) == (rgbOf(palette.GetColorRef(0)) & 0xFFFFFF))
                belowTop = true;
    EXPECT_FALSE(belowTop);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    // The two words are looked for separately, so a line break between them doesn't matter.
    EXPECT_TRUE(words.contains(QStringLiteral("No")) && words.contains(QStringLiteral("Signal"))) << words.toStdString();

    // A y-down rectangle and no print information draws as on screen; neither draws nothing.
    QImage image = blank();
    {
        QPainter painter(&image);
        CDC dc(&painter, &image);
        // The top is 10 rather than 0 so that the position can be checked: row 12 is in the bar
        // and row 5 above it stays white.
        CRect rect(0, 10, 400, 60);
        swatch.Print(&dc, nullptr, &rect, &kNoSignal);
        swatch.Print(&dc, nullptr, nullptr, &kNoSignal);
    }
    EXPECT_EQ(image.pixel(20, 12) & 0xFFFFFF, rgbOf(palette.GetColorRef(0)) & 0xFFFFFF);
    EXPECT_EQ(QColor(image.pixel(20, 5)), QColor(Qt::white));
    // The image above already holds a drawing, so a fresh one is needed to show that a call with
    // neither argument leaves every pixel alone.
    QImage untouched = blank();
    {
        QPainter painter(&untouched);
        CDC dc(&painter, &untouched);
        swatch.Print(&dc, nullptr, nullptr, &kNoSignal);
    }
    EXPECT_EQ(untouched, blank());
}
