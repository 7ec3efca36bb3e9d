/*
 * Keeps a command menu and, where the desktop has a tray, an icon that shows it. Menu clicks and
 * double clicks both go to the callback given to Create as a plain command id, so this class knows
 * nothing of what the commands do. Icon id and default item are stored even without a tray.
 */
#include "CSystemTray.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

QIcon simIcon(int iconId) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Ids other than 134 and 139 get the blue fill, 128 among them.
    const QColor fill = iconId == 134 ? QColor(0, 160, 0) : iconId == 139 ? QColor(150, 150, 150) : QColor(0, 90, 200);
    p.setBrush(fill);
    p.setPen(Qt::black);
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(Qt::white);
    p.drawLine(5, 8, 11, 8);
    return QIcon(pm);
}

CSystemTray::CSystemTray(QObject* parent) : QObject(parent) {}

CSystemTray::~CSystemTray() {
    if (m_tray)
        m_tray->hide();
    // The menu has no parent and the tray icon does not take ownership of it, so it is deleted
    // here; m_tray is a child of this object and goes with it.
    delete m_menu;
}

bool CSystemTray::Create(const QString& tooltip, int iconId, const std::vector<Item>& menu,
                         std::function<void(int)> onCommand) {
    m_onCommand = std::move(onCommand);
    m_iconId = iconId;
    m_menu = new QMenu;
    for (const Item& it : menu) {
        if (it.id == 0) {
            m_menu->addSeparator();
            continue;
        }
        QAction* a = m_menu->addAction(it.text);
        a->setData(it.id);
        const int id = it.id;
        connect(a, &QAction::triggered, this, [this, id] {
            if (m_onCommand)
                m_onCommand(id);
        });
        m_actions.push_back(a);
    }
    // The menu is complete before this exit, so menu() can be used without a tray as well.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return true;
    m_tray = new QSystemTrayIcon(simIcon(iconId), this);
    m_tray->setToolTip(tooltip.left(127));
    m_tray->setContextMenu(m_menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick)
            OnDoubleClick();
    });
    m_tray->show();
    return true;
}

void CSystemTray::SetIcon(int iconId) {
    m_iconId = iconId;
    if (m_tray)
        m_tray->setIcon(simIcon(iconId));
}

void CSystemTray::SetItemsEnabled(bool enabled) {
    for (QAction* a : m_actions) {
        const int id = a->data().toInt();
        // These numbers equal ID_TRAY_RESTORE and ID_TRAY_MINIMISE in CMainFrame and must change
        // with them.
        if (id == 32780 || id == 32782)
            a->setEnabled(enabled);
    }
}

void CSystemTray::OnDoubleClick() {
    // A default item of 0 means none is set.
    if (m_onCommand && m_defaultItem)
        m_onCommand(m_defaultItem);
}

void CSystemTray::MinimiseToTray(QWidget* window) { window->hide(); }

void CSystemTray::MaximiseFromTray(QWidget* window) {
    window->showNormal();
    window->raise();
    window->activateWindow();
}
