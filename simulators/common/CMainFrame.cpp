/*
 * Builds a window whose menus, toolbar and tray all end in OnCommand, which looks the numbered
 * command up in a table, runs it and then refreshes the ticks. The constructor gathers the shell's
 * commands and the simulator's own into one list, from which buildMenus fills the menus and the
 * two id maps. The log settings live in the shared SimLog, so their ticks are read back through
 * the commands' checked functions rather than stored here. A timer copies the traffic counters to
 * the status bar, and minimising hides the window into the tray.
 */
#include "CMainFrame.h"

#include "SimLog.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int kIdleReadoutMs = 250;

const char* const kLegalWarning =
    "Warning: this program only simulates an instrument. Its data are synthetic and must never be "
    "used for an inspection.";

} // namespace

CMainFrame::CMainFrame(const SimFrameTexts& texts, bool debug, const std::vector<SimCommand>& extra)
    : m_texts(texts) {
    SimLog& log = SimLog::instance();
    std::vector<SimCommand> commands;
    commands.push_back({ID_FILE_EXIT, "&File > E&xit", [] { QApplication::quit(); }, {}});
    commands.insert(commands.end(), extra.begin(), extra.end());
    commands.push_back({ID_VIEW_TOOLBAR, "&View > &Toolbar",
                        [this] { m_toolBar->setVisible(!m_toolBar->isVisible()); },
                        [this] { return !m_toolBar->isHidden(); }});
    commands.push_back({ID_VIEW_STATUS_BAR, "&View > &Status Bar",
                        [this] { statusBar()->setVisible(statusBar()->isHidden()); },
                        [this] { return !statusBar()->isHidden(); }});
    commands.push_back({ID_VIEW_CLEAR, "&View > &Clear", [&log] { log.clear(); }, {}});
    commands.push_back({ID_VIEW_OUTPUT, "&View > &Output", [&log] { log.setOutput(!log.output()); },
                        [&log] { return log.output(); }});
    commands.push_back({ID_VIEW_DISPLAY, "&View > &Display", [&log] { log.setDisplay(!log.display()); },
                        [&log] { return log.display(); }});
    commands.push_back({ID_VIEW_RECORD, "&View > &Record", [&log] { log.setRecord(!log.record()); },
                        [&log] { return log.record(); }});
    commands.push_back({ID_VIEW_RESET, "&View > R&eset", [&log] { log.resetCounters(); }, {}});
    commands.push_back({ID_APP_ABOUT, texts.aboutMenu, [this] { showAbout(); }, {}});

    // Must exist before buildMenus, whose closing updateChecks already asks the toolbar command
    // for its state through m_toolBar.
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setFloatable(true);
    m_toolBar->setMovable(true);
    buildMenus(commands);
    // The toolbar reuses the menus' own QActions, so both show the same tick and run the same
    // command; buildMenus must have filled m_actions first.
    for (int id : {int(ID_VIEW_CLEAR), int(ID_VIEW_OUTPUT), int(ID_VIEW_RESET), int(ID_APP_ABOUT)})
        m_toolBar->addAction(m_actions[id]);

    m_pane0 = new QLabel;
    statusBar()->addWidget(m_pane0, 1);
    for (const char* pane : {"CAP", "NUM", "SCRL"})
        statusBar()->addPermanentWidget(new QLabel(QString::fromLatin1(pane)));

    std::vector<CSystemTray::Item> trayMenu;
    if (debug)
        trayMenu = {{ID_TRAY_RESTORE, "Restore"}, {ID_TRAY_MINIMISE, "Minimise"}, {0, {}},
                    {ID_APP_ABOUT, "About"},      {ID_FILE_EXIT, "Exit"}};
    else
        trayMenu = {{ID_APP_ABOUT, "About"}, {ID_FILE_EXIT, "Exit"}};
    m_tray.Create(texts.tooltip, 128, trayMenu, [this](int id) { OnCommand(id); });
    m_tray.SetMenuDefaultItem(ID_TRAY_RESTORE);
    connect(m_tray.menu(), &QMenu::aboutToShow, this,
            [this] { m_tray.SetItemsEnabled(!isMinimized() && !isVisible()); });
    setWindowIcon(simIcon(128));
    setWindowTitle(texts.tooltip);

    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, &CMainFrame::OnIdle);
    idle->start(kIdleReadoutMs);
    // Fills the pane at once instead of leaving it blank for the first 250 ms; m_pane0 must exist
    // by now.
    OnIdle();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::buildMenus(const std::vector<SimCommand>& commands) {
    std::map<QString, QMenu*> menus;
    for (const SimCommand& c : commands) {
        // Splits at the first separator, which a path must contain: "&View > &Output" gives sep 5,
        // the menu "&View" and the item text from position 8, "&Output".
        const qsizetype sep = c.path.indexOf(QStringLiteral(" > "));
        const QString top = c.path.left(sep);
        // The reference writes a new menu straight into the map, so commands with exactly the same
        // top text, ampersand included, share one menu. Menus appear in the order in which their
        // first command is listed.
        QMenu*& menu = menus[top];
        if (!menu)
            menu = menuBar()->addMenu(top);
        QAction* a = menu->addAction(c.path.mid(sep + 3));
        a->setCheckable(bool(c.checked));
        const int id = c.id;
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // A later command with the same id replaces the earlier one in both maps, and both menu
        // items then run the later one.
        m_commands[c.id] = c;
        m_actions[c.id] = a;
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::updateChecks);
    }
    updateChecks();
}

bool CMainFrame::OnCommand(int id) {
    // The shell's command list has no entry for the two tray ids, so they are handled before the
    // lookup.
    if (id == ID_TRAY_RESTORE) {
        OnTrayRestore();
        return true;
    }
    if (id == ID_TRAY_MINIMISE) {
        OnTrayMinimise();
        return true;
    }
    const auto it = m_commands.find(id);
    if (it == m_commands.end())
        return false;
    it->second.run();
    // A click has already flipped a checkable action by itself; this sets it to the real state.
    // setChecked emits toggled, not triggered, so no command runs again.
    updateChecks();
    return true;
}

bool CMainFrame::IsChecked(int id) const {
    const auto it = m_commands.find(id);
    // An unknown id or a command without a checked function counts as unticked.
    return it != m_commands.end() && it->second.checked && it->second.checked();
}

QAction* CMainFrame::action(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::updateChecks() {
    for (auto& [id, a] : m_actions) {
        if (a->isCheckable())
            a->setChecked(IsChecked(id));
    }
}

void CMainFrame::OnIdle() { m_pane0->setText(SimLog::instance().trafficText()); }

QString CMainFrame::statusText() const { return m_pane0->text(); }

void CMainFrame::OnTrayRestore() {
    CSystemTray::MaximiseFromTray(this);
    m_tray.SetMenuDefaultItem(ID_TRAY_MINIMISE);
}

void CMainFrame::OnTrayMinimise() {
    CSystemTray::MinimiseToTray(this);
    m_tray.SetMenuDefaultItem(ID_TRAY_RESTORE);
}

void CMainFrame::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Hiding waits for the event loop, so the window is not hidden while its state change is still
    // being handled.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, &CMainFrame::OnTrayMinimise);
}

void CMainFrame::showAbout() {
    auto* dlg = new QDialog(this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    // Takes the title from the menu path: "&Help > &About SimOkapo..." becomes "About
    // SimOkapo...". Without a '>' the index is -1 + 1 = 0 and the whole text is used.
    dlg->setWindowTitle(m_texts.aboutMenu.mid(m_texts.aboutMenu.lastIndexOf(u'>') + 1).remove(u'&').trimmed());
    auto* layout = new QVBoxLayout(dlg);
    layout->addWidget(new QLabel(m_texts.description));
    const QString version = QCoreApplication::applicationVersion();
    layout->addWidget(new QLabel(version.isEmpty() ? QStringLiteral("Version x.xx")
                                                   : QStringLiteral("Version %1").arg(version)));
    auto* legal = new QLabel(QString::fromLatin1(kLegalWarning));
    QFont small = legal->font();
    small.setPixelSize(9);
    legal->setFont(small);
    legal->setWordWrap(true);
    layout->addWidget(legal);
    dlg->show();
}
