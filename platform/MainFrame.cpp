/*
 * Runs the main MDI window: it builds menu bar, toolbar and accelerators from menu resources,
 * routes their commands and follows the active child frame. Command entries are QActions from
 * makeAction, registered by command ID in m_actions; triggering one enters routeCommand, which
 * asks for the command's state and then sends it to the active child, this frame's handlers and
 * the application in turn. Idle time and opening menus refresh the entries through ActionCmdUI. A
 * change of active child reaches onSubWindowActivated, which swaps menu, status panes and title.
 * DestroyWindow sets m_bDestroyed and defers the deletion, so delayed callbacks test that flag
 * first.
 */
#include "platform/MainFrame.h"

#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/StatusBar.h"
#include "platform/View.h"
#include "platform/WinApp.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {
// A CmdUI that writes its state into actions.
class ActionCmdUI : public CmdUI {
public:
    // Takes a list because one command can have a menu entry, a toolbar button and an accelerator
    // at once; a single state query then updates them together.
    ActionCmdUI(UINT id, const QList<QAction*>& actions) : CmdUI(id), m_actions(actions) {}
    void Enable(BOOL on) override {
        CmdUI::Enable(on);
        for (QAction* a : m_actions)
            a->setEnabled(on != FALSE);
    }
    void SetCheck(int check) override {
        CmdUI::SetCheck(check);
        for (QAction* a : m_actions) {
            // An action can show a check only when it is checkable, so this comes before
            // setChecked. A nonzero check of whatever value shows as checked.
            a->setCheckable(true);
            a->setChecked(check != 0);
        }
    }
    void SetText(const QString& text) override {
        CmdUI::SetText(text);
        for (QAction* a : m_actions)
            a->setText(text);
    }

private:
    QList<QAction*> m_actions;
};

} // namespace

MainFrame::MainFrame(QWidget* parent)
    : QMainWindow(parent), MessageTarget(this), m_mdiArea(new QMdiArea(this)) {
    setCentralWidget(m_mdiArea);
    // The cast gives null both when no window is active and when the window is not a ChildFrame;
    // onSubWindowActivated takes either as no active child.
    QObject::connect(m_mdiArea, &QMdiArea::subWindowActivated, this,
                     [this](QMdiSubWindow* w) { onSubWindowActivated(dynamic_cast<ChildFrame*>(w)); });
    onCommand(ID_WINDOW_CASCADE, [this] { m_mdiArea->cascadeSubWindows(); });
    onCommand(ID_WINDOW_TILE_HORZ, [this] { m_mdiArea->tileSubWindows(); });
    onCommand(ID_WINDOW_TILE_VERT, [this] { m_mdiArea->tileSubWindows(); });
    onCommand(ID_WINDOW_ARRANGE, [this] { m_mdiArea->tileSubWindows(); });
    // The index counts into childFrames(), the same list fillWindowList numbers its entries from.
    // It is read afresh here, so an ID beyond the frames now open does nothing.
    onCommandRange(ID_WINDOW_FIRST_CHILD, ID_WINDOW_LAST_CHILD, [this](UINT id) {
        const QList<ChildFrame*> frames = childFrames();
        const int index = int(id - ID_WINDOW_FIRST_CHILD);
        if (index < frames.size()) {
            ChildFrame* frame = frames.at(index);
            // Activation alone would leave a minimised child minimised.
            if (frame->isMinimized())
                frame->showNormal();
            MDIActivate(frame);
        }
    });
    onUpdateCommandUIRange(ID_WINDOW_FIRST_CHILD, ID_WINDOW_LAST_CHILD, [this](CmdUI* ui) {
        const QList<ChildFrame*> frames = childFrames();
        const int index = int(ui->m_nID - ID_WINDOW_FIRST_CHILD);
        ui->Enable(index < frames.size());
        ui->SetCheck(index < frames.size() && frames.at(index) == MDIGetActive() ? 1 : 0);
    });
    onCommand(ID_VIEW_TOOLBAR, [this] { toolBar()->setVisible(!toolBar()->isVisible()); });
    // Reads m_pToolBar directly because toolBar() would create the bar just to answer a state
    // query. isHidden tells the bar's own state even while the frame itself is not shown.
    onUpdateCommandUI(ID_VIEW_TOOLBAR,
                      [this](CmdUI* ui) { ui->SetCheck(m_pToolBar && !m_pToolBar->isHidden() ? 1 : 0); });
    onCommand(ID_VIEW_STATUS_BAR, [this] { m_pStatusBar->setVisible(m_pStatusBar->isHidden()); });
    onUpdateCommandUI(ID_VIEW_STATUS_BAR,
                      [this](CmdUI* ui) { ui->SetCheck(m_pStatusBar->isHidden() ? 0 : 1); });
    // The bar must exist before SetIndicators, which passes the panes on to it; the frame starts
    // with a single pane of ID 0.
    m_pStatusBar = new StatusBar(this);
    setStatusBar(m_pStatusBar);
    const UINT message[] = {0};
    SetIndicators(message, 1);
}

MainFrame::~MainFrame() {
    m_bDestroyed = true;
    // The MDI area is a child widget and is destroyed by the base class, after this class's
    // members are gone; a late activation signal must not reach them.
    QObject::disconnect(m_mdiArea, nullptr, this, nullptr);
    m_lastActive = nullptr;
    WinApp* app = WinApp::instance();
    // Cleared only when it still points here, since another frame may be the main window.
    if (app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

ChildFrame* MainFrame::MDIGetActive(BOOL* maximized) const {
    // currentSubWindow, unlike activeSubWindow, still names the child while another application
    // has the focus.
    auto* f = dynamic_cast<ChildFrame*>(m_mdiArea->currentSubWindow());
    // A child being destroyed can still be in the MDI area; it counts as none, so no command is
    // routed to it.
    if (f && f->isDestroyed())
        f = nullptr;
    if (maximized)
        *maximized = (f && f->isMaximized()) ? TRUE : FALSE;
    return f;
}

View* MainFrame::GetActiveView() const {
    ChildFrame* f = MDIGetActive();
    return f ? f->GetActiveView() : nullptr;
}

Document* MainFrame::GetActiveDocument() const {
    ChildFrame* f = MDIGetActive();
    return f ? f->GetActiveDocument() : nullptr;
}

QList<ChildFrame*> MainFrame::childFrames() const {
    QList<ChildFrame*> frames;
    // The list comes in creation order by default, so activating a child does not renumber the
    // Window menu.
    for (QMdiSubWindow* w : m_mdiArea->subWindowList()) {
        if (auto* f = dynamic_cast<ChildFrame*>(w); f && !f->isDestroyed())
            frames << f;
    }
    return frames;
}

void MainFrame::addChildFrame(ChildFrame* frame) {
    m_mdiArea->addSubWindow(frame);
}

void MainFrame::MDIMaximize(ChildFrame* frame) {
    if (frame)
        frame->MDIMaximize();
}

void MainFrame::MDIRestore(ChildFrame* frame) {
    if (frame)
        frame->MDIRestore();
}

void MainFrame::MDIActivate(ChildFrame* frame) {
    if (frame)
        m_mdiArea->setActiveSubWindow(frame);
}

void MainFrame::childFrameGone(ChildFrame* frame) {
    if (m_lastActive != frame)
        return;
    // Cleared at once so that the next activation sends no OnMDIActivate to the frame that is
    // going.
    m_lastActive = nullptr;
    // Once the frame has left the MDI area: the next active child's menu and panes, or the frame's own.
    QTimer::singleShot(0, this, [this] {
        if (m_bDestroyed)
            return;
        ChildFrame* active = MDIGetActive();
        // When Qt has activated the next child in the meantime, m_lastActive already names it and
        // there is nothing left to do.
        if (active && active != m_lastActive.data()) {
            onSubWindowActivated(active);
        } else if (!active) {
            RestoreFrameIndicators();
            OnUpdateFrameMenu(nullptr);
            OnUpdateFrameTitle(TRUE);
        }
    });
}

void MainFrame::onSubWindowActivated(ChildFrame* frame) {
    ChildFrame* old = m_lastActive.data();
    if (old == frame)
        return;
    // Set before the notifications below, so an activation they cause is compared with the new
    // child and not with the old one.
    m_lastActive = frame;
    if (old && !old->isDestroyed())
        old->OnMDIActivate(FALSE, frame, old);
    // The frame's panes until the new child's view installs its own.
    RestoreFrameIndicators();
    // The menu is changed before the child is told, so what the child does to menu or panes in
    // OnMDIActivate comes last and stays.
    OnUpdateFrameMenu(frame);
    if (frame)
        frame->OnMDIActivate(TRUE, frame, old);
    OnUpdateFrameTitle(TRUE);
}

// Picks the resource of the active document's template if it has a menu, otherwise the frame's
// own. The bars are rebuilt only when the resource differs from the one shown, so moving between
// two children of one template leaves them alone.
void MainFrame::OnUpdateFrameMenu(ChildFrame* frame) {
    UINT id = m_nIDResource;
    Document* doc = frame && !frame->isDestroyed() ? frame->GetActiveDocument() : nullptr;
    if (DocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
        tmpl && findMenuResource(tmpl->GetResourceId()))
        id = tmpl->GetResourceId();
    if (id != m_nShownResource && findMenuResource(id))
        showResource(id);
}

// An unknown ID changes nothing. A known one becomes the frame's own resource, the one
// OnUpdateFrameMenu returns to when no child brings a menu, and is rebuilt even if already shown.
BOOL MainFrame::LoadMenuResource(UINT id) {
    if (!findMenuResource(id))
        return FALSE;
    m_nIDResource = id;
    showResource(id);
    return TRUE;
}

void MainFrame::showResource(UINT id) {
    const MenuResource* resource = findMenuResource(id);
    if (!resource)
        return;
    m_nShownResource = id;
    // Must run before the keys are sorted out below: it fills m_menuActions, whose shortcuts
    // decide which accelerators are left over. Qt treats one key on two actions of a window as
    // ambiguous and triggers neither.
    buildMenuBar(resource->menu);
    // The keys the menu entries carry are theirs; the table adds the others.
    std::vector<Accelerator> keys;
    const std::vector<Accelerator> all = resourceKeys(*resource);
    for (const Accelerator& k : all) {
        const bool menuKey = std::any_of(m_menuActions.cbegin(), m_menuActions.cend(),
                                         [&](QAction* a) { return a->shortcut() == k.key; });
        if (!menuKey)
            keys.push_back(k);
    }
    setAccelerators(keys);
    buildToolBar(resource->toolbar);
}

void MainFrame::SetMenuImageCommands(std::set<UINT> ids) {
    // Kept for menus built later, where addMenuItems looks it up; the entries that already exist
    // get their icons here.
    m_menuImages = std::move(ids);
    for (QAction* a : std::as_const(m_menuActions)) {
        if (m_menuImages.count(a->data().toUInt()))
            a->setIcon(commandIcon(a->data().toUInt()));
    }
}

// Empty hook for derived frames, called as a top-level menu is about to open, before its entries
// are updated.
void MainFrame::OnInitMenu(QMenu*) {}

QToolBar* MainFrame::toolBar() {
    if (!m_pToolBar) {
        m_pToolBar = new QToolBar(this);
        // QMainWindow identifies a toolbar by its object name when it saves and restores its
        // layout.
        m_pToolBar->setObjectName(QStringLiteral("toolbar_%1").arg(ID_VIEW_TOOLBAR));
        m_pToolBar->setWindowTitle(QStringLiteral("Toolbar"));
        addToolBar(Qt::TopToolBarArea, m_pToolBar);
    }
    return m_pToolBar;
}

void MainFrame::buildToolBar(const std::vector<UINT>& ids) {
    QToolBar* bar = toolBar();
    // Taken off the bar now, because dropActions defers the deletion and the old buttons would
    // stay visible until then.
    for (QAction* a : std::as_const(m_toolActions))
        bar->removeAction(a);
    dropActions(m_toolActions);
    bar->clear();
    for (UINT id : ids) {
        // ID 0 stands for a separator. It joins m_toolActions as well, so the next rebuild removes
        // it.
        if (id == 0) {
            m_toolActions.append(bar->addSeparator());
            continue;
        }
        QString tip = commandToolTip(id);
        QAction* a = makeAction(id, tip.isEmpty() ? QString::number(id) : tip);
        a->setIcon(commandIcon(id));
        a->setToolTip(tip);
        a->setStatusTip(commandStatusText(id));
        bar->addAction(a);
        m_toolActions.append(a);
    }
}

void MainFrame::dropActions(QList<QAction*>& actions) {
    for (QAction* a : std::as_const(actions)) {
        // Unregistered at once, so idle updates and actionsFor no longer find it. A separator has
        // no ID and reads as 0; removeOne then finds nothing and leaves an empty list.
        m_actions[a->data().toUInt()].removeOne(a);
        // A command of this very action may be running: it goes once the command has returned.
        a->deleteLater();
    }
    actions.clear();
}

// The first target to answer TRUE ends the route, so an active child can take over a command that
// the frame or the application also handles. Without an application object an unhandled command
// gives FALSE.
BOOL MainFrame::OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe) {
    if (ChildFrame* f = MDIGetActive(); f && f->OnCmdMsg(id, code, ui, probe))
        return TRUE;
    if (dispatchOwnCmdMsg(id, code, ui, probe))
        return TRUE;
    WinApp* app = WinApp::instance();
    return app ? app->OnCmdMsg(id, code, ui, probe) : FALSE;
}

BOOL MainFrame::OnCommand(WPARAM wParam, LPARAM) {
    // The low 16 bits carry the command ID: 0x1E101 routes 0xE101.
    return routeCommand(static_cast<UINT>(wParam & 0xFFFF));
}

BOOL MainFrame::routeCommand(UINT id) {
    // The state is asked again here because the entry may show an older one, and OnCommand arrives
    // without an entry at all.
    CmdUI state(id);
    state.DoUpdate(this, TRUE);
    if (!state.m_bEnabled)
        return TRUE; // a disabled command is swallowed
    return OnCmdMsg(id, CN_COMMAND, nullptr);
}

void MainFrame::updateCommandUI(CmdUI& ui) {
    ui.DoUpdate(this, TRUE);
}

void MainFrame::buildMenuBar(const std::vector<MenuItem>& table) {
    // The three lists must describe the new bar only; entries left from the old one would still be
    // updated and would hold on to their keys.
    dropActions(m_menuActions);
    dropActions(m_recentActions);
    dropActions(m_windowActions);
    QMenuBar* bar = new QMenuBar(this);
    for (const MenuItem& top : table) {
        QMenu* menu = bar->addMenu(top.text);
        addMenuItems(menu, top.children, true);
    }
    // The old bar and its entries go later: one of its entries may be running the command that
    // changed the menu.
    setMenuBar(bar);
    // Shown at once: a child maximised from now on puts its window buttons only into a shown bar.
    bar->show();
}

void MainFrame::addMenuItems(QMenu* menu, const std::vector<MenuItem>& items, bool top) {
    if (top)
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnInitMenu(menu); });
    // The menu with the window arrangement commands lists the open windows, as the Window menu.
    const bool windowMenu = top && std::any_of(items.cbegin(), items.cend(), [](const MenuItem& item) {
        return item.id >= ID_WINDOW_NEW && item.id <= ID_WINDOW_TILE_VERT;
    });
    if (windowMenu)
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillWindowList(menu); });
    // Qt calls the slots in the order they were connected, so OnInitMenu has run and the window
    // list is filled before the states are updated.
    QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateActions(menu->actions()); });
    for (const MenuItem& item : items) {
        if (!item.children.empty()) {
            // A submenu updates its own entries when it opens but gets neither OnInitMenu nor the
            // window list, as top is false.
            addMenuItems(menu->addMenu(item.text), item.children, false);
        } else if (item.id == 0) {
            menu->addSeparator();
        } else if (item.id == ID_FILE_MRU_FILE1) {
            // The recent files take this place, rebuilt each time the menu opens.
            QAction* anchor = menu->addAction(item.text.section(QLatin1Char('\t'), 0, 0));
            // The anchor marks where the recent files are inserted and is itself seen only while
            // there are none. It has no command ID, so updateActions passes over it and it stays
            // disabled.
            anchor->setEnabled(false);
            QObject::connect(menu, &QMenu::aboutToShow, this,
                             [this, menu, anchor] { fillRecentFiles(menu, anchor); });
        } else {
            // The text holds label and key with a tab between them: "&Save\tCtrl+S" gives the
            // label "&Save" and the shortcut Ctrl+S.
            const QString label = item.text.section(QLatin1Char('\t'), 0, 0);
            const QString key = item.text.section(QLatin1Char('\t'), 1, 1);
            QAction* a = makeAction(item.id, label);
            if (!key.isEmpty())
                a->setShortcut(QKeySequence(key));
            a->setStatusTip(commandStatusText(item.id));
            if (m_menuImages.count(item.id))
                a->setIcon(commandIcon(item.id));
            menu->addAction(a);
            m_menuActions.append(a);
        }
    }
}

void MainFrame::fillRecentFiles(QMenu* menu, QAction* anchor) {
    for (QAction* a : std::as_const(m_recentActions))
        menu->removeAction(a);
    dropActions(m_recentActions);
    WinApp* app = WinApp::instance();
    const QStringList files = app ? app->recentFiles() : QStringList();
    anchor->setVisible(files.isEmpty());
    // The entry's index is added to ID_FILE_MRU_FILE1, so the loop stops at ID_FILE_MRU_LAST and
    // cannot run into the IDs of other commands.
    for (int i = 0; i < files.size() && i <= int(ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1); ++i) {
        QString label = QDir::toNativeSeparators(files.at(i));
        // A single "&" would be taken as a mnemonic mark: "R&D" must be passed as "R&&D" to show
        // as written.
        label.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The label is filled in last, so a "%1" or "%2" within a file name is not replaced.
        QAction* a = makeAction(ID_FILE_MRU_FILE1 + UINT(i), QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        menu->insertAction(anchor, a);
        m_recentActions.append(a);
    }
}

void MainFrame::fillWindowList(QMenu* menu) {
    for (QAction* a : std::as_const(m_windowActions))
        menu->removeAction(a);
    dropActions(m_windowActions);
    const QList<ChildFrame*> frames = childFrames();
    if (frames.isEmpty())
        return;
    // The separator belongs to the list, so it goes with the entries at the next filling; without
    // child frames none is added.
    m_windowActions.append(menu->addSeparator());
    for (int i = 0; i < frames.size() && i <= int(ID_WINDOW_LAST_CHILD - ID_WINDOW_FIRST_CHILD); ++i) {
        QString label = frames.at(i)->windowTitle();
        label.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The third frame, index 2, gets ID_WINDOW_FIRST_CHILD + 2, which the range handler of the
        // constructor turns back into index 2.
        QAction* a = makeAction(ID_WINDOW_FIRST_CHILD + UINT(i), QStringLiteral("&%1 %2").arg(i + 1).arg(label));
        a->setCheckable(true);
        menu->addAction(a);
        m_windowActions.append(a);
    }
}

QAction* MainFrame::makeAction(UINT id, const QString& text) {
    auto* a = new QAction(text, this);
    // The stored ID must equal the key in m_actions, because dropActions finds the list to clean
    // through it. The slot captures the ID and not the action, so it does not depend on the
    // entry's text or place.
    a->setData(id);
    QObject::connect(a, &QAction::triggered, this, [this, id] { routeCommand(id); });
    m_actions[id].append(a);
    return a;
}

void MainFrame::setAccelerators(const std::vector<Accelerator>& table) {
    // Removed from the frame at once: until the deferred deletion their keys would clash with the
    // same keys in the new table.
    for (QAction* a : std::as_const(m_accelActions))
        removeAction(a);
    dropActions(m_accelActions);
    for (const Accelerator& acc : table) {
        QAction* a = makeAction(acc.id, QString());
        a->setShortcut(acc.key);
        a->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only when its action belongs to a widget; on the frame it holds for the
        // whole window.
        addAction(a);
        m_accelActions.append(a);
    }
}

QList<QAction*> MainFrame::actionsFor(UINT id) const {
    // value() gives an empty list for an unknown ID without adding it to the table.
    return m_actions.value(id);
}

QAction* MainFrame::commandAction(UINT id, const QString& text) {
    // No rebuild list holds this action, so it outlives changes of menu and toolbar and is still
    // updated at idle time.
    return makeAction(id, text);
}

void MainFrame::updateActions(const QList<QAction*>& actions) {
    for (QAction* a : actions) {
        if (a->menu() || a->isSeparator())
            continue;
        bool ok = false;
        const UINT id = a->data().toUInt(&ok);
        if (!ok || id == 0)
            continue;
        // Only the entry about to be shown is updated; its counterparts elsewhere wait for
        // OnIdleUpdateCmdUI.
        ActionCmdUI ui(id, {a});
        ui.DoUpdate(this, TRUE);
    }
}

void MainFrame::OnIdleUpdateCmdUI() {
    // A handler may change the menu: the table is copied first.
    const QHash<UINT, QList<QAction*>> actions = m_actions;
    // If a handler rebuilds the menu during the loop, the copy still names dropped actions; they
    // remain valid because dropActions deletes them later. Empty lists are what such drops leave
    // behind.
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        ActionCmdUI ui(it.key(), it.value());
        ui.DoUpdate(this, TRUE);
    }
    if (m_pStatusBar && !m_bDestroyed)
        m_pStatusBar->OnUpdateCmdUI(this);
}

void MainFrame::SetIndicators(const UINT* ids, int count) {
    // The IDs are copied, so the caller's array may be a local one, as in the constructor. A
    // negative count gives an empty list, which RestoreFrameIndicators does not pass to the bar.
    m_frameIndicators.assign(ids, ids + std::max(count, 0));
    RestoreFrameIndicators();
}

void MainFrame::RestoreFrameIndicators() {
    // The comparison avoids setting up the panes again when the bar already has the frame's own.
    if (m_pStatusBar && !m_frameIndicators.empty() && m_pStatusBar->GetIndicators() != m_frameIndicators)
        m_pStatusBar->SetIndicators(m_frameIndicators.data(), int(m_frameIndicators.size()));
}

void MainFrame::SetStatusBarWidget(StatusBar* bar) {
    if (!bar || bar == m_pStatusBar)
        return;
    // Read before the swap, because setStatusBar disposes of the old bar; the new one takes over
    // whether it was hidden.
    const bool hidden = m_pStatusBar && m_pStatusBar->isHidden();
    m_pStatusBar = bar;
    setStatusBar(bar);
    bar->setHidden(hidden);
    RestoreFrameIndicators();
}

int MainFrame::paneCount() const {
    return m_pStatusBar ? m_pStatusBar->GetCount() : 0;
}

UINT MainFrame::paneId(int index) const {
    return m_pStatusBar ? m_pStatusBar->GetItemID(index) : 0;
}

void MainFrame::SetPaneText(int index, const QString& text) {
    if (m_pStatusBar)
        m_pStatusBar->SetPaneText(index, text);
}

QString MainFrame::paneText(int index) const {
    return m_pStatusBar ? m_pStatusBar->GetPaneText(index) : QString();
}

void MainFrame::SetTitle(const QString& title) {
    m_strTitle = title;
    OnUpdateFrameTitle(TRUE);
}

void MainFrame::OnUpdateFrameTitle(BOOL addToTitle) {
    if (m_bDestroyed)
        return;
    BOOL maximized = FALSE;
    Document* doc = nullptr;
    if (ChildFrame* f = MDIGetActive(&maximized))
        doc = f->GetActiveDocument();
    // Only a maximised child lends its title, as it has no title bar of its own then: "Main" with
    // the document "Scan1" shows "Main - Scan1".
    if (addToTitle && maximized && doc && !doc->GetTitle().isEmpty())
        setWindowTitle(m_strTitle + QStringLiteral(" - ") + doc->GetTitle());
    else
        setWindowTitle(m_strTitle);
}

void MainFrame::OnEnterIdle(UINT, QWidget*) {}

void MainFrame::OnClose() {
    WinApp* app = WinApp::instance();
    // Only the main window speaks for the documents. One refusal in SaveAllModified leaves the
    // frame open before a document has been closed; another frame goes straight to DestroyWindow.
    if (app && app->m_pMainWnd == this) {
        if (!app->SaveAllModified())
            return;
        app->CloseAllDocuments(FALSE);
    }
    DestroyWindow();
}

void MainFrame::OnDestroy() {}

void MainFrame::DestroyWindow() {
    if (m_bDestroyed)
        return;
    // Runs before the flag is set, so an override still finds a working frame.
    OnDestroy();
    m_bDestroyed = true;
    hide();
    WinApp* app = WinApp::instance();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        app->PostQuitMessage(0);
    }
    // Deferred because the call can come from the frame's own closeEvent, which still has to
    // return.
    deleteLater();
}

// Limits width and height separately: 2000x700 within 1920x1040 gives 1920x700. An unknown or
// empty area leaves the size alone, so the frame is not shrunk to nothing.
QSize MainFrame::boundedFrameSize(const QSize& wanted, const QSize& available) {
    if (!available.isValid() || available.isEmpty())
        return wanted;
    return wanted.boundedTo(available);
}

void MainFrame::keepOnScreen() {
    const QScreen* s = screen();
    if (m_bDestroyed || !s || isMaximized() || isFullScreen())
        return;
    // The window's decorations take their share of the available area.
    const QSize decoration = frameGeometry().size() - geometry().size();
    // A frame of 816x639 around a client area of 800x600 takes 16x39 away from the available size.
    // expandedTo turns a negative difference into 0, which would otherwise enlarge it.
    const QSize available = s->availableGeometry().size() - decoration.expandedTo(QSize(0, 0));
    const QSize bounded = boundedFrameSize(size(), available);
    const QSize least = layout() ? layout()->minimumSize() : QSize();
    // Tiling makes the MDI area ask for room for every window at its minimum size; the frame keeps to
    // the screen and the area shows what fits.
    if (bounded != size() || boundedFrameSize(least, available) != least)
        m_mdiArea->setMinimumSize(0, 0);
    // The resize raises another Resize event and so another check, which ends once the size fits.
    if (bounded != size())
        resize(bounded);
}

bool MainFrame::event(QEvent* e) {
    // Put off until the event has been handled: resizing from inside it would interfere with the
    // layout Qt is still working on.
    if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)
        QTimer::singleShot(0, this, [this] { keepOnScreen(); });
    // The frame's message handlers see the event first; one that handles it keeps it from
    // QMainWindow.
    if (handleWindowEvent(e))
        return true;
    return QMainWindow::event(e);
}

void MainFrame::closeEvent(QCloseEvent* e) {
    // Qt must not close the window itself: OnClose may be refused by the operator, and
    // DestroyWindow does the hiding and deleting.
    e->ignore();
    if (!m_bDestroyed)
        OnClose();
}
