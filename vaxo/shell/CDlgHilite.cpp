/*
 * Lets the user edit two depths in spin boxes and passes the pair to a callback whenever Apply is
 * clicked. The constructor builds both fields through one helper and wires the buttons: OK and
 * Cancel end the dialog with their result codes, while Apply leaves it open.
 */
#include "CDlgHilite.h"

#include "platform/MessageBox.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

namespace {
QDoubleSpinBox* depthBox(QWidget* parent, float value, UINT id) {
    auto* box = new QDoubleSpinBox(parent);
    // The range must be set before the value: a new QDoubleSpinBox stops at 99.99, so a depth of
    // 250 set first would be cut to 99.99.
    box->setRange(0.0, 100000.0);
    box->setDecimals(2);
    box->setValue(double(value));
    Cfg::setControlId(box, id);
    return box;
}
} // namespace

CDlgHilite::CDlgHilite(QWidget* parent, float lower, float upper) : CCfgDialog(IDD, parent) {
    setWindowTitle(QStringLiteral("Highlight"));
    m_lower = depthBox(this, lower, IDC_LOWER);
    m_upper = depthBox(this, upper, IDC_UPPER);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Ok), Cfg::IdOk);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Cancel), Cfg::IdCancel);
    Cfg::setControlId(buttons->button(QDialogButtonBox::Apply), IDC_APPLY);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { done(IDOK); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { done(IDCANCEL); });
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &CDlgHilite::OnApply);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Lower"), m_lower);
    form->addRow(QStringLiteral("Upper"), m_upper);
    form->addRow(buttons);
}

float CDlgHilite::GetLower() const {
    return float(m_lower->value());
}

float CDlgHilite::GetUpper() const {
    return float(m_upper->value());
}

void CDlgHilite::OnApply() {
    // The callback is optional, and calling an empty std::function would throw.
    if (onApply)
        onApply(GetLower(), GetUpper());
}
