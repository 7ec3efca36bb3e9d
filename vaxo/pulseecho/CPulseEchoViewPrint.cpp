// The pulse-echo view's printed pages and RTF report pages.
#include "CPulseEchoView.h"

#include "pulseecho/CPeSlice.h"
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/PePrintRules.h"

#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"

#include "setora/framework/CCmdLineApp.h"
#include "setora/pages/CCfgColourSwatch.h"

#include "outside/corvat/CUTContext.h"
#include "outside/docuvo/CMetaFileDC.h"
#include "outside/docuvo/CPrintHeader.h"
#include "outside/docuvo/CRTFHelper.h"
#include "outside/docuvo/CReportHelper.h"
#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/PrintInfo.h"
#include "platform/PrintLoop.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"
#include "platform/WinApp.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr UINT IDS_EXPORT_WORD_FAILED = 62498;
constexpr UINT IDS_EXPORT_WORD_DONE = 62499;

const StringTableRegistrar kStrings{
    {IDS_EXPORT_WORD_FAILED, "Error exporting scan to Microsoft Word"},
    {IDS_EXPORT_WORD_DONE, "Successfully exported scan to Microsoft Word"},
};

// Yields null both when no application object exists and when it is of another type, so callers
// test the result before using it.
CCmdLineApp* cmdLine() {
    return dynamic_cast<CCmdLineApp*>(WinApp::instance());
}

MainFrame* mainFrame() {
    WinApp* app = WinApp::instance();
    return app ? dynamic_cast<MainFrame*>(app->GetMainWnd()) : nullptr;
}

void status(const char* text, int page) {
    CReportHelper::SendStatusToBatchPrint(text, page);
}

// A logical rectangle with y in either direction as positive layout coordinates.
CRect normalised(const CRect& r) {
    // With the y axis pointing up, page coordinates below the origin are negative: top -100 and
    // bottom -900 become 100 and 900. Taking min and max keeps top above bottom whichever sign
    // came in.
    return CRect(r.left, std::min(std::abs(r.top), std::abs(r.bottom)), r.right,
                 std::max(std::abs(r.top), std::abs(r.bottom)));
}

// "All pages" has no bit of its own in the print flags, so it is recognised by the absence of both
// the selection and the page range bits. A null info counts as not all pages.
bool allPages(const CPrintInfo* info) {
    return info && !(info->m_pd.Flags & (PD_SELECTION | PD_PAGENUMS));
}

} // namespace

void CPulseEchoView::registerPrintCommands() {
    onCommand(ID_FILE_PRINT, [this] { OnFilePrint(FALSE); });
    onCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrint(TRUE); });
    onCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    onCommand(ID_EXPORT_WORD, [this] { OnExportWord(); });
    onUpdateCommandUI(ID_EXPORT_WORD, [this](CmdUI* ui) { ui->Enable(HasScanThread() ? FALSE : TRUE); });
    onCommand(ID_REPORT_EXPORT, [this] { OnReportCommand(); });
}

// ---- printing

BOOL CPulseEchoView::OnPreparePrinting(CPrintInfo* info) {
    auto* app = dynamic_cast<CVAXOApp*>(WinApp::instance());
    if (app)
        app->ApplyPrintOptions(&info->m_pd.Flags);
    // The flags are filled from the application's options before this call and stored back only
    // after it succeeds. Direct printing and preview leave the stored options as they were.
    if (!DoPreparePrinting(info))
        return FALSE;
    if (app && !info->m_bDirect && !info->m_bPreview)
        app->SetPrintOptions(info->m_pd.Flags);
    return TRUE;
}

void CPulseEchoView::OnBeginPrinting(QPainter* dc, CPrintInfo* info) {
    CVAXOView::OnBeginPrinting(dc, info);
    // Kept so that OnEndPrinting can restore it, since paging moves the plot's view.
    m_ViewBeforePrint = m_CscanPlot.GetViewRect();
    // Zero makes drawPicture measure the rows per page afresh, and -1 below means that no page has
    // been printed yet.
    m_nPageRows = 0;
    m_nPrintedBottom = -1;
    // The same command hides the tabs and brings them back, so m_bTabsHidden must record that it
    // was sent. Without the flag a second send would undo the first, or OnEndPrinting would toggle
    // tabs that were never hidden.
    if (info && info->m_bPreview && !m_bTabsHidden)
        if (QWidget* main = WinApp::instance() ? WinApp::instance()->GetMainWnd() : nullptr) {
            sendMessage(main, WM_COMMAND, ID_TAB_HIDE, 0);
            m_bTabsHidden = TRUE;
        }
    // Printing everything starts from the whole scan, while a selection is a single page of the
    // current view. A page range takes neither branch.
    if (allPages(info) && m_pImage) {
        CRect whole(0, 0, m_CscanPlot.PlotWidth(), m_CscanPlot.PlotHeight());
        m_CscanPlot.SetViewRect(&whole);
    } else if (info && (info->m_pd.Flags & PD_SELECTION)) {
        info->SetMaxPage(1);
    }
}

void CPulseEchoView::OnPrepareDC(QPainter* dc, CPrintInfo* info) {
    if (!info)
        return;
    SetMapMode(dc, MM_LOENGLISH);
    CCmdLineApp* app = cmdLine();
    if (app && app->IsPrinting()) {
        // A command line job sets its own range: with the range bits cleared it counts as all
        // pages, and unless the job is split it is then turned into a selection of one page.
        info->m_pd.Flags &= ~PD_RANGEMASK;
        if (!app->IsSplit())
            info->m_pd.Flags |= PD_SELECTION;
    }
    UINT maxPage = info->GetMaxPage();
    // However the plot fits its view, a grid has no more pages than blocks of rows.
    if (m_nPageRows > 0 && info->m_nCurPage > UINT(m_CscanPlot.PlotHeight() / m_nPageRows + 1)) {
        info->m_bContinuePrinting = FALSE;
        return;
    }
    // The screen's refresh after a page re-fits the view: the page printed last tells where it ended.
    const int bottom = m_nPrintedBottom >= 0 ? m_nPrintedBottom : m_CscanPlot.GetViewRect().bottom;
    // maxPage goes in by address, so the rule can change the page count, which is then written
    // back to info.
    info->m_bContinuePrinting = peprint::continuePrinting(info->m_pd.Flags, info->m_nCurPage, &maxPage,
                                                          bottom, m_CscanPlot.PlotHeight())
                                    ? TRUE
                                    : FALSE;
    info->SetMaxPage(maxPage);
}

void CPulseEchoView::OnPrint(QPainter* painter, CPrintInfo* info) {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc || !painter || !info)
        return;
    CCmdLineApp* app = cmdLine();
    if (app && app->IsVariables()) {
        const WinRect& d = info->m_rectDraw;
        // The variables report lays out in 0.1 mm.
        SetMapMode(painter, MM_LOMETRIC);
        // The drawing rectangle is in 0.01 inch, which is 2.54 tenths of a millimetre: 850 becomes
        // 850 * 254 / 100 = 2159. Multiplying first keeps the precision in whole numbers.
        doc->PrintReport(*painter,
                         CCfgDocPrint::PageRect{d.left * 254 / 100, d.top * 254 / 100, d.right * 254 / 100,
                                                d.bottom * 254 / 100},
                         1);
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CDC dc(painter);
    dc.SetLoEnglish(painter->device()->logicalDpiX());
    dc.SetPrinting(true);
    CRect r = info->m_rectDraw;
    CPrintHeader* header = doc->GetPrintHeader();
    if (header) {
        header->FillCString(doc->GetUTContext()->GetReport());
        // The header gets r by address and must print before the picture, which is laid out in the
        // rectangle as the header leaves it.
        header->Print(&dc, info, &r);
    }
    const bool paging = allPages(info);
    // Page 0 tells drawPicture to draw the current view without paging, as for a selection.
    drawPicture(dc, info, r, header, paging ? int(info->m_nCurPage) : 0, true);
    if (paging)
        OnUpdate(nullptr, 0, nullptr);
}

void CPulseEchoView::OnEndPrinting(QPainter* dc, CPrintInfo* info) {
    CVAXOView::OnEndPrinting(dc, info);
    if (m_bTabsHidden) {
        m_bTabsHidden = FALSE;
        if (QWidget* main = WinApp::instance() ? WinApp::instance()->GetMainWnd() : nullptr)
            sendMessage(main, WM_COMMAND, ID_TAB_HIDE, 0);
    }
    // The screen shows again what it showed before the job.
    if (m_pImage && !m_ViewBeforePrint.IsRectEmpty())
        m_CscanPlot.SetViewRect(&m_ViewBeforePrint);
    // Emptied so that a later call cannot restore a view from this job.
    m_ViewBeforePrint = CRect();
    m_nPrintedBottom = -1;
    OnUpdate(nullptr, 0, nullptr);
    update();
}

// Shared by printed pages and report pages; both callers hold m_Lock. A page above 0 moves the
// plot to that page's block of rows, and page 0 draws the view as it stands.
void CPulseEchoView::drawPicture(CDC& dc, CPrintInfo* info, const CRect& r, CPrintHeader* header, int page,
                                 bool printing) {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc || !m_pImage)
        return;
    const peprint::Strips strips =
        peprint::strips(r, m_pDepthSwatch != nullptr, m_pAmpSwatch != nullptr, printing);
    CRect plot(r.left, r.top, r.right, strips.limit);
    // ScalePlotRect may change plot, so it has to stay first in the test: behind !printing it
    // would be skipped on printed pages.
    if (header && header->ScalePlotRect(&plot) && !printing)
        dc.FrameRect(CRect(0, 0, 1, 1), RGB(255, 255, 255));
    plot = peprint::splitPlot(plot, m_pBscanPane != nullptr, m_pDscanPane != nullptr);

    const int height = m_CscanPlot.PlotHeight();
    CRect pageView;
    if (page > 0) {
        // Laid out into the page on every page: the screen's refresh after a page undoes it.
        CRect layoutRect = normalised(plot);
        m_CscanPlot.OnSize(layoutRect, 1);
        // The rows per page are measured once, by asking for the whole scan and reading back the
        // view the plot settled on. Later pages reuse the figure so that their blocks line up, and
        // the minimum of 1 keeps it usable as a divisor.
        if (page == 1 || m_nPageRows <= 0) {
            CRect whole(0, 0, m_CscanPlot.PlotWidth(), height);
            m_CscanPlot.SetViewRect(&whole);
            m_nPageRows = std::max(m_CscanPlot.GetViewRect().Height(), 1);
        }
        const CRect v = m_CscanPlot.GetViewRect();
        pageView = peprint::pageView(page, m_nPageRows, 0, height);
        // pageView is used for the rows only; the columns come from the view already set.
        pageView.left = v.left;
        pageView.right = v.right;
        m_CscanPlot.SetViewRect(&pageView);
        // Read back because the plot may adjust the requested view. The bottom kept for
        // OnPrepareDC and the rows given to the panes must be those really shown.
        pageView = m_CscanPlot.GetViewRect();
        m_nPrintedBottom = pageView.bottom;
    }
    // Must follow the paging above, because only the rows inside the final view are rendered
    // before the plot is printed.
    if (m_bRowRender && m_pRowDone) {
        const CRect& v = m_CscanPlot.GetViewRect();
        RenderRows(m_pImage, m_Display.CscanColourMode, v.top, v.bottom, FALSE);
        m_CscanPlot.SetRefill();
    }
    // A report has no print job, so the plot, panes and swatches get null in place of info.
    CPrintInfo* plotInfo = printing ? info : nullptr;
    m_CscanPlot.Print(&dc, plotInfo, &plot);
    // Printed panes follow the page's rows; a report's panes print as they stand.
    if (m_pBscanPane) {
        if (printing && page > 0)
            m_pBscanPane->SetSliceViewRect(&pageView);
        CRect rect = peprint::horzPaneRect(plot, strips.limit, printing);
        m_pBscanPane->PrintSlice(&dc, plotInfo, &rect);
    }
    if (m_pDscanPane) {
        if (printing && page > 0)
            m_pDscanPane->SetSliceViewRect(&pageView);
        CRect rect = peprint::vertPaneRect(plot, r.right);
        m_pDscanPane->PrintSlice(&dc, plotInfo, &rect);
    }
    if (m_pDepthSwatch || m_pAmpSwatch) {
        const COLORREF noSignal = doc->GetUTContext()->GetTypeColourTable()->GetColorRef(0);
        if (m_pDepthSwatch) {
            CRect rect = strips.depth;
            m_pDepthSwatch->Print(&dc, plotInfo, &rect, &noSignal);
        }
        if (m_pAmpSwatch) {
            CRect rect = strips.amp;
            m_pAmpSwatch->Print(&dc, plotInfo, &rect, &noSignal);
        }
    }
}

// ---- report pages

BOOL CPulseEchoView::ExportRtf(const QString& path, int pageNumber, int page) {
    CPulseEchoDoc* doc = GetDocument();
    if (!doc || !m_pImage)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const int height = m_CscanPlot.PlotHeight();
    // The view still stands where the previous page left it, so a bottom at or past the plot's
    // height means there is nothing more to draw. The second test caps the count as in
    // OnPrepareDC.
    if (page > 1 &&
        (m_CscanPlot.GetViewRect().bottom >= height || (m_nPageRows > 0 && page > height / m_nPageRows + 1)))
        return FALSE;
    CRTFHelper writer(this);
    BOOL ok = writer.CreateWMF();
    status("Create", page);
    CSize size(0, 0);
    CPrintHeader* header = doc->GetPrintHeader();
    if (ok && header) {
        status("Header", page);
        UTFn16* report = doc->GetUTContext()->GetReport();
        // Page number 0 leaves the page place in the header text untouched.
        if (pageNumber != 0)
            report->SetText(UTFn16::kPlacePage, QString::number(pageNumber));
        header->FillCString(report);
        ok = header->Report(&writer, path, &size, 0) ? TRUE : FALSE;
    }
    {
        // The inner block destroys the metafile context before RemoveWMF is called.
        CMetaFileDC dc;
        if (ok && writer.InitDC(&dc, size)) {
            status("Data", page);
            // A first or single page forces a new measurement, since this report's page size may
            // differ from the last job's.
            if (page <= 1)
                m_nPageRows = 0;
            drawPicture(dc, nullptr, CRect(0, 0, size.cx, size.cy), header, page, false);
            status("Save", page);
            ok = writer.InsertScanSaveAndClose(&dc, path, 1, header);
        } else {
            ok = FALSE;
        }
    }
    // Reached on success and failure alike, to match CreateWMF.
    writer.RemoveWMF();
    status(ok ? "Ok" : "ERROR!", page);
    CCmdLineApp* app = cmdLine();
    // With a report name set the refresh is skipped, because it would re-fit the view that the
    // next call tests to see whether rows remain.
    if (!app || app->GetReportName().isEmpty())
        OnUpdate(nullptr, 0, nullptr);
    return ok;
}

void CPulseEchoView::OnExportWord() {
    CCmdLineApp* app = cmdLine();
    // A report name from the command line means nobody is asked for a file and no message is
    // shown.
    const bool silent = app && !app->GetReportName().isEmpty();
    QString path;
    if (silent) {
        path = app->GetReportName();
    } else {
        if (!CPrintHeader::PromptReportFile(&path))
            return;
    }
    MainFrame* frame = silent ? nullptr : mainFrame();
    if (frame)
        frame->SetMessageText(QStringLiteral("Exporting scan to %1  -  Please wait...").arg(path));
    // Both zeros: no page number in the header, and the current view as a single picture.
    const BOOL ok = ExportRtf(path, 0, 0);
    if (silent)
        return;
    if (ok) {
        if (frame)
            frame->SetMessageText(loadString(IDS_EXPORT_WORD_DONE));
    } else {
        // Replaces the "Please wait" text, which would otherwise stay in the status bar behind the
        // error box.
        if (frame)
            frame->SetMessageText(loadString(AFX_IDS_IDLEMESSAGE));
        messageBox(IDS_EXPORT_WORD_FAILED, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CPulseEchoView::OnReportCommand() {
    CCmdLineApp* app = cmdLine();
    const QString name = app ? app->GetReportName() : QString();
    // Without a report name the command copies instead. Past this point app cannot be null, since
    // the name came from it.
    if (name.isEmpty()) {
        OnEditCopy();
        return;
    }
    const bool failed = CReportHelper::RunReportPages(name, app->IsSplit() != FALSE, app->GetPage(),
                                                      [this](const QString& path, int pageNumber, int page) {
                                                          return ExportRtf(path, pageNumber, page) != FALSE;
                                                      });
    // A report that failed ends the program with 1; a file that did not open keeps its own code.
    if (failed && app->GetExitCode() == 0)
        app->SetExitCode(CCmdLineApp::kExitReportFailed);
}
