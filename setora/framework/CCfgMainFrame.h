#pragma once
// The base of the main program's MDI main window: toolbar, status bar and the dockable live A-scan
// bar; drives the live A-scan by a window timer or from idle time; is the one place where settings
// go to the hardware (ConfigureHw: pulser-power check, multiplexer boards, hardware object); keeps
// the scanning flag, the current settings document and a simple status-bar progress; powers the
// hardware down for screen savers, monitor power-off and suspend.
#include "CAscanDlgBar.h"
#include "CCfgApp.h"

#include "platform/MainFrame.h"

#include <QRecursiveMutex>

class CCfgDoc;
class CMfcStatusBar;
class CUTContext;
class QToolBar;

// Commands of the main frame base.
constexpr UINT ID_VIEW_ASCAN_BAR = 59500;
constexpr UINT ID_ASCAN_RESET = 40008;
constexpr UINT ID_ASCAN_ZOOM_IN = 40004;
constexpr UINT ID_ASCAN_ZOOM_OUT = 40005;
constexpr UINT ID_ASCAN_SCROLL_LEFT = 40006;
constexpr UINT ID_ASCAN_SCROLL_RIGHT = 40007;
constexpr UINT ID_ASCAN_DOCK = 40011;
constexpr UINT ID_ASCAN_CURSORS = 40043;
constexpr UINT ID_ASCAN_TEXT = 40050;
constexpr UINT ID_ASCAN_INTERPOLATE = 40055;
constexpr UINT ID_FILE_DIAGNOSTICS = 40012;
// File > Page Setup: the page set-up of printed settings and reports.
constexpr UINT ID_FILE_REPORT_PAGE_SETUP = 40021;

// The live A-scan's window timer and its two periods.
constexpr UINT_PTR ID_LIVE_ASCAN_TIMER = 10128;
constexpr UINT LIVE_ASCAN_PERIOD_MS = 20;
constexpr UINT LIVE_ASCAN_SLOW_PERIOD_MS = 125;

// Window messages of power management, with the values the frame handles.
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr UINT SC_SCREENSAVE = 0xF140;
constexpr UINT SC_MONITORPOWER = 0xF170;
constexpr UINT PBT_APMQUERYSUSPEND = 0x0000;
constexpr UINT PBT_APMSUSPEND = 0x0004;
constexpr LRESULT BROADCAST_QUERY_DENY = 0x424D5144;

class CCfgMainFrame : public MainFrame, public CCfgLiveAscanFrame {
public:
    explicit CCfgMainFrame(QWidget* parent = nullptr);
    ~CCfgMainFrame() override;

    // The application's main window when it is a CCfgMainFrame.
    static CCfgMainFrame* GetMainFrame();

    // Creates the toolbar, the status bar with its four panes and the A-scan bar (docked at the
    // top, hidden, its height from "Settings"/"AscanHeight"). -1 when one of them fails.
    virtual int OnCreate();

    // Live A-scan (identifier 0 stopped, -1 idle-driven, else the window timer's).
    BOOL StartLiveAscan(BOOL slow);
    BOOL StopLiveAscan();
    BOOL RestartLiveAscan();
    int GetLiveTimerId() const override { return m_nLiveTimer; }
    BOOL IsSlowAscan() const { return m_bSlow; }

    // Sends doc's settings to hardware object 0 after the pulser-power check and the multiplexer
    // boards; doc becomes the current document. TRUE at once while a scan runs.
    BOOL ConfigureHw(CCfgDoc* doc);

    // Sets the scanning flag and answers the previous value; the bar's start and width edits are
    // disabled while scanning.
    BOOL SetScanningFlag(BOOL scanning);
    BOOL GetScanningFlag() const { return m_bScanning; }

    // The current document changed: the bar takes it, the live A-scan restarting around it when it
    // runs on the window timer although the idle mode is asked for.
    void OnDocChange();
    void OnDocChange(CCfgDoc* doc);
    // The current document, or null when none was given or it has been closed since.
    CCfgDoc* GetCurrentDoc() const;

    // Status-bar progress: "Processing n%..." per step, "Completed" at the end.
    int AddProgress(int total);
    void StepProgress();
    void RemoveProgress();

    CAscanDlgBar* GetAscanDlgBar() const { return m_pAscanBar; }
    virtual QToolBar* GetToolBar() { return m_pToolBar; }
    // The status bar with its floating mirror.
    virtual CMfcStatusBar* GetStatusBar() { return m_pStatusBar; }
    BOOL IsAscanBarVisible() const;

    // View > Live A-scan: hides or shows the bar (Algorithms of the bar toggle).
    void OnViewAscanBar();
    // File > Diagnostics: the hardware's diagnostics dialog with the live A-scan stopped.
    void OnDiagnostics();
    // File > Page Setup: the page set-up kept in the profile, edited and saved on OK.
    void OnPageSetup();
    // Power events (WM_POWERBROADCAST, WM_SYSCOMMAND).
    LRESULT OnPowerBroadcast(UINT event);
    void OnSysCommand(UINT command);

    // The frame's lock around hardware configuration and every live A-scan tick.
    QRecursiveMutex& lock() { return m_lock; }

    void OnTimer(UINT_PTR id) override;
    void OnEnterIdle(UINT why, QWidget* who) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The A-scan bar OnCreate makes; the A-scan display overrides it.
    virtual CAscanDlgBar* CreateAscanDlgBar();
    // Whether view is a settings view (CCfgView).
    virtual BOOL IsSettingsView(View* view) const;
    // Waits while the hardware is busy or powering down inside a modal loop.
    virtual void IdleWait();

private:
    static CQuibo* Hw0();
    static CUTContext* ContextOf(CCfgDoc* doc);
    // Enables or disables the A-scan gate (-3) of every channel of the current document.
    void EnableAscanGates(BOOL enable);
    // The settings sheet's active page shows the context again.
    void RefreshActivePage();
    void PowerDownIdleHardware();
    void registerCommands();

    QToolBar* m_pToolBar = nullptr;
    CMfcStatusBar* m_pStatusBar = nullptr;
    CAscanDlgBar* m_pAscanBar = nullptr;
    CCfgDoc* m_pCurrentDoc = nullptr;
    int m_nLiveTimer = 0;
    BOOL m_bScanning = FALSE;
    BOOL m_bSlow = FALSE;
    int m_nProgressTotal = 0;
    int m_nProgressCount = 100;
    QRecursiveMutex m_lock;
};
