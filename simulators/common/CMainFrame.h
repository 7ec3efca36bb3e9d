#pragma once
// The simulator's hidden main window: menu and toolbar of numbered commands, a status bar whose first
// pane shows the traffic counters, the log view in the middle and the tray icon.

#include "CSystemTray.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <vector>

class QLabel;
class QToolBar;

// One numbered menu command: its menu path ("&View > &Output"), what it does and when it is ticked.
struct SimCommand {
    int id;
    QString path;
    std::function<void()> run;
    std::function<bool()> checked; // none: not checkable
};

struct SimFrameTexts {
    QString tooltip;     // tray tooltip
    QString aboutMenu;   // "&Help > &About SimOkapo..."
    QString description; // About box text
};

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Command ids of the shell.
    enum : int {
        ID_FILE_EXIT = 57665,
        ID_APP_ABOUT = 57664,
        ID_VIEW_TOOLBAR = 59392,
        ID_VIEW_STATUS_BAR = 59393,
        ID_VIEW_CLEAR = 32771,
        ID_VIEW_OUTPUT = 32772,
        ID_VIEW_DISPLAY = 32773,
        ID_VIEW_RECORD = 32774,
        ID_VIEW_RESET = 32775,
        ID_TRAY_RESTORE = 32780,
        ID_TRAY_MINIMISE = 32782,
    };

    // extra: the simulator's own commands, placed between File and View.
    CMainFrame(const SimFrameTexts& texts, bool debug, const std::vector<SimCommand>& extra);
    ~CMainFrame() override;

    // Runs a command by id (as the menus, toolbar and tray do); false for an unknown id.
    bool OnCommand(int id);
    // The checked state of a checkable command.
    bool IsChecked(int id) const;
    QAction* action(int id) const;

    CSystemTray& tray() { return m_tray; }
    void SetTrayIcon(int id) { m_tray.SetIcon(id); }
    // Writes the traffic read-out into status pane 0.
    void OnIdle();
    QString statusText() const;

    void OnTrayRestore();
    void OnTrayMinimise();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildMenus(const std::vector<SimCommand>& commands);
    void updateChecks();
    void showAbout();

    SimFrameTexts m_texts;
    CSystemTray m_tray;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_pane0 = nullptr;
    std::map<int, SimCommand> m_commands;
    std::map<int, QAction*> m_actions;
};
