/*
 * Passes the parent to QDialog and turns on the size grip.
 */
#include "CVunResizeDlg.h"

CVunResizeDlg::CVunResizeDlg(QWidget* parent) : QDialog(parent) {
    setSizeGripEnabled(true);
}
