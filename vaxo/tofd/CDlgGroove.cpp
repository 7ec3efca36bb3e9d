/*
 * Runs the groove tool as a state machine that its caller steps through DoModal, where the
 * returned state says what comes next. Until m_bParametersDone is set, DoModal and NextStep hand
 * over to the embedded m_dlg2of4. After that m_rect supplies the two corners of m_rectSearch, and
 * the tool's own dialog runs last. Mode and level go from the profile into the controls and back
 * again when the dialog closes.
 */
#include "CDlgGroove.h"

#include "CTofdView.h"
#include "TofdToolRules.h"

#include "platform/Profile.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("Groove");
}

CDlgGroove::CDlgGroove(CTofdView* view) : CToolDialog(IDD, view), m_dlg2of4(view, int(kCommand)) {
    m_pView = view;
    setWindowTitle(QStringLiteral("Groove"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pMode = Cfg::makeControl<QComboBox>(this, IDC_MODE);
    m_pMode->addItems({QStringLiteral("Peaks (+/-ve)"), QStringLiteral("Peak (+ve)"), QStringLiteral("Peak (-ve)")});
    m_pMode->setToolTip(QStringLiteral("Select the peak detection mode"));
    form->addRow(QStringLiteral("&Mode"), m_pMode);
    m_editThreshold = Cfg::makeControl<CEditThreshold>(this, IDC_THRESHOLD);
    m_editThreshold->setToolTip(QStringLiteral("Enter the peak detector threshold level in %FSH"));
    form->addRow(QStringLiteral("&Threshold (%)"), Cfg::editWithSpin(this, m_editThreshold, IDC_THRESHOLD_SPIN));
    layout->addLayout(form);
    auto* hidden = Cfg::makeControl<QPushButton>(QStringLiteral("Groove"), this, kParametersDone);
    hidden->hide();
    Cfg::addOkCancel(this, layout, [this] { OnOK(); }, [this] { OnDestroy(2); });
}

CDlgGroove::~CDlgGroove() = default;

int CDlgGroove::DoModal() {
    if (m_nState == tofdtool::kCancel)
        return m_nState;
    if (!m_bParametersDone) {
        int r = m_dlg2of4.DoModal();
        // The embedded tool's kApply is not passed on, because this tool returns kApply when its
        // own dialog is accepted. kParametersDone goes out instead; no case below matches it, so
        // the next call falls to default and starts the area pick.
        if (r == tofdtool::kApply) {
            m_bParametersDone = true;
            r = kParametersDone;
        }
        m_nState = r;
        return m_nState;
    }
    switch (m_nState) {
    case kAreaFirst:
        m_rectSearch = m_rect;
        m_nState = kAreaSecond;
        break;
    case kAreaSecond:
        // The left and top of the second pick are the opposite corner, and NormalizeRect allows
        // for corners picked in either order: (50, 200) then (10, 80) gives left 10, top 80, right
        // 50, bottom 200.
        m_rectSearch.right = m_rect.left;
        m_rectSearch.bottom = m_rect.top;
        m_rectSearch.NormalizeRect();
        if (CheckAreaSize(&m_rectSearch, 0, 0))
            m_nState = int(IDD);
        break;
    case int(IDD):
        m_nState = RunDialog() == 1 ? tofdtool::kApply : tofdtool::kCancel;
        break;
    default:
        m_nState = kAreaFirst;
        break;
    }
    return m_nState;
}

void CDlgGroove::NextStep() {
    if (!m_bParametersDone) {
        // The parameter stage's time picks go through the embedded tool.
        m_dlg2of4.m_rect = m_rect;
        if (m_nState == tofdtool::kCancel)
            m_dlg2of4.m_nState = tofdtool::kCancel;
        m_dlg2of4.NextStep();
        return;
    }
    CToolDialog::NextStep();
}

BOOL CDlgGroove::OnInitDialog() {
    const BOOL result = CToolDialog::OnInitDialog();
    // The value becomes a combo box index, so a stored 7 is brought down to 2.
    m_nMode = std::clamp(Profile::getInt(kSection, QStringLiteral("PeakMode"), 0), 0, 2);
    m_nLevel = int16_t(Profile::getInt(kSection, QStringLiteral("Level"), 10));
    m_pMode->setCurrentIndex(m_nMode);
    m_editThreshold->Set(short(m_nLevel), nullptr);
    return result;
}

void CDlgGroove::OnOK() {
    m_nMode = m_pMode->currentIndex();
    short level = 0;
    if (!m_editThreshold->Get(&level, 1))
        return;
    m_nLevel = level;
    OnDestroy(1);
}

// Cancel comes through here as well, so mode and level are stored whichever of the two buttons
// closes the dialog. A threshold that cannot be read leaves m_nLevel as it was.
void CDlgGroove::OnDestroy(int result) {
    m_nMode = m_pMode->currentIndex();
    Profile::writeInt(kSection, QStringLiteral("PeakMode"), m_nMode);
    short level = 0;
    if (m_editThreshold->Get(&level, 0))
        m_nLevel = level;
    Profile::writeInt(kSection, QStringLiteral("Level"), m_nLevel);
    EndTool(result);
}
