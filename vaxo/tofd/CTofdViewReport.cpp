// The TOFD view's RTF report page: the print header, then a picture of the B-scan, its slices and the
// colour swatch; from the command line the report may be split into bands of the B-scan's rows.
#include "CTofdView.h"

#include "CTofdAscanSlice.h"
#include "CTofdColourSwatch.h"
#include "CTofdDoc.h"

#include "setora/framework/CCmdLineApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/docuvo/CMetaFileDC.h"
#include "outside/docuvo/CPrintHeader.h"
#include "outside/docuvo/CRTFHelper.h"
#include "outside/docuvo/CReportHelper.h"
#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/MainFrame.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QClipboard>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr UINT IDS_TOFD_WORD_FAILED = 62498;
constexpr UINT IDS_TOFD_WORD_DONE = 62499;

const StringTableRegistrar kReportStrings{
    {IDS_TOFD_WORD_FAILED, "Error exporting scan to Microsoft Word"},
    {IDS_TOFD_WORD_DONE, "Successfully exported scan to Microsoft Word"},
};

// Null when there is no application object or it is of another kind; callers then treat the run as
// interactive.
CCmdLineApp* cmdLine() {
    return dynamic_cast<CCmdLineApp*>(WinApp::instance());
}

} // namespace

void CTofdView::registerReportCommands() {
    onCommand(ID_EXPORT_WORD, [this] {
        if (!HasScanThread())
            OnExportWord();
    });
    onCommand(ID_REPORT_EXPORT, [this] { OnReportExport(); });
}

// Part 0 exports the view as it stands, and parts from 1 up export successive bands of rows. FALSE
// means either a failure or, for later parts, that no band is left. The header step supplies the
// picture size that the drawing then fills.
BOOL CTofdView::ExportReport(const QString& path, int pageNumber, int part) {
    CTofdDoc* doc = GetDocument();
    if (!doc || !m_pTofd)
        return FALSE;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // A bitmap height can be negative, which marks rows stored from the top down; only the number
    // of rows matters here.
    const int rows = std::abs(m_Plot.DibHeight());
    // Parts after the first stop once a band has reached the last row, or when no band was laid out.
    if (part > 1 && (m_nReportBand <= 0 || int64_t(part - 1) * m_nReportBand >= rows))
        return FALSE;
    auto status = [part](const char* text) { CReportHelper::SendStatusToBatchPrint(text, part); };
    CRTFHelper writer(this);
    BOOL ok = writer.CreateWMF();
    status("Create");
    // Without a print header of its own the report is written with a plain one.
    CPrintHeader plain;
    CPrintHeader* header = doc->GetPrintHeader();
    if (!header)
        header = &plain;
    CSize size(0, 0);
    if (ok) {
        status("Header");
        UTFn16* report = doc->GetUTContext()->GetReport();
        // Page number 0 leaves the report's page text as it is.
        if (pageNumber != 0)
            report->SetText(UTFn16::kPlacePage, QString::number(pageNumber));
        header->FillCString(report);
        ok = header->Report(&writer, path, &size, 0) ? TRUE : FALSE;
    }
    {
        // The inner block destroys the drawing context before RemoveWMF is called further down.
        CMetaFileDC dc;
        if (ok && writer.InitDC(&dc, size)) {
            status("Data");
            const int cx = int(size.cx), cy = int(size.cy);
            // The swatch takes the bottom 40 units with a gap of 10 above it. For a height of 600
            // the plot area ends at 550 and the swatch runs from 560 to 600.
            const int areaBottom = m_pSwatch ? cy - 50 : cy;
            CRect image(0, 0, cx, areaBottom);
            if (header->ScalePlotRect(&image))
                dc.FrameRect(CRect(0, 0, 1, 1), RGB(255, 255, 255));
            // A slice leaves two thirds to the B-scan: of 550 units it keeps 366, and the
            // horizontal slice gets 376 to 550 after its gap of 10.
            if (m_pHorzSlice)
                image.bottom = image.top + image.Height() * 2 / 3;
            if (m_pVertSlice)
                image.right = image.left + image.Width() * 2 / 3;
            if (part >= 1) {
                // The first part lays the plot out for the page, asks for all rows and takes the
                // view height it actually gets as the band height. Later parts reuse that value,
                // so part 1 has to run first. The minimum of 1 keeps it from being zero.
                if (part == 1) {
                    CRect layout = image;
                    m_Plot.OnSize(layout, 1);
                    CRect whole(0, 0, m_Plot.DibWidth(), rows);
                    m_Plot.SetViewRect(&whole);
                    m_nReportBand = std::max(m_Plot.GetViewRect().Height(), 1);
                }
                CRect band = m_Plot.GetViewRect();
                const int height = m_nReportBand;
                int top = (part - 1) * height;
                // The last band is moved up so that it stays full height. With 1000 rows and bands
                // of 400, part 3 would cover 800 to 1200 and shows 600 to 1000 instead, repeating
                // 200 rows of part 2.
                if (top + height > rows)
                    top = std::max(0, rows - height);
                band.top = top;
                band.bottom = top + height;
                m_Plot.SetViewRect(&band);
            }
            m_Plot.Print(&dc, nullptr, &image);
            if (m_pHorzSlice) {
                CRect h(image.left, image.bottom + 10, image.right, areaBottom);
                m_pHorzSlice->Print(&dc, nullptr, &h);
            }
            if (m_pVertSlice) {
                // Uses the image's own bottom, so the slice ends level with the B-scan even when a
                // horizontal slice lies below.
                CRect v(image.right + 10, image.top, cx, image.bottom);
                m_pVertSlice->Print(&dc, nullptr, &v);
            }
            if (m_pSwatch) {
                CRect s(0, cy - 40, cx, cy);
                m_pSwatch->DrawScaled(&dc, nullptr, &s);
            }
            status("Save");
            ok = writer.InsertScanSaveAndClose(&dc, path, 1, header);
        } else {
            ok = FALSE;
        }
    }
    // The picture file is removed whether or not the export worked.
    writer.RemoveWMF();
    status(ok ? "Ok" : "ERROR!");
    CCmdLineApp* app = cmdLine();
    // Drawing the report changed the plot's layout, so the view is updated again. A run with a
    // report name skips this.
    if (!app || app->GetReportName().isEmpty())
        OnUpdate(nullptr, 0, nullptr);
    return ok;
}

void CTofdView::OnExportWord() {
    CCmdLineApp* app = cmdLine();
    // A report name from the command line means nobody is there to answer: no file prompt, status
    // text or message box appears.
    const bool silent = app && !app->GetReportName().isEmpty();
    QString path;
    if (silent) {
        path = app->GetReportName();
    } else {
        if (!CPrintHeader::PromptReportFile(&path))
            return;
    }
    MainFrame* frame = nullptr;
    if (!silent && WinApp::instance())
        frame = dynamic_cast<MainFrame*>(WinApp::instance()->GetMainWnd());
    if (frame)
        frame->SetMessageText(QStringLiteral("Exporting scan to %1  -  Please wait...").arg(path));
    // Zero for page and part leaves the page text alone and exports the current view without
    // bands.
    const BOOL ok = ExportReport(path, 0, 0);
    if (silent)
        return;
    if (ok) {
        if (frame)
            frame->SetMessageText(loadString(IDS_TOFD_WORD_DONE));
    } else {
        if (frame)
            frame->SetMessageText(loadString(AFX_IDS_IDLEMESSAGE));
        messageBox(IDS_TOFD_WORD_FAILED, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CTofdView::OnReportExport() {
    if (HasScanThread())
        return;
    // A command-line report name selects the paged report; without one the command copies a
    // picture instead.
    CCmdLineApp* app = cmdLine();
    const QString name = app ? app->GetReportName() : QString();
    if (name.isEmpty()) {
        // Without a report name: the picture to the clipboard.
        std::unique_ptr<CVunDIB> bitmap(CreateScanBitmap(0));
        // The image is copied in full, so the clipboard does not depend on the bitmap, which is
        // freed on return.
        if (bitmap)
            QApplication::clipboard()->setImage(bitmap->Image().copy());
        return;
    }
    // The name is not empty here, so app cannot be null.
    const bool failed = CReportHelper::RunReportPages(name, app->IsSplit() != FALSE, app->GetPage(),
                                                      [this](const QString& path, int pageNumber, int part) {
                                                          return ExportReport(path, pageNumber, part) != FALSE;
                                                      });
    // A failed report ends the program with its own code; a file that did not open keeps its code.
    if (failed && app->GetExitCode() == 0)
        app->SetExitCode(CCmdLineApp::kExitReportFailed);
}
