#pragma once
// The MDI main window: the MDI area with the child frames, the status bar panes, menus,
// accelerators and the tool bar built from tables of command ids, and the command route: the active
// child frame (its view, the view's document, the frame), then the main frame, then the application.
// The menu, keys and tool bar shown are those of the active child's document template, or the
// frame's own while no child (or one whose template has none) is active.
#include "platform/CommandRouting.h"
#include "platform/MenuResource.h"
#include "platform/RegisteredMessage.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <vector>

#include <set>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class ChildFrame;
class StatusBar;
class Document;
class View;

// Why OnEnterIdle is called.
constexpr UINT MSGF_DIALOGBOX = 0;
constexpr UINT MSGF_MENU = 2;

class MainFrame : public QMainWindow, public CmdTarget, public MessageTarget {
public:
    explicit MainFrame(QWidget* parent = nullptr);
    ~MainFrame() override;

    QMdiArea* mdiArea() const { return m_mdiArea; }
    // The active MDI child, or null; maximized tells whether it is maximised.
    ChildFrame* MDIGetActive(BOOL* maximized = nullptr) const;
    ChildFrame* GetActiveFrame() const { return MDIGetActive(); }
    View* GetActiveView() const;
    Document* GetActiveDocument() const;
    QList<ChildFrame*> childFrames() const;
    void addChildFrame(ChildFrame* frame);
    // A child frame is going: it takes no part in activation from now on.
    void childFrameGone(ChildFrame* frame);
    void MDIMaximize(ChildFrame* frame);
    void MDIRestore(ChildFrame* frame);
    void MDIActivate(ChildFrame* frame);

    BOOL OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe = false) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Runs a menu, toolbar or accelerator command: nothing when its update-UI disables it.
    BOOL routeCommand(UINT id);
    // Update-UI for one command along the route; the state ends in ui.
    void updateCommandUI(CmdUI& ui);

    // Menus from a table (replaces the menu bar), accelerators from a table (replaces the previous).
    void buildMenuBar(const std::vector<MenuItem>& table);
    void setAccelerators(const std::vector<Accelerator>& table);
    // The tool bar's buttons from command ids (0 a separator), replacing the previous ones.
    void buildToolBar(const std::vector<UINT>& ids);
    QToolBar* toolBar();

    // The frame's own resource: its menu, keys and tool bar are shown while no child with a
    // resource of its own is active. FALSE when no resource of id is registered.
    BOOL LoadMenuResource(UINT id);
    UINT GetMenuResourceId() const { return m_nIDResource; }
    // The resource shown now (the active child's template's, else the frame's own).
    UINT GetShownResourceId() const { return m_nShownResource; }
    // Shows the menu, keys and tool bar of the resource that frame (null: none) calls for.
    void OnUpdateFrameMenu(ChildFrame* frame);
    // Menu entries of these commands show their command's icon.
    void SetMenuImageCommands(std::set<UINT> ids);
    // A menu of the menu bar is about to open; the base does nothing.
    virtual void OnInitMenu(QMenu* menu);
    // Actions made for id by the menu table, toolbar or accelerators (updated from update-UI).
    QList<QAction*> actionsFor(UINT id) const;
    // An action for id (for toolbars), updated at idle time.
    QAction* commandAction(UINT id, const QString& text);
    // Updates every command action now (the application does this at idle time).
    void OnIdleUpdateCmdUI();

    // Status bar panes: index 0 is the message pane; indicator ids 59137 to 59139 show CAP, NUM, SCRL.
    // These are the frame's own panes, shown again whenever the active child changes (its view then
    // installs its own).
    void SetIndicators(const UINT* ids, int count);
    // Replaces the status bar by bar (owned), which takes the frame's panes.
    void SetStatusBarWidget(StatusBar* bar);
    StatusBar* GetStatusBarWidget() const { return m_pStatusBar; }
    // Shows the frame's own panes again.
    void RestoreFrameIndicators();
    int paneCount() const;
    UINT paneId(int index) const;
    void SetPaneText(int index, const QString& text);
    QString paneText(int index) const;
    void SetMessageText(const QString& text) { SetPaneText(0, text); }

    // The size the frame may take for wanted within the screen's available area: never larger.
    static QSize boundedFrameSize(const QSize& wanted, const QSize& available);

    // Title: the frame's title, with " - " and the active document's title while its child is maximised.
    void SetTitle(const QString& title);
    const QString& GetTitle() const { return m_strTitle; }
    virtual void OnUpdateFrameTitle(BOOL addToTitle);

    // Idle time while a modal dialog (why MSGF_DIALOGBOX) runs its loop; the base does nothing.
    virtual void OnEnterIdle(UINT why, QWidget* who);
    // The close request: the application's SaveAllModified, then all documents close and the window
    // is destroyed, which ends the program when it is the main window.
    virtual void OnClose();
    // Just before the window goes; the base does nothing.
    virtual void OnDestroy();
    void DestroyWindow();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void addMenuItems(QMenu* menu, const std::vector<MenuItem>& items, bool top);
    void showResource(UINT id);
    void dropActions(QList<QAction*>& actions);
    QAction* makeAction(UINT id, const QString& text);
    // The application's recent files as numbered entries before anchor ("Recent File" while none).
    void fillRecentFiles(QMenu* menu, QAction* anchor);
    // The open child windows as numbered entries at the end of the Window menu, the active one checked.
    void fillWindowList(QMenu* menu);
    // Keeps the frame within the available screen area when its layout asks for more.
    void keepOnScreen();
    void updateActions(const QList<QAction*>& actions);
    void onSubWindowActivated(ChildFrame* frame);

    QMdiArea* m_mdiArea;
    QString m_strTitle;
    QPointer<ChildFrame> m_lastActive;
    QHash<UINT, QList<QAction*>> m_actions;
    QList<QAction*> m_accelActions;
    QList<QAction*> m_recentActions;
    QList<QAction*> m_windowActions;
    QList<QAction*> m_menuActions;
    QList<QAction*> m_toolActions;
    QToolBar* m_pToolBar = nullptr;
    StatusBar* m_pStatusBar = nullptr;
    std::vector<UINT> m_frameIndicators;
    std::set<UINT> m_menuImages;
    UINT m_nIDResource = 0;
    UINT m_nShownResource = 0;
    bool m_bDestroyed = false;
};
