// Printing a plot: into a PDF file, and into an image with the same low-English mapping to check where
// the cells land; the screen bitmap is refilled afterwards.
#include "CDC.h"
#include "CItemCross.h"
#include "CPrintInfo.h"
#include "CVunChart.h"
#include "CVunScrollPlot.h"

#include "testsupport/QtTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {
QApplication* const app = testQtApp();

struct Scene {
    QWidget parent;
    std::vector<unsigned char> data;
    BITMAPINFO bmi{};
    CVunScrollPlot plot;
    explicit Scene(UINT style) : data(40 * 20) {
        parent.resize(400, 300);
        // Left half index 1 (red), right half index 2 (blue).
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 40; ++c)
                data[static_cast<size_t>(r) * 40 + c] = c < 20 ? 1 : 2;
        bmi.bmiHeader.biWidth = 40;
        bmi.bmiHeader.biHeight = -20;
        bmi.bmiHeader.biClrUsed = 3;
        bmi.bmiColors[0] = RGBQUAD{255, 255, 255, 0};
        bmi.bmiColors[1] = RGBQUAD{0, 0, 255, 0};
        bmi.bmiColors[2] = RGBQUAD{255, 0, 0, 0};
        VUNSCROLLPLOT rec;
        rec.rect = CRect(0, 0, 400, 300);
        rec.parent = &parent;
        rec.data = data.data();
        rec.bmi = &bmi;
        rec.maxRealX = 40;
        rec.maxRealY = 20;
        rec.style = style;
        plot.Create(&rec);
    }
};

// Prints onto an 800 x 600 white page at 100 dots per inch: one low-English unit per pixel.
QImage printOnPage(const std::function<void(CDC&)>& print) {
    QImage page(800, 600, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    CDC dc(&painter, &page);
    dc.SetLoEnglish(100);
    dc.SetPrinting(true);
    print(dc);
    painter.end();
    return page;
}
} // namespace

TEST(Print, PlotLandsInTheLowEnglishArea) {
    Scene s(0x0008 | 0x0004 | 0x0040);
    // A page of 800 x 600 pixels at 100 dots per inch: one unit (0.01 inch) per pixel.
    QImage page = printOnPage([&](CDC& dc) {
        CRect area(100, -100, 700, -500); // y up: top at 1 inch, bottom at 5 inches
        s.plot.Print(&dc, nullptr, &area);
    });
    // The plot fills the area less the left ruler (70), the top ruler (35) and the frame (1).
    const int left = 100 + 70 + 1, top = 100 + 35 + 1, right = 700 - 1, bottom = 500 - 1;
    int mid = (left + right) / 2;
    EXPECT_EQ(QColor(page.pixel(left + 5, top + 5)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(page.pixel(mid - 5, bottom - 5)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(page.pixel(mid + 5, top + 5)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(page.pixel(right - 3, bottom - 3)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(page.pixel(left + 5, bottom + 20)), QColor(Qt::white));
    // After printing the screen bitmap is the plot's size again and is refilled before its next draw.
    EXPECT_EQ(s.plot.DibWidth(), s.plot.GetPlotRect().Width());
    EXPECT_TRUE(s.plot.CheckFill());
}

TEST(Print, ItemsPrintAtTheirDataPosition) {
    Scene s(0);
    auto* cross = new CItemCross(1000, CItemCross::Crosshair, RGB(0, 255, 0), 0);
    cross->SetDataRect(CFloatRect(10, 5, 10, 5));
    s.plot.GetItemList().Add(cross);
    QImage page = printOnPage([&](CDC& dc) {
        CRect area(0, 0, 400, -200);
        s.plot.Print(&dc, nullptr, &area);
    });
    // Column 10 of 40 across 400 units is x = 100; row 5 of 20 down 200 units is y = 50.
    EXPECT_EQ(QColor(page.pixel(100, 150)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(page.pixel(300, 50)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(page.pixel(300, 150)), QColor(0, 0, 255));
}

TEST(Print, WritesAPdfFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString path = dir.filePath(QStringLiteral("plot.pdf"));
    Scene s(0x0024 | 0x0010 | 0x0040);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QPainter painter;
        ASSERT_TRUE(painter.begin(&printer));
        CDC dc(&painter);
        dc.SetLoEnglish(printer.resolution());
        dc.SetPrinting(true);
        CPrintInfo info;
        info.m_rectDraw = CRect(50, -50, 750, -500);
        s.plot.Print(&dc, &info, nullptr);
        painter.end();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_GT(bytes.size(), 1000);
    EXPECT_TRUE(bytes.contains("/Image")); // the plot went in as an image
}

TEST(Print, ChartPrintsTracesWithTitle) {
    QWidget parent;
    parent.setWindowTitle(QStringLiteral("Thickness chart")); // a top-level parent is its own frame
    parent.resize(400, 300);
    CVunChart chart;
    BITMAPINFO bmi{};
    bmi.bmiHeader.biWidth = 100;
    bmi.bmiHeader.biHeight = -100;
    VUNSCROLLPLOT rec;
    rec.rect = CRect(0, 0, 400, 300);
    rec.parent = &parent;
    rec.bmi = &bmi;
    rec.style = 0x0024;
    ASSERT_TRUE(chart.Create(&rec));
    auto* t = new CVunTrace(2, nullptr);
    float pts[] = {0, 0, 10, 10};
    std::copy(pts, pts + 4, t->GetData());
    t->SetColour(RGB(255, 0, 0));
    chart.AddTrace(t);
    chart.SetScaleX(0, 0);
    chart.SetScaleY(0, 0);
    QImage page = printOnPage([&](CDC& dc) {
        CRect area(0, 0, 600, -500);
        chart.Print(&dc, nullptr, &area);
    });
    int red = 0, dark = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            QColor c(page.pixel(x, y));
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++red;
            if (y < 30 && c.lightness() < 100)
                ++dark;
        }
    EXPECT_GT(red, 300); // the trace crosses the printed area
    EXPECT_GT(dark, 0);  // the title band holds text
}
