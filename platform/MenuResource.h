#pragma once
// Menus, accelerator tables and tool bars by resource id, as the framework loads them for a frame or
// a document template: the program registers each resource once; a window shows the resource of its
// id. Commands carry a prompt string (status text, a line feed, tooltip) in the string table under
// their own id, and an icon: the desktop theme's icon of a registered name, else a Qt standard icon.
#include "platform/WinTypes.h"

#include <QIcon>
#include <QKeySequence>
#include <QString>
#include <QStyle>

#include <vector>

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

// What a resource id names for a window: its menu, the keys beyond those its menu texts name, and
// its tool bar (command ids, 0 a separator).
struct MenuResource {
    std::vector<MenuItem> menu;
    std::vector<Accelerator> accelerators;
    std::vector<UINT> toolbar;
};

// Registers (or replaces) the resource of id.
void registerMenuResource(UINT id, MenuResource resource);
// The resource of id, or null when none is registered.
const MenuResource* findMenuResource(UINT id);

// Every command id of a menu table, in menu order (submenus depth first, separators left out).
std::vector<UINT> menuCommands(const std::vector<MenuItem>& menu);
// The keys of a resource: those its menu texts name, then its accelerators whose key no menu entry
// takes already.
std::vector<Accelerator> resourceKeys(const MenuResource& resource);

// A command's prompt: the status-bar text and the tooltip of its string-table entry ("status\ntip");
// an entry without a line feed is the status text and the tooltip both. Empty when there is none.
QString commandStatusText(UINT id);
QString commandToolTip(UINT id);

// A command's icon: the theme icon named for it, else its Qt standard icon; null when none is
// registered for the command.
void registerCommandIcon(UINT id, const char* themeName, QStyle::StandardPixmap fallback);
QIcon commandIcon(UINT id);
bool hasCommandIcon(UINT id);
