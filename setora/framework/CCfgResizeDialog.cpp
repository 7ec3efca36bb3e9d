/*
 * Passes the template and parent to CCfgDialog, then shows a size grip.
 */
#include "CCfgResizeDialog.h"

CCfgResizeDialog::CCfgResizeDialog(UINT templateId, QWidget* parent) : CCfgDialog(templateId, parent) {
    setSizeGripEnabled(true);
}
