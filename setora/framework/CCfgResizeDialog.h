#pragma once
// Base of the resizable set-up dialogs: the services of CCfgDialog with a size grip.
#include "CCfgDialog.h"

class CCfgResizeDialog : public CCfgDialog {
    Q_OBJECT
public:
    CCfgResizeDialog(UINT templateId, QWidget* parent);
};
