#pragma once
// CVunResizeDlg: a plain dialog the operator can resize (size grip), for dialogs that hold a list.
#include <QDialog>

class CVunResizeDlg : public QDialog {
public:
    explicit CVunResizeDlg(QWidget* parent = nullptr);
};
