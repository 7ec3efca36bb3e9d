#pragma once
// CMainFrame: the main program's main window on the configuration library's main frame: its menus,
// toolbar and title, the floating information window, the window tabs, the Join Scans driver,
// menu initialisation forwarded to the active view, the capture link's request to load the
// capture set-up and scan, the partner command server with its replies and the program's own
// message to the partner, the help commands, and the computer's sleep as a suspend broadcast.
#include "shell/PartnerCommands.h"
#include "shell/PartnerLink.h"
#include "shell/ScanStart.h"

#include "setora/framework/CCfgMainFrame.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class QWidget;
class SleepWatcher;

// Commands of the main frame.
constexpr UINT ID_FLOATING_INFO = 32832;
constexpr UINT ID_MDI_TABS = 32937;
constexpr UINT ID_JOIN_SCANS = 32904;
constexpr UINT ID_TAB_ACTIVATE_VIEW = 32932;
constexpr UINT ID_TAB_CLOSE_VIEW = 32933;
constexpr UINT ID_TAB_TOP = 32934;
constexpr UINT ID_TAB_BOTTOM = 32935;
constexpr UINT ID_TAB_HIDE = 32936;

constexpr UINT WM_INITMENU = 0x0116;

// What the frame drives of the join tool (the TOFD join dialog): state 2 starts a join, 1 means
// finished; each Join Scans command runs one step.
class CMainFrameJoinTool {
public:
    virtual ~CMainFrameJoinTool() = default;
    virtual int GetState() const = 0;
    virtual void SetState(int state) = 0;
    virtual void CloseSecondScan() = 0;
    virtual void JoinScans() = 0;
};

class CMainFrame : public CCfgMainFrame {
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // The application's main window when it is a CMainFrame.
    static CMainFrame* GetMainFrame();

    // Creates the frame's bars and menus for the resource id and sets the title; FALSE on failure.
    BOOL LoadFrame(UINT resourceId);
    UINT GetResourceId() const { return m_nResourceId; }

    // The base's bars, then the floating information window and window tabs the profile asks for,
    // and the partner command server; -1 when the base fails.
    int OnCreate() override;
    void OnDestroy() override;

    // Edit > Preferences > Floating Information: a window mirroring the status bar.
    void OnFloatingInfo();
    BOOL IsMirrored() const;
    // Edit > Preferences > MDI Window Tabs.
    void OnMdiTabs();
    BOOL HasMdiTabs() const { return m_bMdiTabs; }
    // "Hide tabs" (sent by a print preview as it starts and ends): hides the window tabs while they
    // are shown, and shows them again on the next.
    void OnTabHide();
    BOOL AreTabsHidden() const { return m_bTabsHidden; }
    // Analysis > Join Scans: one step of the join tool, made on the first command.
    void OnJoinScans();
    // The join tool while a join runs, else null.
    CMainFrameJoinTool* GetJoinTool() const { return m_pJoinTool; }
    // The menu is about to open: the active view is told (WM_INITMENU with the menu).
    void OnInitMenu(QMenu* menu) override;
    // The capture request: unless a scan runs, opens "K9ZT"/"SetFile" and starts a scan; 0.
    LRESULT OnLoadSetAndScan();
    // One partner command from sender: its reply (0 for the window's default processing).
    LRESULT OnCopyData(HPARTNER sender, DWORD code, const void* data, size_t size);
    // Sends the kept block with code to the remembered partner; the partner's reply, 0 without one.
    LRESULT SendCopyData(DWORD code);
    // Sends a given block (a copy kept elsewhere) with code to the partner.
    LRESULT SendCopyData(DWORD code, const CopyDataBlock& block);

    CopyDataBlock& GetCopyData() { return m_Partner.m_CopyData; }
    HPARTNER GetPartnerWnd() const { return m_Partner.m_hPartnerWnd; }
    LONG GetAnalogValue() const { return m_Partner.m_nAnalogValue; }
    PartnerLink& GetPartnerLink() { return m_Link; }

    // Raises and activates window.
    static void BringWindowToFront(QWidget* window);
    // Makes the join tool for the first Join Scans command (the TOFD join dialog installs it).
    static void SetJoinToolFactory(std::function<CMainFrameJoinTool*(CMainFrame*)> factory);

private:
    class PartnerHost;
    void registerCommands();
    // The view of a child frame whose update enables id (Stop/Abort, Pause: the view that scans).
    View* ScanningView(UINT id) const;
    // Starts a scan exactly as Scan > Start does.
    void StartScan();
    // The application's help for data and command.
    static void Help(uintptr_t data, UINT command);
    // The resource id of the active window's template, else the main window's.
    UINT ActiveResourceId() const;

    UINT m_nResourceId = 0;
    CMainFrameJoinTool* m_pJoinTool = nullptr;
    BOOL m_bMdiTabs = FALSE;
    BOOL m_bTabsHidden = FALSE;
    std::unique_ptr<PartnerHost> m_pPartnerHost;
    PartnerCommands m_Partner;
    PartnerLink m_Link;
    // The computer's sleep reaches the frame as a suspend broadcast.
    std::unique_ptr<SleepWatcher> m_pSleepWatcher;
};
