// The TOFD view's data exports: the scan CSV of the visible B-scan, the CSV of one picked A-scan and
// the visible data as tab-separated text on the clipboard. Every failure is reported.
#include "CTofdView.h"

#include "CDlgAscanExport.h"
#include "CTofdDoc.h"
#include "TofdSpectrumRules.h"
#include "TofdToolRules.h"

#include "shell/CVAXOApp.h"

#include "outside/flowen/CProChartView.h"
#include "vungraph/CVunTrace.h"

#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/RegisteredMessage.h"
#include "platform/StringTable.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr UINT IDS_PICK_ASCAN = 62496;

const StringTableRegistrar g_exportStrings{
    {ID_EXPORT_SCAN_CSV, "Export the visible B-scan as comma-separated values\nScan to Excel(CSV)"},
    {ID_EXPORT_ASCAN_CSV, "Export one picked A-scan as comma-separated values\nA-scan to Excel(CSV)"},
    {ID_EDIT_COPY_DATA, "Copy the visible B-scan data to the Clipboard as text\nCopy Data"},
    {ID_ANALYSIS_SPECTRUM, "Show the frequency spectrum of the A-scan at the vertical slice\nFrequency Spectrum (FFT)"},
};

// A null tool also gives false, since dynamic_cast passes null through.
bool isAscanExport(const CToolDialog* tool) {
    return dynamic_cast<const CDlgAscanExport*>(tool) != nullptr;
}

// The unused int keeps the signature that stepTool expects of a maker.
CToolDialog* makeAscanExport(CTofdView* view, int) {
    return new CDlgAscanExport(view);
}

// The save dialog of the CSV exports; false when cancelled.
bool askCsv(const QString& title, QString& path) {
    FileDialogCall call;
    call.title = title;
    // path goes both ways: it suggests a name to the dialog and receives the chosen one, and it
    // keeps its old value when the dialog is cancelled.
    call.fileName = path;
    call.filters = {QStringLiteral("Text/CSV File (*.csv *.CSV)"), QStringLiteral("All files (*)")};
    call.defaultSuffix = QStringLiteral("csv");
    call.open = false;
    call.overwritePrompt = true;
    if (!runFileDialog(call))
        return false;
    path = call.fileName;
    return true;
}

void reportWriteFailure(const QString& path) {
    messageBox(QStringLiteral("The file %1 could not be written.").arg(path), MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

// The exports and the copy read the sample buffer, so they are ignored while a scan thread exists.
// The spectrum entry is enabled when its task is found in the program's list.
void CTofdView::registerExportCommands() {
    onCommand(ID_EXPORT_SCAN_CSV, [this] {
        if (!HasScanThread())
            OnExportScanCsv();
    });
    onCommand(ID_EXPORT_ASCAN_CSV, [this] {
        if (!HasScanThread())
            OnExportAscanCsv();
    });
    onCommand(ID_EDIT_COPY_DATA, [this] {
        if (!HasScanThread())
            OnCopyData();
    });
    onCommand(ID_ANALYSIS_SPECTRUM, [this] { OnFrequencySpectrum(); });
    onUpdateCommandUI(ID_ANALYSIS_SPECTRUM, [](CmdUI* ui) {
        CVAXOApp* app = CVAXOApp::GetVAXOApp();
        ui->Enable(app && app->GetProList().Find(kTaskSpectrum) ? TRUE : FALSE);
    });
}

void CTofdView::OnExportScanCsv() {
    CTofdDoc* doc = GetDocument();
    if (!doc || !hasScan())
        return;
    // completeBaseName drops just the last suffix, so weld.7.dat suggests weld.7.CSV in the same
    // folder. A document without a path gets an empty suggestion.
    const QFileInfo info(doc->GetPathName());
    QString path = info.path().isEmpty() || doc->GetPathName().isEmpty()
                       ? QString()
                       : info.dir().filePath(info.completeBaseName() + QStringLiteral(".CSV"));
    if (!askCsv(QStringLiteral("Export Scan CSV As"), path))
        return;
    if (!WriteCsv(path))
        reportWriteFailure(path);
}

void CTofdView::OnExportAscanCsv() {
    // The command runs once per step of the tool. The first step puts up the cross-hair for the
    // pick; a later one exports or cancels and then removes the tool. A negative state means there
    // is nothing to do.
    const int state = stepTool(&isAscanExport, &makeAscanExport);
    if (state < 0)
        return;
    if (state == int(ID_EXPORT_ASCAN_CSV)) {
        CMfcStatusBar::SetStatusBarText(IDS_PICK_ASCAN);
        postMessage(this, WM_COMMAND, ID_CROSSHAIR_TOGGLE, 0);
        ClipCursorToPlot();
        return;
    }
    // The picked column has to be read before the tool is deleted below. The mouse is released
    // before the export because the save dialog needs it free.
    const int ascan = int(m_pTool->m_rect.left);
    ReleaseCursorClip();
    if (state == tofdtool::kApply)
        ExportAscanCsv(ascan);
    // The same toggle that put the cross-hair up now takes it down. Being posted, it is handled
    // after m_pTool has been cleared.
    postMessage(this, WM_COMMAND, ID_CROSSHAIR_TOGGLE, 0);
    delete m_pTool;
    m_pTool = nullptr;
    ReleaseCursorClip();
    CMfcStatusBar::SetDefaultHelp();
}

BOOL CTofdView::ExportAscanCsv(int ascan) {
    CTofdDoc* doc = GetDocument();
    if (!doc || !m_pTofd)
        return FALSE;
    // Besides telling the user, this keeps the clamp below valid, as it needs at least one A-scan.
    if (!hasScan()) {
        messageBox(QStringLiteral("The scan holds no A-scans: nothing was exported."), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    const QFileInfo info(doc->GetPathName());
    // The A-scan number goes into the name, so picks from one scan do not suggest the same file:
    // weld.dat and A-scan 12 give weld(12).CSV.
    QString path = doc->GetPathName().isEmpty()
                       ? QString()
                       : info.dir().filePath(QStringLiteral("%1(%2).CSV").arg(info.completeBaseName()).arg(ascan));
    if (!askCsv(QStringLiteral("Export Ascan CSV As"), path))
        return FALSE;
    const int a = std::clamp(ascan, 0, m_pTofd->m_NumAscans - 1);
    QByteArray text;
    const int n = m_pTofd->m_NumSamples;
    // Writes the raw sample values, one per line, and not the percentages shown in the read-outs.
    for (int s = 0; s < n; ++s)
        text += QByteArray::number(int(m_pTofd->m_pData[int64_t(a) * n + s])) + "\r\n";
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure at one
    // of these three steps leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        reportWriteFailure(path);
        return FALSE;
    }
    return TRUE;
}

// Builds one line per sample row and one tab-separated column per visible A-scan, so the text has
// the same layout as the picture. Without a scan it is empty.
QString CTofdView::CopyDataText() const {
    QString text;
    if (!hasScan())
        return text;
    const CRect v = visibleDataRect();
    const int n = m_pTofd->m_NumSamples;
    // A guess of five characters per cell for the whole scan, to avoid repeated reallocation: 1000
    // A-scans of 500 samples reserve 2,505,000. The cap of 2^28 keeps the conversion to int in
    // range, and longer text still grows as needed.
    const int64_t size = (int64_t(m_pTofd->m_NumAscans) + 2) * int64_t(n) * 5;
    text.reserve(int(std::min<int64_t>(size, int64_t(1) << 28)));
    for (int row = v.top; row < v.bottom; ++row) {
        for (int col = v.left; col < v.right; ++col) {
            text += QString::number(int(m_pTofd->m_pData[int64_t(col) * n + row]));
            text += col + 1 < v.right ? QStringLiteral("\t") : QStringLiteral("\r\n");
        }
    }
    return text;
}

void CTofdView::OnCopyData() {
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard || !hasScan()) {
        messageBox(QStringLiteral("The scan data could not be put on the Clipboard."), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    clipboard->setText(CopyDataText());
}

// ---- the frequency spectrum (process task 100)

void CTofdView::OnFrequencySpectrum() {
    CVAXOApp* app = CVAXOApp::GetVAXOApp();
    // Without the application object or the task, the command does nothing.
    const CProTask* task = app ? app->GetProList().Find(kTaskSpectrum) : nullptr;
    if (task && task->run)
        task->run(this);
}

void CTofdView::ShowSpectrum() {
    CVAXOApp* app = CVAXOApp::GetVAXOApp();
    if (!app || !hasScan())
        return;
    // The slice position is remembered from mouse moves and may lie outside the present scan, so
    // it is bounded; hasScan above makes the upper bound valid.
    const int a = std::clamp(m_nSliceAscan, 0, m_pTofd->m_NumAscans - 1);
    const auto bins = tofdspectrum::magnitude(m_pTofd->m_pData + int64_t(a) * m_pTofd->m_NumSamples,
                                              m_pTofd->m_NumSamples, m_pTofd->m_DigFreq);
    auto* chart = dynamic_cast<CProChartView*>(app->CreateChartView());
    if (!chart || bins.empty())
        return;
    auto* trace = new CVunTrace(int(bins.size()), nullptr);
    // The trace holds x and y in turn, so bin 3 fills elements 6 and 7: the frequency first, then
    // the magnitude.
    for (size_t k = 0; k < bins.size(); ++k) {
        trace->GetData()[2 * k] = bins[k].first;
        trace->GetData()[2 * k + 1] = bins[k].second;
    }
    trace->SetColour(RGB(0, 0, 255));
    {
        // The chart's lock covers just the trace and the units; the block ends before
        // OnInitialUpdate so that the lock is not held during it.
        std::lock_guard<std::recursive_mutex> lock(chart->GetLock());
        chart->GetChart().AddTrace(trace);
        chart->SetUnits(QStringLiteral("MHz"), QStringLiteral("%"));
    }
    chart->OnInitialUpdate();
}
