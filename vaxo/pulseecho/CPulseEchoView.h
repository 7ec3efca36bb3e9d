#pragma once
// CPulseEchoView: the C-scan view of pulse-echo and corrosion-map scans (template 155). It renders the
// document's peak grid into an 8-bit palette image, one byte per grid cell, and shows it in a
// scrollable plot with optional projection panes below (B-scan) and to the right (D-scan), an A-scan
// pane above and depth and amplitude colour scales at the bottom. It keeps the display block and the
// axis captions, and owns the acquisition thread while a scan runs.
#include "pulseecho/PEDISPLAYINFO.h"
#include "pulseecho/PeAcquisition.h"
#include "shell/CVAXOView.h"

#include "vungraph/CVunScrollPlot.h"

#include "outside/widgora/CMfcThreadComm.h"

#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CCfgColourSwatch;
class CMotor;
class CQuibo;
class CPrintHeader;
class CPeAscanSlice;
class CPeSlice;
class CPulseEchoDoc;
class CVunDIB;
class UTFn9;

// Control ids of the view's plots.
constexpr int kPeCscanId = 500;
constexpr int kPeBscanId = 501;
constexpr int kPeDscanId = 502;
constexpr int kPeAscanId = 503;

// Commands of the pulse-echo view's Scan and File > Export menus.
constexpr UINT ID_PE_OVERWRITE = 32984;
constexpr UINT ID_PE_GAIN_UP = 33018;
constexpr UINT ID_PE_GAIN_DOWN = 33019;
constexpr UINT ID_PE_DELETE_POINT = 33043;
constexpr UINT ID_PE_EXPORT_CSV = 32847;

// Analysis and display commands of the view (menu 155).
constexpr UINT ID_PE_DEPTH_COLOURS = 32849;
constexpr UINT ID_PE_AMP_COLOURS = 32850;
constexpr UINT ID_PE_VIEW_BSCAN = 32776;
constexpr UINT ID_PE_VIEW_DSCAN = 32777;
constexpr UINT ID_PE_PANE_SLICE = 32851;
constexpr UINT ID_PE_PANE_FILLED = 32961;
constexpr UINT ID_PE_PANE_COMPOSITE = 32970;
constexpr UINT ID_PE_MAX_AMP_SLICE = 32962;
constexpr UINT ID_PE_DEPTH_SCALE = 32781;
constexpr UINT ID_PE_AMP_SCALE = 32845;
constexpr UINT ID_PE_SCALE_1TO1 = 32833;
constexpr UINT ID_PE_SCALE_1TO1_BAR = 32778;
constexpr UINT ID_PE_VIEW_ASCAN = 32862;
constexpr UINT ID_PE_EDIT_COLOURS = 32784;
constexpr UINT ID_PE_EDIT_REPORT = 32844;
constexpr UINT ID_PE_INSPECTION_SETUP = 32826;
constexpr UINT ID_PE_INDICATION_LIST = 32989;
constexpr UINT ID_PE_DELETE_ASCANS = 33003;
constexpr UINT ID_PE_ADJUST_THICKNESS = 33061;
constexpr UINT ID_PE_3D_SURFACE = 32990;
constexpr UINT ID_PE_EDIT_CHANNEL = 32856;
constexpr UINT ID_PE_ZOOM_IN = 33000;
constexpr UINT ID_PE_ZOOM_OUT = 33001;
constexpr UINT ID_PE_FIT_TO_WINDOW = 32783;
constexpr UINT ID_PE_HIGHLIGHT = 33033;
constexpr UINT ID_PE_CURSORS = 32963;
constexpr UINT ID_PE_ZOOM_AREA = 32780;
constexpr UINT ID_PE_MARKERS = 33028;
constexpr UINT ID_PE_KEY_ENTER = 32791;
constexpr UINT ID_PE_KEY_ESCAPE = 32822;
// Plot items of the measuring cursors.
constexpr int kPeCursor1 = 1000;
constexpr int kPeCursor2 = 1001;
constexpr int kPeZoomArea = 1030;
// The highlight's flashing timer.
constexpr UINT_PTR kPeHighlightTimer = 256;

class CPulseEchoView : public CVAXOView, private PeAcquisitionHost {
public:
    explicit CPulseEchoView(QWidget* parent = nullptr);
    ~CPulseEchoView() override;

    CPulseEchoDoc* GetDocument() const;

    // Status panes, the display block, the colour scales and the first layout of an opened scan; a
    // document made by a scan start starts its acquisition here.
    void OnInitialUpdate() override;
    // Hint 0: layout or panes changed; 1: colours or display settings changed (recolour); 2 or more:
    // data or grid size changed (a new image).
    void OnUpdate(View* sender, LPARAM hint, QObject* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnActivateView(BOOL activate, View* activateView, View* deactiveView) override;
    // The extra width and height the view needs around its plot areas.
    void CalcIdealSize();

    // Printing: the remembered print options go into the dialog; all pages start from the whole
    // grid, the selection prints the view as it stands on one page; a preview hides the MDI tabs.
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(QPainter* dc, CPrintInfo* info) override;
    // Low-English mapping, and whether the job goes on to the current page.
    void OnPrepareDC(QPainter* dc, CPrintInfo* info) override;
    // One page: header, C-scan, panes and colour scales; page k of all pages shows the k-th block
    // of rows.
    void OnPrint(QPainter* dc, CPrintInfo* info) override;
    void OnEndPrinting(QPainter* dc, CPrintInfo* info) override;
    // Writes one report page into the RTF file at path (pageNumber: the page-number text, 0 for
    // none; page: the block of rows, 0 for the view as it stands). FALSE when it failed, or when
    // page > 1 and the page before already reached the last row (nothing written or sent then).
    BOOL ExportRtf(const QString& path, int pageNumber, int page);
    // Display and analysis commands.
    void OnDepthColours();
    void OnAmplitudeColours();
    void OnViewBscan();
    void OnViewDscan();
    void SetPaneTypes(int type);
    void OnMaxAmpSlice();
    void OnDepthColourScale();
    void OnAmpColourScale();
    void OnScale1To1();
    void OnViewAscan();
    void OnEditColours();
    void OnEditReport();
    void OnInspectionSetup();
    void OnDeleteAllAscans();
    void OnAdjustThickness();
    // Adds delta to every hit depth (never below 0); the number of depths changed.
    int AdjustThickness(float delta);
    void On3dSurfacePlot();
    // Analysis > Indication List: the list of the peaks under the mouse, on or off.
    void OnIndicationList();
    // The status-bar read-outs of grid point (column, row): depth, amplitude, channel and position;
    // the open indication list is refilled with the point's peaks.
    void ShowReadOuts(int column, int row);
    // WM_MOUSEMOVE: the plots' rulers and, over the C-scan's data, the read-outs; the panes
    // follow the mouse while the cursors capture it.
    void OnMouseMove(UINT flags, CPoint point);
    // Analysis > Cursors: the measuring cursors on, or off as a right click leaves them.
    void OnCursors();
    // A left click (Enter: at (0, 0)): cursor #2, or the cursors swap.
    void OnLButtonDown(UINT flags, CPoint point);
    // A right click (Esc): the capture mode ends.
    void OnRButtonDown(UINT flags, CPoint point);
    // View > Zoom Area: the pick of the area's corners starts, or is aborted.
    void OnZoomArea();
    // Edit > Add/Edit Markers: marker mode on or off (camera corrosion scans only).
    void OnMarkers();
    // Whether markers can be edited now: techniques 5 and 12, no cursor or zoom item present.
    BOOL MarkersAvailable() const;
    void OnCursorAccept();
    void OnCursorCancel();
    // Clips the mouse to the C-scan plot (capture mode); releases it.
    void ClipCursorToPlot();
    void ReleaseCursorClip();
    // Puts the mouse on the middle of the C-scan plot.
    void CentreCursor();
    void OnZoomIn();
    void OnZoomOut();
    void OnFitToWindow();
    // Runs the highlight dialog.
    void OnHighlight();
    // Stops a running highlight, keeps the range, paints it and lets it flash (timer 256, 1 s).
    void StartHighlight(float low, float high);
    void StopHighlight();
    // Whites out the visible cells whose hit peaks include a depth in [low, high].
    void PaintHighlight(float low, float high);
    void OnTimer(UINT_PTR id) override;

    // File > Export > Scan to Word.
    void OnExportWord();
    // The report command: the command-line report's pages, or a copy of the view without a name.
    void OnReportCommand();

    // Writes the C-scan palette into the image's colour table; FALSE without an image or a document.
    BOOL BuildColourTable(CVunDIB* image);
    // Renders image rows first to end - 1 in a colour mode; with stride the rows start at the image's
    // padded line length, else they are packed (width bytes apart). FALSE without an image or when the
    // column buffer cannot be had.
    BOOL RenderRows(CVunDIB* image, int mode, int first, int end, BOOL stride);
    // Sizes the image to the grid, builds its colour table and renders every row; FALSE without an
    // image or a document, or when the image cannot be made.
    BOOL RenderImage(CVunDIB* image, int mode, BOOL stride);
    // The palette index of a value in a colour table (107 when it has no colour).
    static BYTE CalcPaletteIndex(float value, const UTFn9& table);
    // Fills the display gates from the context; TRUE.
    BOOL InitGateInfo(BOOL reset);
    // Fills the axis captions and units from the context.
    void GetAxisTitle();
    // The text with a lone unit symbol spelled out ("Degrees", "Inch").
    static QString GetUnitsText(const QString& text);
    // The caption of a value scale and of the colour it is drawn in.
    static QString DrawScaleLabels(int valueMode, int colourMode, const QString* units);

    // The start of a new scan: 0 the worker exists and waits for the first layout; -1 refused (after
    // a message or a dialog answer, or silently without hardware or a scan extent); else the error
    // code of a failed hardware set-up, already reported. A non-zero result is posted as the end
    // message, which closes the frame.
    short StartScan();
    // Extends the grid to a new Y end and the image with it, the added rows empty (the view's lock
    // held; called by the worker).
    void GrowScanImage(float yEnd) override;
    // Stops and joins the scan thread, never with the view's lock held.
    void WaitScanThread();
    // Tests scan with their own hardware object and motor (null motor: none) instead of the
    // application's.
    void SetScanHardware(CQuibo* hw, CMotor* motor) {
        m_pScanHw = hw;
        m_pScanMotor = motor;
    }
    // "Vaxo_PeRefresh": repaints the cells and the pane row the worker changed.
    LRESULT OnScanRefresh(WPARAM wParam, LPARAM lParam);
    PeAcquisition& GetAcquisition() { return m_Acq; }
    // Whether a draw may run now (the corrosion threads' draw throttle).
    BOOL DrawAllowed();
    // Scan > Stop/Abort: pauses, asks, then stops or resumes.
    void OnScanStop();
    // Scan > Pause: pauses and idles the hardware, asks to resume (configuring it again) or stops.
    void OnScanPause();
    void OnOverwrite();
    void OnGainUp();
    void OnGainDown();
    // Scan > Delete: asks the corrosion worker to erase the current point.
    void OnDeletePixel();
    // File > Save: the display gates go into the channels, then the scan file is written beside the
    // old one and renamed over it; 65020 when that fails (the document stays modified).
    BOOL OnFileSave();
    BOOL OnFileSaveAs();
    // File > Export > Scan to Excel(CSV).
    void OnExportCsv();
    // A bitmap of the whole grid (at most 1,000 rows) in the C-scan's colour mode, owned by the caller;
    // with crop, cut to the cells that hold data. The view's own image and plot are not touched.
    CVunDIB* CreateScanBitmap(int crop) override;

    // "PeScan_ScanTerm": the scan ended or (wParam not 0) did not start; the latter closes the frame.
    LRESULT OnScanTerm(WPARAM wParam, LPARAM lParam);
    // "PeScan_ScanUpdate": the image grew.
    LRESULT OnScanUpdate(WPARAM wParam, LPARAM lParam);
    // The worker's status texts.
    LRESULT OnThreadComm(WPARAM wParam, LPARAM lParam);
    // "PeScan_Stats": the thickness statistics of a corrosion map.
    LRESULT OnScanStats(WPARAM wParam, LPARAM lParam);

    BOOL HasScanThread() const { return (m_pScanThread || m_Acq.HasThread()) ? TRUE : FALSE; }
    BOOL IsActive() const { return m_bActive; }
    int GetExtraWidth() const { return m_nExtraWidth; }
    int GetExtraHeight() const { return m_nExtraHeight; }
    COLORREF GetHorzScaleColour() const { return m_HorzScaleColour; }
    COLORREF GetVertScaleColour() const { return m_VertScaleColour; }
    // The top of the panes' depth axis at the last layout.
    float GetMaxDepth() const { return m_MaxDepth; }

    CVunDIB* m_pImage = nullptr;
    CVunScrollPlot m_CscanPlot;
    CCfgColourSwatch* m_pDepthSwatch = nullptr;
    CCfgColourSwatch* m_pAmpSwatch = nullptr;
    int m_PaneColumn = 0;
    int m_PaneRow = 0;
    int32_t m_LastPoint[2] = {0, 0};
    CPeSlice* m_pBscanPane = nullptr;
    CPeSlice* m_pDscanPane = nullptr;
    PEDISPLAYINFO m_Display;
    BOOL m_bRowRender = TRUE;
    // One byte per image row, 1 = rendered; only in row mode.
    std::unique_ptr<uint8_t[]> m_pRowDone;
    // The row renderer's accumulator, one value per image column.
    std::vector<float> m_pColumnValues;
    QPointer<QWidget> m_pFlawList;
    CPeAscanSlice* m_pAscanPane = nullptr;
    BOOL m_bFollow = TRUE;
    BOOL m_bFlawList = FALSE;
    BOOL m_bCursorCapture = FALSE;
    QString m_XTitle, m_YTitle, m_XUnits, m_YUnits;
    std::atomic<int> m_bOverwrite{0};
    BOOL m_bCorrosion = FALSE;
    float m_MinThickness = -1.0f;
    float m_AvgThickness = -1.0f;
    float m_MaxThickness = -1.0f;
    int m_nGainStep = 0;
    BOOL m_bMarkerMode = FALSE;
    float m_HighlightLow = 0.0f;
    float m_HighlightHigh = 0.0f;
    BOOL m_bHighlightShown = FALSE;
    UINT m_nHighlightTimer = 0;

    std::thread* m_pScanThread = nullptr;
    QPointer<QWidget> m_hScanWnd;
    QWidget* m_pMainFrame = nullptr;
    BOOL m_bStatusMirror = FALSE;
    std::atomic<int> m_bDeletePoint{0};
    std::recursive_mutex m_Lock;
    std::atomic<int> m_bPause{0};
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_bStop{0};
    CMfcThreadComm m_ThreadComm;
    PeAcquisition m_Acq{m_Lock};

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    CRect clientRect() const;
    // A new image and C-scan plot for the grid.
    void createImageAndPlot(const CRect& client);
    void layout(const CRect& client);
    CPeSlice* createPane(int orientation, int type, const CRect& rect);
    void createAscanPane(const CRect& rect);
    void updateScaleColours();
    void registerPrintCommands();
    void registerAnalysisCommands();
    // Both panes take the C-scan's view rectangle; the rulers are recoloured by zoom.
    void panesFollowView();
    // The pane texts of the thickness statistics.
    void showStats();
    // Ends capture mode: clip released, cursor and zoom items gone, the normal panes back.
    void endCapture();
    // A selected cross-hair item id in the middle of the C-scan, the mouse clipped to it, and prompt.
    void startPick(int id, UINT prompt);
    // Draws a page's picture into r below the header (y upwards when printing, else a report
    // picture): strips, C-scan, panes and scales. page 0 keeps the view rectangle; with paging
    // the C-scan shows block page of the grid, and the panes follow it.
    void drawPicture(CDC& dc, CPrintInfo* info, const CRect& r, CPrintHeader* header, int page,
                     bool printing);
    void loadOverlays();
    // WM_DESTROY: joins the thread, frees the panes, scales and buffers, gives the frame its panes.
    void OnDestroy();
    CQuibo* scanHardware() const;
    CMotor* scanMotor() const;
    // The worker's view of the image and the plot (the view's lock held).
    CVunDIB* ScanImage() override { return m_pImage; }
    CRect VisibleCells() override;
    void ShowCross(bool show) override;
    void MoveCross(int column, int row) override;
    void holdAwake(bool on);
    // The camera set-up of a video-tracking scan; FALSE when the hardware refused it.
    BOOL configureVideo(CQuibo& hw);

    BOOL m_bActive = FALSE;
    BOOL m_bDestroyed = FALSE;
    BOOL m_bScanStarted = FALSE;
    BOOL m_bReleasePending = FALSE;
    BOOL m_bAwakeHeld = FALSE;
    class CItemCross* m_pCross = nullptr;
    CQuibo* m_pScanHw = nullptr;
    CMotor* m_pScanMotor = nullptr;
    int m_nExtraWidth = 0;
    int m_nExtraHeight = 0;
    float m_MaxDepth = 0.0f;
    COLORREF m_HorzScaleColour = 0;
    COLORREF m_VertScaleColour = 0;
    // Rows a printed or reported page shows (found on its first page) and the screen's view
    // rectangle before the print job.
    int m_nPageRows = 0;
    int m_nPrintedBottom = -1;
    CRect m_ViewBeforePrint;
    BOOL m_bTabsHidden = FALSE;
};
