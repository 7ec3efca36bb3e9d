/*
 * Routes menu commands, partner messages and scan requests to the view, document manager or status
 * bar that carries them out. Partner data arrives through m_Link, passes OnCopyData and reaches
 * m_Partner, which sees the program through PartnerHost; outgoing blocks leave through
 * SendCopyData. The mirror and tab choices are read from the profile in OnCreate and written back
 * in OnDestroy. Both are switched by toggling methods, so code that wants a certain state has to
 * look at the present one first.
 */
#include "CMainFrame.h"

#include "shell/AppCommandRules.h"
#include "shell/CDocManagerEx.h"
#include "shell/CVAXOApp.h"
#include "shell/VaxoMenus.h"

#include "setora/devices/K9ZTComs.h"

#include "outside/vunlib/VunBitmapMenu.h"
#include "outside/widgora/CMfcStatusBar.h"

#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/Profile.h"
#include "platform/SleepWatcher.h"
#include "platform/View.h"
#include "platform/WinApp.h"

#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kMirror = QStringLiteral("Mirror");
const QString kMdiTabs = QStringLiteral("MdiTabs");

std::function<CMainFrameJoinTool*(CMainFrame*)>& joinToolFactory() {
    // Created at first use, so a factory can be set even during the static initialisation of
    // another source file.
    static std::function<CMainFrameJoinTool*(CMainFrame*)> factory;
    return factory;
}

} // namespace

// The program as the partner commands see it.
class CMainFrame::PartnerHost : public PartnerCommandHost {
public:
    explicit PartnerHost(CMainFrame& frame) : m_frame(frame) {}
    BOOL GetScanningFlag() const override { return m_frame.GetScanningFlag(); }
    BOOL IsOffline() const override {
        // Looked up at each call; without an application the answer is "not offline".
        CCfgApp* app = CCfgApp::GetApp();
        return app ? app->IsOffline() : FALSE;
    }
    void SetTubeGrid(BOOL on) override {
        if (CCfgApp* app = CCfgApp::GetApp())
            app->SetTubeGrid(on);
    }
    BNO055* GetBNO055() const override {
        CCfgApp* app = CCfgApp::GetApp();
        return app ? app->GetBNO055() : nullptr;
    }
    void OpenDocumentFile(const QString& path) override {
        // The document manager is preferred because it picks the template by the file's contents;
        // the application is the fallback when the manager is of another class.
        if (CDocManagerEx* manager = CDocManagerEx::GetDocManager())
            manager->OpenDocumentFile(path);
        else if (WinApp* app = WinApp::instance())
            app->OpenDocumentFile(path);
    }
    void BringWindowToFront() override { CMainFrame::BringWindowToFront(&m_frame); }
    void OnScan() override { m_frame.StartScan(); }

private:
    CMainFrame& m_frame;
};

// Members are initialised in declaration order, so m_pPartnerHost must stay declared ahead of
// m_Partner, which takes a reference to the host.
CMainFrame::CMainFrame(QWidget* parent)
    : CCfgMainFrame(parent), m_pPartnerHost(std::make_unique<PartnerHost>(*this)),
      m_Partner(*m_pPartnerHost) {
    registerCommands();
    onMessage(K9ZT_CAPTURE_MSG, [this](WPARAM, LPARAM) { return OnLoadSetAndScan(); });
    m_Link.SetCommandHandler([this](HPARTNER sender, DWORD code, const QByteArray* data) {
        // A command without data is passed on as a null pointer with size 0.
        return OnCopyData(sender, code, data ? data->constData() : nullptr,
                          data ? static_cast<size_t>(data->size()) : 0);
    });
    m_Link.SetGoneHandler([this](HPARTNER partner) { m_Partner.PartnerGone(partner); });
}

CMainFrame::~CMainFrame() {
    // Removed before closing, so a partner reported gone during Close no longer reaches m_Partner.
    m_Link.SetGoneHandler({});
    m_Link.Close();
    delete m_pJoinTool;
}

CMainFrame* CMainFrame::GetMainFrame() {
    WinApp* app = WinApp::instance();
    return app ? dynamic_cast<CMainFrame*>(app->GetMainWnd()) : nullptr;
}

void CMainFrame::registerCommands() {
    onCommand(ID_FLOATING_INFO, [this] { OnFloatingInfo(); });
    onUpdateCommandUI(ID_FLOATING_INFO, [this](CmdUI* ui) { ui->SetCheck(IsMirrored() ? 1 : 0); });
    onCommand(ID_MDI_TABS, [this] { OnMdiTabs(); });
    onUpdateCommandUI(ID_MDI_TABS, [this](CmdUI* ui) { ui->SetCheck(HasMdiTabs() ? 1 : 0); });
    // Stop/Abort and Pause from another window act on the view that scans.
    for (UINT id : {ID_SCAN_STOP, ID_SCAN_PAUSE}) {
        // The id is captured by value, as the loop variable is gone when the command runs. The
        // same search enables the item and finds the receiver, so both follow the same view.
        onCommand(id, [this, id] {
            if (View* view = ScanningView(id))
                view->OnCmdMsg(id, CN_COMMAND, nullptr);
        });
        onUpdateCommandUI(id, [this, id](CmdUI* ui) { ui->Enable(ScanningView(id) ? TRUE : FALSE); });
    }
    onCommand(ID_JOIN_SCANS, [this] { OnJoinScans(); });
    // Joining replaces a scan's buffer: not while a scan runs.
    onUpdateCommandUI(ID_JOIN_SCANS, [this](CmdUI* ui) { ui->Enable(GetScanningFlag() ? FALSE : TRUE); });
    // The tab window's context menu: the frame itself does nothing, the items stay enabled.
    onCommandRange(ID_TAB_ACTIVATE_VIEW, ID_TAB_BOTTOM, [](UINT) {});
    onCommand(ID_TAB_HIDE, [this] { OnTabHide(); });
    onUpdateCommandUI(ID_TAB_TOP, [](CmdUI*) {});
    onUpdateCommandUI(ID_TAB_BOTTOM, [](CmdUI*) {});
    // Help: the contents, or the page of the active window's resource.
    onCommand(ID_HELP_FINDER, [] { Help(0, HELP_FINDER); });
    onCommand(ID_HELP_INDEX, [] { Help(0, HELP_INDEX); });
    // The resource id is looked up when the command runs, so the help page follows the view active
    // at that time.
    for (UINT id : {ID_HELP, ID_CONTEXT_HELP, ID_DEFAULT_HELP})
        onCommand(id, [this] { Help(HID_BASE_RESOURCE + ActiveResourceId(), HELP_CONTEXT); });
}

void CMainFrame::Help(uintptr_t data, UINT command) {
    if (CVAXOApp* app = CVAXOApp::GetVAXOApp())
        app->WinHelp(data, command);
}

UINT CMainFrame::ActiveResourceId() const {
    // Each missing link, from view to document to template, leads to the frame's own resource id.
    View* view = CCfgApp::GetActiveView();
    Document* doc = view ? view->GetDocument() : nullptr;
    DocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
    return tmpl ? tmpl->GetResourceId() : m_nResourceId;
}

BOOL CMainFrame::LoadFrame(UINT resourceId) {
    m_nResourceId = resourceId;
    RegisterVaxoMenus();
    // A nonzero result means failure; the menu and title are then left unset.
    if (OnCreate() != 0)
        return FALSE;
    LoadMenuResource(resourceId);
    WinApp* app = WinApp::instance();
    SetTitle(app ? app->appName() : QString());
    OnUpdateFrameTitle(TRUE);
    return TRUE;
}

int CMainFrame::OnCreate() {
    if (CCfgMainFrame::OnCreate() != 0)
        return -1;
    // OnFloatingInfo toggles, so it is called just for a saved "on", while the new frame has no
    // mirror yet.
    if (Profile::getInt(kSettings, kMirror, 0) != 0)
        OnFloatingInfo();
    VunBitmapMenu::InstallCoolMenus(this, kMenuImageToolbars, int(std::size(kMenuImageToolbars)));
    // The second test matters because OnMdiTabs toggles: with tabs already on, the call would turn
    // them off.
    if (Profile::getInt(kSettings, kMdiTabs, 0) != 0 && !m_bMdiTabs)
        OnMdiTabs();
    // Without a runtime folder, or with another instance serving, the program runs without partners.
    if (!m_Link.IsListening() && !m_Link.Listen())
        qWarning("The partner command interface is not available");
    if (!m_pSleepWatcher)
        m_pSleepWatcher =
            std::make_unique<SleepWatcher>([this] { WindowProc(WM_POWERBROADCAST, PBT_APMSUSPEND, 0); });
    return 0;
}

void CMainFrame::OnDestroy() {
    // The state is saved before the base class tears down the frame, since IsMirrored has to ask
    // the status bar.
    Profile::writeInt(kSettings, kMdiTabs, m_bMdiTabs ? 1 : 0);
    Profile::writeInt(kSettings, kMirror, IsMirrored() ? 1 : 0);
    if (CMfcStatusBar* bar = GetStatusBar())
        bar->SaveStateToINI();
    m_Link.Close();
    m_pSleepWatcher.reset();
    CCfgMainFrame::OnDestroy();
}

void CMainFrame::OnFloatingInfo() {
    CMfcStatusBar* bar = GetStatusBar();
    if (!bar)
        return;
    if (!bar->IsMirrored()) {
        bar->RestoreStateFromINI();
        if (CMfcStatusWnd* mirror = bar->GetMirror())
            mirror->SetStatusFont(-18);
    } else {
        bar->DestroyMirror();
    }
    // Written from the state reached, not the one requested: if no mirror came up, 0 is stored.
    Profile::writeInt(kSettings, kMirror, IsMirrored() ? 1 : 0);
}

BOOL CMainFrame::IsMirrored() const {
    // GetStatusBar is not const; the cast serves a query that changes nothing.
    CMfcStatusBar* bar = const_cast<CMainFrame*>(this)->GetStatusBar();
    return bar && bar->IsMirrored() ? TRUE : FALSE;
}

void CMainFrame::OnMdiTabs() {
    m_bMdiTabs = !m_bMdiTabs;
    // Switching in either direction ends a temporary hiding, so m_bTabsHidden is set only while
    // m_bMdiTabs is.
    m_bTabsHidden = FALSE;
    QMdiArea* area = mdiArea();
    if (m_bMdiTabs) {
        area->setViewMode(QMdiArea::TabbedView);
        area->setTabsClosable(true);
        area->setTabsMovable(true);
    } else {
        area->setViewMode(QMdiArea::SubWindowView);
    }
}

// Hides the tabs by changing the view mode alone. m_bMdiTabs stays set, so a second call brings
// them back and OnDestroy still saves them as on. With tabs off nothing happens.
void CMainFrame::OnTabHide() {
    QMdiArea* area = mdiArea();
    if (m_bTabsHidden) {
        m_bTabsHidden = FALSE;
        if (m_bMdiTabs)
            area->setViewMode(QMdiArea::TabbedView);
    } else if (m_bMdiTabs) {
        m_bTabsHidden = TRUE;
        area->setViewMode(QMdiArea::SubWindowView);
    }
}

// The tool outlives the command: the first call creates it in state 2 and joins, and later calls
// use the same object until it reports state 1.
void CMainFrame::OnJoinScans() {
    if (!m_pJoinTool) {
        // Without a factory, or when it returns null, the command does nothing.
        if (!joinToolFactory())
            return;
        m_pJoinTool = joinToolFactory()(this);
        if (!m_pJoinTool)
            return;
        m_pJoinTool->SetState(2);
    }
    // State 1 ends the joining: the second scan is closed and the pointer nulled, so the next
    // command builds a new tool.
    if (m_pJoinTool->GetState() == 1) {
        m_pJoinTool->CloseSecondScan();
        delete m_pJoinTool;
        m_pJoinTool = nullptr;
        return;
    }
    m_pJoinTool->JoinScans();
}

void CMainFrame::SetJoinToolFactory(std::function<CMainFrameJoinTool*(CMainFrame*)> factory) {
    joinToolFactory() = std::move(factory);
}

// Finds the view by asking each child's active view whether it would enable the command, not by a
// scanning flag; the first that does wins.
View* CMainFrame::ScanningView(UINT id) const {
    for (ChildFrame* child : childFrames()) {
        View* view = child->GetActiveView();
        // A fresh object for each view keeps one view's answer from carrying over to the next.
        CmdUI ui(id);
        if (view && view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui) && ui.m_bEnabled)
            return view;
    }
    return nullptr;
}

void CMainFrame::OnInitMenu(QMenu* menu) {
    if (View* view = CCfgApp::GetActiveView())
        sendMessage(view, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
}

void CMainFrame::StartScan() {
    // Sent as a command, so a scan started by a partner or a message takes the same route as the
    // menu item.
    OnCmdMsg(ID_SCAN_START, CN_COMMAND, nullptr);
}

LRESULT CMainFrame::OnLoadSetAndScan() {
    // A request during a running scan is dropped, before the settings file could be opened.
    if (GetScanningFlag())
        return 0;
    // The settings file is opened before the start; an empty name starts the scan with what is
    // already loaded.
    const QString setFile = K9ZTComs::GetSetFile();
    if (!setFile.isEmpty())
        m_pPartnerHost->OpenDocumentFile(setFile);
    StartScan();
    return 0;
}

LRESULT CMainFrame::OnCopyData(HPARTNER sender, DWORD code, const void* data, size_t size) {
    return m_Partner.OnCopyData(sender, code, data, size);
}

LRESULT CMainFrame::SendCopyData(DWORD code) {
    const CopyDataBlock& block = m_Partner.PrepareSend(code);
    // sizeof on the reference gives the size of the whole block, not that of a pointer.
    return m_Link.SendCopyData(m_Partner.m_hPartnerWnd, code, &block, sizeof block);
}

LRESULT CMainFrame::SendCopyData(DWORD code, const CopyDataBlock& block) {
    // Works on a copy, so the caller's block stays unchanged while the code is made to agree with
    // the message.
    CopyDataBlock copy = block;
    copy.nCode = static_cast<int32_t>(code);
    // Forces a terminator into the last byte, so the receiver can read the path as a C string even
    // if the caller filled the array.
    copy.szPath[sizeof copy.szPath - 1] = '\0';
    return m_Link.SendCopyData(m_Partner.m_hPartnerWnd, code, &copy, sizeof copy);
}

void CMainFrame::BringWindowToFront(QWidget* window) {
    if (!window)
        return;
    // Raising alone would leave a minimised window minimised.
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}
