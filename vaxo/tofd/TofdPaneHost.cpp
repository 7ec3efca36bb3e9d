/*
 * Finds a window's pane-host interface by dynamic cast, null if absent.
 */
#include "TofdPaneHost.h"

#include <QWidget>

TofdPaneHost* TofdPaneHost::Of(QWidget* window) {
    return dynamic_cast<TofdPaneHost*>(window);
}
