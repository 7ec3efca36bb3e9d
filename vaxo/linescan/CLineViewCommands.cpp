// The line-scan view's end of a line, raster stepping, scan control and file commands.
#include "CLineView.h"

#include "linescan/CLineBasePlot.h"
#include "linescan/CLineDoc.h"
#include "linescan/LineCsvExport.h"
#include "linescan/LineEndRules.h"

#include "shell/CDlgContrastBrightness.h"
#include "shell/CDlgEndOfScan.h"
#include "shell/CDocManagerEx.h"
#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/docuvo/CMetaFileDC.h"
#include "outside/docuvo/CPrintHeader.h"
#include "outside/docuvo/CRTFHelper.h"
#include "outside/docuvo/CReportHelper.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "outside/vunlib/CDC.h"
#include "outside/vunlib/CVunDIB.h"
#include "outside/vunlib/CVunScale.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PrintInfo.h"
#include "platform/PrintLoop.h"
#include "platform/Profile.h"
#include "setora/devices/K9ZTComs.h"
#include "setora/dialogs/CDlgMotorStop.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"
#include "setora/framework/CCfgPropertySheet.h"
#include "setora/framework/CCmdLineApp.h"
#include "setora/pages/CCfgChanPanPage.h"
#include "setora/pages/CCfgColourPage.h"
#include "setora/pages/CCfgDacPage.h"
#include "setora/pages/CCfgManipulatorPage.h"
#include "setora/pages/CCfgReportPage.h"
#include "setora/pages/CCfgSummaryPage.h"
#include "setora/pages/CCfgSystemPage.h"
#include "setora/pages/CCfgTofdColourPage.h"
#include "shell/CCfgTofdScanPage.h"
#include "shell/CVAXOView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace {

// "Page" in the report-field table.
constexpr int kReportPageField = 23;

const QString kScanFilter = QStringLiteral("Scan Files (*.scn)|*.SCN|All files (*.*)|*.*||");

// The scan file dialog ("Scan Files (*.scn)", default extension "scn"); the chosen path into name.
bool promptScanPath(const QString& title, QString& name) {
    // name is both input and result: its text is offered first, and it is overwritten only when
    // the dialog is accepted, so a cancelled dialog leaves the caller's value as it was.
    FileDialogCall call;
    call.title = title;
    call.fileName = name;
    call.filters = nameFiltersFromPairs(kScanFilter);
    call.defaultSuffix = QStringLiteral("scn");
    if (!runFileDialog(call))
        return false;
    name = call.fileName;
    return true;
}

// The name offered in the save and export dialogs. A document without a path gives its title with
// each '*' taken out, so "Scan1*" becomes "Scan1"; a '*' can't stand in a Windows file name.
QString defaultName(Document& doc) {
    const QString path = doc.GetPathName();
    return path.isEmpty() ? QString(doc.GetTitle()).remove(QLatin1Char('*')) : path;
}

} // namespace

void CLineView::writePort(BYTE value) {
    if (CVAXOApp* app = CVAXOApp::GetVAXOApp())
        app->WritePortOutput(value);
}

// ---- countdown

void CLineView::WaitWithCountdown(int ms, const QString& format) {
    // The loop below can run events that destroy this view. The guard is a local, so it can still
    // be tested after the members have gone.
    QPointer<CLineView> alive(this);
    for (const lineend::CountdownStep& step : lineend::Countdown(ms, format)) {
        CMfcStatusBar::SetStatusBarText(0, step.text);
        // A step without a sleep time only sets the status text, so the last text can be shown or
        // cleared without a further wait.
        if (step.sleepMs <= 0)
            continue;
        // When m_Sleep is set it takes the place of the event loop, and the countdown then runs
        // without handling events.
        if (m_Sleep) {
            m_Sleep(step.sleepMs);
        } else {
            // A local loop keeps the status pane repainting; it ends if the view goes meanwhile.
            QEventLoop loop;
            QTimer::singleShot(step.sleepMs, &loop, &QEventLoop::quit);
            connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
            // Clicks and keys are held back while the countdown runs, so no command can start
            // between two steps. Timers and repaints are still handled.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (!alive)
            return;
    }
}

// ---- scan control

LRESULT CLineView::OnLineStall(WPARAM wParam, LPARAM) {
    // The thread may have ended between the posting of the message and its arrival, in which case
    // there is nothing to ask about.
    if (!HasScanThread())
        return 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_bPause = 1;
    }
    // The lock is held only around the flag changes and not while the question is open. Otherwise
    // another user of m_Lock would wait for as long as the operator takes to answer.
    const int answer = m_StallHandler.PromptStall(int(wParam));
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // 2 is the value that OnLineTerm reads as an abort. The pause flag stays set in this case;
        // only an answer to go on clears it.
        if (answer == 0)
            m_nStop = 2;
        else
            m_bPause = 0;
    }
    // Wake comes after the flags are written and the lock is released, so whoever is woken finds
    // the new values and can take the lock at once.
    m_Acq.Wake();
    return 0;
}

// Pauses, asks, then releases the pause whatever the answer. A yes also sets m_nStop to 2, which
// makes OnLineTerm leave the raster sequence as well as end this line.
void CLineView::OnScanStop() {
    if (!HasScanThread())
        return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_bPause = 1;
    }
    m_Strip.InvalidatePlot();
    const int answer =
        messageBox(QStringLiteral("Do you really want to stop/abort the scan ?"), MB_YESNO | MB_ICONQUESTION);
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (answer == IDYES)
            m_nStop = 2;
        m_bPause = 0;
    }
    m_Acq.Wake();
}

// Unlike OnScanStop, this powers the hardware down while the question is open, so going on needs
// more than clearing the pause flag. A no ends the line with m_nStop at 1.
void CLineView::OnScanPause() {
    if (!HasScanThread())
        return;
    CQuibo* hw = scanHardware();
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_bPause = 1;
        if (hw)
            hw->PowerDown();
    }
    m_Strip.InvalidatePlot();
    const int answer =
        messageBox(QStringLiteral("Scanning Paused!\n\nDo you wish to resume?"), MB_YESNO | MB_ICONQUESTION);
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (answer == IDYES) {
            // The set-up is sent again before the pause is lifted, because PowerDown was called
            // above. Both happen under one lock, so the pause can't be seen as over before
            // ConfigureScan has returned.
            if (hw && hw->IsBusy() && GetDocument())
                hw->ConfigureScan(GetDocument()->GetUTContext());
            m_bPause = 0;
        } else {
            // 1 ends this line without counting as an abort: in a raster, OnLineTerm still goes on
            // to NextRasterLine, where the operator is asked about the next scan.
            m_nStop = 1;
        }
    }
    m_Acq.Wake();
}

void CLineView::OnOverwrite() {
    // The member, the acquisition and the pane text change together here. Setting m_bOverwrite
    // elsewhere without the other two would let the pane show the wrong mode.
    m_bOverwrite = m_bOverwrite ? FALSE : TRUE;
    m_Acq.SetOverwrite(m_bOverwrite != FALSE);
    SetReadOut(IDS_LINE_PANE_OVERWRITE,
               m_bOverwrite ? QStringLiteral("Over-write") : QStringLiteral("Accumulate"));
}

// ---- end of a line

LRESULT CLineView::OnLineTerm(WPARAM wParam, LPARAM) {
    // The scanning flag and the port are reset before any return, so an empty line, a late message
    // and a normal end all leave them in the idle state.
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame())
        frame->SetScanningFlag(FALSE);
    if (m_bRaster)
        writePort(0);
    CLineDoc* doc = GetDocument();
    if (wParam != 0) {
        // Nothing was acquired: the frame closes without asking to save.
        StopScanThread();
        if (doc) {
            doc->SetCRC(doc->GetUTContext()->CRC());
            doc->SetModified(FALSE, FALSE);
        }
        // OnClose may take the view with it, so nothing of the view is used after this call. The
        // close choice further down follows the same rule.
        if (ChildFrame* frame = GetParentFrame())
            frame->OnClose();
        return 0;
    }
    if (!HasScanThread() || !doc)
        return 0; // a late or repeated end message
    doc->SetModified(TRUE, TRUE);
    // The flag is copied before the thread is stopped, so the choice between dialog and next line
    // does not depend on what StopScanThread does to it.
    const bool aborted = m_nStop.load() == 2;
    StopScanThread();
    // The rows are finished once the scan thread has been stopped and before the plots are reset
    // from them below.
    FinishRows();

    CCfgMainFrame* mainFrame = CCfgMainFrame::GetMainFrame();
    CUTContext* context = doc->GetUTContext();
    if (mainFrame && context->GetSystemInfo()->GetAscanDuringScan()) {
        mainFrame->StopLiveAscan();
        if (mainFrame->IsAscanBarVisible())
            mainFrame->OnViewAscanBar();
    }
    // In a raster the power stays on, since NextRasterLine still reads encoders and moves axes
    // through the hardware.
    if (!m_bRaster) {
        if (CQuibo* hw = scanHardware())
            hw->PowerDown();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        m_Strip.SetDrawMode(0);
        m_Strip.ScaleToFit();
        ResetPlots();
        // OnExportCsv does nothing unless this is set, so it is worked out again now that the
        // line's data is complete.
        m_bHasWaveform = HasTofdChannel();
        m_bReverseShown = FALSE;
    }
    OnUpdate(this, 1, nullptr);
    InstallIndicators(kLineIdleIndicators);
    if (CVunScale* scale = m_Strip.GetVertScaleCtrl())
        scale->Marker(FALSE);
    update();

    if (m_bRaster) {
        // 0.0 stands for a position not yet known. An axis that really is at 0 is just read again,
        // with the same result.
        if (m_SlowAxisPos == 0.0f) {
            UTFn11* scan = context->GetScanInfo();
            if (const CUTScanAxis* slow = scan->GetAxis(scan->GetSlowAxisNumber()))
                m_SlowAxisPos = readAxisPosition(slow->GetAxisNumber());
        }
        // The slow-axis position goes into the line's path here, before stepSlowAxis moves it on.
        // NextRasterLine then saves through OnFileSaveAs, which offers this path by way of
        // defaultName.
        doc->SetPathName(lineend::RasterLinePath(doc->GetPathName(), doc->GetTitle(), m_SlowAxisPos), FALSE);
    }
    // A single line or an aborted raster ends with the operator's choice. A raster line that was
    // not aborted skips it and goes on to NextRasterLine.
    if (!m_bRaster || aborted) {
        CCfgApp* app = CCfgApp::GetApp();
        const bool capturing = app && app->GetK9ZT() && app->GetK9ZT()->IsCapturing();
        int choice = CDlgEndOfScan::IDC_SAVE;
        // During a capture no dialog opens and the preset choice, save, stands.
        if (!capturing) {
            CDlgEndOfScan dlg(TRUE, this);
            choice = dlg.DoModal();
        }
        if (choice == CDlgEndOfScan::IDC_CLOSE) {
            doc->SetCRC(context->CRC());
            doc->SetModified(FALSE, FALSE);
            if (ChildFrame* frame = GetParentFrame())
                frame->OnClose();
            return 0;
        }
        // The save command is posted and not called, so this handler returns before the file
        // dialog opens. A choice other than save or close leaves the document open and still
        // marked as modified.
        if (choice == CDlgEndOfScan::IDC_SAVE)
            postMessage(this, WM_COMMAND, ID_FILE_SAVE_AS);
        return 0;
    }
    NextRasterLine();
    return 0;
}

// Reads the encoder of a manipulator axis and converts its counts to a real position. Any failure
// gives 0.0, which m_SlowAxisPos treats as not known, so the next use tries the reading again.
float CLineView::readAxisPosition(int manipAxis) {
    CLineDoc* doc = GetDocument();
    CQuibo* hw = scanHardware();
    const UTFn6* axis = doc ? doc->GetUTContext()->GetManip()->GetAxis(manipAxis) : nullptr;
    LONG counts = 0;
    if (!axis || !hw || !hw->GetEncoder(axis->GetEncoder(), &counts))
        return 0.0f;
    return axis->QpToReal(float(counts));
}

// Moves one axis and reports whether it got there. With a motor the move is started first and the
// dialog follows it; without one the same dialog is shown for the target, and AtDest decides in
// both cases.
bool CLineView::moveAxis(int manipAxis, float target) {
    CLineDoc* doc = GetDocument();
    UTFn6* axis = doc ? doc->GetUTContext()->GetManip()->GetAxis(manipAxis) : nullptr;
    if (!axis)
        return false;
    CMotor* motor = scanMotor();
    const bool driven = motor && axis->GetDriveTypeA() == DRIVE_MOTOR;
    // Motor calls take the manipulator axis number, as for every caller.
    if (driven)
        motor->Goto(manipAxis, LONG(std::trunc(axis->RealToQp(target))));
    CDlgMotorStop dlg(this, axis, nullptr, 1);
    dlg.AutoModal(target);
    const bool arrived = dlg.AtDest() != FALSE;
    // Stop is sent whether or not the target was reached, so a dialog that ends early does not
    // leave the motor running towards it.
    if (driven)
        motor->Stop(manipAxis);
    return arrived;
}

// Moves the slow axis on by one step, with the port at 2 during the wait and the move and back at
// 0 afterwards. False means there is no slow axis or the target was not reached.
bool CLineView::stepSlowAxis() {
    CLineDoc* doc = GetDocument();
    UTFn11* scan = doc->GetUTContext()->GetScanInfo();
    const CUTScanAxis* slow = scan->GetAxis(scan->GetSlowAxisNumber());
    if (!slow)
        return false;
    if (m_SlowAxisPos == 0.0f)
        m_SlowAxisPos = readAxisPosition(slow->GetAxisNumber());
    // The step is added to the last target and not to a new encoder reading, so small positioning
    // errors don't add up over the lines. From 10.0 with a step of 2.5 the targets are 12.5, then
    // 15.0.
    m_SlowAxisPos += slow->GetStepSize();
    writePort(2);
    // StepDelay is handed on as milliseconds. It defaults to 0 when the profile has no entry.
    WaitWithCountdown(Profile::getInt(QStringLiteral("Io"), QStringLiteral("StepDelay"), 0),
                      QStringLiteral("Waiting %d secs to step scanner..."));
    const bool arrived = moveAxis(slow->GetAxisNumber(), m_SlowAxisPos);
    writePort(0);
    return arrived;
}

// Takes the raster from a finished line to the next: save, ask, position both axes, empty the
// store and start the view again. Each return on the way ends the raster, with the stored peaks
// left in place.
void CLineView::NextRasterLine() {
    CLineDoc* doc = GetDocument();
    if (!doc)
        return;
    // The line is saved before the question, so answering at once never loses it. In tube-grid mode
    // the send closes the frame and the raster ends there.
    QPointer<CLineView> alive(this);
    OnFileSaveAs();
    if (!alive || !GetDocument())
        return;
    if (messageBox(QStringLiteral("Continue with next scan ?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CUTContext* context = doc->GetUTContext();
    UTFn11* scan = context->GetScanInfo();
    CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    const UTFn6* fastManip = fast ? context->GetManip()->GetAxis(fast->GetAxisNumber()) : nullptr;
    if (!fast || !fastManip)
        return;
    // With lines run one way, the slow axis steps first and the fast axis then goes back to its
    // start. With lines run both ways, the fast axis is reversed and set first, and the slow step
    // follows.
    const bool both = fastManip->GetLinearState() != 0;
    float target = fast->GetStart();
    if (!both) {
        if (!stepSlowAxis())
            return;
    } else {
        lineend::ReverseAxis(*fast);
        // The start is read again because ReverseAxis has changed it. After a line from 0 to 100
        // the next one starts at 100, where the axis already stands, so little or no travel is
        // needed.
        target = fast->GetStart();
    }
    if (!moveAxis(fast->GetAxisNumber(), target))
        return;
    if (both && !stepSlowAxis())
        return;
    UTFn4* store = doc->GetPeaks();
    // Only the peaks and their Y range are cleared; the inspection set-up in the context stays for
    // the next line. This comes after the moves, so a failed move doesn't cost the data on screen.
    store->DeleteContents();
    store->m_YStart = store->m_YEnd = store->m_YStep = 0.0f;
    // The start flag has to be set before OnInitialUpdate, which sets the view up afresh for the
    // new line.
    doc->SetScanStart(TRUE);
    OnInitialUpdate();
}

// ---- files

BOOL CLineView::OnFileSave() {
    // Saving is refused while a scan thread exists, as the thread may still be adding to the data
    // being written. OnFileSaveAs has the same check.
    CLineDoc* doc = GetDocument();
    if (!doc || HasScanThread())
        return FALSE;
    CCfgApp* app = CCfgApp::GetApp();
    if (app && app->IsTubeGrid())
        return SendScan();
    const QString path = doc->GetPathName();
    // OnFileSaveAs sets a path and calls back here. With a non-empty name the second pass goes on
    // to SaveFile, so the two don't call each other without end.
    if (path.isEmpty())
        return OnFileSaveAs();
    // A true result here means that the save must not go ahead.
    if (doc->ConfirmOverwriteImported(path, TRUE))
        return FALSE;
    if (!doc->SaveFile(path)) {
        messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    doc->SetModified(FALSE, FALSE);
    // TRUE is passed only for a path that has just been written. OnFileSaveAs and OnLineTerm pass
    // FALSE, since their names may not exist on disk yet.
    doc->SetPathName(path, TRUE);
    return TRUE;
}

BOOL CLineView::OnFileSaveAs() {
    CLineDoc* doc = GetDocument();
    if (!doc || HasScanThread())
        return FALSE;
    CCfgApp* app = CCfgApp::GetApp();
    if (app && app->IsTubeGrid())
        return SendScan();
    QString name = defaultName(*doc);
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    if (manager) {
        if (!manager->DoPromptFileName(name, QStringLiteral("Save As"), kSaveAsPromptFlags, FALSE,
                                       doc->GetDocTemplate()))
            return FALSE;
    } else if (!promptScanPath(QStringLiteral("Save As"), name)) {
        return FALSE;
    }
    doc->SetPathName(name, FALSE);
    return OnFileSave();
}

// Writes the scan to the path held in m_SendBlock, not to the document's own path, then tells the
// partner program. Success closes the frame, so a caller that goes on must first check that the
// view still exists.
BOOL CLineView::SendScan() {
    CLineDoc* doc = GetDocument();
    auto* mainFrame = dynamic_cast<CMainFrame*>(CCfgMainFrame::GetMainFrame());
    if (!doc)
        return FALSE;
    // The block is a fixed character array. The last byte is forced to zero so that reading the
    // path stops inside it even when the text fills the array.
    m_SendBlock.szPath[sizeof m_SendBlock.szPath - 1] = '\0';
    const QString path = m_SendBlock.path();
    if (path.isEmpty()) {
        messageBox(QStringLiteral("Error sending scan - null filename"), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!doc->SaveFile(path)) {
        messageBox(IDS_UNABLE_TO_SAVE, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    m_SendBlock.bHasPeaks = doc->HasPeaks() ? 1 : 0;
    const LRESULT reply = mainFrame ? mainFrame->SendCopyData(PARTNER_SCAN_SENT, m_SendBlock) : 0;
    // The partner acknowledges with the message code plus 0x40000000. Any other value is an error,
    // including the 0 used when there is no main frame, and leaves the document open and modified.
    if (reply == LRESULT(0x40000000 + PARTNER_SCAN_SENT)) {
        doc->SetModified(FALSE, FALSE);
        if (ChildFrame* frame = GetParentFrame())
            frame->OnClose();
        return TRUE;
    }
    messageBox(QStringLiteral("Error sending scan - bad response"), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// ---- channel documents

QString CLineView::MakeChannelTitle(int channel) const {
    CLineDoc* doc = GetDocument();
    return lineend::ChannelTitle(doc ? doc->GetTitle() : QString(), channel);
}

// Looks through the open documents of all templates for one with the channel's title. The title is
// the only link between a line scan and its channel documents, so OpenTofdChannel must use
// MakeChannelTitle too. With activate FALSE it only tests.
BOOL CLineView::FindChannelDoc(int channel, BOOL activate) {
    const QString title = MakeChannelTitle(channel);
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    if (!manager)
        return FALSE;
    for (DocTemplate* tmpl : manager->templates()) {
        for (Document* d : tmpl->documents()) {
            if (d->GetTitle() != title)
                continue;
            if (activate && d->GetFirstView())
                if (ChildFrame* frame = d->GetFirstView()->GetParentFrame())
                    frame->ActivateFrame(-1);
            return TRUE;
        }
    }
    return FALSE;
}

std::vector<int> CLineView::AnalysisTofdChannels() const {
    std::vector<int> out;
    CLineDoc* doc = GetDocument();
    if (!doc)
        return out;
    CUTContext* c = doc->GetUTContext();
    for (int id = 1; id <= c->GetNumChannels(); ++id) {
        const UTFn7* ch = c->GetChannel(id);
        const CUTGate* g = ch ? ch->GetGate(1) : nullptr;
        const CUTTofd* t = ch ? ch->GetTofdInfo() : nullptr;
        // The gate must be in display mode 0 or 1 and there must be samples. contextMenuEvent goes
        // by the same two modes, so both ways to the analysis should change together.
        if (g && (g->GetDisplayMode() == 0 || g->GetDisplayMode() == 1) && t && t->m_pData)
            out.push_back(id);
    }
    return out;
}

// Builds a scan of one channel by way of a file: the document is saved without its rows, loaded
// into a second document, cut down there and saved to path. The view's document is left as it was.
BOOL CLineView::SaveChannelAsScan(const QString& path, int channel) {
    CLineDoc* doc = GetDocument();
    if (!doc)
        return FALSE;
    // A folder of our own for the intermediate file; it goes, with the file, on every path out.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zqXXXXXX"));
    if (!folder.isValid())
        return FALSE;
    const QString temp = folder.filePath(QStringLiteral("zq.scn"));
    UTFn4* store = doc->GetPeaks();
    const uint32_t rows = store->m_NumRows;
    // A row count of 0 keeps the peak rows out of the intermediate file. The count is put back
    // before the result is tested, so a failed save can't leave the view with an empty scan.
    store->m_NumRows = 0;
    const BOOL saved = doc->SaveFile(temp);
    store->m_NumRows = rows;
    if (!saved)
        return FALSE;
    CVAXODoc channelDoc;
    // LoadFile reports failure with a non-zero result, the opposite of SaveFile.
    if (channelDoc.LoadFile(temp, TRUE, TRUE))
        return FALSE;
    CUTContext* c = channelDoc.GetUTContext();
    c->SetTechnique(UT_TOFD);
    bool found = false;
    for (int i = 0; i < c->GetNumChannels(); ++i) {
        const int id = c->GetChannelID(i);
        UTFn7* ch = c->GetChannel(id);
        CUTTofd* t = ch ? ch->GetTofdInfo() : nullptr;
        if (!t)
            continue;
        if (id == channel) {
            found = true;
            // The record takes its scan range from the Y range of the line's own store. The copy's
            // store can't serve for this once it is zeroed below.
            t->m_ScanStart = store->m_YStart;
            t->m_ScanEnd = store->m_YEnd;
            t->m_ScanStep = store->m_YStep;
        } else {
            // The other channels stay in the set-up but lose their samples, so only the wanted
            // channel carries data.
            t->FreeSamples();
        }
    }
    // Without a matching channel that has TOFD data, nothing is written to path.
    if (!found)
        return FALSE;
    channelDoc.GetAscans()->DeleteAll();
    UTFn4* peaks = channelDoc.GetPeaks();
    peaks->DeleteContents();
    peaks->m_XStart = peaks->m_XEnd = peaks->m_XStep = 0.0f;
    peaks->m_YStart = peaks->m_YEnd = peaks->m_YStep = 0.0f;
    peaks->m_NumRows = 0;
    return channelDoc.SaveFile(path);
}

void CLineView::SaveTofdChannel(int channel) {
    CLineDoc* doc = GetDocument();
    if (!doc)
        return;
    QString name = defaultName(*doc);
    if (!promptScanPath(QStringLiteral("Save TOFD As"), name))
        return;
    if (!SaveChannelAsScan(name, channel))
        messageBox(QStringLiteral("Error saving TOFD scan"), MB_OK | MB_ICONSTOP);
}

BOOL CLineView::OpenTofdChannel(int channel) {
    CDocManagerEx* manager = CDocManagerEx::GetDocManager();
    if (!manager || HasScanThread())
        return FALSE;
    // The folder and its file are deleted when this function returns, so the new document must not
    // depend on the file afterwards; that is why its path is cleared below.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/zqXXXXXX"));
    if (!folder.isValid())
        return FALSE;
    const QString temp = folder.filePath(QStringLiteral("zq.scn"));
    if (!SaveChannelAsScan(temp, channel)) {
        messageBox(QStringLiteral("Error exporting TOFD scan"), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    DocTemplate* tmpl = manager->FindTemplateForFile(temp);
    Document* opened = tmpl ? tmpl->OpenDocumentFile(temp) : nullptr;
    if (!opened) {
        messageBox(QStringLiteral("Error exporting TOFD scan"), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    // The channel's document is a new scan of its own: no path, the channel's title.
    opened->ClearPathName();
    // FindChannelDoc looks for exactly this title. With another one, the next analysis command
    // would open a second copy.
    opened->SetTitle(MakeChannelTitle(channel));
    return TRUE;
}

void CLineView::OnAnalysisTofd(UINT id) {
    // The command id carries the channel: ID_LINE_ANALYSIS_TOFD_FIRST + 3 means channel 3.
    // OnInitMenu builds the ids in the same way.
    const int channel = int(id) - int(ID_LINE_ANALYSIS_TOFD_FIRST);
    if (!FindChannelDoc(channel, TRUE))
        OpenTofdChannel(channel);
}

// ---- set-up and menus

void CLineView::OnInspectionSetup() {
    CLineDoc* doc = GetDocument();
    if (!doc || HasScanThread())
        return;
    const int t = doc->GetUTContext()->GetTechnique();
    CCfgPropertySheet sheet(QStringLiteral("Setup for "), this);
    sheet.AddPage(new CCfgSystemPage);
    if (t != 0 && t != 1 && t != 4 && t != 5 && t != 10 && t != 11)
        sheet.AddPage(new CCfgSummaryPage);
    sheet.AddPage(new CCfgChanPanPage(IDD_CHAN_PAN_MULTI));
    sheet.AddPage(new CCfgDacPage);
    if (t == 2)
        sheet.AddPage(new CCfgTofdColourPage);
    else
        sheet.AddPage(new CCfgColourPage);
    sheet.AddPage(new CCfgReportPage);
    auto* manipulator = new CCfgManipulatorPage;
    sheet.AddPage(manipulator);
    CCfgWeldOverlayPage* weld = nullptr;
    if (t == UT_LINE_SCAN) {
        // The sheet owns its pages: the weld page edits a copy of the view's.
        weld = new CCfgWeldOverlayPage;
        weld->LoadFromGeom(doc->GetUTContext()->GetGeometry());
        sheet.AddPage(weld);
    } else {
        sheet.SetTabText(manipulator, "Manipulator");
    }
    sheet.AddPage(new CCfgTofdScanPage);
    // TRUE before the dialog and FALSE after it belong together, so the second call has to come
    // before the test of the result.
    SaveRestoreCursorState(TRUE);
    const int result = sheet.DoModal();
    SaveRestoreCursorState(FALSE);
    if (result != IDOK)
        return;
    if (weld) {
        // The edited copy goes to the geometry and from there into m_WeldPage.
        // ApplyInspectionSetup writes m_WeldPage back to the geometry, so without the second call
        // the old weld would overwrite the new one.
        weld->SaveToGeom(doc->GetUTContext()->GetGeometry());
        m_WeldPage.LoadFromGeom(doc->GetUTContext()->GetGeometry());
    }
    ApplyInspectionSetup();
}

// Brings existing data into line with a changed set-up without a new scan: first the TOFD records,
// then the channel tables, then the stored hits, and last the finished rows and the display.
void CLineView::ApplyInspectionSetup() {
    CLineDoc* doc = GetDocument();
    if (!doc)
        return;
    CUTContext* c = doc->GetUTContext();
    doc->UpdateTofdInfo();
    m_WeldPage.SaveToGeom(c->GetGeometry());
    if (CUTScanAxis* fast = GetFastAxis()) {
        for (int i = 0; i < c->GetNumChannels(); ++i) {
            UTFn7* ch = c->GetChannel(c->GetChannelID(i));
            CUTTofd* t = ch ? ch->GetTofdInfo() : nullptr;
            if (t && t->m_pData)
                lineend::AlignRecord(*t, *fast);
        }
    }
    // The m_Changed marks are read after this call, so that they reflect the new set-up.
    doc->UpdateChannelTables();
    bool changed = false;
    for (int id = 1; id <= c->GetNumChannels(); ++id)
        if (const LineChannel* t = doc->Channel(int8_t(id)); t && t->m_Changed)
            changed = true;
    UTFn4* store = doc->GetPeaks();
    if (changed && store->m_NumRows > 0) {
        for (int r = 0; r < int(store->m_NumRows); ++r) {
            UTFn3* row = store->Get(r);
            if (!row)
                continue;
            for (UTFn2& p : row->Peaks()) {
                const LineChannel* t = doc->Channel(p.m_ChannelID);
                if (!t || !t->m_Changed || !(p.m_Flags & (PEAK_HIT | PEAK_HIT2 | PEAK_NOSIGNAL)))
                    continue;
                // The filter mark is cleared first and set again only if TransformHit rejects the
                // hit. A hit that the old set-up filtered out can therefore come back, and a
                // visible one can go.
                p.m_Flags &= uint8_t(~PEAK_FILTERED);
                if (!doc->TransformHit(&p, FALSE))
                    p.m_Flags |= PEAK_FILTERED;
            }
        }
    }
    FinishRows();
    OnUpdate(this, 1, nullptr);
}

void CLineView::OnInitMenu(QMenu* menu) {
    // The menu is recognised by its exact title, ampersand included; with any other text the
    // channel items would not appear.
    if (!menu || menu->title() != QStringLiteral("&Analysis"))
        return;
    // Items from the last opening are removed before new ones are added. actions() returns a list
    // of its own, so removing from the menu doesn't upset the loop, and an action without data
    // reads as id 0.
    for (QAction* a : menu->actions()) {
        const UINT id = a->data().toUInt();
        if (id >= ID_LINE_ANALYSIS_TOFD_FIRST && id <= ID_LINE_ANALYSIS_TOFD_LAST) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    const QList<QAction*> left = menu->actions();
    // The separator stays when the items are removed, so one is added only if the menu doesn't
    // already end with one. Otherwise each opening would add another.
    if (!left.isEmpty() && !left.last()->isSeparator())
        menu->addSeparator();
    for (int channel : AnalysisTofdChannels()) {
        const UINT id = ID_LINE_ANALYSIS_TOFD_FIRST + UINT(channel);
        QAction* a = menu->addAction(QStringLiteral("Analysis TOFD (Channel %1)").arg(channel));
        a->setData(id);
        a->setEnabled(!HasScanThread() && !FindChannelDoc(channel, FALSE));
        QPointer<CLineView> view(this);
        // The command is posted so that it runs after the menu has finished with the click. The
        // view is tested first, and id is captured by value because the loop variable is gone by
        // then.
        connect(a, &QAction::triggered, this, [view, id] {
            if (view)
                postMessage(view, WM_COMMAND, id);
        });
    }
}

void CLineView::contextMenuEvent(QContextMenuEvent* e) {
    // From the keyboard the menu opens at the client's top-left corner plus 5 pixels.
    const QPoint at = e->reason() == QContextMenuEvent::Keyboard ? QPoint(5, 5) : e->pos();
    const CPoint point(at.x(), at.y());
    CLineBasePlot* plot = FindPlotAtPoint(&point);
    // Evaluated once before the menu opens: it greys both items and also guards the code after
    // exec.
    const bool waveform = plot && (plot->m_DisplayMode == 0 || plot->m_DisplayMode == 1) && !HasScanThread();
    QMenu menu(this);
    QAction* analysis = menu.addAction(QStringLiteral("Analysis TOFD"));
    QAction* save = menu.addAction(QStringLiteral("Save TOFD..."));
    analysis->setEnabled(waveform);
    save->setEnabled(waveform);
    QAction* chosen = menu.exec(mapToGlobal(at));
    if (!plot || !waveform)
        return;
    if (chosen == analysis)
        OpenTofdChannel(plot->m_Channel);
    else if (chosen == save)
        SaveTofdChannel(plot->m_Channel);
}

// ---- exports

void CLineView::OnExportCsv() {
    CLineDoc* doc = GetDocument();
    if (!doc || HasScanThread() || !m_bHasWaveform)
        return;
    const QString path = defaultName(*doc);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString folder = slash >= 0 ? path.left(slash) : QDir::currentPath();
    if (!chooseFolder(QStringLiteral("Output Folder for Excel(CSV)"), folder))
        return;
    // Without a slash the index is -1 and mid(0) keeps the whole name. "C:/data/weld.scn" gives
    // the folder "C:/data" and the name "weld", so the base path is "C:/data/weld.csv".
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is kept, as cutting there would leave an empty name.
    if (dot > 0)
        name = name.left(dot);
    ExportCsv(QDir(folder).filePath(name + QStringLiteral(".csv")), FALSE);
}

// Writes one CSV file for each channel with samples. A quiet export goes on after a failure and
// counts it in failures; otherwise the first failure is shown and ends the export. In both cases
// the result is FALSE.
BOOL CLineView::ExportCsv(const QString& basePath, BOOL quiet, int* failures) {
    CLineDoc* doc = GetDocument();
    if (failures)
        *failures = 0;
    if (!doc)
        return FALSE;
    CUTContext* c = doc->GetUTContext();
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    if (frame)
        frame->AddProgress(c->GetNumChannels());
    BOOL ok = TRUE;
    for (int i = 0; i < c->GetNumChannels(); ++i) {
        const int id = c->GetChannelID(i);
        const UTFn7* ch = c->GetChannel(id);
        const CUTTofd* t = ch ? ch->GetTofdInfo() : nullptr;
        if (linecsv::HasSamples(t)) {
            const QString file = linecsv::ChannelPath(basePath, id);
            if (!linecsv::WriteChannel(file, *t)) {
                ok = FALSE;
                if (failures)
                    ++*failures;
                if (!quiet) {
                    messageBox(QStringLiteral("Error saving %1").arg(file), MB_OK | MB_ICONSTOP);
                    break;
                }
            }
        }
        // Channels without samples also advance the bar, since its length was set from the number
        // of all channels.
        if (frame)
            frame->StepProgress();
    }
    if (frame)
        frame->RemoveProgress();
    return ok;
}

// ---- report pages

void CLineView::DrawStripPicture(CDC* dc, const CRect& rect, int first, int last) {
    if (!dc || rect.IsRectEmpty() || last <= first)
        return;
    // A picture of its own: the view's image and plots stay as they are.
    const int band = linelayout::kBandHeight;
    // One band above the strip is kept for the scales and one below for the titles. A rectangle
    // too low for both bands leaves no strip, and nothing is drawn.
    const CRect strip(rect.left, rect.top + band, rect.right, rect.bottom - band);
    if (strip.IsRectEmpty())
        return;
    // The view's plots, image, row count and colour bar flag are swapped out below, so the lock is
    // held until they are back. Any return added between the swap and the end would leave the view
    // with the temporary ones.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CVunDIB image;
    if (!image.Create(strip.Width(), last - first))
        return;
    image.Fill(linerows::kBackground);
    BuildPalette(&image, m_nContrast, m_nBrightness);
    std::vector<CLineBasePlot*> own;
    own.swap(m_Plots);
    CVunDIB* ownImage = m_pImage;
    const int ownRows = m_nRows;
    const BOOL ownBar = m_bColourBar;
    CVunDIB full;
    // The plots draw at absolute row numbers, so this image has room for all rows, and at least
    // one for an empty scan. The wanted part is copied out of it afterwards.
    full.Create(strip.Width(), std::max(ownRows, 1));
    full.Fill(linerows::kBackground);
    m_pImage = &full;
    CreatePlots(0);
    CreatePlots(strip.Width());
    ReplayHits(first, last);
    for (CLineBasePlot* p : m_Plots)
        p->RenderRows(first, last);
    // The copy stops at the last row that exists. With 100 rows and a request for 80 to 120, 20
    // rows are copied and the other 20 keep the background colour.
    const int rows = std::min(last, full.DibPixelHeight()) - first;
    for (int r = 0; r < rows; ++r)
        std::memcpy(image.GetBitsAddress() + size_t(r) * size_t(image.BytesPerLine()),
                    full.GetBitsAddress() + size_t(first + r) * size_t(full.BytesPerLine()),
                    size_t(strip.Width()));
    // The pixels are one-byte colour indexes, so the copied rows need the colour table they were
    // drawn with. The contrast and brightness palette is then applied on top.
    std::memcpy(image.GetClrTabAddress(), full.GetClrTabAddress(), 256 * sizeof(RGBQUAD));
    BuildPalette(&image, m_nContrast, m_nBrightness);
    dc->StretchImage(strip, image.Image());
    const CRect above(rect.left, rect.top, rect.right, strip.top);
    const CRect below(rect.left, strip.bottom, rect.right, rect.bottom);
    for (CLineBasePlot* p : m_Plots) {
        p->DrawScale(dc, &above);
        p->DrawTitle(dc, &below);
    }
    // The temporary plots must be deleted before the swap; after it, this call would delete the
    // view's own plots.
    DeletePlots();
    m_Plots.swap(own);
    m_pImage = ownImage;
    m_nRows = ownRows;
    m_bColourBar = ownBar;
}

BOOL CLineView::ExportToWord(const QString& path, int pageNumber, int page) {
    CLineDoc* doc = GetDocument();
    if (!doc)
        return FALSE;
    const int rows = std::max(m_nRows, 0);
    CRTFHelper writer(this);
    CPrintHeader* header = doc->GetPrintHeader();
    CPrintHeader plain;
    if (!header)
        header = &plain;
    CReportHelper::SendStatusToBatchPrint("Create", pageNumber);
    CSize size;
    if (!writer.CreateWMF()) {
        CReportHelper::SendStatusToBatchPrint("ERROR!", pageNumber);
        return FALSE;
    }
    CReportHelper::SendStatusToBatchPrint("Header", pageNumber);
    header->FillCString(doc->GetUTContext()->GetReport());
    if (!header->Report(&writer, path, &size, 0)) {
        CReportHelper::SendStatusToBatchPrint("ERROR!", pageNumber);
        return FALSE;
    }
    CMetaFileDC dc;
    if (!writer.InitDC(&dc, size)) {
        CReportHelper::SendStatusToBatchPrint("ERROR!", pageNumber);
        return FALSE;
    }
    CReportHelper::SendStatusToBatchPrint("Data", pageNumber);
    const CRect picture(0, 0, int(size.cx), int(size.cy));
    // Page k shows the k-th block of rows, the last block ending at the last row.
    const int perPage = std::max(1, int(size.cy) - 2 * linelayout::kBandHeight);
    int first = 0, last = rows;
    if (page > 0) {
        const int pages = std::max(1, (rows + perPage - 1) / perPage);
        if (page > pages) {
            dc.Close();
            writer.RemoveWMF();
            return FALSE;
        }
        // With 1000 rows and 300 per page there are 4 pages. Page 2 shows 300 to 600; page 4 shows
        // 700 to 1000, so it is full but repeats rows 700 to 900 of page 3.
        last = std::min(rows, page * perPage);
        first = std::max(0, last - perPage);
        if (page == pages)
            first = std::max(0, rows - perPage);
    }
    // An empty scan still asks for one row, because DrawStripPicture draws nothing, scales and
    // titles included, for an empty range.
    DrawStripPicture(&dc, picture, first, std::max(last, first + 1));
    CReportHelper::SendStatusToBatchPrint("Save", pageNumber);
    const BOOL ok = writer.InsertScanSaveAndClose(&dc, path, 1, header);
    writer.RemoveWMF();
    CReportHelper::SendStatusToBatchPrint(ok ? "Ok" : "ERROR!", pageNumber);
    return ok;
}

void CLineView::OnContrastBrightness() {
    SaveRestoreCursorState(TRUE);
    CDlgContrastBrightness dlg(this, this);
    dlg.DoModal();
    SaveRestoreCursorState(FALSE);
}

void CLineView::OnExportScanToWord() {
    CLineDoc* doc = GetDocument();
    if (!doc || HasScanThread())
        return;
    // Batch printing names the report and writes the page number into the report's "Page" field.
    auto* app = dynamic_cast<CCmdLineApp*>(WinApp::instance());
    if (app && !app->GetReportName().isEmpty()) {
        // A "Page" field that isn't a number gives 0. The number only labels the status messages;
        // the picture holds all rows, as the page argument is 0.
        const int pageNumber = doc->GetUTContext()
                                   ->GetReport()
                                   ->GetTextAt(CCfgDoc::m_HdrFields[kReportPageField].offset)
                                   .toInt();
        ExportToWord(app->GetReportName(), pageNumber, 0);
        return;
    }
    const QString name = defaultName(*doc);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString path = (dot > 0 ? name.left(dot) : name) + QStringLiteral(".rtf");
    if (!CPrintHeader::PromptReportFile(&path, QStringLiteral("Export to Word")))
        return;
    if (!ExportToWord(path, 0, 0))
        messageBox(QStringLiteral("Error writing %1").arg(path), MB_OK | MB_ICONSTOP);
}

void CLineView::OnReportCommand() {
    if (HasScanThread())
        return;
    auto* app = dynamic_cast<CCmdLineApp*>(WinApp::instance());
    const QString name = app ? app->GetReportName() : QString();
    if (name.isEmpty()) {
        // Without a report name: the picture to the clipboard.
        std::unique_ptr<CVunDIB> bitmap(CreateScanBitmap(0));
        // copy() gives the clipboard pixels of its own, since the bitmap is deleted at the end of
        // this block.
        if (bitmap)
            QApplication::clipboard()->setImage(bitmap->Image().copy());
        return;
    }
    // app can't be null here, because the name is non-empty only when it came from app. The
    // function given is called with a path and page for each report page that is wanted.
    const bool failed = CReportHelper::RunReportPages(
        name, app->IsSplit() != FALSE, app->GetPage(), [this](const QString& path, int pageNumber, int page) {
            return ExportToWord(path, pageNumber, page) != FALSE;
        });
    if (failed && app->IsReporting())
        app->SetExitCode(CCmdLineApp::kExitReportFailed);
}

// ---- printing

BOOL CLineView::OnPreparePrinting(CPrintInfo* info) {
    // The whole strip is fitted on one page. The limit has to be set before DoPreparePrinting,
    // which works from info.
    if (info)
        info->SetMaxPage(1);
    return DoPreparePrinting(info);
}

void CLineView::OnPrepareDC(QPainter* dc, CPrintInfo* info) {
    CVAXOView::OnPrepareDC(dc, info);
    // In this mode a unit is 0.01 inch and y grows upwards, so positions down the page are
    // negative. OnPrint has to allow for that when it works out the device rectangle.
    if (info)
        SetMapMode(dc, MM_LOENGLISH);
}

void CLineView::OnPrint(QPainter* dc, CPrintInfo* info) {
    CLineDoc* doc = GetDocument();
    if (!doc || !dc || !info)
        return;
    CRect r = info->m_rectDraw;
    if (CPrintHeader* header = doc->GetPrintHeader()) {
        CDC hdc(dc);
        header->FillCString(doc->GetUTContext()->GetReport());
        header->Print(&hdc, info, &r);
        // Takes the space used by the header out of r, so it must run before r is converted to
        // device pixels.
        header->ScalePlotRect(&r);
    }
    // The strip is drawn in device pixels, top down, in the part of the page the header left.
    const QRect device = dc->transform()
                             .mapRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)))
                             .toRect()
                             .normalized();
    dc->save();
    // The rectangle is already in device pixels, so the page transform has to go or it would be
    // applied twice. save and restore give the caller its mapping back.
    dc->resetTransform();
    CDC pdc(dc);
    pdc.SetPrinting(true);
    DrawStripPicture(&pdc, CRect(device.left(), device.top(), device.right(), device.bottom()), 0,
                     std::max(m_nRows, 1));
    dc->restore();
}
