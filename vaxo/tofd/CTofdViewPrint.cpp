// The TOFD view's printed page: the print header, the B-scan with its scales, the slices beside it
// and the colour swatch along the bottom, in the low-English mapping (0.01 inch, y upwards).
#include "CTofdView.h"

#include "CTofdAscanSlice.h"
#include "CTofdColourSwatch.h"
#include "CTofdDoc.h"
#include "TofdPrintRules.h"

#include "shell/CMainFrame.h"

#include "outside/corvat/CUTContext.h"
#include "outside/docuvo/CPrintHeader.h"
#include "outside/vunlib/CDC.h"
#include "platform/PrintInfo.h"
#include "platform/PrintLoop.h"
#include "platform/RegisteredMessage.h"
#include "platform/WinApp.h"
#include "vungraph/CItemCross.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

constexpr COLORREF kSliceCrossColour = RGB(0, 0, 255);

// The view works in CRect and the tofdprint layout rules in WinRect; this function and the next
// carry rectangles between them unchanged.
CRect toCRect(const WinRect& r) {
    return CRect(r.left, r.top, r.right, r.bottom);
}

WinRect toWinRect(const CRect& r) {
    return WinRect(r.left, r.top, r.right, r.bottom);
}

} // namespace

void CTofdView::registerPrintCommands() {
    onCommand(ID_FILE_PRINT, [this] { OnFilePrint(FALSE); });
    onCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(TRUE); });
    onCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

BOOL CTofdView::OnPreparePrinting(CPrintInfo* info) {
    // The page count is fixed before DoPreparePrinting, so the print set-up starts with a single
    // page.
    if (info)
        info->SetMaxPage(1);
    return DoPreparePrinting(info);
}

void CTofdView::OnBeginPrinting(QPainter* dc, CPrintInfo* info) {
    CVAXOView::OnBeginPrinting(dc, info);
    // In preview the main window is told to hide its tabs. The message is sent, not posted, so it
    // is handled before printing goes on.
    if (info && info->m_bPreview)
        if (QWidget* main = WinApp::instance() ? WinApp::instance()->GetMainWnd() : nullptr)
            sendMessage(main, WM_COMMAND, ID_TAB_HIDE, 0);
}

void CTofdView::OnPrepareDC(QPainter* dc, CPrintInfo* info) {
    // A null info means drawing on the screen, which keeps its own mapping.
    if (info)
        SetMapMode(dc, MM_LOENGLISH);
}

void CTofdView::OnPrint(QPainter* painter, CPrintInfo* info) {
    CTofdDoc* doc = GetDocument();
    if (!doc || !painter || !info)
        return;
    // OnReverse replaces the sample buffer under this same lock, so the page cannot be drawn from
    // a buffer that is being freed.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CDC dc(painter);
    dc.SetLoEnglish(painter->device()->logicalDpiX());
    dc.SetPrinting(true);
    CRect r = info->m_rectDraw;
    CPrintHeader* header = doc->GetPrintHeader();
    if (header) {
        header->FillCString(doc->GetUTContext()->GetReport());
        // The rectangle goes in by address, and whatever the header leaves of it is shared out
        // below among swatch, plot and slices.
        header->Print(&dc, info, &r);
    }
    WinRect strip, area;
    tofdprint::splitSwatch(toWinRect(r), m_pSwatch != nullptr, &strip, &area);
    CRect a = toCRect(area);
    if (header)
        header->ScalePlotRect(&a);
    // The plot and slices end where the swatch strip begins, or at the page area's bottom when
    // there is no swatch.
    const int limit = m_pSwatch ? strip.top : r.bottom;
    const tofdprint::Page page =
        tofdprint::layout(toWinRect(r), toWinRect(a), limit, m_pHorzSlice != nullptr, m_pVertSlice != nullptr);

    // Where the slices cut the B-scan, when the plot has no items of its own.
    CItemCross* cross = nullptr;
    if ((m_pHorzSlice || m_pVertSlice) && m_Plot.GetItemList().GetCount() == 0) {
        cross = new CItemCross();
        cross->SetCrosshair(1);
        cross->SetInvert(0);
        cross->SetColor(kSliceCrossColour);
        // The half moves the cross to the middle of its cell: A-scan 12 and sample 40 give 12.5
        // and 40.5.
        const float column = float(m_nSliceAscan) + 0.5f, row = float(m_nSliceSample) + 0.5f;
        // A coordinate of -1 leaves out the part of the cross that has no slice. With A-scan 12
        // and sample 40, both slices give (12.5, 40.5, 12.5, 40.5), while a vertical slice alone
        // gives (12.5, -1, -1, 40.5).
        cross->SetDataRect(CFloatRect(m_pVertSlice ? column : -1.0f, m_pHorzSlice ? row : -1.0f,
                                      m_pHorzSlice ? column : -1.0f, m_pVertSlice ? row : -1.0f));
        m_Plot.GetItemList().Add(cross);
    }
    CRect plot = toCRect(page.plot);
    m_Plot.Print(&dc, info, &plot);
    if (m_pHorzSlice) {
        CRect h = toCRect(page.horzSlice);
        m_pHorzSlice->Print(&dc, info, &h);
    }
    if (m_pVertSlice) {
        CRect v = toCRect(page.vertSlice);
        m_pVertSlice->Print(&dc, info, &v);
    }
    if (m_pSwatch) {
        CRect s = toCRect(strip);
        m_pSwatch->DrawScaled(&dc, info, &s);
    }
    // The cross is for paper only. Removing it leaves the list empty again, which is also the
    // condition for adding it on the next print.
    if (cross)
        m_Plot.GetItemList().Delete(cross);
}

void CTofdView::OnEndPrinting(QPainter* dc, CPrintInfo* info) {
    CVAXOView::OnEndPrinting(dc, info);
    // Printing resized the plot and the slices.
    OnUpdate(this, 0, nullptr);
    update();
}
