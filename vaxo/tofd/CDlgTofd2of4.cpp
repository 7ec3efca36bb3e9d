#include "CDlgTofd2of4.h"

#include "CTofdView.h"
#include "TofdSolverRules.h"
#include "TofdToolRules.h"

#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcStatusBar.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const StringTableRegistrar g_strings{
    {62465, "Select lateral wave sample/time using mouse/cursor keys (Zoom in/out using +/- keys)"},
    {62466, "Select backwall sample/time using mouse/cursor keys (Zoom in/out using +/- keys)"},
    {62487, "Insufficent Parameters!\n\nPlease specify at least 2 of the first 4 fields"},
    {62488, "Backwall must be greater then Lateral Wave!"},
    {62489, "Lateral Wave must be greater than Probe Delay"},
    {1027, "Enter the sample time (\xC2\xB5s) of the lateral wave signal or click [Cursor] to select using "
           "mouse/cursor keys"},
    {1028, "Enter the sample time (\xC2\xB5s) of the backwall signal or click [Cursor] to select using "
           "mouse/cursor keys"},
    {1026, "Enter the probe delay in Microseconds (\xC2\xB5s)"},
    {1024, "Enter the compression-wave material velocity in m/s"},
    {1013, "Check this field for parallel scans i.e. B-scan (direction of scan is parallel to the ultrasonic "
           "beam)"},
    {1007, "Click to use the mouse/cursor keys for selecting the lateral wave signal"},
    {1009, "Click to use the mouse/cursor keys for selecting the backwall signal"},
};

const QString kMicro = QStringLiteral("\u00B5s");

} // namespace

CDlgTofd2of4::CDlgTofd2of4(CTofdView* view, int command) : CToolDialog(IDD, view), m_nCommand(command) {
    m_pView = view;
    setWindowTitle(QStringLiteral("TOFD"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString& label, CEditFloat*& edit, int id, int spinId, const QString& unit,
                      int cursorId) {
        edit = Cfg::makeControl<CEditFloat>(this, id);
        auto* text = new QLabel(label, this);
        text->setBuddy(edit);
        grid->addWidget(text, row, 0);
        grid->addWidget(Cfg::editWithSpin(this, edit, spinId), row, 1);
        grid->addWidget(new QLabel(unit, this), row, 2);
        if (cursorId) {
            auto* button = Cfg::makeControl<QPushButton>(QStringLiteral("Cursor"), this, cursorId);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, cursorId] { cursorButton(cursorId); });
            grid->addWidget(button, row, 3);
        }
        ++row;
    };
    addRow(QStringLiteral("&Lateral Wave Time"), m_editLateral, IDC_LATERAL, IDC_LATERAL_SPIN, kMicro,
           IDC_LATERAL_CURSOR);
    addRow(QStringLiteral("&Backwall Time"), m_editBackwall, IDC_BACKWALL, IDC_BACKWALL_SPIN, kMicro,
           IDC_BACKWALL_CURSOR);
    addRow(QStringLiteral("Probe &Delay"), m_editDelay, IDC_DELAY, IDC_DELAY_SPIN, kMicro, 0);
    addRow(QStringLiteral("Compression &Velocity"), m_editVelocity, IDC_VELOCITY, IDC_VELOCITY_SPIN,
           QStringLiteral("m/s"), 0);
    m_pParallel = Cfg::makeControl<QCheckBox>(QStringLiteral("Parallel"), this, IDC_PARALLEL);
    grid->addWidget(m_pParallel, row, 1);
    layout->addLayout(grid);
    addOkCancel(
        layout, [this] { OnOK(); }, [this] { OnCancel(); });
    initEdits();
}

CDlgTofd2of4::~CDlgTofd2of4() = default;

CUTTofd* CDlgTofd2of4::GetRecord() const {
    if (m_pView && m_pView->GetTofdRecord())
        return m_pView->GetTofdRecord();
    return m_pRecord;
}

UINT CDlgTofd2of4::Solve(CUTTofd& tofd, uint8_t* mask) {
    return tofdsolve::solve(tofd, mask);
}
UINT CDlgTofd2of4::SolveVelocity(CUTTofd& tofd) {
    return tofdsolve::solveVelocity(tofd);
}
UINT CDlgTofd2of4::SolveProbeDelay(CUTTofd& tofd) {
    return tofdsolve::solveProbeDelay(tofd);
}
UINT CDlgTofd2of4::SolveLateralTime(CUTTofd& tofd) {
    return tofdsolve::solveLateralTime(tofd);
}
UINT CDlgTofd2of4::SolveBackwallTime(CUTTofd& tofd) {
    return tofdsolve::solveBackwallTime(tofd);
}

float CDlgTofd2of4::TimeToDepth(int sample) const {
    const CUTTofd* t = GetRecord();
    return t ? tofdsolve::timeToDepth(*t, sample) : 0.0f;
}

int CDlgTofd2of4::DoModal() {
    if (m_nState == tofdtool::kCancel)
        return tofdtool::kCancel;
    // The dialog initialises once; every later opening takes the picked time and the record anew.
    if (m_bShown)
        prepare();
    m_bShown = true;
    return RunDialog();
}

void CDlgTofd2of4::NextStep() {
    if (m_pView) {
        if (m_nState != 0)
            postMessage(m_pView, WM_COMMAND, WPARAM(m_nCommand), 0);
        return;
    }
    CToolDialog::NextStep();
}

void CDlgTofd2of4::initEdits() {
    m_editLateral->Init(0.0f, 10000.0f, 1.0f, 25.0f);
    m_editLateral->SetDP(4);
    m_editBackwall->Init(0.0f, 10000.0f, 1.0f, 25.0f);
    m_editBackwall->SetDP(4);
    m_editDelay->Init(0.0f, 1000.0f, 0.1f, 10.0f);
    m_editDelay->SetDP(4);
    m_editVelocity->Init(0.0f, 10000.0f, 1.0f, 50.0f);
}

BOOL CDlgTofd2of4::OnInitDialog() {
    const BOOL result = CToolDialog::OnInitDialog();
    initEdits();
    prepare();
    return result;
}

void CDlgTofd2of4::prepare() {
    CUTTofd* t = GetRecord();
    if (m_nState != 0 && t) {
        // Reopening after a pick on the B-scan: the time of the picked row (the cell's whole row) is
        // stored.
        const float row = std::floor(m_rect.top);
        const float time = m_pView
                               ? m_pView->SampleToTime(row)
                               : row / (t->m_DigFreq != 0.0f ? t->m_DigFreq : 1.0f) + t->m_FirstSampleTime;
        if (m_nState == IDC_LATERAL_CURSOR)
            t->m_LateralWaveTime = time;
        else if (m_nState == IDC_BACKWALL_CURSOR)
            t->m_BackWallTime = time;
    }
    m_nState = 0;
    LoadFromTofd();
    if (m_nFocusID != 0)
        if (QWidget* w = GetDlgItem(UINT(m_nFocusID)))
            w->setFocus();
}

void CDlgTofd2of4::LoadFromTofd() {
    const CUTTofd* t = GetRecord();
    if (!t)
        return;
    m_editLateral->Set(t->m_LateralWaveTime);
    m_editBackwall->Set(t->m_BackWallTime);
    m_editDelay->Set(t->m_ProbeDelay);
    m_editVelocity->Set(t->m_Velocity);
    m_bParallel = t->m_Parallel != 0 ? TRUE : FALSE;
    m_pParallel->setChecked(m_bParallel != FALSE);
}

BOOL CDlgTofd2of4::SaveToTofd() {
    CUTTofd* t = GetRecord();
    if (!t)
        return FALSE;
    m_bParallel = m_pParallel->isChecked() ? TRUE : FALSE;
    float lateral = 0, backwall = 0, delay = 0, velocity = 0;
    if (!m_editLateral->Get(&lateral, 1) || !m_editBackwall->Get(&backwall, 1) ||
        !m_editDelay->Get(&delay, 1) || !m_editVelocity->Get(&velocity, 1))
        return FALSE;
    t->m_LateralWaveTime = lateral;
    t->m_BackWallTime = backwall;
    t->m_ProbeDelay = delay;
    t->m_Velocity = velocity;
    t->m_Parallel = m_bParallel ? 1 : 0;
    return TRUE;
}

void CDlgTofd2of4::cursorButton(int id) {
    if (!SaveToTofd())
        return;
    m_nState = id;
    EndTool(id);
    CMfcStatusBar::SetStatusBarText(id == IDC_LATERAL_CURSOR ? IDS_PICK_LATERAL : IDS_PICK_BACKWALL);
}

void CDlgTofd2of4::OnLateralCursor() {
    cursorButton(IDC_LATERAL_CURSOR);
}

void CDlgTofd2of4::OnBackwallCursor() {
    cursorButton(IDC_BACKWALL_CURSOR);
}

void CDlgTofd2of4::OnOK() {
    m_bParallel = m_pParallel->isChecked() ? TRUE : FALSE;
    // Enter in an empty time field starts the pick of that time.
    QWidget* focus = QApplication::focusWidget();
    for (auto [edit, id] :
         {std::pair{m_editBackwall, IDC_BACKWALL_CURSOR}, std::pair{m_editLateral, IDC_LATERAL_CURSOR}}) {
        if (focus == edit && edit->text().trimmed().isEmpty()) {
            edit->setText(QStringLiteral("0"));
            cursorButton(id);
            return;
        }
    }
    if (!SaveToTofd())
        return;
    CUTTofd* t = GetRecord();
    uint8_t mask = 0;
    const UINT error = Solve(*t, &mask);
    LoadFromTofd();
    if (error != 0) {
        messageBox(error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Two or three values given: the others are shown for review and the next OK closes.
    if (mask == 0xF)
        EndTool(1);
}

void CDlgTofd2of4::OnCancel() {
    EndTool(tofdtool::kCancel);
}
