#pragma once
// CLineView: the line-scan view (templates 134). It shows a line scan as a vertical strip, one image row
// per position of the fast axis and side by side one column plot per channel (by its gate-1 display
// mode) plus an all-channel C-scan column, with value scales above and titles below the strip and an
// optional point slice above it. It starts an acquisition for a new scan, shows it as it arrives and
// rebuilds the strip from the stored hits at the end of a line or when a scan is opened.
#include "linescan/CLinePointSlice.h"
#include "linescan/LineAcquisition.h"
#include "linescan/LineLayoutRules.h"
#include "linescan/LinePlotHost.h"

#include "shell/CMtrStallHandler.h"
#include "shell/ViewCommandIds.h"
#include "shell/CVAXOView.h"
#include "shell/PartnerCommands.h"

#include "outside/widgora/CMfcThreadComm.h"
#include "setora/pages/CCfgWeldOverlayPage.h"
#include "vungraph/CVunScrollPlot.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CLineBasePlot;
class CLineDoc;
class CMotor;
class CPeAscanSlice;
class CQuibo;
class CUTScanAxis;
class CVunDIB;
class QMenu;

// Commands of the line-scan view's View menu.
constexpr UINT ID_SCAN_OVERWRITE = 32984;
constexpr UINT ID_LINE_SAVE_TOFD = 32979;
constexpr UINT ID_LINE_ANALYSIS_TOFD = 32978;
constexpr UINT ID_LINE_ANALYSIS_TOFD_FIRST = 35000;
constexpr UINT ID_LINE_ANALYSIS_TOFD_LAST = 35100;
constexpr UINT ID_LINE_INSPECTION_SETUP = 32826;
constexpr UINT ID_LINE_CURSORS = 32981;
constexpr UINT ID_LINE_EXPORT_CSV = 33062;
constexpr UINT ID_LINE_VIEW_ASCAN = 32862;
constexpr UINT ID_LINE_CONTRAST = 32795;
constexpr UINT ID_LINE_EXPORT_WORD = 32885;
constexpr UINT ID_LINE_KEY_ENTER = 32791;
constexpr UINT ID_LINE_KEY_ESCAPE = 32822;
constexpr int kLineCursor1 = 1000;
constexpr int kLineCursor2 = 1001;
inline const std::vector<UINT> kLineTwoCursorIndicators{0, 62401, 62407, 62402, 62408, 62410};
// Status panes of the line-scan view.
constexpr UINT IDS_LINE_PANE_POS = 62400;
constexpr UINT IDS_LINE_PANE_CHAN = 62403;
constexpr UINT IDS_LINE_PANE_AMP = 62406;
constexpr UINT IDS_LINE_PANE_SCANPOS = 62415;
constexpr UINT IDS_LINE_PANE_TITLE = 62416;
constexpr UINT IDS_LINE_PANE_ZOOM = 62417;
constexpr UINT IDS_LINE_PANE_OVERWRITE = 62418;
inline const std::vector<UINT> kLineIdleIndicators{
    0, IDS_LINE_PANE_CHAN, IDS_LINE_PANE_TITLE, IDS_LINE_PANE_POS, IDS_LINE_PANE_AMP, IDS_LINE_PANE_ZOOM};
inline const std::vector<UINT> kLineScanIndicators{0, IDS_LINE_PANE_OVERWRITE, IDS_LINE_PANE_SCANPOS,
                                                   IDS_LINE_PANE_POS, IDS_LINE_PANE_AMP};

class CLineView : public CVAXOView, public LinePlotHost {
public:
    explicit CLineView(QWidget* parent = nullptr);
    ~CLineView() override;

    CLineDoc* GetDocument() const;

    // An opened scan builds its plots from the stored hits; a new scan (or the next raster line)
    // starts its acquisition.
    void OnInitialUpdate() override;
    // Hint 0: layout only; any other hint: rebuild the palette and the strip plot, then lay out.
    // hintObject may be a CRectObject giving the rectangle to lay out into (printing).
    void OnUpdate(View* sender, LPARAM hint, QObject* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnActivateView(BOOL activate, View* activateView, View* deactiveView) override;
    // Printing: always one page, in the low-English mapping (0.01 inch, y upwards): the print header,
    // then the strip with its scales and titles in the rest of the page.
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnPrepareDC(QPainter* dc, CPrintInfo* info) override;
    void OnPrint(QPainter* dc, CPrintInfo* info) override;

    // Width 0 creates the plots (TRUE when there is at least one); any other width lays their
    // columns out across that many pixels.
    BOOL CreatePlots(int width);
    // The strip's rows; the rows added before the start and after the end go to the pointers.
    long long CalcRowCount(int* rowsBefore, int* rowsAfter);
    // The strip palette into a DIB's colour table; FALSE without a DIB, its table or a document.
    BOOL BuildPalette(CVunDIB* dib, int contrast, int brightness);
    void ApplyPalette(int contrast, int brightness) override;
    // Every plot's rows first to last - 1 (while scanning only up to the rows reached).
    int RenderRows(int first, int last);
    // The stored hits of rows first to last - 1 into the plots.
    int ReplayHits(int first, int last);
    void DeletePlots();
    BOOL ResetPlots();
    // New plots, every stored hit replayed, the image made again at the next update.
    void FinishRows();
    void DrawTitles(CDC* dc);
    // A new 200-pixel-wide bitmap of the strip, owned by the caller; the view keeps its own image and
    // plots. Null when none could be made.
    CVunDIB* CreateScanBitmap(int option) override;
    void ShowZoom();
    void CalcIdealSize();
    // Some channel has a waveform record with samples.
    BOOL HasTofdChannel() const;
    CUTScanAxis* GetFastAxis() const;

    // The start of a new scan: 0 running; -1 the operator refused the start position; 2 no hardware,
    // no rows or a waveform buffer not allocated; else the hardware's error code.
    short StartScan();
    // Stops and joins the acquisition. Never with the view's lock held.
    void StopScanThread();
    BOOL HasScanThread() const { return (m_pScanThread || m_Acq.HasThread()) ? TRUE : FALSE; }
    // "Vaxo_LineTerm": 255 the scan did not start (the frame closes); 0 the line ended.
    LRESULT OnLineTerm(WPARAM wParam, LPARAM lParam);
    LRESULT OnLineRefresh(WPARAM wParam, LPARAM lParam);
    LRESULT OnThreadCommMsg(WPARAM wParam, LPARAM lParam);
    void OnZoomIn();
    void OnZoomOut();
    void OnFitToWindow();
    void OnOneToOne();
    // Scan > Over-write: toggles the mode and shows "Over-write" or "Accumulate" in pane 62418.
    void OnOverwrite();
    // "Vaxo_LineStall": the operator decides between resuming and aborting.
    LRESULT OnLineStall(WPARAM wParam, LPARAM lParam);
    // Scan > Stop/Abort and Scan > Pause (only while scanning).
    void OnScanStop();
    void OnScanPause();
    // Shows a countdown of ms milliseconds (at most 15 s) in status pane 0, the pane kept repainting;
    // it ends early when the view goes away meanwhile.
    void WaitWithCountdown(int ms, const QString& format);
    // The sleep a countdown step takes (tests count them instead of waiting).
    void SetCountdownSleep(std::function<void(int)> sleep) { m_Sleep = std::move(sleep); }
    // File > Save (Send in tube-grid mode): TRUE when the scan was written.
    BOOL OnFileSave();
    // File > Save As... (Send in tube-grid mode).
    BOOL OnFileSaveAs();
    // Saves the scan to the path of the partner block kept at the scan start and sends it.
    BOOL SendScan();
    QString MakeChannelTitle(int channel) const;
    // TRUE when a document titled with the channel title is open (activate: brought to the front).
    BOOL FindChannelDoc(int channel, BOOL activate);
    // One channel written as a TOFD scan file; FALSE when any step failed (no temporary file stays).
    BOOL SaveChannelAsScan(const QString& path, int channel);
    // Save TOFD...: asks for the file ("Save TOFD As").
    void SaveTofdChannel(int channel);
    // Opens one channel as a TOFD document of its own, titled with the channel title.
    BOOL OpenTofdChannel(int channel);
    void OnAnalysisTofd(UINT id);
    // The channels whose waveform records the Analysis TOFD entries offer.
    std::vector<int> AnalysisTofdChannels() const;
    // The raster line that has just ended: its file name, the question and the next line.
    void NextRasterLine();
    // Edit > Inspection Setup...: the set-up sheet of the scan's technique; OK applies it.
    void OnInspectionSetup();
    // What an accepted set-up changes: waveform records re-aligned with the fast axis, the weld page
    // into the geometry, stored hits of changed channels converted again (filtered when they fall
    // out), the plots rebuilt.
    void ApplyInspectionSetup();
    // WM_INITMENU: the Analysis menu's "Analysis TOFD (Channel %d)" entries, rebuilt at each opening.
    void OnInitMenu(QMenu* menu);
    // Cursors: Analysis > Cursors toggles cursor mode (cursor #1 rides on the mouse); a left click or
    // Enter adds cursor #2, then swaps the selection; the right button or Esc leaves cursor mode.
    void OnCursors();
    void OnCursorAccept();
    void OnCursorCancel();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    // The read-out of the plot under the mouse, the selected cursor following it, edge scrolling.
    void OnMouseMove(UINT flags, CPoint point);
    // The plot whose columns hold a strip data point (null off the strip's rows or columns).
    CLineBasePlot* FindPlotAt(const CPoint* data) const;
    CLineBasePlot* FindPlotAtPoint(const CPoint* point) const;
    void ClipCursorToPlot();
    void ReleaseCursorClip();
    void CentreCursor();
    // The status pane's text as the view last wrote it.
    QString GetPaneText(UINT paneId) const { return GetReadOut(paneId); }
    // File > Export All Chans to CSV...: asks for the folder ("Output Folder for Excel(CSV)").
    void OnExportCsv();
    // Edit > Contrast/Brightness...: the dialog changes the strip's palette live.
    void OnContrastBrightness();
    // View > A-scan: shows or hides the A-scan pane above the strip (the top quarter).
    void OnViewAscan();
    // One CSV file per channel with waveform samples beside basePath (its name, "(Chan %d)", ".csv"
    // kept); TRUE when every file was written. Interactive: the first failure is reported and ends the
    // export; quiet: failures are skipped and counted in failures.
    BOOL ExportCsv(const QString& basePath, BOOL quiet, int* failures = nullptr);
    // One report page into the RTF file at path: page 0 the whole strip, page k >= 1 the k-th block
    // of rows (FALSE after the last one); pageNumber, when not 0, the page-number text. Progress
    // texts go to batch printing. FALSE when nothing was written.
    BOOL ExportToWord(const QString& path, int pageNumber, int page);
    // File > Export to Word: asks for the report file, whether to append, and writes the page.
    void OnExportScanToWord();
    // Command 40017 of the command-line report and batch printing: the application's report name,
    // split into pages or one page; a failure sets the exit code of a command-line report. Refused
    // while scanning (a posted command skips the update rules).
    void OnReportCommand();
    // The picture of the strip (titles above and below the columns) drawn into rect of dc, rows
    // first to last - 1.
    void DrawStripPicture(CDC* dc, const CRect& rect, int first, int last);
    // The block the scan start took from the main frame; SendScan saves to its path.
    CopyDataBlock& GetSendBlock() { return m_SendBlock; }
    // The hardware and motor a scan uses instead of the application's (tests); null restores them.
    void SetScanHardware(CQuibo* hw, CMotor* motor) {
        m_pScanHw = hw;
        m_pScanMotor = motor;
    }
    BOOL IsReverseShown() const { return m_bReverseShown; }
    int GetRefreshes() const { return m_nRefreshes; }
    const std::vector<CLineBasePlot*>& GetPlots() const { return m_Plots; }

    // LinePlotHost
    CLineDoc* GetLineDoc() const override { return GetDocument(); }
    CVunDIB* GetStripImage() const override { return m_pImage; }
    float GetStripRealY(int row) const override { return m_Strip.GetRealY(row); }
    QString GetUnitsText() const override { return m_Units; }
    CPeAscanSlice* GetAscanPane() const override { return m_pAscanPane; }
    void DrawAscanPane() override;
    BOOL IsCursorMode() const override { return m_bCursorCapture; }
    CCfgWeldOverlayPage* GetWeldPage() override { return &m_WeldPage; }
    QWidget* GetWindow() override { return this; }

    std::thread* m_pScanThread = nullptr;
    QPointer<QWidget> m_hPostWnd;
    LONG m_MotorTarget = 0;
    int m_MotorAxis = -1;
    CMtrStallHandler m_StallHandler;
    // Guards the strip image, the plots, the scan flags and the hardware calls.
    std::recursive_mutex m_Lock;
    std::atomic<int> m_bPause{0};
    // 0 run, 1 stop, 2 abort.
    std::atomic<int> m_nStop{0};
    CMfcThreadComm m_ThreadComm;
    BOOL m_bOverwrite = FALSE;
    CCfgWeldOverlayPage m_WeldPage;
    int m_nRows = 0;
    CVunDIB* m_pImage = nullptr;
    CVunScrollPlot m_Strip;
    CLinePointSlice* m_pPointSlice = nullptr;
    std::vector<CLineBasePlot*> m_Plots;
    CRect m_TitleRect;
    CPoint m_LastMouse;
    QString m_Units;
    BOOL m_bCursorCapture = FALSE;
    float m_CursorPos[2] = {0.0f, 0.0f};
    BOOL m_bColourBar = FALSE;
    int m_SliceRow = 0;
    BOOL m_bHasWaveform = FALSE;
    CPeAscanSlice* m_pAscanPane = nullptr;
    BOOL m_bRaster = FALSE;
    float m_SlowAxisPos = 0.0f;
    LineAcquisition m_Acq{m_Lock, m_bPause, m_nStop};

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The pop-up of menu 240: "Analysis TOFD" and "Save TOFD..." for a waveform column.
    void contextMenuEvent(QContextMenuEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    CRect clientRect() const;
    CQuibo* scanHardware() const;
    CMotor* scanMotor() const;
    void createStrip(const CRect& client);
    void layout(const CRect& area, LPARAM hint, bool printing);
    void OnDestroy();
    void holdAwake(bool on);
    // The strip plot's draw mode set to mode, then the layout again.
    void setDrawMode(int mode);
    // Steps the slow axis of a raster scan; TRUE when it arrived.
    bool stepSlowAxis();
    // Drives a manipulator axis to a real position; TRUE when it arrived.
    bool moveAxis(int manipAxis, float target);
    float readAxisPosition(int manipAxis);
    void writePort(BYTE value);

    void installCursorSet(bool twoCursors);
    bool m_bTwoCursorSet = false;
    CopyDataBlock m_SendBlock;
    std::function<void(int)> m_Sleep;

    CQuibo* m_pScanHw = nullptr;
    CMotor* m_pScanMotor = nullptr;
    BOOL m_bReverseShown = FALSE;
    BOOL m_bStripCreated = FALSE;
    BOOL m_bDestroyed = FALSE;
    BOOL m_bActive = FALSE;
    bool m_bAwakeHeld = false;
    int m_nRefreshes = 0;
};
