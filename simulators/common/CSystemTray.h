#pragma once
// The simulator's notification-area icon with its menu, where the desktop has a tray; without one it
// only keeps its state (icon, default item), so the program runs the same headless.

#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

class CSystemTray : public QObject {
    Q_OBJECT
public:
    struct Item {
        int id; // 0: separator
        QString text;
    };

    explicit CSystemTray(QObject* parent = nullptr);
    ~CSystemTray() override;

    // Shows the icon with its tooltip and menu; items run through onCommand. Returns TRUE also where the
    // desktop has no tray (the icon is then only remembered).
    bool Create(const QString& tooltip, int iconId, const std::vector<Item>& menu,
                std::function<void(int)> onCommand);
    void SetIcon(int iconId);
    int GetIcon() const { return m_iconId; }
    void SetMenuDefaultItem(int id) { m_defaultItem = id; }
    int GetMenuDefaultItem() const { return m_defaultItem; }
    // Enables the menu items (called before the menu shows).
    void SetItemsEnabled(bool enabled);
    // A double click on the icon: the default item's command.
    void OnDoubleClick();

    static void MinimiseToTray(QWidget* window);
    static void MaximiseFromTray(QWidget* window);

    bool hasTray() const { return m_tray != nullptr; }
    QMenu* menu() const { return m_menu; }

private:
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_menu = nullptr;
    std::vector<QAction*> m_actions;
    int m_iconId = 0;
    int m_defaultItem = 0;
    std::function<void(int)> m_onCommand;
};

// The icon images of the simulators, drawn at run time (128 main, 134 connected, 139 no client).
class QIcon;
QIcon simIcon(int iconId);
