/*
 * Collects the areas and settings for amplitude normalising. DoModal lets trainingEffectStep
 * advance the state and fill m_rectTraining and m_rectEffect from successive picks in m_rect. When
 * the state reaches kNormaliseDialog, the dialog runs and its result becomes kApply or kCancel.
 * The caller then finds the choices in m_nMode and m_nThreshold.
 */
#include "CDlgNormalizeAmp.h"

#include "CTofdView.h"
#include "TofdToolRules.h"

#include "outside/corvat/CUTTofd.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDlgNormalizeAmp::CDlgNormalizeAmp(CTofdView* view) : CToolDialog(IDD, view) {
    m_pView = view;
    setWindowTitle(QStringLiteral("Normalize Amplitude"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pMode = Cfg::makeControl<QComboBox>(this, IDC_MODE);
    // The item order defines m_nMode: 0 is the average, 1 the positive peak, 2 the negative peak
    // and 3 both. CDlgGroove numbers its modes differently, with 0 for both, so the two values are
    // not interchangeable.
    m_pMode->addItems({QStringLiteral("Average"), QStringLiteral("Peak (+ve)"), QStringLiteral("Peak (-ve)"),
                       QStringLiteral("Peak (+/-ve)")});
    m_pMode->setToolTip(QStringLiteral("Select the peak detection mode"));
    form->addRow(QStringLiteral("&Mode"), m_pMode);
    m_editThreshold = Cfg::makeControl<CEditThreshold>(this, IDC_THRESHOLD);
    m_editThreshold->setToolTip(QStringLiteral(
        "Enter the amplitude threshold level to recognise a peak or use the up/down cursor keys"));
    form->addRow(QStringLiteral("&Threshold (%)"),
                 Cfg::editWithSpin(this, m_editThreshold, IDC_THRESHOLD_SPIN));
    layout->addLayout(form);
    addOkCancel(
        layout, [this] { OnOK(); }, [this] { OnCancel(); });
}

BOOL CDlgNormalizeAmp::OnInitDialog() {
    const BOOL result = CToolDialog::OnInitDialog();
    // The mode carries over from the last opening, unlike the threshold.
    m_pMode->setCurrentIndex(m_nMode);
    m_editThreshold->Set(short(20), nullptr);
    return result;
}

void CDlgNormalizeAmp::OnOK() {
    m_nMode = m_pMode->currentIndex();
    short threshold = 0;
    // A refused threshold leaves m_nThreshold unchanged, but the mode has already been stored by
    // then.
    if (!m_editThreshold->Get(&threshold, 1))
        return;
    m_nThreshold = threshold;
    EndTool(1);
}

void CDlgNormalizeAmp::OnCancel() {
    EndTool(2);
}

int CDlgNormalizeAmp::DoModal() {
    if (m_nState == tofdtool::kNormaliseDialog) {
        m_nState = RunDialog() == 1 ? tofdtool::kApply : tofdtool::kCancel;
        return m_nState;
    }
    // Without a view or record the step function is given 0 samples.
    const int samples = (m_pView && m_pView->GetTofdRecord()) ? m_pView->GetTofdRecord()->m_NumSamples : 0;
    const CFloatRect area = m_rect;
    m_nState = tofdtool::trainingEffectStep(2, m_nState, area, m_rectTraining, m_rectEffect, samples,
                                            {&CToolDialog::checkArea, this});
    return m_nState;
}
