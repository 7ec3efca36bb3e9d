/*
 * Alternates between picking an A-scan in the view and shifting it in a dialog. DoModal turns the
 * picked m_rect into m_nAscan, and prepare resets the controls for it. Apply, Undo, OK and the
 * spin control all end in ShiftAscan, which works from the view's m_pBackupData and then has the
 * view show the result. Closing the dialog returns kPick, which leads back to the next pick.
 */
#include "CDlgManualStraighten.h"

#include "CTofdView.h"
#include "TofdToolRules.h"

#include "outside/corvat/CUTTofd.h"
#include "platform/StringTable.h"
#include "setora/controls/CEditShort.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace {

// The numbers repeat ids used by the class: 1031 is IDC_SHIFT, 1086 is IDC_UNDO, 32796 is kPick
// and 32821 is the tool command. A changed id has to be changed here too.
const StringTableRegistrar g_strings{
    {1031, "Enter the number of samples to shift the A-scan or use the up/down cursor keys"},
    {1086, "Undo any manual straightening of this A-scan"},
    {32796, "Select using the mouse/cursor keys the A-scan to manually straighten"},
    {32821, "Shift picked A-scans by whole samples\nStraighten (Manual) (M)"},
};

} // namespace

CDlgManualStraighten::CDlgManualStraighten(CTofdView* view) : CToolDialog(IDD, view), m_processor(view) {
    m_pView = view;
    setWindowTitle(QStringLiteral("Manual Straightening"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pAscan = Cfg::makeControl<QLineEdit>(this, IDC_ASCAN);
    m_pAscan->setReadOnly(true);
    m_pPosition = Cfg::makeControl<QLineEdit>(this, IDC_POSITION);
    m_pPosition->setReadOnly(true);
    grid->addWidget(new QLabel(QStringLiteral("Ascan"), this), 0, 0);
    grid->addWidget(m_pAscan, 0, 1);
    grid->addWidget(m_pPosition, 0, 2);
    m_editShift = Cfg::makeControl<CEditShort>(this, IDC_SHIFT);
    grid->addWidget(new QLabel(QStringLiteral("Shift"), this), 1, 0);
    grid->addWidget(Cfg::editWithSpin(this, m_editShift, IDC_SHIFT_SPIN), 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto* ok = Cfg::makeControl<QPushButton>(QStringLiteral("OK"), this, 1);
    ok->setDefault(true);
    auto* undo = Cfg::makeControl<QPushButton>(QStringLiteral("Undo"), this, IDC_UNDO);
    undo->setAutoDefault(false);
    auto* apply = Cfg::makeControl<QPushButton>(QStringLiteral("Apply"), this, IDC_APPLY);
    apply->setAutoDefault(false);
    apply->hide();
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(undo, &QPushButton::clicked, this, [this] { OnUndo(); });
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(undo);
    buttons->addWidget(apply);
    layout->addLayout(buttons);
}

int CDlgManualStraighten::DoModal() {
    switch (m_nState) {
    case tofdtool::kCancel:
        return m_nState;
    case kPick:
        m_nState = kPicked;
        return m_nState;
    case kPicked: {
        const CUTTofd* t = m_pView ? m_pView->GetTofdRecord() : nullptr;
        const int M = t ? t->m_NumAscans : 1;
        // The pick is limited to existing A-scans: with 200 of them, a left edge of 250 gives 199.
        // Without a record the index is 0.
        m_nAscan = std::clamp(int(m_rect.left), 0, std::max(M - 1, 0));
        // The first opening is prepared by OnInitDialog. Later ones are prepared here, before the
        // dialog runs, so that it shows the newly picked A-scan and not the previous one.
        if (m_bShown)
            prepare();
        m_bShown = true;
        m_nState = RunDialog();
        return m_nState;
    }
    default:
        m_nState = kPick;
        return m_nState;
    }
}

BOOL CDlgManualStraighten::OnInitDialog() {
    const BOOL result = CToolDialog::OnInitDialog();
    prepare();
    return result;
}

void CDlgManualStraighten::prepare() {
    const CUTTofd* t = m_pView ? m_pView->GetTofdRecord() : nullptr;
    const int N = t ? t->m_NumSamples : 1;
    // The limit is at most 100 samples and always shorter than the A-scan: 600 samples allow -100
    // to 100, 51 samples allow -50 to 50, and a single sample allows only 0.
    const short limit = short(std::clamp(N - 1, 0, 100));
    m_editShift->Init(short(-limit), limit, short(10));
    // m_nShift belongs to the current A-scan. Left over from the previous one, it could make
    // ShiftAscan skip an equal shift on the new one.
    m_nShift = 0;
    m_editShift->Set(short(0), nullptr);
    m_pAscan->setText(QString::asprintf("%d", m_nAscan));
    if (m_pView) {
        // The byte array is kept in a variable so that constData() stays valid while the text is
        // formatted.
        const QByteArray unit = m_pView->GetHorzUnitText().toUtf8();
        m_pPosition->setText(QString::asprintf("%1.*f%s", m_pView->GetHorzDecimals(),
                                               double(m_pView->m_Plot.GetRealX(m_nAscan)), unit.constData()));
    }
}

void CDlgManualStraighten::OnApply() {
    short shift = 0;
    if (!m_editShift->Get(&shift, 1))
        return;
    ShiftAscan(shift);
}

void CDlgManualStraighten::OnUndo() {
    m_editShift->Set(short(0), nullptr);
    ShiftAscan(0);
}

void CDlgManualStraighten::OnOK() {
    short shift = 0;
    if (!m_editShift->Get(&shift, 1))
        return;
    // If the spin control has already applied this shift, ShiftAscan returns at once unless it is
    // 0. A shift that fails the check keeps the dialog open.
    ShiftAscan(shift);
    OnCancel();
}

// Nothing is reverted here: a shift already applied stays when the dialog is closed. Undo is the
// way to take it back.
void CDlgManualStraighten::OnCancel() {
    EndTool(kPick);
}

void CDlgManualStraighten::OnVScroll(UINT code, int position, QWidget* control) {
    // The base handler goes first, so that OnApply reads the field after the scroll has been
    // handled.
    CToolDialog::OnVScroll(code, position, control);
    OnApply();
}

void CDlgManualStraighten::ShiftAscan(int shift) {
    // A shift of 0 always puts the copy back, whatever was applied before.
    if (shift == m_nShift && shift != 0)
        return;
    if (!m_pView || !m_pView->m_pBackupData)
        return;
    // Stored only once the backup is known to exist, so a refused call does not pass for an
    // applied one. Shifts do not add up: 3 followed by 5 leaves the A-scan shifted by 5, not 8.
    m_nShift = shift;
    {
        // The inner block releases the lock before the view is asked to show the samples.
        std::lock_guard<std::recursive_mutex> lock(m_pView->m_Lock);
        m_processor.ShiftLine(shift, m_nAscan, m_pView->m_pBackupData);
    }
    m_pView->ShowProcessedSamples();
}
