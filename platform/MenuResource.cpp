/*
 * Keeps a table of menu resources and a table of icon names, both keyed by id and guarded by one
 * mutex, and derives from them what a window shows. Registration fills the tables, for the
 * framework's own icons already while static objects are built, and registering an id again
 * replaces its entry. Command and key lists come from walking a menu table recursively. Prompts
 * are split out of string-table entries and touch neither table.
 */
#include "platform/MenuResource.h"

#include "platform/CommandRouting.h"
#include "platform/StringTable.h"

#include <QApplication>

#include <map>
#include <mutex>
#include <set>

namespace {

// Holds only names, not a QIcon, because entries are registered before a QApplication exists;
// commandIcon makes the icon on request.
struct IconName {
    QString theme;
    QStyle::StandardPixmap fallback;
};

// The mutex and both tables are function-local statics, so they are built on first use and a
// static registrar can call in whatever the initialisation order. The mutex is not recursive: code
// holding it must not call another function here that locks it.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<UINT, MenuResource>& resources() {
    static std::map<UINT, MenuResource> r;
    return r;
}
std::map<UINT, IconName>& icons() {
    static std::map<UINT, IconName> i;
    return i;
}

// An item with children contributes only its children; an id of its own is ignored.
void collect(const std::vector<MenuItem>& items, std::vector<UINT>& ids) {
    for (const MenuItem& item : items) {
        if (!item.children.empty())
            collect(item.children, ids);
        else if (item.id != 0)
            ids.push_back(item.id);
    }
}

void collectKeys(const std::vector<MenuItem>& items, std::vector<Accelerator>& keys) {
    for (const MenuItem& item : items) {
        if (!item.children.empty()) {
            collectKeys(item.children, keys);
            continue;
        }
        // The part after the first tab is the shortcut: "&Open\tCtrl+O" gives "Ctrl+O", and a text
        // without a tab gives an empty string and so no key.
        const QString key = item.text.section(QLatin1Char('\t'), 1, 1);
        if (item.id != 0 && !key.isEmpty())
            keys.push_back({QKeySequence(key), item.id});
    }
}

// The framework's own commands: prompts and icons every program shares.
const StringTableRegistrar kFrameworkPrompts{
    {ID_FILE_NEW, "Create a new document\nNew"},
    {ID_FILE_OPEN, "Open an existing document\nOpen"},
    {ID_FILE_CLOSE, "Close the active document\nClose"},
    {ID_FILE_SAVE, "Save the active document\nSave"},
    {ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {ID_FILE_PAGE_SETUP, "Change the printing options\nPage Setup"},
    {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_FILE_PRINT_DIRECT, "Print the active document using current options\nQuick Print"},
    {ID_FILE_PRINT_PREVIEW, "Display full pages\nPrint Preview"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_TILE_VERT, "Arrange windows as non-overlapping tiles\nTile Windows"},
    {ID_WINDOW_ARRANGE, "Arrange icons at the bottom of the window\nArrange Icons"},
    {ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {ID_APP_EXIT, "Quit the application; prompts to save documents\nExit"},
    {ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle Status Bar"},
    {AFX_IDS_IDLEMESSAGE, "For Help, press F1"},
};

// Its constructor runs during static initialisation, so it may only record names; building icons
// there would need the application object.
struct FrameworkIcons {
    FrameworkIcons() {
        registerCommandIcon(ID_FILE_NEW, "document-new", QStyle::SP_FileIcon);
        registerCommandIcon(ID_FILE_OPEN, "document-open", QStyle::SP_DialogOpenButton);
        registerCommandIcon(ID_FILE_SAVE, "document-save", QStyle::SP_DialogSaveButton);
        registerCommandIcon(ID_FILE_SAVE_AS, "document-save-as", QStyle::SP_DialogSaveButton);
        registerCommandIcon(ID_FILE_PRINT, "document-print", QStyle::SP_FileDialogDetailedView);
        registerCommandIcon(ID_FILE_PRINT_PREVIEW, "document-print-preview",
                            QStyle::SP_FileDialogContentsView);
        registerCommandIcon(ID_EDIT_COPY, "edit-copy", QStyle::SP_FileLinkIcon);
        registerCommandIcon(ID_APP_ABOUT, "help-about", QStyle::SP_MessageBoxInformation);
        registerCommandIcon(ID_FILE_CLOSE, "document-close", QStyle::SP_DialogCloseButton);
        registerCommandIcon(ID_WINDOW_CASCADE, "window-duplicate", QStyle::SP_TitleBarNormalButton);
        registerCommandIcon(ID_WINDOW_TILE_HORZ, "view-grid", QStyle::SP_FileDialogListView);
    }
};
const FrameworkIcons kFrameworkIcons;

} // namespace

void registerMenuResource(UINT id, MenuResource resource) {
    std::lock_guard lock(registryMutex());
    resources()[id] = std::move(resource);
}

// The pointer is used after the lock is released. Map nodes do not move, so it stays valid while
// other ids are registered, but registering the same id again changes the object behind it.
const MenuResource* findMenuResource(UINT id) {
    std::lock_guard lock(registryMutex());
    const auto it = resources().find(id);
    return it == resources().end() ? nullptr : &it->second;
}

std::vector<UINT> menuCommands(const std::vector<MenuItem>& menu) {
    std::vector<UINT> ids;
    collect(menu, ids);
    return ids;
}

std::vector<Accelerator> resourceKeys(const MenuResource& resource) {
    std::vector<Accelerator> keys;
    collectKeys(resource.menu, keys);
    // Keys are compared by their text form, which QKeySequence normalises, so "ctrl+o" and
    // "Ctrl+O" count as the same key.
    std::set<QString> taken;
    for (const Accelerator& k : keys)
        taken.insert(k.key.toString());
    // insert reports false for a key already taken, so a menu entry wins over the accelerator
    // table, and of two table rows with the same key the first wins.
    for (const Accelerator& k : resource.accelerators) {
        if (taken.insert(k.key.toString()).second)
            keys.push_back(k);
    }
    return keys;
}

QString commandStatusText(UINT id) {
    return loadString(id).section(QLatin1Char('\n'), 0, 0);
}

// For "Create a new document\nNew" this gives "New", while commandStatusText gives "Create a new
// document".
QString commandToolTip(UINT id) {
    const QString prompt = loadString(id);
    const qsizetype lf = prompt.indexOf(QLatin1Char('\n'));
    return lf < 0 ? prompt : prompt.mid(lf + 1);
}

void registerCommandIcon(UINT id, const char* themeName, QStyle::StandardPixmap fallback) {
    std::lock_guard lock(registryMutex());
    icons()[id] = IconName{QString::fromLatin1(themeName), fallback};
}

bool hasCommandIcon(UINT id) {
    std::lock_guard lock(registryMutex());
    return icons().count(id) != 0;
}

QIcon commandIcon(UINT id) {
    // The entry is copied out so that the lock is dropped before the calls into Qt's theme and
    // style code.
    IconName name;
    {
        std::lock_guard lock(registryMutex());
        const auto it = icons().find(id);
        if (it == icons().end())
            return QIcon();
        name = it->second;
    }
    if (QIcon::hasThemeIcon(name.theme))
        return QIcon::fromTheme(name.theme);
    // Standard icons come from the widget style, which only a QApplication has; under a plain
    // QCoreApplication or none the result is a null icon.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app ? app->style()->standardIcon(name.fallback) : QIcon();
}
