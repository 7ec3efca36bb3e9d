// The TOFD page: the layout rules (swatch strip, 70 % plot with its slices) and, in the main program
// offscreen, Print Direct to a PDF file with both slices and the swatch: one page holding the rulers'
// captions, the temporary slice cross gone afterwards and the screen laid out again.
#include "TofdProgramTest.h"

#include "tofd/TofdPrintRules.h"

#include "platform/PrintDialog.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

TEST(TofdPrintRules, SwatchStripAndSeventyPercentPlot) {
    WinRect strip, plot;
    const WinRect r(0, -100, 800, -1000);
    // Heights fall down the page. The strip takes the lowest 40 units, from -960 to -1000, and the
    // plot ends 10 units above it.
    tofdprint::splitSwatch(r, true, &strip, &plot);
    EXPECT_EQ(strip.top, -960);
    EXPECT_EQ(plot.bottom, -950);
    tofdprint::splitSwatch(r, false, &strip, &plot);
    EXPECT_EQ(plot.bottom, -1000);
    // With both slices the plot keeps 70 % each way: 560 of 800 wide, and -100 - 560 = -660 at the
    // bottom. The slices begin 10 units further on, at -670 and 570, and fill the rest.
    const tofdprint::Page p = tofdprint::layout(r, WinRect(0, -100, 800, -900), -960, true, true);
    EXPECT_EQ(p.plot.right, 560);
    EXPECT_EQ(p.plot.bottom, -100 + (-800) * 70 / 100);
    EXPECT_EQ(p.horzSlice.top, p.plot.bottom - 10);
    EXPECT_EQ(p.horzSlice.bottom, -960);
    EXPECT_EQ(p.vertSlice.left, 570);
    EXPECT_EQ(p.vertSlice.right, 800);
    const tofdprint::Page alone = tofdprint::layout(r, WinRect(0, -100, 800, -900), -1000, false, false);
    EXPECT_EQ(alone.plot.right, 800);
    EXPECT_EQ(alone.plot.bottom, -900);
}

class TofdPrint : public TofdProgramTest {};

TEST_F(TofdPrint, PrintDirectWritesOnePageWithTheBscanItsSlicesAndTheSwatch) {
    openFile(write(tofdtest::makeContext(120, 80), "weld.scn"));
    ASSERT_TRUE(frame->routeCommand(ID_VIEW_HORZ_SLICE));
    ASSERT_TRUE(frame->routeCommand(ID_VIEW_VERT_SLICE));
    ASSERT_TRUE(frame->routeCommand(ID_VIEW_COLOUR_SCALE));
    settle();
    // Taken with both slices already showing, so that anything printing adds to the list stands
    // out.
    const int items = view->m_Plot.GetItemList().GetCount();
    const CRect before = view->m_Plot.GetPlotRect();
    const QString pdf = path("weld.pdf");
    setPrinterSetup([&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    });
    ASSERT_TRUE(frame->routeCommand(ID_FILE_PRINT_DIRECT));
    settle();
    // The setup refers to variables of this test, so it is withdrawn before they go out of scope.
    setPrinterSetup({});
    EXPECT_EQ(view->m_Plot.GetItemList().GetCount(), items) << "the temporary cross is gone";
    EXPECT_EQ(view->m_Plot.GetPlotRect(), before) << "laid out again for the screen";
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(60000) && info.exitCode() == 0) << "pdfinfo (poppler-utils) reads the print";
    // The word boundary keeps a count such as 10 from matching as 1.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000) && text.exitCode() == 0);
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // Six characters are enough to find the caption, even if the extracted text breaks it further
    // on.
    EXPECT_TRUE(printed.contains(view->GetHorzCaption().left(6))) << printed.left(300).toStdString();
}

} // namespace
