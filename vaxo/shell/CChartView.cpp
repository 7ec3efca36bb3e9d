/*
 * Adds a status bar read-out and one-page printing to the base chart view. Mouse moves are
 * converted from screen to chart coordinates and written to two panes. Printing maps the page,
 * draws the document's header and then the chart. The read-out and OnPrint both hold m_Lock while
 * they use m_Chart.
 */
#include "CChartView.h"

#include "shell/ScanStart.h"

#include "setora/framework/CCfgDoc.h"

#include "outside/docuvo/CPrintHeader.h"
#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CFloatRect.h"
#include "platform/PrintInfo.h"

#include <QMouseEvent>
#include <QPaintDevice>
#include <QPainter>

#include <vector>

namespace {

// SetReadOut addresses panes by these ids, so a new read-out needs its id here as well.
const std::vector<UINT> kChartIndicators{0, IDS_CHART_PANE_POS, IDS_CHART_PANE_AMP};

} // namespace

CChartView::CChartView(QWidget* parent) : CProChartView(parent) {
    onUpdateCommandUI(ID_SCAN_START, [](CmdUI* ui) { ui->Enable(FALSE); });
    onCommand(ID_FILE_PRINT, [this] { OnFilePrint(FALSE); });
    onCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(TRUE); });
    onCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

void CChartView::OnInitialUpdate() {
    CProChartView::OnInitialUpdate();
    InstallIndicators(kChartIndicators);
}

// The read-out's lock is released when it returns, so the base handler runs without it.
void CChartView::mouseMoveEvent(QMouseEvent* e) {
    UpdateCursorReadout(0, CPoint(e->position().toPoint().x(), e->position().toPoint().y()));
    CProChartView::mouseMoveEvent(e);
}

void CChartView::UpdateCursorReadout(UINT flags, CPoint point) {
    std::lock_guard lock(m_Lock);
    CPoint cell;
    if (!m_Chart.ScrnToData(&point, &cell) || !m_Chart.OnMouseMove(flags, point))
        return;
    if (point.x == m_ptLast.x && point.y == m_ptLast.y)
        return;
    // The integer cell above serves only as the hit test. This rectangle of zero size goes through
    // the float conversion instead, so its left and top give the position in fractions of a cell.
    const CRect one(point.x, point.y, point.x, point.y);
    CFloatRect cells;
    m_Chart.ScrnToData(&one, &cells);
    const float x = m_Chart.GetRealX(cells.left);
    const float y = m_Chart.GetRealY(cells.top);
    const float value = m_Chart.GetYfromX(x, 0);
    SetReadOut(IDS_CHART_PANE_AMP, QString::asprintf("Max: %1.1f%s", double(value), qPrintable(m_strUnitY)));
    SetReadOut(IDS_CHART_PANE_POS, QString::asprintf("Pos: %1.1f%s, %1.1f%s", double(x), qPrintable(m_strUnitX),
                                                     double(y), qPrintable(m_strUnitY)));
    m_ptLast = point;
}

void CChartView::OnPrepareDC(QPainter* dc, CPrintInfo* info) {
    // The page is mapped at 0.01 inch with y upwards when OnPrint draws it; the screen is left alone.
    CProChartView::OnPrepareDC(dc, info);
}

BOOL CChartView::OnPreparePrinting(CPrintInfo* info) {
    // A single page is set before the print set-up runs, because OnPrint draws everything on one
    // page.
    info->SetMaxPage(1);
    return DoPreparePrinting(info);
}

void CChartView::OnBeginPrinting(QPainter*, CPrintInfo*) {}

// The page size comes from the device: 2550 by 3300 dots at 300 dpi become 850 wide and -1100
// high, negative because y points upwards. The divisor is at least 1, so a device reporting 0 dpi
// causes no division by zero.
void CChartView::OnPrint(QPainter* dc, CPrintInfo* info) {
    std::lock_guard lock(m_Lock);
    QPaintDevice* device = dc->device();
    if (!device)
        return;
    CDC cdc(dc);
    cdc.SetLoEnglish(device->logicalDpiX());
    cdc.SetPrinting(true);
    // The page in 0.01 inch, y upwards.
    CRect page(0, 0, device->width() * 100 / std::max(device->logicalDpiX(), 1),
               -device->height() * 100 / std::max(device->logicalDpiY(), 1));
    auto* doc = dynamic_cast<CCfgDoc*>(GetDocument());
    // Header and chart share one page rectangle by address, and the header comes first so that the
    // chart is placed after it.
    if (CPrintHeader* header = doc ? doc->GetPrintHeader() : nullptr)
        header->Print(&cdc, info, &page);
    m_Chart.Print(&cdc, info, &page);
}

void CChartView::OnEndPrinting(QPainter*, CPrintInfo*) {
    // The chart just printed is also the one on screen, so the view is refreshed afterwards.
    OnUpdate(nullptr, 0, nullptr);
}
