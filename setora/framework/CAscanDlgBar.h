#pragma once
// The dockable "Live A-scan Display" bar of the main frame: the current channel's A-scan as a green
// trace over a dotted grid with amplitude and range scales, the channel's gates, its DAC curve and up
// to four measurement cursors, with the channel's gain, probes, probe delay and velocity. The frame
// drives it (Fire on every live A-scan tick) and runs its A-scan menu commands; the apply step sends
// a new A-scan range to every channel and to the hardware.
#include "AscanBarRules.h"

#include "setora/controls/CfgWindow.h"

#include "platform/WinTypes.h"

#include <QCursor>
#include <QDockWidget>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRecursiveMutex>

#include <atomic>
#include <vector>

class CCfgDoc;
class CCfgMainFrame;
class CComboAscanChan;
class CDlgAscanCursor;
class CEditAscanStart;
class CEditAscanWidth;
class CUTCaps;
class CUTContext;
class CUTDACCurve;
class QCheckBox;
class QFrame;
class QLabel;
class QMainWindow;
class QPainter;
class QPushButton;
class SpinButton;
class UTFn7;

// Controls of the bar that are disabled while a scan runs: the A-scan start and width edits.
constexpr UINT IDC_ASCAN_START = 11460;
constexpr UINT IDC_ASCAN_WIDTH = 11461;

class CAscanDlgBar : public QDockWidget, public Cfg::MessageTarget, public Cfg::ContextOwner {
    Q_OBJECT
public:
    // Controls of the bar (template 10106).
    enum ControlId : UINT {
        IDC_TRACE = 11000,
        IDC_TRACE_FRAME = 11459,
        IDC_CHANNEL = 11550,
        IDC_START_SPIN = 11467,
        IDC_WIDTH_SPIN = 11468,
        IDC_GATES = 11463,
        IDC_DAC = 11170,
        IDC_VELOCITY = 11666,
        IDC_PROBE_DELAY = 11667,
        IDC_TX_PROBE = 11756,
        IDC_RX_PROBE = 11757,
        IDC_GAIN = 12068,
        IDC_APPLY = 12321,
    };
    // Cursor types.
    enum CursorType { CursorNone = 0, CursorAmplitude = 1, CursorTime = 2 };

    explicit CAscanDlgBar(QWidget* parent = nullptr);
    ~CAscanDlgBar() override;

    // Draws the newest A-scan of the current channel; TRUE when the live A-scan is to go on.
    virtual BOOL Fire();
    // The frame's document changed: the bar takes its settings again and applies them.
    virtual void OnDocChange();
    // The channel number the bar shows.
    virtual int GetChannel() const { return m_nChannel; }

    virtual void ResetAscan();
    virtual void ZoomAscan(int percent);
    virtual void ScrollAscan(int percent);
    // Toggles between docked and floating while the bar shows.
    virtual void SwapDock();
    virtual BOOL IsDocked() const;
    // A-scan > Cursors: opens the cursor dialog, or closes it.
    virtual void Cursors();
    virtual BOOL IsCursor() const;
    virtual void ShowText(BOOL on);
    virtual BOOL IsText() const { return m_bText; }
    BOOL IsShowText() const { return m_bText; }
    virtual void SetInterpolate(BOOL on);
    virtual BOOL IsInterpolate() const { return m_bInterpolate; }
    BOOL GetAscanInterpolate() const { return m_bInterpolate; }
    void SetAscanInterpolate(BOOL on) { SetInterpolate(on); }
    // The noise statistics shown while the hardware's diagnostics run.
    virtual void SetNoiseStats(BOOL on) { m_bNoiseStats = on; }
    virtual BOOL GetNoiseStats() const { return m_bNoiseStats; }
    // Enables or disables one of the bar's controls (IDC_ASCAN_START, IDC_ASCAN_WIDTH).
    virtual void EnableControl(UINT id, BOOL enable);
    // Both height settings of the bar (docked and floating), in pixels.
    virtual void SetBarHeight(int height);
    int GetBarHeight() const { return m_sizeHorz.height(); }
    // The floating height remembered in "Settings"/"AscanHeight".
    int GetFloatingHeight() const { return m_sizeFloat.height(); }

    // The apply step: a new A-scan range to every channel's A-scan gate and to the hardware.
    void OnApply();
    // Shows channel id (the first channel when there is none of that number) and copies its gates.
    BOOL SetChannel(int id);
    // Stores one gate (identifiers -1 to 8) for display.
    void SetGate(int gate, float start, float width, float threshold);
    // Copies a new trace and draws it into the trace area.
    void DrawAscan(const BYTE* samples, int count);
    void DrawAscan(const int8_t* samples, int count);
    // The context of the frame's current document; null when there is none.
    CUTContext* GetUTContextPtr() const override;
    CUTCaps* GetUTCaps() const override;
    // Repaints with the units of the channel; the edits and the cursor dialog follow.
    void ForceRedraw();
    // Draws the trace area again (after a cursor or display flag changed) and repaints the bar.
    void Redraw();
    float GetDigFreq() const { return m_fDigFreq; }
    // Builds the amplitude table for a rectification type and a trace height.
    void CalcYScale(int type, int height);
    static void TrimLabel(QString& label) { AscanBarRules::TrimLabel(label); }

    // The layout of the trace area for a client size (LocateAscan()).
    void LocateAscan(int cx, int cy);
    void LocateAscan();

    // Cursors and the mouse.
    void TrapCursor();
    void UntrapCursor();
    // The channel page's probe-delay button: cursor 0 alone, selected, the mouse trapped.
    void ProbeDelayCursor(BOOL on);
    BOOL IsProbeDelayMode() const { return m_bProbeDelay; }
    // Selects a cursor for placing with the mouse (index 0 to 3), or none with -1.
    void SelectCursor(int index);
    int GetSelectedCursor() const;

    // Exported operations without a caller, kept for the interface.
    void ShowDACPoint(int x, int y);
    int HitTestDAC(QPoint) const { return -1; }
    int HitTestCursor(QPoint) const { return -1; }
    int HitTestGate(QPoint) const { return 0; }
    void DeleteGate(int) {}
    void FilterAscanHP(int8_t* samples, int count) const { AscanBarRules::FilterAscanHP(samples, count); }
    void FilterAscanLPSub(int8_t* samples, int count) const;

    // Cursor fields the cursor dialog reads and writes: types, values (amplitude 1, amplitude 2,
    // time base 1, time base 2), colours; the dialog pointer is cleared by the dialog's destructor.
    int m_nCursorType[4] = {CursorAmplitude, CursorAmplitude, CursorTime, CursorTime};
    float m_fCursor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    COLORREF m_crCursor[4];
    CDlgAscanCursor* m_pCursorDlg = nullptr;
    float* m_pSelCursor = nullptr;
    int m_nSelType = CursorNone;
    // Non-zero when the display is rectified (amplitudes 0 to 100).
    BOOL IsRectified() const { return AscanBarRules::isBipolar(m_nRectType) ? FALSE : TRUE; }
    const QString& GetUnitsText() const { return m_strUnits; }

    // State the tests and the cursor dialog read.
    float GetAscanStart() const { return m_fStart; }
    float GetAscanWidth() const { return m_fWidth; }
    BOOL GetFlatTrace() const { return m_bFlatTrace; }
    int GetRectType() const { return m_nRectType; }
    int GetUnits() const { return m_nUnits; }
    const AscanBarRules::TraceRect& GetTraceRect() const { return m_rcTrace; }
    const QImage& GetTraceImage() const { return m_traceImage; }
    // The samples of the trace drawn last, and how many traces have been drawn.
    std::vector<int8_t> GetLastTrace() const;
    qint64 GetTracesDrawn() const { return m_nTracesDrawn; }
    int GetLastCount() const { return m_nLastCount; }
    QWidget* GetControl(UINT id) const;
    CEditAscanStart* GetStartEdit() const { return m_pStartEdit; }
    CEditAscanWidth* GetWidthEdit() const { return m_pWidthEdit; }
    // The lock around drawing a trace, painting and the apply step.
    QRecursiveMutex& lock() { return m_lock; }

    // Child notifications (Cfg::MessageTarget).
    BOOL OnCommand(UINT id, UINT code, QWidget* control) override;
    void OnVScroll(UINT code, int position, QWidget* control) override;

    // The client area's painting and mouse, in client coordinates.
    void PaintClient(QPainter& painter);
    void OnMouseMove(QPoint point);
    void OnLButtonDown(QPoint point);
    void OnRButtonDown(QPoint point);
    // Keys the bar takes before its controls: TRUE when consumed.
    bool PreTranslateKey(int key, QWidget* focus);
    // The client size changed.
    void OnSize(int cx, int cy);

protected:
    // Milliseconds of a monotonic clock (the flat-trace deadline and the noise statistics).
    virtual qint64 GetTickCount() const;
    // Whether a settings view is the active view (the bar paints only then, outside a scan).
    virtual BOOL IsSettingsViewActive() const;
    // The probe-delay dialog; IDOK when the shoe delay was set.
    virtual int RunProbeDelayDialog(CUTContext* context, int channel, float cursor);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class AscanBarClient;
    friend class AscanTraceControl;

    CCfgMainFrame* Frame() const;
    BOOL Scanning() const;
    void buildControls();
    // The controls from the members (FALSE) or the members from the controls (TRUE).
    void UpdateData(BOOL save);
    void WriteStart(float start);
    void WriteWidth(float width);
    void UpdateReadouts(UTFn7* channel, CUTContext* context);
    // Draws the trace area (grid, trace, gates, DAC curve, cursors) into the trace image.
    void RenderTrace();
    void DrawGrid(QPainter& p);
    void DrawTrace(QPainter& p);
    void DrawGate(QPainter& p, int gate);
    void DisplayDAC(QPainter& p);
    void DrawCursor(QPainter& p, int index);
    void DrawVerticalScale(QPainter& p, int step);
    void DrawHorizontalScale(QPainter& p);
    void DrawStatistics();
    // The layout, the scales' grid and the amplitude table, as a paint makes them.
    void PrepareLayout();
    void ComputeScales();
    void EndProbeDelay();
    void DeleteCursorDialog();
    void RefreshActivePage(bool apply);
    int ChannelIndex(CUTContext* context, int id) const;
    void writeProfile();
    // The height the bar takes where it is (docked or floating), and the client's share of it.
    int TargetHeight() const;
    QSize ClientSizeHint() const;
    // Gives the bar its remembered height where it is now; again once the main window has laid it out.
    void ApplyHeight();
    void GiveDockedHeight(QMainWindow* window, int height);

    // Options.
    BOOL m_bDebug = FALSE;
    BOOL m_bNoiseStats = FALSE;
    float m_fStart = 0.0f;
    float m_fWidth = 20.0f;
    BOOL m_bCreate = TRUE;
    // Sizes: docked (horizontal) and floating.
    QSize m_sizeHorz{650, 140};
    QSize m_sizeFloat{650, 140};
    // Set while the bar is being given its height, so that the layout's intermediate sizes are not
    // taken for the user's.
    bool m_bApplyingHeight = false;
    // The bar's height beyond its client's (title and frame), once laid out.
    int m_nChrome = 0;
    // The trace rectangle in the client and the client size it was laid out for.
    AscanBarRules::TraceRect m_rcTrace{AscanBarRules::kTraceLeft, AscanBarRules::kTraceTop,
                                       AscanBarRules::kTraceLeft, AscanBarRules::kTraceTop};
    int m_nTextUnit = 7;
    QSize m_laidOut{-1, -1};
    // Gates for display, identifiers -1 to 8.
    float m_fGateThreshold[10] = {};
    float m_fGateWidth[10] = {};
    float m_fGateStart[10] = {};
    // Channel display state.
    int m_nRectType = 0;
    int m_nUnits = 3;
    float m_fVelocity = -1.0f;
    float m_fDigFreq = 0.0f;
    float m_fProbeDelay = -1.0f;
    int m_nTxProbe = -1;
    int m_nRxProbe = -1;
    float m_fGain = -99.0f;
    int m_nDACTrigger = 0;
    float m_fRectFreq = -1.0f;
    int m_nDigBits = 8;
    // Cursors.
    QCursor m_savedCursor;
    QPointer<QWidget> m_pSavedFocus;
    bool m_bTrapped = false;
    BOOL m_bProbeDelay = FALSE;
    // Display flags.
    BOOL m_bFlatTrace = FALSE;
    qint64 m_nFlatDeadline = 0;
    QString m_strUnits;
    BOOL m_bText = TRUE;
    BOOL m_bInterpolate = TRUE;
    // Controls.
    QWidget* m_pClient = nullptr;
    QWidget* m_pTrace = nullptr;
    QFrame* m_pFrame = nullptr;
    CComboAscanChan* m_pChannelCombo = nullptr;
    CEditAscanStart* m_pStartEdit = nullptr;
    CEditAscanWidth* m_pWidthEdit = nullptr;
    SpinButton* m_pStartSpin = nullptr;
    SpinButton* m_pWidthSpin = nullptr;
    QCheckBox* m_pGatesCheck = nullptr;
    QCheckBox* m_pDACCheck = nullptr;
    QLabel* m_pVelocity = nullptr;
    QLabel* m_pProbeDelay = nullptr;
    QLabel* m_pTxProbe = nullptr;
    QLabel* m_pRxProbe = nullptr;
    QLabel* m_pGain = nullptr;
    QPushButton* m_pApply = nullptr;
    // Exchange.
    BOOL m_bDAC = TRUE;
    BOOL m_bGates = TRUE;
    // Trace data.
    std::vector<int8_t> m_samples;
    std::atomic<qint64> m_nTracesDrawn{0};
    int m_nLastCount = 0;
    // Layout memory.
    QSize m_lastSize{0, 0};
    int m_nFirstWidth = 0;
    int m_nFirstHeight = 0;
    std::vector<std::pair<QWidget*, QRect>> m_firstGeometry;
    BOOL m_bHelpLine = TRUE;
    int m_nLastHelp = 0;
    int m_nChannel = 1;
    BOOL m_bScaling = FALSE;
    int m_nPersistence = 0;
    CUTDACCurve* m_pDAC = nullptr;
    // Grid from the scales.
    std::vector<int> m_gridColumns;
    std::vector<int> m_gridRows;
    // Drawing objects.
    QFont m_scaleFont;
    QFont m_labelFont;
    QImage m_traceImage;
    AscanBarRules::TracePath m_path;
    AscanBarRules::NoiseStats m_stats;
    mutable QRecursiveMutex m_lock;
    AscanBarRules::AmplitudeTable m_yScale{};
    BOOL m_bReload = TRUE;
};
