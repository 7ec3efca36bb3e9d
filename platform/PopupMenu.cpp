/*
 * Answers a menu with the id of the command chosen. The installed responder decides if there is
 * one; otherwise a QMenu is built recursively from the table and run until the operator picks an
 * entry or dismisses it.
 */
#include "PopupMenu.h"

#include <QApplication>
#include <QMenu>

#include <cstdio>
#include <mutex>

namespace {

std::mutex g_mutex;
PopupMenuResponder g_responder;

void addEntries(QMenu* menu, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (!item.children.empty()) {
            addEntries(menu->addMenu(item.text), item.children);
        } else if (item.id == 0) {
            menu->addSeparator();
        } else {
            // The text after a tab is dropped, so "Open\tCtrl+O" shows as "Open".
            QAction* action = menu->addAction(item.text.section(QLatin1Char('\t'), 0, 0));
            action->setData(item.id);
        }
    }
}

} // namespace

UINT trackPopupMenu(const MenuItem& menu, const QPoint& globalPos, QWidget* parent) {
    PopupMenuResponder responder;
    {
        std::lock_guard lock(g_mutex);
        // Copied under the lock and called after it is released, so a responder may itself install
        // another without deadlock.
        responder = g_responder;
    }
    if (responder)
        return responder(menu);
    if (qEnvironmentVariableIntValue("VAXO_NONINTERACTIVE") != 0 ||
        !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        fprintf(stderr, "[pop-up menu] %s -> dismissed\n", qPrintable(menu.text));
        fflush(stderr);
        return 0;
    }
    QMenu popup(parent);
    addEntries(&popup, menu.children);
    QAction* chosen = popup.exec(globalPos);
    return chosen ? chosen->data().toUInt() : 0;
}

void setPopupMenuResponder(PopupMenuResponder responder) {
    std::lock_guard lock(g_mutex);
    g_responder = std::move(responder);
}
