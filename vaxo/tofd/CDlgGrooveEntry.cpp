/*
 * Asks for one distance in mm, passed in and out through m_fDistance, which the caller sets before
 * DoModal and reads after it.
 */
#include "CDlgGrooveEntry.h"

#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QFormLayout>
#include <QVBoxLayout>

CDlgGrooveEntry::CDlgGrooveEntry(QWidget* parent) : CCfgDialog(IDD, parent) {
    setWindowTitle(QStringLiteral("Groove"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_editDistance = Cfg::makeControl<CEditFloat>(this, IDC_DISTANCE);
    m_editDistance->setToolTip(QStringLiteral("Enter the known/measured distance in mm"));
    form->addRow(QStringLiteral("&Distance (mm)"), Cfg::editWithSpin(this, m_editDistance, IDC_DISTANCE_SPIN));
    layout->addLayout(form);
    Cfg::addOkCancel(this, layout, [this] { OnDestroy(1); }, [this] { OnDestroy(2); });
}

BOOL CDlgGrooveEntry::OnInitDialog() {
    const BOOL result = CCfgDialog::OnInitDialog();
    m_editDistance->Init(0.0f, 9999.0f, 0.1f, 1.0f, nullptr, "mm");
    if (m_fDistance != 0.0f)
        m_editDistance->Set(m_fDistance);
    else
        m_editDistance->clear();
    m_editDistance->setFocus();
    return result;
}

// Cancel overwrites m_fDistance too, so the caller must look at the result before using the value.
// A field that gives no number yields 0, the same value that OnInitDialog shows as an empty field.
void CDlgGrooveEntry::OnDestroy(int result) {
    float value = 0.0f;
    m_fDistance = m_editDistance->Get(&value, 0) ? value : 0.0f;
    done(result);
}
