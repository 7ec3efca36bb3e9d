// The TOFD panes on a real plot in an offscreen window: interpolated fill against square blocks,
// slice traces and read-outs from the host's record, and the colour swatch.
#include "testsupport/QtTestSupport.h"

#include "tofd/CTofdAscanSlice.h"
#include "tofd/CTofdColourSwatch.h"
#include "tofd/CTofdScrollPlot.h"
#include "tofd/TofdImageRules.h"
#include "tofd/TofdPaneHost.h"

#include "outside/corvat/CUTTofd.h"
#include "outside/vunlib/CDC.h"

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {
QApplication* const app = testQtApp();

// A window that hosts the panes with a record of M A-scans of N samples.
class Host : public QWidget, public TofdPaneHost {
public:
    CUTTofd rec;
    CTofdScrollPlot plot;
    BOOL interpolate = TRUE;
    int sliceAscan = 0, sliceSample = 0;
    std::map<UINT, QString> panes;
    std::vector<BYTE> image;

    CUTTofd* GetTofdRecord() const override { return const_cast<CUTTofd*>(&rec); }
    CUTContext* GetContext() const override { return nullptr; }
    CVunScrollPlot* GetMainPlot() override { return &plot; }
    BOOL GetInterpolate() const override { return interpolate; }
    int GetSliceAscan() const override { return sliceAscan; }
    int GetSliceSample() const override { return sliceSample; }
    int GetHorzDecimals() const override { return 1; }
    int GetVertDecimals() const override { return 3; }
    QString GetHorzUnitText() const override { return QStringLiteral("mm"); }
    QString GetVertUnitText() const override { return QString::fromUtf8("\u00b5s"); }
    void SetPaneText(UINT id, const QString& text) override { panes[id] = text; }

    void makeRecord(const std::vector<int8_t>& samples, int M, int N) {
        ASSERT_TRUE(rec.AllocSamples(M, N));
        std::copy(samples.begin(), samples.end(), rec.m_pData);
        image.assign(size_t(M * N), 0);
        tofdimage::buildImage(rec.m_pData, M, N, image.data(), M);
    }
    // The plot over the image in a control of w x h pixels without rulers or bars.
    void createPlot(int w, int h) {
        resize(w + 20, h + 20);
        VUNSCROLLPLOT r;
        r.rect = CRect(0, 0, w, h);
        r.parent = this;
        r.data = image.data();
        r.minRealX = 0;
        r.maxRealX = float(rec.m_NumAscans);
        r.minRealY = 0;
        r.maxRealY = float(rec.m_NumSamples);
        r.stretch = 1;
        BITMAPINFO bmi{};
        bmi.bmiHeader.biWidth = rec.m_NumAscans;
        bmi.bmiHeader.biHeight = -rec.m_NumSamples;
        r.bmi = &bmi;
        ASSERT_TRUE(plot.Create(&r));
        plot.FillPlot();
    }
};

TEST(TofdScrollPlot, InterpolatesMagnifiedColumnsOrShowsBlocks) {
    // Two A-scans of two samples: column 0 from -128 to 127, column 1 flat at 0.
    Host host;
    host.makeRecord({-128, 127, 0, 0}, 2, 2);
    host.createPlot(4, 8);
    const BYTE* bits = host.plot.GetBitsAddress();
    const int pitch = host.plot.BytesPerLine();
    auto px = [&](int x, int y) { return int(bits[y * pitch + x]); };
    ASSERT_EQ(host.plot.DibWidth(), 4);
    ASSERT_EQ(host.plot.DibHeight(), 8);
    // Rows 0..3 hold sample 0 (116); rows 4..7 ramp toward 243 in steps of 127 / 4.
    EXPECT_EQ(px(0, 3), 116);
    EXPECT_EQ(px(1, 4), 116);
    EXPECT_EQ(px(0, 5), 116 + 127 / 4);
    EXPECT_EQ(px(1, 7), 116 + 3 * 127 / 4);
    EXPECT_EQ(px(2, 6), 180);
    EXPECT_EQ(px(3, 0), 180);

    host.interpolate = FALSE;
    host.plot.FillPlot();
    EXPECT_EQ(px(0, 5), 243); // square blocks
    EXPECT_EQ(px(1, 7), 243);
    EXPECT_EQ(px(0, 3), 116);
}

VUNSCROLLPLOT sliceRecord(Host& host, const CRect& rect, float minY, float maxY) {
    VUNSCROLLPLOT r;
    r.rect = rect;
    r.parent = &host;
    r.minRealX = 0;
    r.maxRealX = float(host.rec.m_NumAscans);
    r.minRealY = minY;
    r.maxRealY = maxY;
    r.stretch = 2;
    return r;
}

TEST(TofdAscanSlice, HorizontalRfTraceAndReadOuts) {
    // Four A-scans of one sample: -128, 0, 127, 64.
    Host host;
    host.makeRecord({-128, 0, 127, 64}, 4, 1);
    host.createPlot(40, 10);
    CTofdAscanSlice slice(1, CTofdAscanSlice::ModeAscan);
    VUNSCROLLPLOT r = sliceRecord(host, CRect(0, 20, 40, 41), 100, -100);
    ASSERT_TRUE(slice.Create(&r));
    slice.SetPlotAddress(nullptr, 4, slice.GetPlotRect().Height());
    CRect view = host.plot.GetViewRect();
    slice.SetViewRect(&view);
    slice.RenderAlongScan(0);
    const int H = slice.DibHeight();
    ASSERT_EQ(slice.DibWidth(), 40);
    ASSERT_EQ(H, 21);
    EXPECT_EQ(slice.GetPixelIndex(5, H - 1), 108); // -128 at the bottom
    EXPECT_EQ(slice.GetPixelIndex(25, 0), 108);    // +127 at the top
    EXPECT_EQ(slice.GetPixelIndex(25, H - 1), 107);
    EXPECT_EQ(slice.m_nSample, 0);

    slice.SetTitles();
    EXPECT_EQ(slice.GetTitle(), QStringLiteral("Amplitude (%)"));
    slice.OnMouseMove(0, CPoint(25, 25));
    EXPECT_EQ(host.panes[62406], QStringLiteral("Amp: +100%"));
    EXPECT_TRUE(host.panes[62400].startsWith(QStringLiteral("Pos: 2.")));
    slice.OnMouseMove(0, CPoint(5, 25));
    EXPECT_EQ(host.panes[62406], QStringLiteral("Amp: -100%"));
}

TEST(TofdAscanSlice, VerticalEchodynamicFollowsTheMainPlotView) {
    // Two A-scans of four samples; A-scan 1 holds the large values.
    Host host;
    host.makeRecord({0, 0, 0, 0, 127, 0, -64, 0}, 2, 4);
    host.createPlot(10, 40);
    CTofdAscanSlice slice(0, CTofdAscanSlice::ModeEchodynamic);
    VUNSCROLLPLOT r = sliceRecord(host, CRect(20, 0, 41, 40), 0, float(host.rec.m_NumSamples));
    r.minRealX = 0;
    r.maxRealX = 100;
    ASSERT_TRUE(slice.Create(&r));
    slice.SetPlotAddress(nullptr, slice.GetPlotRect().Width(), 4);
    CRect view = host.plot.GetViewRect();
    slice.SetViewRect(&view);
    slice.SetTitles();
    EXPECT_EQ(slice.GetTitle(), QStringLiteral("Echodynamic - Max (%)"));
    slice.RenderAlongDepth(0);
    const int W = slice.DibWidth();
    ASSERT_EQ(W, 20); // the plot width is rounded down to a multiple of 4
    host.interpolate = FALSE;
    slice.RenderAlongDepth(0);
    EXPECT_EQ(slice.GetPixelIndex(W - 1, 2), 110); // row 0: 127 at full scale
    EXPECT_EQ(slice.GetPixelIndex(0, 12), 110);    // row 1: zeros on the left edge
    EXPECT_EQ(slice.GetPixelIndex(-((-64 * (W - 1)) / 128), 22), 110);
    // The main plot shows only A-scan 0: every row is zero.
    CRect left(0, 0, 1, 4);
    host.plot.SetViewRect(&left);
    slice.RenderAlongDepth(0);
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(slice.GetPixelIndex(0, y), 110) << y;
    slice.OnMouseMove(0, CPoint(30, 2));
    EXPECT_EQ(host.panes[62406], QStringLiteral("Amp: +0%"));
}

TEST(TofdColourSwatch, BarTakesTheGreysOfThePlotsColourTable) {
    Host host;
    host.makeRecord({0}, 1, 1);
    host.createPlot(4, 4);
    RGBQUAD* table = host.plot.GetClrTabAddress();
    ASSERT_NE(table, nullptr);
    std::vector<COLORREF> ramp(128);
    for (int j = 0; j < 128; ++j)
        ramp[j] = RGB(j, 255 - j, 7);
    tofdimage::buildColourTable(table, ramp.data(), 128, 0, 0);
    CTofdColourSwatch swatch(&host.plot);
    EXPECT_EQ(swatch.GetTitle(), QStringLiteral("Amplitude(%)"));
    swatch.OnSize(CRect(0, 0, 48, 30));
    QImage img(50, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        CDC dc(&p, &img);
        swatch.Draw(&dc);
    }
    // 16 columns from x = 16: column k takes entry 116 + k x 128 / 15, inside the frame at x = 16 and 32.
    EXPECT_EQ(img.pixelColor(20, 2), QColor(34, 255 - 34, 7));
    EXPECT_EQ(img.pixelColor(31, 2), QColor(127, 128, 7));
    EXPECT_EQ(img.pixelColor(16, 2), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(32, 2), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(33, 2), QColor(255, 255, 255));
    ASSERT_NE(swatch.GetScale(), nullptr);
    EXPECT_FLOAT_EQ(swatch.GetScale()->GetExtentMin(), -100.0f);
}

} // namespace
