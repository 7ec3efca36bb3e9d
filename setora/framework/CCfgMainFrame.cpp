/*
 * Runs the main window's live A-scan and passes a document's settings to the hardware. Pages,
 * sheets and documents reach the frame through hooks installed by its constructor, and ConfigureHw
 * is where their requests meet. A live tick comes either from a timer or from idle time inside a
 * dialog and ends in the A-scan bar's Fire. Ticks and configuration take the same lock, and the
 * scanning flag holds back configuration, the bar's hardware changes and most power-downs while a
 * scan runs.
 */
#include "CCfgMainFrame.h"

#include "CCfgDoc.h"
#include "CCfgPropertyPage.h"
#include "CCfgPropertySheet.h"
#include "CCfgView.h"

#include "setora/devices/CQOLMux.h"
#include "setora/dialogs/CDlgCfgPageSetup.h"

#include "outside/corvat/CUTContext.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/View.h"

#include <QMutexLocker>
#include <QThread>
#include <QToolBar>

#include <atomic>
#include <cmath>

namespace {

// Keeps a nested ConfigureHw (a tick or a page inside the pulser message) out of the pulser check.
std::atomic<bool> g_inPulserCheck{false};

// The hooks capture nothing and find the frame through this pointer, so they can outlive a frame
// without holding a dangling one. The frame constructed last is the one they use.
CCfgMainFrame* g_hookedFrame = nullptr;

constexpr int ASCAN_GATE_ID = -3;

} // namespace

CCfgMainFrame::CCfgMainFrame(QWidget* parent) : MainFrame(parent) {
    registerCommands();
    g_hookedFrame = this;
    CCfgPropertyPage::hooks().configureHw = [](CCfgDoc* doc) {
        if (!g_hookedFrame)
            return FALSE;
        // Without the instrument (analysis-only) a page's values stay in the document and nothing is
        // configured, so the page may be left and applied.
        if (!Hw0())
            return TRUE;
        return g_hookedFrame->ConfigureHw(doc);
    };
    CCfgPropertySheet::hooks().scanning = [] {
        return g_hookedFrame ? g_hookedFrame->GetScanningFlag() : FALSE;
    };
    CCfgDoc::Services services;
    // Unlike the page hook above, this one passes on ConfigureHw's FALSE when there is no
    // instrument.
    services.configure = [](CCfgDoc* doc) { return g_hookedFrame ? g_hookedFrame->ConfigureHw(doc) : FALSE; };
    CCfgDoc::SetServices(services);
}

CCfgMainFrame::~CCfgMainFrame() {
    StopLiveAscan();
    // If a newer frame has taken over the hooks, they are its own and must stay.
    if (g_hookedFrame == this) {
        g_hookedFrame = nullptr;
        CCfgPropertyPage::hooks().configureHw = nullptr;
        CCfgPropertySheet::hooks().scanning = nullptr;
        CCfgDoc::SetServices({});
    }
}

CCfgMainFrame* CCfgMainFrame::GetMainFrame() {
    WinApp* app = WinApp::instance();
    // A main window of another type gives null, as does a missing application.
    return app ? dynamic_cast<CCfgMainFrame*>(app->GetMainWnd()) : nullptr;
}

void CCfgMainFrame::registerCommands() {
    onCommand(ID_VIEW_ASCAN_BAR, [this] { OnViewAscanBar(); });
    // The live A-scan needs the instrument; a bar that shows can always be hidden.
    onUpdateCommandUI(ID_VIEW_ASCAN_BAR, [this](CmdUI* ui) {
        ui->Enable(Hw0() || IsAscanBarVisible() ? TRUE : FALSE);
        ui->SetCheck(IsAscanBarVisible() ? 1 : 0);
    });

    // The bar's commands act only while it shows and a settings view is active.
    auto barCommandEnabled = [this] { return IsAscanBarVisible() && IsSettingsView(GetActiveView()); };
    // Registers a command together with its enable rule. The bar is looked up when the command
    // runs, since it does not exist yet when the constructor registers these.
    auto barCommand = [this, barCommandEnabled](UINT id, std::function<void(CAscanDlgBar*)> action) {
        onCommand(id, [this, action] {
            if (m_pAscanBar)
                action(m_pAscanBar);
        });
        onUpdateCommandUI(id,
                          [barCommandEnabled](CmdUI* ui) { ui->Enable(barCommandEnabled() ? TRUE : FALSE); });
    };
    barCommand(ID_ASCAN_RESET, [](CAscanDlgBar* bar) { bar->ResetAscan(); });
    barCommand(ID_ASCAN_ZOOM_IN, [](CAscanDlgBar* bar) { bar->ZoomAscan(50); });
    barCommand(ID_ASCAN_ZOOM_OUT, [](CAscanDlgBar* bar) { bar->ZoomAscan(200); });
    barCommand(ID_ASCAN_SCROLL_LEFT, [](CAscanDlgBar* bar) { bar->ScrollAscan(-25); });
    barCommand(ID_ASCAN_SCROLL_RIGHT, [](CAscanDlgBar* bar) { bar->ScrollAscan(25); });
    barCommand(ID_ASCAN_CURSORS, [](CAscanDlgBar* bar) { bar->Cursors(); });
    barCommand(ID_ASCAN_TEXT, [](CAscanDlgBar* bar) { bar->ShowText(bar->IsText() ? FALSE : TRUE); });
    // This handler repeats the enable test next to the check mark, so it is complete by itself.
    onUpdateCommandUI(ID_ASCAN_CURSORS, [this, barCommandEnabled](CmdUI* ui) {
        ui->Enable(barCommandEnabled() ? TRUE : FALSE);
        ui->SetCheck(m_pAscanBar && m_pAscanBar->IsCursor() ? 1 : 0);
    });
    onUpdateCommandUI(ID_ASCAN_TEXT, [this, barCommandEnabled](CmdUI* ui) {
        ui->Enable(barCommandEnabled() ? TRUE : FALSE);
        ui->SetCheck(m_pAscanBar && m_pAscanBar->IsText() ? 1 : 0);
    });

    // Docking depends just on the bar being visible; no settings view has to be active.
    onCommand(ID_ASCAN_DOCK, [this] {
        if (m_pAscanBar && IsAscanBarVisible())
            m_pAscanBar->SwapDock();
    });
    onUpdateCommandUI(ID_ASCAN_DOCK, [this](CmdUI* ui) {
        ui->Enable(IsAscanBarVisible() ? TRUE : FALSE);
        ui->SetCheck(m_pAscanBar && m_pAscanBar->IsDocked() ? 1 : 0);
    });
    // Interpolation can be switched while the bar is hidden too, which is why its update handler
    // enables it unconditionally.
    onCommand(ID_ASCAN_INTERPOLATE, [this] {
        if (m_pAscanBar)
            m_pAscanBar->SetInterpolate(m_pAscanBar->IsInterpolate() ? FALSE : TRUE);
    });
    onUpdateCommandUI(ID_ASCAN_INTERPOLATE, [this](CmdUI* ui) {
        ui->Enable(TRUE);
        ui->SetCheck(m_pAscanBar && m_pAscanBar->IsInterpolate() ? 1 : 0);
    });

    onCommand(ID_FILE_DIAGNOSTICS, [this] { OnDiagnostics(); });
    onCommand(ID_FILE_REPORT_PAGE_SETUP, [this] { OnPageSetup(); });
    onUpdateCommandUI(ID_FILE_DIAGNOSTICS, [](CmdUI* ui) {
        CCfgApp* app = CCfgApp::GetApp();
        ui->Enable(Hw0() && !(app && app->IsViewer()) ? TRUE : FALSE);
    });
}

// Answers -1 when the panes or the bar cannot be made. The status bar has to be in place before
// the indicators are set and the idle message is shown.
int CCfgMainFrame::OnCreate() {
    m_pToolBar = toolBar();
    m_pToolBar->setMovable(true);
    m_pToolBar->setFloatable(true);
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);

    m_pStatusBar = new CMfcStatusBar(this);
    SetStatusBarWidget(m_pStatusBar);
    const UINT indicators[] = {0, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    SetIndicators(indicators, 4);
    if (paneCount() != 4)
        return -1;
    SetMessageText(loadString(AFX_IDS_IDLEMESSAGE));
    setDockNestingEnabled(true);

    m_pAscanBar = CreateAscanDlgBar();
    if (!m_pAscanBar)
        return -1;
    // QMainWindow recognises a dock widget by its object name when it saves or restores a layout,
    // so the name is built from the fixed command id.
    m_pAscanBar->setObjectName(QStringLiteral("ascanbar_%1").arg(ID_VIEW_ASCAN_BAR));
    m_pAscanBar->setAllowedAreas(Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    addDockWidget(Qt::TopDockWidgetArea, m_pAscanBar);
    // The bar starts hidden with no live A-scan running; OnViewAscanBar starts both together.
    m_pAscanBar->hide();
    m_pAscanBar->SetBarHeight(
        Profile::getInt(QStringLiteral("Settings"), QStringLiteral("AscanHeight"), 140));
    return 0;
}

CAscanDlgBar* CCfgMainFrame::CreateAscanDlgBar() {
    return new CAscanDlgBar(this);
}

BOOL CCfgMainFrame::IsAscanBarVisible() const {
    // isHidden tells whether the bar itself was hidden; isVisible would also be false while the
    // frame is not shown.
    return m_pAscanBar && !m_pAscanBar->isHidden() ? TRUE : FALSE;
}

BOOL CCfgMainFrame::IsSettingsView(View* view) const {
    return dynamic_cast<CCfgView*>(view) ? TRUE : FALSE;
}

CQuibo* CCfgMainFrame::Hw0() {
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetHw(0) : nullptr;
}

CUTContext* CCfgMainFrame::ContextOf(CCfgDoc* doc) {
    return doc ? doc->GetUTContext() : nullptr;
}

// The remembered pointer is only compared by address with the open documents, so a document that
// has been deleted is never dereferenced here.
CCfgDoc* CCfgMainFrame::GetCurrentDoc() const {
    if (!m_pCurrentDoc)
        return nullptr;
    // The frame is not told when a document closes: only a document still open counts.
    if (WinApp* app = WinApp::instance()) {
        for (DocTemplate* tmpl : app->docTemplates()) {
            for (Document* doc : tmpl->documents()) {
                if (doc == m_pCurrentDoc)
                    return m_pCurrentDoc;
            }
        }
    }
    return nullptr;
}

// ---- live A-scan

BOOL CCfgMainFrame::StartLiveAscan(BOOL slow) {
    // m_nLiveTimer holds the whole state: 0 is stopped, -1 is driven from idle time, and a
    // positive value is the id of a running timer. The slow rate is remembered for
    // RestartLiveAscan.
    m_bSlow = slow;
    StopLiveAscan();
    CCfgApp* app = CCfgApp::GetApp();
    // The slow rate needs a timer even when the application prefers idle time, because idle ticks
    // have no fixed period.
    if (app && app->IsAscanOnIdle() && !slow) {
        m_nLiveTimer = -1;
        return TRUE;
    }
    const UINT_PTR id =
        SetTimer(ID_LIVE_ASCAN_TIMER, slow ? LIVE_ASCAN_SLOW_PERIOD_MS : LIVE_ASCAN_PERIOD_MS);
    // A failed SetTimer gives 0, which leaves the state at stopped.
    m_nLiveTimer = static_cast<int>(id);
    return id != 0 ? TRUE : FALSE;
}

BOOL CCfgMainFrame::StopLiveAscan() {
    // Stopping twice is harmless and answers TRUE, so OnDestroy and the destructor can both call
    // this.
    if (m_nLiveTimer == 0)
        return TRUE;
    BOOL result = TRUE;
    if (m_nLiveTimer > 0)
        result = KillTimer(static_cast<UINT_PTR>(m_nLiveTimer));
    m_nLiveTimer = 0;
    return result;
}

BOOL CCfgMainFrame::RestartLiveAscan() {
    return StartLiveAscan(m_bSlow);
}

void CCfgMainFrame::OnTimer(UINT_PTR id) {
    // While the hardware is busy every tick is dropped, including those meant for the base class.
    if (CQuibo* hw = Hw0(); hw && hw->IsBusy())
        return;
    // An idle tick carries -1 widened to the unsigned id type; going back through the signed type
    // of the same width restores -1, so it can match m_nLiveTimer.
    const int tick = static_cast<int>(static_cast<intptr_t>(id));
    // A tick still queued after a stop or a change of mode no longer matches and goes to the base
    // class instead of firing.
    if (m_nLiveTimer == 0 || tick != m_nLiveTimer || !m_pAscanBar) {
        MainFrame::OnTimer(id);
        return;
    }
    // Keeps a tick from reading the hardware while another thread is inside ConfigureHw.
    QMutexLocker locker(&m_lock);
    if (m_nLiveTimer < 0) {
        // Nothing is armed again in this mode; the next tick comes from OnEnterIdle.
        m_pAscanBar->Fire();
    } else if (m_pAscanBar->Fire()) {
        // The next tick counts from the end of this one.
        SetTimer(ID_LIVE_ASCAN_TIMER, m_bSlow ? LIVE_ASCAN_SLOW_PERIOD_MS : LIVE_ASCAN_PERIOD_MS);
    }
}

void CCfgMainFrame::IdleWait() {
    // Blocks the calling thread for a tenth of a second so that the idle loop does not spin at
    // full speed.
    QThread::msleep(100);
}

void CCfgMainFrame::OnEnterIdle(UINT why, QWidget* who) {
    MainFrame::OnEnterIdle(why, who);
    if (why != MSGF_DIALOGBOX)
        return;
    // During a scan neither the busy test nor the screen saver may hold up the loop or power the
    // hardware down.
    if (!m_bScanning) {
        if (CQuibo* hw = Hw0()) {
            if (hw->IsBusy()) {
                IdleWait();
                return;
            }
            // Returning here also skips the idle tick below, which would put the hardware back to
            // work right after the power-down.
            if (CCfgApp::IsScreenSaverRunning()) {
                hw->PowerDown();
                IdleWait();
                return;
            }
        }
    }
    // The tick is posted rather than called, so messages already waiting are handled between two
    // ticks. It arrives in OnTimer with the id -1.
    if (m_nLiveTimer < 0)
        postMessage(this, WM_TIMER, static_cast<WPARAM>(static_cast<intptr_t>(m_nLiveTimer)), 0);
}

void CCfgMainFrame::OnDestroy() {
    // The timer is stopped before the base class tears the window down.
    StopLiveAscan();
    MainFrame::OnDestroy();
}

// ---- hardware configuration

void CCfgMainFrame::RefreshActivePage() {
    auto* view = dynamic_cast<CCfgView*>(GetActiveView());
    CCfgPropertySheet* sheet = view ? view->GetSheet() : nullptr;
    // Activating the page again lets it take up the voltage that ConfigureHw has just lowered.
    // Without a settings view, sheet or page nothing happens.
    if (CCfgPropertyPage* page = sheet ? sheet->GetActivePage() : nullptr)
        page->OnSetActive();
}

// Checks the pulser load, sets the multiplexers and then configures the hardware. During a scan it
// answers TRUE and changes nothing, not even the current document. The message box below can lead
// back here on the same thread while m_lock is held, so the mutex has to allow that thread to lock
// it again.
BOOL CCfgMainFrame::ConfigureHw(CCfgDoc* doc) {
    if (m_bScanning)
        return TRUE;
    QMutexLocker locker(&m_lock);
    // Set before the tests below, so the document becomes current even when there is no hardware.
    m_pCurrentDoc = doc;
    CQuibo* hw = Hw0();
    CUTContext* context = ContextOf(doc);
    if (!hw || !context || g_inPulserCheck.load())
        return FALSE;

    g_inPulserCheck = true;
    bool goOn = true;
    float allowed = 0.0f;
    if (!hw->CheckPulserPower(context, &allowed, nullptr)) {
        // Rounding goes down to a multiple of 5 so that the new voltage never exceeds the
        // permitted one: 187 V / 5 = 37.4, floored to 37, gives 185 V.
        const float rounded = std::floor(allowed / 5.0f) * 5.0f;
        const QString text = QString::asprintf(
            "Pulser Power Error!\n\nThe combination of HT Voltage, pulse width and PRF exceeds the power "
            "capabilites of the pulser(s)\n\nClick OK to fix the problem by reducing the the voltage from "
            "%1.0fV to %1.0fV\nClick Cancel to ignore and allow the problem to be fixed manually",
            double(context->GetSystemInfo()->GetVoltage()), double(rounded));
        if (messageBox(text, MB_OKCANCEL) == IDOK) {
            context->SetSystemVoltage(static_cast<short>(rounded));
            hw->CheckPulserPower(context, &allowed, nullptr);
            RefreshActivePage();
        } else {
            // After Cancel the settings stay as entered and the hardware is not configured; the
            // caller gets FALSE.
            goOn = false;
        }
    }
    // Cleared on both answers before any return; left set, it would make every later call fail.
    g_inPulserCheck = false;
    if (!goOn)
        return FALSE;

    CCfgApp* app = CCfgApp::GetApp();
    if (CQOLMux* mux = app ? app->GetQOLMux() : nullptr) {
        // Disarmed first so that the multiplexers are not switched while the hardware is armed;
        // the Configure call at the end sets it up again.
        hw->Disarm();
        const int channel = m_pAscanBar ? m_pAscanBar->GetChannel() : 0;
        BOOL ok = mux->Configure(context, static_cast<short>(channel), short(0));
        // The second multiplexer is tried only after the first has succeeded, so one message
        // covers both.
        if (ok && app->GetQOLMux2())
            ok = app->GetQOLMux2()->Configure(context, static_cast<short>(channel), short(0));
        if (!ok)
            messageBox(QStringLiteral("PA Mux error"), MB_OK | MB_ICONEXCLAMATION);
    }
    // A multiplexer error is reported but does not decide the result, which comes from the
    // hardware alone.
    return hw->Configure(context) ? TRUE : FALSE;
}

// Returns the earlier flag so that a caller can put it back. The flag is reduced to TRUE or FALSE
// before the comparison, so another non-zero value is not taken for a change, and the start and
// width controls are locked just for the length of the scan.
BOOL CCfgMainFrame::SetScanningFlag(BOOL scanning) {
    const BOOL previous = m_bScanning;
    m_bScanning = scanning ? TRUE : FALSE;
    if (previous != m_bScanning && m_pAscanBar) {
        m_pAscanBar->EnableControl(IDC_ASCAN_START, m_bScanning ? FALSE : TRUE);
        m_pAscanBar->EnableControl(IDC_ASCAN_WIDTH, m_bScanning ? FALSE : TRUE);
    }
    return previous;
}

void CCfgMainFrame::OnDocChange() {
    CCfgApp* app = CCfgApp::GetApp();
    // A positive id means that a timer drives the A-scan although the application prefers idle
    // time; stopping and starting at the normal rate moves it over to idle ticks.
    const bool restart = app && app->IsAscanOnIdle() && m_nLiveTimer > 0 && !m_bScanning;
    if (restart)
        StopLiveAscan();
    if (m_pAscanBar)
        m_pAscanBar->OnDocChange();
    if (restart)
        StartLiveAscan(FALSE);
}

void CCfgMainFrame::OnDocChange(CCfgDoc* doc) {
    {
        // The inner block releases the lock before the bar is told about the change.
        QMutexLocker locker(&m_lock);
        m_pCurrentDoc = doc;
    }
    OnDocChange();
}

// ---- progress

int CCfgMainFrame::AddProgress(int total) {
    m_nProgressTotal = total;
    m_nProgressCount = 0;
    return 0;
}

void CCfgMainFrame::StepProgress() {
    // Steps are counted even without a total.
    ++m_nProgressCount;
    // Without a positive total there is no share to show.
    if (m_nProgressTotal <= 0)
        return;
    // Multiplying before dividing keeps the share in whole numbers: step 3 of 8 gives 300 / 8 = 37
    // %, where 3 / 8 first would give 0. The product has to fit an int.
    SetMessageText(QString::asprintf("Processing %d%%...", m_nProgressCount * 100 / m_nProgressTotal));
}

void CCfgMainFrame::RemoveProgress() {
    SetMessageText(QStringLiteral("Completed"));
}

// ---- the bar toggle

void CCfgMainFrame::EnableAscanGates(BOOL enable) {
    CUTContext* context = ContextOf(GetCurrentDoc());
    if (!context)
        return;
    for (int i = 0; i < context->GetNumChannels(); ++i) {
        // Channels are addressed by id, not by position, so the index is translated first. A
        // missing channel or one without this gate is skipped.
        UTFn7* channel = context->GetChannel(context->GetChannelID(i));
        if (CUTGate* gate = channel ? channel->GetGate(ASCAN_GATE_ID) : nullptr)
            gate->Enable(enable);
    }
}

void CCfgMainFrame::OnViewAscanBar() {
    if (!m_pAscanBar)
        return;
    CQuibo* hw = Hw0();
    if (IsAscanBarVisible()) {
        // Ticks end before the bar disappears and before the hardware is disarmed, so none fires
        // in between.
        StopLiveAscan();
        m_pAscanBar->hide();
        // A running scan owns the gates and the hardware, so hiding the bar then changes only the
        // display.
        if (!m_bScanning) {
            EnableAscanGates(FALSE);
            QMutexLocker locker(&m_lock);
            if (hw)
                hw->Disarm();
        }
        return;
    }
    if (!m_bScanning) {
        // The gates are enabled in the context first, because Configure sends the context as it
        // stands at that moment.
        EnableAscanGates(TRUE);
        CUTContext* context = ContextOf(GetCurrentDoc());
        if (hw && context) {
            QMutexLocker locker(&m_lock);
            hw->Configure(context);
        }
    }
    StartLiveAscan(FALSE);
    m_pAscanBar->show();
}

// ---- diagnostics and power

void CCfgMainFrame::OnPageSetup() {
    CPrintHeader header(CCfgDoc::m_HdrFields);
    // The dialog edits a temporary header loaded from the profile, not the one a document owns.
    // PrintReport loads the profile for each page, so saved margins apply from the next print on.
    header.LoadINI();
    CDlgCfgPageSetup dlg(nullptr, &header);
    if (dlg.DoModal() == IDOK)
        header.SaveINI();
}

void CCfgMainFrame::OnDiagnostics() {
    CQuibo* hw = Hw0();
    if (m_bScanning || !hw)
        return;
    // Different from zero also covers the idle mode with its -1.
    const bool wasRunning = m_nLiveTimer != 0;
    StopLiveAscan();
    // Noise statistics are switched on for the diagnostics, and the earlier setting is put back at
    // the end.
    const BOOL noiseStats = m_pAscanBar ? m_pAscanBar->GetNoiseStats() : FALSE;
    if (m_pAscanBar)
        m_pAscanBar->SetNoiseStats(TRUE);
    CCfgApp* app = CCfgApp::GetApp();
    hw->ShowDiagnostics(this, app ? app->GetMotor() : nullptr);
    // The document's settings are sent again after the diagnostics and before live ticks resume,
    // so the A-scan does not run on whatever the diagnostics left in the hardware.
    if (CCfgDoc* doc = GetCurrentDoc())
        ConfigureHw(doc);
    if (wasRunning)
        StartLiveAscan(FALSE);
    if (m_pAscanBar)
        m_pAscanBar->SetNoiseStats(noiseStats);
}

void CCfgMainFrame::PowerDownIdleHardware() {
    // Busy hardware is left powered.
    if (CQuibo* hw = Hw0(); hw && !hw->IsBusy())
        hw->PowerDown();
}

LRESULT CCfgMainFrame::OnPowerBroadcast(UINT event) {
    // Only the query can be refused; the later suspend notice merely announces what is going to
    // happen, so it leads straight to the power-down.
    if (event == PBT_APMQUERYSUSPEND && m_bScanning)
        return BROADCAST_QUERY_DENY;
    if (event == PBT_APMQUERYSUSPEND || event == PBT_APMSUSPEND)
        PowerDownIdleHardware();
    return TRUE;
}

void CCfgMainFrame::OnSysCommand(UINT command) {
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // the comparison.
    const UINT masked = command & 0xFFF0;
    if ((masked == SC_SCREENSAVE || masked == SC_MONITORPOWER) && !m_bScanning)
        PowerDownIdleHardware();
}

LRESULT CCfgMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_POWERBROADCAST)
        return OnPowerBroadcast(static_cast<UINT>(wParam));
    if (message == WM_SYSCOMMAND) {
        OnSysCommand(static_cast<UINT>(wParam));
        return 0;
    }
    return MainFrame::WindowProc(message, wParam, lParam);
}
