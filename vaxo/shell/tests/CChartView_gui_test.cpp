// The chart window of the application: the mouse read-out in its panes, Scan > Start refused, and the
// chart printed to PDF on one page, under the document's print header or over the whole page.
#include "shell/CChartView.h"
#include "shell/CVAXOApp.h"
#include "shell/ScanStart.h"

#include "platform/Document.h"
#include "platform/PrintDialog.h"
#include "platform/PrintLoop.h"
#include "platform/Profile.h"
#include "testsupport/QtTestSupport.h"
#include "shell/tests/OfflineAppTest.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class CChartViewTest : public OfflineAppTest {
protected:
    void SetUp() override {
        OfflineAppTest::SetUp();
        view = dynamic_cast<CChartView*>(app->CreateChartView());
        ASSERT_NE(view, nullptr);
        view->resize(400, 300);
        auto* trace = new CVunTrace(2, nullptr);
        const float points[] = {0, 0, 10, 100};
        std::copy(points, points + 4, trace->GetData());
        trace->SetColour(RGB(255, 0, 0));
        view->GetChart().AddTrace(trace);
        view->SetUnits(QStringLiteral("mm"), QStringLiteral("%"));
        view->OnInitialUpdate();
    }
    void TearDown() override {
        setPrinterSetup({});
        OfflineAppTest::TearDown();
    }
    // The view printed directly to a PDF file, its page as an image at 50 dots per inch.
    QImage printed(const char* name) {
        const QString pdf = path(name);
        setPrinterSetup([pdf](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(pdf);
        });
        EXPECT_EQ(printloop::printJob(*view, true), 1);
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 1);
        const QString png = path("page");
        QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "50", "-png", "-singlefile", pdf, png});
        return QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }
    // The first row from the top holding a pixel of the red trace, or -1.
    static int firstRedRow(const QImage& page) {
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c(page.pixel(x, y));
                if (c.red() > 180 && c.green() < 100 && c.blue() < 100)
                    return y;
            }
        return -1;
    }
    CChartView* view = nullptr;
};

TEST_F(CChartViewTest, TheMouseOverTheChartShowsItsPositionAndValueAndOutsideChangesNothing) {
    EXPECT_EQ(view->GetIndicators(), (std::vector<UINT>{0, IDS_CHART_PANE_POS, IDS_CHART_PANE_AMP}));
    // The top-left corner is ruler, not chart.
    view->UpdateCursorReadout(0, CPoint(1, 1));
    EXPECT_TRUE(view->GetReadOut(IDS_CHART_PANE_POS).isEmpty());
    EXPECT_TRUE(view->GetReadOut(IDS_CHART_PANE_AMP).isEmpty());
    view->UpdateCursorReadout(0, CPoint(250, 120));
    const QString pos = view->GetReadOut(IDS_CHART_PANE_POS);
    const QString max = view->GetReadOut(IDS_CHART_PANE_AMP);
    const QRegularExpression posForm(QStringLiteral("^Pos: (-?\\d+\\.\\d)mm, (-?\\d+\\.\\d)%$"));
    const QRegularExpressionMatch m = posForm.match(pos);
    ASSERT_TRUE(m.hasMatch()) << pos.toStdString();
    const double x = m.captured(1).toDouble();
    EXPECT_GT(x, 0.0);
    EXPECT_LT(x, 10.0);
    // Trace 0 at that X: ten times it, as the trace rises 100 over 10.
    const QRegularExpressionMatch v = QRegularExpression(QStringLiteral("^Max: (-?\\d+\\.\\d)%$")).match(max);
    ASSERT_TRUE(v.hasMatch()) << max.toStdString();
    EXPECT_NEAR(v.captured(1).toDouble(), 10 * x, 1.5);
    EXPECT_EQ(view->GetLastPoint().x, 250);
    // Outside again: the panes keep the last read-out.
    view->UpdateCursorReadout(0, CPoint(1, 1));
    EXPECT_EQ(view->GetReadOut(IDS_CHART_PANE_POS), pos);

    CmdUI ui(ID_SCAN_START);
    view->OnCmdMsg(ID_SCAN_START, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_FALSE(ui.m_bEnabled);
}

TEST_F(CChartViewTest, TheChartPrintsOnOnePageBelowThePrintHeaderOrOverTheWholePage) {
    const QImage withHeader = printed("header.pdf");
    ASSERT_FALSE(withHeader.isNull());
    // A document without a print header.
    Document* scanDoc = view->GetDocument();
    scanDoc->m_bAutoDelete = FALSE;
    auto* plain = new Document; // it goes with its last view
    view->setDocument(plain);
    const QImage without = printed("plain.pdf");
    view->setDocument(scanDoc);
    scanDoc->m_bAutoDelete = TRUE;
    ASSERT_FALSE(without.isNull());
    const int top = firstRedRow(without);
    const int below = firstRedRow(withHeader);
    ASSERT_GE(top, 0);
    ASSERT_GE(below, 0);
    // The header's table takes the top of the page: the chart starts lower.
    EXPECT_GT(below, top + 10) << top << " " << below;
}

} // namespace
