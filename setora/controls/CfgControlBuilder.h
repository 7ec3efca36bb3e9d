#pragma once
// Building a page's controls: a new control carrying its identifier, and an edit laid out in one row
// with the spin button that steps it.
#include <QString>
#include <QWidget>

#include <functional>

#include "CfgWindow.h"

class CEditBase;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class SpinButton;

namespace Cfg {

// A new T inside parent, carrying id.
template <class T> T* makeControl(QWidget* parent, int id) {
    auto* c = new T(parent);
    setControlId(c, id);
    return c;
}

// A new T showing text (a button, check box or label) inside parent, carrying id.
template <class T> T* makeControl(const QString& text, QWidget* parent, int id) {
    auto* c = new T(text, parent);
    setControlId(c, id);
    return c;
}

// A push button that never becomes the default button, and a read-only read-out edit, carrying id.
QPushButton* makeButton(const QString& text, QWidget* parent, int id);
QLineEdit* makeReadOut(QWidget* parent, int id);

// A row inside owner holding edit (moved into the row) and a spin button whose buddy it is; the spin
// button carries spinId unless that is 0 and is handed back through spinOut when given.
QWidget* editWithSpin(QWidget* owner, CEditBase* edit, int spinId, SpinButton** spinOut = nullptr);

// A settings page's Apply (12321) and Close (8) buttons at the right end of row, inside owner.
void addApplyClose(QWidget* owner, QBoxLayout* row);

// A dialog's OK (1) and Cancel (2) buttons at the end of layout, inside owner, calling onOk and
// onCancel when pressed (Esc counts as Cancel).
void addOkCancel(QWidget* owner, QBoxLayout* layout, std::function<void()> onOk, std::function<void()> onCancel);

} // namespace Cfg
