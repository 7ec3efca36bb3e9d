#pragma once
// The MDI main window: the MDI area with the child frames, the status bar panes, menus and
// accelerators built from tables of command ids, and the command route: the active child frame
// (its view, the view's document, the frame), then the main frame, then the application.
#include "platform/CommandRouting.h"
#include "platform/RegisteredMessage.h"

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <vector>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class ChildFrame;
class Document;
class View;

// Why OnEnterIdle is called.
constexpr UINT MSGF_DIALOGBOX = 0;
constexpr UINT MSGF_MENU = 2;

// One row of a menu table: a command (id non-zero), a separator (empty text, id 0) or a submenu
// (children). "\t" in the text separates the shortcut shown and taken.
struct MenuItem {
    MenuItem() = default;
    MenuItem(const QString& t, UINT i, std::vector<MenuItem> sub = {})
        : text(t), id(i), children(std::move(sub)) {}
    QString text;
    UINT id = 0;
    std::vector<MenuItem> children;
};

// One row of an accelerator table.
struct Accelerator {
    QKeySequence key;
    UINT id = 0;
};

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
    // Actions made for id by the menu table, toolbar or accelerators (updated from update-UI).
    QList<QAction*> actionsFor(UINT id) const;
    // An action for id (for toolbars), updated at idle time.
    QAction* commandAction(UINT id, const QString& text);
    // Updates every command action now (the application does this at idle time).
    void OnIdleUpdateCmdUI();

    // Status bar panes: index 0 is the message pane; indicator ids 59137 to 59139 show CAP, NUM, SCRL.
    void SetIndicators(const UINT* ids, int count);
    int paneCount() const { return static_cast<int>(m_panes.size()); }
    UINT paneId(int index) const;
    void SetPaneText(int index, const QString& text);
    QString paneText(int index) const;
    void SetMessageText(const QString& text) { SetPaneText(0, text); }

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
    void addMenuItems(QMenu* menu, const std::vector<MenuItem>& items);
    QAction* makeAction(UINT id, const QString& text);
    // The application's recent files as numbered entries before anchor ("Recent File" while none).
    void fillRecentFiles(QMenu* menu, QAction* anchor);
    void updateActions(const QList<QAction*>& actions);
    void onSubWindowActivated(ChildFrame* frame);

    QMdiArea* m_mdiArea;
    QString m_strTitle;
    QPointer<ChildFrame> m_lastActive;
    QHash<UINT, QList<QAction*>> m_actions;
    QList<QAction*> m_accelActions;
    QList<QAction*> m_recentActions;
    std::vector<std::pair<UINT, QLabel*>> m_panes;
    bool m_bDestroyed = false;
};
