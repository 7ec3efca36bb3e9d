#pragma once
// CTofdView: the TOFD view (template 129). It shows one channel's TOFD record
// as a grey-scale B-scan (every A-scan a column, every sample a row) with
// optional slice strips below and to the right and a colour swatch at the
// bottom; it builds the 8-bit image and its colour table, lays out and labels
// the panes and starts a new scan when its document holds none.
#include "CTofdScrollPlot.h"
#include "TofdAcquisition.h"
#include "TofdPaneHost.h"

#include "shell/CMtrStallHandler.h"
#include "shell/CVAXOView.h"
#include "shell/ViewCommandIds.h"

#include "outside/widgora/CMfcThreadComm.h"

#include <QPointer>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

class CToolDialog;
class CItemTofdOverlay;
class CPlotItem;
class CTofdAscanSlice;
class CTofdColourSwatch;
class CMotor;
class CQuibo;
class CTofdDoc;
class CUTTofd;
class CUTScanAxis;
class K9ZTComs;
class CVunDIB;

// Status-bar panes (string-table ids) of the TOFD view.
constexpr UINT IDS_PANE_POS = 62400;
constexpr UINT IDS_PANE_AMP = 62406;
constexpr UINT IDS_PANE_SCAN_POS = 62415;
constexpr UINT IDS_PANE_DIFF = 62409;
// The hyperbolic cursors' panes.
constexpr UINT IDS_PANE_POS1 = 62401;
constexpr UINT IDS_PANE_POS2 = 62402;
constexpr UINT IDS_PANE_AMP1 = 62407;
constexpr UINT IDS_PANE_AMP2 = 62408;
constexpr UINT IDS_PANE_AREA = 62410;
inline const std::vector<UINT> kTofdHyperbolicIndicators{
    0, IDS_PANE_POS1, IDS_PANE_AMP1, IDS_PANE_POS2, IDS_PANE_AMP2, IDS_PANE_DIFF, IDS_PANE_AREA};
// The view's indicator sets: the default one and, while an area is drawn, the difference one.
inline const std::vector<UINT> kTofdDefaultIndicators{0, IDS_PANE_POS, IDS_PANE_AMP};
inline const std::vector<UINT> kTofdDiffIndicators{0, IDS_PANE_POS, IDS_PANE_DIFF, IDS_PANE_AMP};
// Control ids of the panes.
constexpr int kTofdPlotId = 500;
constexpr int kTofdHorzSliceId = 501;
constexpr int kTofdVertSliceId = 502;

// Commands of the TOFD view.
constexpr UINT ID_FILE_PARTIAL_SAVE = 32829;
constexpr UINT ID_VIEW_ZOOM_AREA = 32780;
constexpr UINT ID_ANALYSIS_STRAIGHTEN = 32814;
constexpr UINT ID_ANALYSIS_REMOVE_LATERAL = 32838;
constexpr UINT ID_ANALYSIS_NORMALIZE = 32839;
constexpr UINT ID_ANALYSIS_CROSSHAIR = 32788;
constexpr UINT ID_ANALYSIS_HYPERBOLIC = 32789;
// Posted by the tools: shows or removes the cross-hair of a time pick.
constexpr UINT ID_CROSSHAIR_TOGGLE = 32790;
constexpr UINT ID_KEY_ENTER = 32791;
constexpr UINT ID_ANALYSIS_MANUAL_STRAIGHTEN = 32821;
constexpr UINT ID_ANALYSIS_LINEARIZE = 32843;
constexpr UINT ID_ANALYSIS_SAFT = 32899;
constexpr UINT ID_ANALYSIS_REVERSE = 32928;
constexpr UINT ID_KEY_ESCAPE = 32822;
// Display commands (the zoom commands shared with the other scan views are in ViewCommandIds.h).
constexpr UINT ID_VIEW_COLOUR_SCALE = 32771;
constexpr UINT ID_VIEW_HORZ_SLICE = 32773;
constexpr UINT ID_VIEW_VERT_SLICE = 32774;
constexpr UINT ID_VIEW_HORZ_UNITS = 32786;
constexpr UINT ID_VIEW_VERT_UNITS = 32787;
constexpr UINT ID_VIEW_HORZ_ECHO = 32863;
constexpr UINT ID_VIEW_VERT_ECHO = 32864;
constexpr UINT ID_VIEW_FILLED_ECHO = 32865;
constexpr UINT ID_VIEW_INTERPOLATE = 32947;
constexpr UINT ID_ANALYSIS_DELTA_SHIFT = 32948;
constexpr UINT ID_ANALYSIS_GROOVE = 33044;
// Exports.
constexpr UINT ID_EXPORT_SCAN_CSV = 32847;
constexpr UINT ID_EXPORT_ASCAN_CSV = 32846;
constexpr UINT ID_EDIT_COPY_DATA = 32915;
constexpr UINT ID_ANALYSIS_SPECTRUM = 32858;
// Overlays, join and split.
constexpr UINT ID_VIEW_OVERLAYS = 32916;
constexpr UINT ID_ANALYSIS_ADD_OVERLAY = 32917;
constexpr UINT ID_OVERLAY_MENU = 32918;
constexpr UINT ID_OVERLAY_DELETE = 32919;
constexpr UINT ID_OVERLAY_PROPERTIES = 32920;
constexpr UINT ID_OVERLAY_MOVE = 32926;
constexpr UINT IDR_OVERLAY_POPUP = 149;
constexpr UINT ID_JOIN_DATUM = 32905;
constexpr UINT ID_ANALYSIS_SPLIT_SCAN = 32913;
// The commands that free, replace or write the sample buffer or its files: disabled while a scan
// runs (processing, reversal, split and join, set-up, saving and the exports).
constexpr UINT kTofdBufferCommands[] = {32814, 32821, 32838, 32839, 32843, 32899, 33044, 32928, 32905, 32913,
                                        32826, 32829, 32847, 32846, 33039, 32885, 32990, 32915, 40017, 32917,
                                        32919, 32920, 32926};
// Processing flag of a partial save.
constexpr uint32_t kPartialSaveFlag = 0x8;

class CTofdView : public CVAXOView, public TofdPaneHost {
public:
    explicit CTofdView(QWidget* parent = nullptr);
    ~CTofdView() override;

    CTofdDoc* GetDocument() const;

    // Channel choice, overlays, missing record values, profile flags and the
    // start of a new scan.
    void OnInitialUpdate() override;
    // Hint 0: layout only; any other hint: rebuild the image and its colour
    // table, re-create the plot, then lay out.
    void OnUpdate(View* sender, LPARAM hint, QObject* hintObject) override;
    void OnDraw(QPainter* painter) override;
    void OnActivateView(BOOL activate, View* activateView, View* deactiveView) override;

    // (Re)creates the image from the record: a row stride of exactly M bytes, or
    // the DIB's padded row length; FALSE when the image could not be made.
    BOOL BuildImage(BOOL padded);
    // At the end of a scan: keeps the image the worker painted, building only the columns it never
    // wrote; FALSE, nothing changed, when the image no longer matches the record (a trim).
    BOOL CompleteScanImage();
    // Deletes the image and builds a new one; the channel is not used.
    void CreateImage(short channel, BOOL padded);
    // The TOFD image's colour table with contrast and brightness (percent); FALSE
    // without a DIB, its header or a document.
    BOOL BuildPalette(CVunDIB* dib, int contrast, int brightness);
    // Recolours the plot's display bitmap (not the image) and redraws.
    void ApplyPalette(int contrast, int brightness) override;
    // A new padded image of the scan for the caller, with the current contrast
    // and brightness; the view's own image and plot are not touched. Null when
    // none could be made.
    CVunDIB* CreateScanBitmap(int option) override;
    void SetupAxes();
    void UpdateScaleColours();
    void CalcFrameMargins();
    // The selected item's data rectangle in whole cells, else the plot's view;
    // into rect, or into one rectangle shared by all TOFD views when rect is
    // null.
    CRect* GetSelectedArea(CRect* rect);
    // Removes the plot items 1000 to 1070; TRUE when any was removed.
    BOOL DeleteToolItems();
    void ClipCursorToPlot();
    void ReleaseCursorClip();
    // Time in µs of a sample row of the record shown.
    float SampleToTime(float sample) const;

    // The start of a new scan: 0 started; -1 declined; 1 no channel; 2 no sample
    // buffer, a refused scan set-up or no hardware; else the hardware's error
    // code. The worker waits until the first update has laid the view out.
    short StartScan();
    // Sets the stop flag, joins the scan thread and forgets it. Never with the
    // view's lock held.
    void StopScanThread();
    BOOL HasScanThread() const { return (m_pScanThread || m_Acq.HasThread()) ? TRUE : FALSE; }
    // "Vaxo_TofdTerm": the scan ended (0) or did not start (255).
    LRESULT OnScanTerm(WPARAM wParam, LPARAM lParam);
    // "Vaxo_TofdRefresh": the worker wrote columns, moved or reversed.
    LRESULT OnScanRefresh(WPARAM wParam, LPARAM lParam);
    // The status channel's message: while a scan runs its texts go to the status bar (when the
    // view is the active one) and stay the view's read-outs; otherwise they are dropped.
    LRESULT OnThreadComm(WPARAM wParam, LPARAM lParam);
    // "Vaxo_TofdStall": the motor of axis wParam stalled.
    LRESULT OnScanStall(WPARAM wParam, LPARAM lParam);
    // Scan > Pause and Scan > Stop/Abort (only while scanning).
    void OnScanPause();
    void OnScanStop();
    // File > Save: the capture link's automatic save while it captures, else the document's own file
    // (Save As for a new scan or a file a plug-in read). TRUE when a file was written.
    BOOL OnFileSave();
    // File > Save As...: the program's own format or a plug-in's. TRUE when a file was written.
    BOOL OnFileSaveAs();
    std::optional<BOOL> SaveDocumentFile() override { return OnFileSave(); }
    // File > Partial Save: the area picked in two corners on the B-scan.
    void OnPartialSave();
    // Asks for a file ("Partial Save As"), replaces the scan by the area (A-scans left ... right - 1,
    // samples top ... bottom - 1) and saves it there. FALSE when cancelled or refused (the scan then
    // stays as it was).
    BOOL PartialSave(const CRect& area);
    // The processed name of name (empty: the document's path, else its title) for the processing
    // flags just applied; 0 proposes the first free numbered name.
    void MakeProcessedName(QString& name, uint32_t flags) const;
    // The scan CSV of area, or of the visible data rectangle when area is null. FALSE only when the
    // file cannot be written.
    BOOL WriteCsv(const QString& path, const CRect* area = nullptr) const;
    // Trims trailing empty A-scans (testing: only answers whether any would go).
    BOOL TrimEmptyAscans(BOOL testing);
    // The hardware and motor a scan uses instead of the application's (tests and
    // embedding programs); null restores the application's.
    void SetScanHardware(CQuibo* hw, CMotor* motor) {
        m_pScanHw = hw;
        m_pScanMotor = motor;
    }
    // "REVERSE DIRECTION" is shown over the plot.
    BOOL IsReverseShown() const { return m_bReverseShown; }
    // The end-of-scan choice of the last scan (0 before one ended).
    int GetEndChoice() const { return m_nEndChoice; }
    // Refreshes of the current scan that brought new columns.
    int GetColumnRefreshes() const { return m_nColumnRefreshes; }

    // Analysis tools. EndTool ends the active tool unless keep answers TRUE for it; TRUE when one
    // was ended.
    BOOL EndTool(bool (*keep)(const CToolDialog*));
    void OnZoomArea();
    void OnStraighten();
    void OnRemoveLateral();
    void OnNormalizeAmplitude();
    // Enter: a left click without a position. Esc: Stop/Abort while scanning, else a right click.
    void OnKeyEnter();
    void OnKeyEscape();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    // Drags the selected item, scrolls at the plot's edge while the cursor is confined, writes the
    // read-outs and keeps the slices on the cell under the mouse.
    void OnMouseMove(UINT flags, CPoint point);
    // The mouse cursor's shape at a point of the view (WM_SETCURSOR).
    void OnSetCursor(CPoint point);
    // Time in µs of a screen row, and the screen row of a time, through the data row of the view.
    float ScreenYToTime(int y);
    int TimeToScreenY(float time);
    // The read-outs of the indicator set in use.
    void UpdateCursorStatus();
    // Analysis > Normal Cursor (32788) and the posted 32790: the cross-hair is shown or removed.
    void OnCrosshairCursor();
    // Analysis > Hyperbolic Cursors... (32789): the parameter tool, its time picks and the cursors.
    void OnHyperbolicCursors();
    // Analysis > SAFT... (32899), Reverse Scan (32928), Straighten (Manual) (32821), Linearize (32843).
    void OnSaft();
    void OnReverse();
    void OnManualStraighten();
    void OnLinearize();
    // The plot shows the record's samples again after a tool changed them.
    void ShowProcessedSamples() { finishProcessing(); }
    // The sample row where the lateral wave (TRUE) or the back wall starts; -1 when none is found.
    int FindSignalOnset(BOOL lateral);
    // Keeps the undo copy of the sample buffer; FALSE when it cannot be allocated (no copy then).
    BOOL BackupData();
    // Puts the undo copy back and rebuilds the image; FALSE without a copy.
    BOOL RestoreBackup();
    // Double or halve the sample rate of the whole buffer; FALSE (nothing changed) when the new
    // buffer cannot be allocated.
    BOOL DoubleSampleRate();
    BOOL HalveSampleRate();
    // Scrolls the cell into view and puts the mouse cursor (and the selected item) on it; a negative
    // column or row keeps the view's centre on that axis.
    void MoveCursorToData(int column, int row);
    void MoveCursorBy(int columns, int rows);

    // Overlays: View > Text/Line Overlays shows or hides them all; Analysis > Add Text/Line Overlays
    // runs one step of the overlay tool; a click on a shown overlay places it again; the pop-up menu
    // (at a point in client coordinates, (-1, -1) for the mouse position) moves, deletes or edits
    // the overlay there.
    void OnToggleOverlays();
    void OnAddOverlay();
    void OnOverlayMenu();
    void OnContextMenu(CPoint point);
    // A left click at point: TRUE when it started placing the overlay there again.
    BOOL OnOverlayClick(const CPoint& point);
    // The overlay item of id, or null.
    CItemTofdOverlay* overlayItem(int id) const;
    // Display commands: zoom, fit, 1:1, axis units, the slice, echodynamic and colour-scale panes,
    // interpolation and delta shifts; the scroll messages go to the plot, whose slices follow it.
    void OnZoomIn();
    void OnZoomOut();
    void OnFitToWindow();
    void OnOneToOneScale();
    void OnHorzAxisUnits();
    void OnVertAxisUnits();
    void OnHorzAscanSlice();
    void OnVertAscanSlice();
    void OnHorzEchodynamic();
    void OnVertEchodynamic();
    void OnFilledEchodynamics();
    void OnColourScale();
    void OnInterpolateRf();
    void OnDeltaShift();
    BOOL OnHScroll(UINT code, UINT pos, QScrollBar* bar);
    BOOL OnVScroll(UINT code, UINT pos, QScrollBar* bar);
    int GetHorzDigits() const { return m_nHorzDigits; }
    int GetVertDigits() const { return m_nVertDigits; }
    // Printing: one page of the print header, the B-scan, its slices and the colour swatch.
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(QPainter* dc, CPrintInfo* info) override;
    void OnPrepareDC(QPainter* dc, CPrintInfo* info) override;
    void OnPrint(QPainter* dc, CPrintInfo* info) override;
    void OnEndPrinting(QPainter* dc, CPrintInfo* info) override;
    // File > Export > Scan to Excel(CSV) (the visible data), A-scan to Excel(CSV) (one picked A-scan)
    // and Edit > Copy Data (the visible data as tab-separated text); failures are reported.
    void OnExportScanCsv();
    void OnExportAscanCsv();
    // Asks for the file and writes the A-scan's samples, one per line (limited to the scan's A-scans).
    BOOL ExportAscanCsv(int ascan);
    void OnCopyData();
    // The Copy Data text of the visible area.
    QString CopyDataText() const;
    // File > Export > Scan to Word and the command-line report: the RTF report page, part 0 whole,
    // parts 1, 2, ... successive bands of the B-scan's rows (FALSE after the last band).
    BOOL ExportReport(const QString& path, int pageNumber, int part);
    void OnExportWord();
    void OnReportExport();
    // The visible data as a 3-D surface of sample heights in a 3-D window.
    void On3DSurfacePlot();
    // Analysis > Frequency Spectrum (FFT): runs process task 100 on the view, which shows the
    // magnitude spectrum of the A-scan at the vertical slice's column in a chart window.
    void OnFrequencySpectrum();
    void ShowSpectrum();
    // Analysis > Groove...: one step of the groove inspection.
    void OnGroove();
    // Join Scans: one datum-pick step in this view. Split Scan: the split dialog.
    void OnJoinScans();
    void OnSplitScan();

    // TofdPaneHost
    CUTTofd* GetTofdRecord() const override { return m_pTofd; }
    CUTContext* GetContext() const override;
    CVunScrollPlot* GetMainPlot() override { return &m_Plot; }
    BOOL GetInterpolate() const override { return m_bInterpolate; }
    int GetSliceAscan() const override { return m_nSliceAscan; }
    int GetSliceSample() const override { return m_nSliceSample; }
    int GetHorzDecimals() const override { return m_nHorzDecimals; }
    int GetVertDecimals() const override { return m_nVertDecimals; }
    QString GetHorzUnitText() const override { return m_strHorzUnit; }
    QString GetVertUnitText() const override { return m_strVertUnit; }
    void SetPaneText(UINT paneId, const QString& text) override;

    // The text of a status pane, the indicator set in use and the axis captions,
    // as shown.
    QString GetPaneText(UINT paneId) const { return GetReadOut(paneId); }
    const QString& GetHorzCaption() const { return m_strHorzCaption; }
    const QString& GetVertCaption() const { return m_strVertCaption; }
    COLORREF GetHorzScaleColour() const { return m_HorzScaleColour; }
    COLORREF GetVertScaleColour() const { return m_VertScaleColour; }
    BOOL IsActive() const { return m_bActive; }
    int GetExtraWidth() const { return m_nExtraWidth; }
    int GetExtraHeight() const { return m_nExtraHeight; }
    short GetChannel() const { return m_nChannel; }

    CVunDIB* m_pImage = nullptr;
    CTofdScrollPlot m_Plot;
    CTofdAscanSlice* m_pHorzSlice = nullptr;
    CTofdAscanSlice* m_pVertSlice = nullptr;
    int m_nSliceAscan = 0;
    int m_nSliceSample = 0;
    CPoint m_LastData;
    CTofdColourSwatch* m_pSwatch = nullptr;
    // Rows of one band of a split report, set by its first part.
    int m_nReportBand = 0;
    int m_nHorzUnits = 0;
    int m_nVertUnits = 1;
    QString m_strHorzUnit = QStringLiteral("line");
    QString m_strVertUnit = QStringLiteral("samp");
    BOOL m_bCursorClipped = FALSE;
    int m_nHorzDecimals = 0;
    int m_nVertDecimals = 0;
    CUTTofd* m_pTofd = nullptr;
    int m_nBackupSamples = 0;
    int m_nBackupAscans = 0;
    int8_t* m_pBackupData = nullptr;
    BOOL m_bFillEchodyn = FALSE;
    BOOL m_bIntScales = TRUE;
    BOOL m_bShowOverlays = FALSE;
    BOOL m_bInterpolate = TRUE;
    BOOL m_bDeltaShift = TRUE;
    BOOL m_bGrooveAvailable = FALSE;
    BOOL m_bCursorMemDC = TRUE;
    // The active analysis tool, owned by the view; null when none.
    CToolDialog* m_pTool = nullptr;
    // A tool's processing runs (tool commands wait until it is done).
    BOOL m_bProcessing = FALSE;

    // Acquisition: the scan thread, the window it posts to, the motor axis and
    // target, the view's lock and the pause, running and stop flags.
    std::thread* m_pScanThread = nullptr;
    QPointer<QWidget> m_hScanWnd;
    long m_nMotorTarget = 0;
    int m_nMotorAxis = -1;
    std::recursive_mutex m_Lock;
    std::atomic<int> m_bPause{0};
    std::atomic<int> m_bRunning{0};
    std::atomic<int> m_bStop{0};
    CMtrStallHandler m_StallHandler;
    // The worker's status texts, bound to the view at the first update.
    CMfcThreadComm m_ThreadComm;
    // The worker of the running scan.
    TofdAcquisition m_Acq{m_Lock};

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    // The record holds a scan to show (a buffer of M x N samples, both at least
    // 1).
    bool hasScan() const;
    void createPlot(const CRect& client);
    void layout(const CRect& client);
    void createHorzSlice(const CRect& rect);
    void createVertSlice(const CRect& rect);
    void rebuildPalette(const CVunDIB& dib);
    void loadOverlays();
    void fillMissingRecordValues();
    void readProfileFlags();
    // WM_DESTROY: frees the panes and buffers and tells the main frame.
    void OnDestroy();
    CRect clientRect() const;
    CQuibo* scanHardware() const;
    // The save to "K9ZT"/"ScanFile" a capture asked for; "Completed" goes to the peer only when the
    // scan (and its CSV) were written.
    void captureSave(K9ZTComs& link);
    // Writes the document to path in the program's own format unless it must not overwrite an
    // imported file; a failed write is reported. TRUE when saved (path and modified flag updated).
    BOOL saveOwnFormat(CTofdDoc& doc, const QString& path);
    // The scan's data rectangle that the plot shows, in whole cells.
    CRect visibleDataRect() const;
    CUTScanAxis* fastAxis() const;
    CMotor* scanMotor() const;

    void registerToolCommands();
    void registerCursorCommands();
    void registerProcessingCommands();
    // The time picks of a tool that is or holds a parameter tool: the cursor to the onset row of the
    // lateral wave (1007) or the back wall (1009), the pick's cross-hair posted.
    void startTimePick(int state);
    // A tool command up to its step: ends another tool, creates this one with make (null: it cannot
    // start), stops while the tool waits in state 0, and closes a time pick that has just ended (a
    // cancelled one reopens the dialog). FALSE when the command stops here.
    bool beginToolStep(bool (*mine)(const CToolDialog*), CToolDialog* (*make)(CTofdView*));
    // Ends the manual straightening tool, marking the scan when an A-scan differs from the undo copy.
    void endManualStraighten();
    // Marks the scan straightened when the manual tool left an A-scan differing from its undo copy.
    void markManualShifts();
    // A click while both hyperbolic cursors exist swaps the dragged one; TRUE when it did.
    bool swapHyperbolicCursors();
    // The screen point MoveCursorToData last aimed the mouse cursor at.
    CPoint m_CursorAim;
    void registerOverlayCommands();
    void registerJoinSplitCommands();
    void registerViewCommands();
    void registerGrooveCommands();
    void registerPrintCommands();
    void registerReportCommands();
    void registerSurfaceCommands();
    void registerExportCommands();
    // The view shows the whole data (0, 0, M, N).
    bool showsWholeData() const;
    // The slices take the plot's view; echodynamic ones are redrawn.
    void followPlotView();
    void applyZoom(const WinRect& view);
    CTofdAscanSlice* newSlice(int orientation, int mode);
    // Shows the slice of that kind on that side, replacing the other kind, or hides it.
    void toggleSlice(bool horizontal, bool echo);
    // The shown overlay hit at a point of the plot, or null.
    CItemTofdOverlay* overlayAt(const CPoint& point);
    void markOverlaysChanged();
    // Puts the item and the mouse cursor at the plot's centre.
    void placeAtPlotCentre(CPlotItem* item);
    // The tool command skeleton up to the step: ends a tool that is not mine, creates one with make
    // when none is active; the state the step returns, or -1 when the command stops here.
    int stepTool(bool (*mine)(const CToolDialog*), CToolDialog* (*make)(CTofdView*, int), int arg = 0);
    // Deletes the tool's items and the tool, releases the cursor and restores the indicators and help.
    void toolTeardown(std::initializer_list<int> items);
    // A new selected full cross-hair item.
    void addToolItem(int id, COLORREF colour, bool horizontalOnly);
    // Item id to rectangle form, invalidating the plot.
    void toolItemToRect(int id);
    void deselectToolItem(int id);
    // The data cell under the mouse cursor.
    CPoint cursorCell();
    // Keeps the undo copy (refusing with a message when it cannot) and runs work under the lock.
    bool runProcessing(const std::function<void()>& work);
    // The plot shows the record's image bits again after a change of the samples.
    void finishProcessing();
    // Records a processing step: processed name, flag, modified document and report text.
    void markProcessed(uint32_t flag);
    // The pick actions shared by straightening, removal and normalisation.
    void trainingEffectPick(int state, bool straighten);
    void applyStraighten();
    void applyRemoval();
    void applyNormalise();

    CQuibo* m_pScanHw = nullptr;
    CMotor* m_pScanMotor = nullptr;
    BOOL m_bReverseShown = FALSE;
    BOOL m_bPlotCreated = FALSE;
    BOOL m_bReleasePending = FALSE;
    int m_nEndChoice = 0;
    int m_nColumnRefreshes = 0;
    BOOL m_bTrimAtEnd = FALSE;
    // The next rebuild keeps the scan's painted image (CompleteScanImage).
    BOOL m_bKeepScanImage = FALSE;
    // The system is kept from sleeping while this view scans.
    bool m_bAwakeHeld = false;
    void holdAwake(bool on);

    short m_nChannel = 0;
    BOOL m_bActive = FALSE;
    BOOL m_bDestroyed = FALSE;
    int m_nExtraWidth = 0;
    int m_nExtraHeight = 0;
    QString m_strHorzCaption;
    QString m_strVertCaption;
    int m_nHorzDigits = 0;
    int m_nVertDigits = 0;
    COLORREF m_HorzScaleColour = 0;
    COLORREF m_VertScaleColour = 0;
};
