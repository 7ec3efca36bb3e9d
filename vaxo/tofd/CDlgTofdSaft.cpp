/*
 * Takes a TOFD scan through SAFT focusing as a state machine: the parameter tool first, then the
 * dialog with detours for cursor picks, then Process. DoModal and NextStep hand their work to
 * m_dlg2of4 until its state is kApply; from then on m_nState decides the step. Dialog values are
 * kept in members, so the dialog can close for a pick and come back with them. Process focuses a
 * private copy on a worker thread while the calling thread shows progress, and overwrites the
 * record after success.
 */
#include "CDlgTofdSaft.h"

#include "CTofdView.h"
#include "TofdToolRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/widgora/CMfcProgressWnd.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "setora/controls/CEditFloat.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/framework/CCfgMainFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <thread>

namespace {

const StringTableRegistrar g_strings{
    {1071,
     "Enter number of A-scans equal to width of half-parabola (i.e. one wing) or click [Cursor] to select "
     "using mouse/cursor keys"},
    {1073, "Enter normalisation factor to apply to all output values (default of 1 means no enhancement "
           "reduction)"},
    {1074,
     "Enter the time (\xC2\xB5s) of last sample to apply SAFT processing or click [Cursor] to select using "
     "mouse/cursor keys"},
    {1076, "Select a subtraction mode - use if the mean sample level is not zero i.e. DC offset in the data"},
    {1077,
     "Select displacement i.e. number of A-scans equivalent to the width of half-parabola (one wing) using "
     "mouse/cursor keys"},
    {1079, "Select time (\xC2\xB5s) of last sample to apply SAFT processing using mouse/cursor keys"},
    {1083, "SAFT - Select the top-left of the subtract area (Zoom in/out using +/- keys)"},
    {1084, "SAFT - Select the bottom-right of the subtract area (Zoom in/out using +/- keys)"},
    {62467,
     "Displacement - Select A-scan at centre of parabola (of a point reflector) using mouse/cursor keys"},
    {62468, "Displacement - Select A-scan at end of parabola (i.e. select half parabola or one wing) using "
            "mouse/cursor keys"},
    {62469,
     "Select SAFT processing cut-off sample/time using mouse/cursor keys (Zoom in/out using +/- keys)"},
    {32899, "Focus the B-scan with a synthetic aperture\nSAFT"},
};

} // namespace

CDlgTofdSaft::CDlgTofdSaft(CTofdView* view) : CToolDialog(IDD, view), m_dlg2of4(view, int(ID_SAFT)) {
    m_pView = view;
    setWindowTitle(QStringLiteral("SAFT"));
    // The default cut-off is the last sample index, so 512 samples give 511; without a record it
    // is 0 rather than -1.
    m_nCutoff = std::max(samples() - 1, 0);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // The edit is passed as a reference to the member pointer, so the call fills the member. A
    // cursorId of 0 makes a row without a Cursor button.
    auto addRow = [&](const QString& label, CEditFloat*& edit, int id, int spinId, int cursorId) {
        edit = Cfg::makeControl<CEditFloat>(this, id);
        auto* text = new QLabel(label, this);
        text->setBuddy(edit);
        grid->addWidget(text, row, 0);
        grid->addWidget(Cfg::editWithSpin(this, edit, spinId), row, 1);
        if (cursorId) {
            auto* button = Cfg::makeControl<QPushButton>(QStringLiteral("Cursor"), this, cursorId);
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, cursorId] { cursorButton(cursorId); });
            grid->addWidget(button, row, 2);
        }
        ++row;
    };
    addRow(QStringLiteral("Displacement\n(\u00BD parabola width)"), m_editDisplacement, IDC_DISPLACEMENT,
           IDC_DISPLACEMENT_SPIN, IDC_DISPLACEMENT_CURSOR);
    addRow(QStringLiteral("Normalization"), m_editNormalise, IDC_NORMALISE, IDC_NORMALISE_SPIN, 0);
    addRow(QStringLiteral("Cut-off sample"), m_editCutoff, IDC_CUTOFF, IDC_CUTOFF_SPIN, IDC_CUTOFF_CURSOR);
    m_pSubtract = Cfg::makeControl<QComboBox>(this, IDC_SUBTRACT);
    m_pSubtract->addItems({QStringLiteral("None"), QStringLiteral("Average"), QStringLiteral("Mean")});
    grid->addWidget(new QLabel(QStringLiteral("Subtract Mode"), this), row, 0);
    grid->addWidget(m_pSubtract, row, 1);
    layout->addLayout(grid);
    // Buttons the dialog carries without handlers.
    for (auto [text, id] : {std::pair{"SAFT", 1080}, std::pair{"Disp2", 1081}, std::pair{"DispEnd", 1082}}) {
        auto* hidden = Cfg::makeControl<QPushButton>(QString::fromLatin1(text), this, id);
        hidden->setAutoDefault(false);
        hidden->hide();
    }
    addOkCancel(
        layout, [this] { OnOK(); }, [this] { OnCancel(); });
    initEdits();
}

CDlgTofdSaft::~CDlgTofdSaft() = default;

CUTTofd* CDlgTofdSaft::record() const {
    return m_pView ? m_pView->GetTofdRecord() : nullptr;
}

int CDlgTofdSaft::ascans() const {
    const CUTTofd* t = record();
    return t ? t->m_NumAscans : 0;
}

int CDlgTofdSaft::samples() const {
    const CUTTofd* t = record();
    return t ? t->m_NumSamples : 0;
}

// The displacement is one wing of the parabola, so its limit is half the A-scans: 201 A-scans give
// 100 by integer division. The cut-off limit is the last sample index.
void CDlgTofdSaft::initEdits() {
    m_editDisplacement->Init(0.0f, float(ascans() / 2), 1.0f, 10.0f);
    m_editDisplacement->SetDP(0);
    m_editNormalise->Init(0.0f, 10.0f, 1.0f, 1.0f);
    m_editNormalise->SetDP(3);
    m_editCutoff->Init(0.0f, float(std::max(samples() - 1, 0)), 1.0f, 25.0f);
    m_editCutoff->SetDP(0);
}

// Each call does one step and returns the new state. A displacement pick goes 1077, 1081, 1082 and
// then back to the dialog; a subtraction area goes 1083, 1084, 1085 and then into Process without
// the dialog.
int CDlgTofdSaft::DoModal() {
    if (m_dlg2of4.m_nState != tofdtool::kApply) {
        // A cancelled time pick that the view returned to state 0 reopens the parameter dialog.
        if (m_nState == 0 && m_dlg2of4.m_nState == tofdtool::kCancel)
            m_dlg2of4.m_nState = 0;
        int r = m_dlg2of4.DoModal();
        if (r == tofdtool::kApply) {
            m_dlg2of4.m_nState = tofdtool::kApply;
            // kApply is also the code with which this tool finishes, so the embedded tool's
            // success is passed on as kParametersDone. The next call finds no case for that state
            // and opens the SAFT dialog.
            r = kParametersDone;
        }
        m_nState = r;
        return m_nState;
    }
    switch (m_nState) {
    case kDisplacementEnd:
        m_nState = kDisplacementDone;
        return m_nState;
    case tofdtool::kCancel:
        return m_nState;
    case IDC_DISPLACEMENT_CURSOR:
        m_nState = kDisplacementEnd;
        return m_nState;
    case kSubtractFirst:
        m_nState = kSubtractSecond;
        return m_nState;
    case kSubtractSecond:
        m_nState = kSubtractDone;
        return m_nState;
    case kSubtractDone:
        // Does the run that OnOK put off when it sent the user to pick the area.
        if (Process()) {
            m_nState = tofdtool::kApply;
            return m_nState;
        }
        m_nState = 0; // a failed run returns to the dialog
        break;
    default:
        break;
    }
    // From the second run on, the picked cut-off and the fields are brought up to date here; on
    // the first run OnInitDialog does it. This must come before RunDialog, whose result overwrites
    // the state that prepare() reads.
    if (m_bShown)
        prepare();
    m_bShown = true;
    m_nState = RunDialog();
    return m_nState;
}

// During the parameter phase the picked rectangle and a cancel are copied into the embedded tool
// before its step, and its state is copied back afterwards, so that both tools agree on where they
// are.
void CDlgTofdSaft::NextStep() {
    if (m_dlg2of4.m_nState != tofdtool::kApply) {
        m_dlg2of4.m_rect = m_rect;
        if (m_nState == tofdtool::kCancel)
            m_dlg2of4.m_nState = tofdtool::kCancel;
        m_dlg2of4.NextStep();
        m_nState = m_dlg2of4.m_nState;
        return;
    }
    CToolDialog::NextStep();
}

BOOL CDlgTofdSaft::OnInitDialog() {
    const BOOL result = CToolDialog::OnInitDialog();
    // Repeats the constructor's call so that the ranges fit the record as it is when the dialog
    // opens.
    initEdits();
    prepare();
    return result;
}

void CDlgTofdSaft::prepare() {
    // The state still tells here that a cut-off pick has just ended, so this test must precede the
    // reset to 0. A position between two samples is rounded up to the later one before it is
    // clamped.
    if (m_nState == IDC_CUTOFF_CURSOR)
        m_nCutoff = tofdsaft::clampCutoff(std::ceil(m_rect.top), std::max(samples() - 1, 0));
    m_nState = 0;
    UpdateFields();
    if (m_nFocusID != 0)
        if (QWidget* w = GetDlgItem(UINT(m_nFocusID)))
            w->setFocus();
}

void CDlgTofdSaft::UpdateFields() {
    m_editCutoff->Set(float(m_nCutoff));
    m_editNormalise->Set(m_fNormalise);
    m_editDisplacement->Set(float(m_nDisplacement));
    m_pSubtract->setCurrentIndex(std::clamp(m_nSubtractMode, 0, 2));
}

// The three numbers go into locals first, so a rejected field leaves the numeric members as they
// were; the subtract mode has been stored by then. Displacement and cut-off pass through the
// tofdsaft rules, so the members can differ from the typed values.
BOOL CDlgTofdSaft::ReadFields() {
    m_nSubtractMode = m_pSubtract->currentIndex();
    float displacement = 0, factor = 0, cutoff = 0;
    if (!m_editDisplacement->Get(&displacement, 1) || !m_editNormalise->Get(&factor, 1) ||
        !m_editCutoff->Get(&cutoff, 1))
        return FALSE;
    m_nDisplacement = tofdsaft::oddDisplacement(displacement, ascans());
    m_fNormalise = factor;
    m_nCutoff = tofdsaft::clampCutoff(cutoff, std::max(samples() - 1, 0));
    return TRUE;
}

void CDlgTofdSaft::cursorButton(int id) {
    // The fields are stored before the dialog closes for the pick, otherwise prepare() would later
    // put older values back over the typed ones. A rejected field keeps the dialog open.
    if (!ReadFields())
        return;
    m_nState = id;
    EndTool(id);
}

void CDlgTofdSaft::OnDisplacementCursor() {
    cursorButton(IDC_DISPLACEMENT_CURSOR);
}

void CDlgTofdSaft::OnCutoffCursor() {
    cursorButton(IDC_CUTOFF_CURSOR);
}

void CDlgTofdSaft::OnOK() {
    m_nSubtractMode = m_pSubtract->currentIndex();
    // An empty cut-off or displacement is a request to pick it: the field gets "0" so that it can
    // be read, then OK acts like its Cursor button. The user presses OK again after the pick.
    if (m_editCutoff->text().trimmed().isEmpty()) {
        m_editCutoff->setText(QStringLiteral("0"));
        cursorButton(IDC_CUTOFF_CURSOR);
        return;
    }
    if (m_editDisplacement->text().trimmed().isEmpty()) {
        m_editDisplacement->setText(QStringLiteral("0"));
        cursorButton(IDC_DISPLACEMENT_CURSOR);
        return;
    }
    if (!ReadFields())
        return;
    const CRect& a = m_rectSubtract;
    // An all-zero rectangle means that no area has been picked yet. Once one is set, a later OK
    // goes straight to the run with the same area.
    if (m_nSubtractMode != 0 && a.left == 0 && a.top == 0 && a.right == 0 && a.bottom == 0) {
        m_nState = kSubtractFirst;
        EndTool(kSubtractFirst);
        return;
    }
    // A failed or cancelled run leaves the dialog open with its values for another try.
    if (Process())
        EndTool(tofdtool::kApply);
}

void CDlgTofdSaft::OnCancel() {
    EndTool(tofdtool::kCancel);
}

tofdsaft::Geometry CDlgTofdSaft::GeometryOf(const CUTTofd& t) {
    tofdsaft::Geometry g;
    g.freq = t.m_DigFreq;
    g.firstSampleTime = t.m_FirstSampleTime;
    g.probeDelay = t.m_ProbeDelay;
    g.velocity = t.m_Velocity;
    g.separation = t.m_ProbeSeparation;
    g.parallel = t.m_Parallel != 0;
    g.scanStep = t.m_ScanStep;
    return g;
}

// Works in four stages: copy the samples, subtract the offset from the copy, focus it on a worker
// thread into a second buffer, and copy that buffer to the record. Returning early at any stage
// before the last leaves the record's samples unchanged.
BOOL CDlgTofdSaft::Process() {
    CUTTofd* t = record();
    if (!t || !t->m_pData || t->m_NumAscans < 1 || t->m_NumSamples < 1)
        return FALSE;
    const int M = t->m_NumAscans, N = t->m_NumSamples;
    // The factors are widened before multiplying: 50000 A-scans of 50000 samples make 2.5 billion
    // bytes, more than a 32-bit int holds.
    const size_t bytes = size_t(M) * size_t(N);
    CRect area;
    if (m_nSubtractMode != 0) {
        area = m_rectSubtract;
        // The corners may have been picked in any order, so they are sorted before clamping. Left
        // and right are A-scans, top and bottom are samples, and the limits are inclusive: with
        // 100 A-scans a right edge of 120 becomes 99.
        area.NormalizeRect();
        area.left = std::max<int>(area.left, 0);
        area.top = std::max<int>(area.top, 0);
        area.right = std::min<int>(area.right, M - 1);
        area.bottom = std::min<int>(area.bottom, N - 1);
    }
    // The subtraction works on a copy that the focusing reads: the record changes only at the end.
    std::unique_ptr<int8_t[]> copy(new (std::nothrow) int8_t[bytes]);
    // The nothrow form gives null on failure instead of throwing, which the check below turns into
    // a message.
    std::unique_ptr<int8_t[]> result(new (std::nothrow) int8_t[bytes]);
    if (!copy || !result) {
        messageBox(QStringLiteral("Out of Memory"), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    std::memcpy(copy.get(), t->m_pData, bytes);
    tofdsaft::Scan scan{copy.get(), N, M};
    if (m_nSubtractMode == 1 &&
        !tofdsaft::subtractAverage(scan, area.left, area.top, area.right, area.bottom))
        return FALSE;
    if (m_nSubtractMode == 2 && !tofdsaft::subtractMean(scan, area.left, area.top, area.right, area.bottom))
        return FALSE;

    tofdsaft::Geometry g = GeometryOf(*t);
    // The step size of the scan's fast axis takes precedence; the record's own step from
    // GeometryOf stays when there is no view, context or axis.
    if (CUTContext* context = m_pView ? m_pView->GetContext() : nullptr) {
        UTFn11* info = context->GetScanInfo();
        if (const CUTScanAxis* axis = info ? info->GetAxis(info->GetFastAxisNumber()) : nullptr)
            g.scanStep = axis->GetStepSize();
    }
    // These two are shared between the threads: this thread sets cancel, and the worker reports
    // finished work in done. They have to be atomic because both sides use them during the run.
    std::atomic<bool> cancel{false};
    std::atomic<int> done{0};
    tofdsaft::Options run;
    run.displacement = m_nDisplacement;
    run.cutoff = m_nCutoff;
    run.factor = m_fNormalise;
    run.threads = m_nThreads;
    run.cancel = &cancel;
    run.done = &done;

    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    // RemoveProgress below is the counterpart. The switch with its early returns comes after it,
    // so a failed or cancelled run removes the bar too.
    if (frame)
        frame->AddProgress(M);
    CMfcProgressWnd progress;
    progress.GoModal(m_pView ? m_pView->window() : nullptr, 0, M,
                     QStringLiteral("SAFT processing: %d%% Complete"), QStringLiteral("SAFT"));
    // The launch policy matters: a deferred task would never report ready to wait_for, and the
    // loop below would not end. The lambda holds references to locals, so the worker must finish
    // before this method returns.
    std::future<tofdsaft::Result> worker =
        std::async(std::launch::async, [&] { return tofdsaft::process(scan, g, run, result.get()); });
    int shown = 0;
    // Wakes every 20 ms at the latest to update the progress and handle window messages, which is
    // what lets the Cancel button respond.
    while (worker.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        const int now = done.load();
        // The frame's bar moves in single steps, so it is caught up: with 3 shown and 7 done it
        // gets four steps. The progress window takes the absolute position instead.
        for (; shown < now; ++shown)
            if (frame)
                frame->StepProgress();
        progress.SetPos(now);
        progress.PeekAndPump();
        if (progress.Cancelled())
            cancel = true;
    }
    const tofdsaft::Result r = worker.get();
    progress.Close();
    if (frame)
        frame->RemoveProgress();
    switch (r) {
    case tofdsaft::Result::Done:
        break;
    case tofdsaft::Result::OutOfMemory:
        messageBox(QStringLiteral("Out of Memory"), MB_OK | MB_ICONSTOP);
        return FALSE;
    case tofdsaft::Result::DivisionByZero:
        messageBox(g.parallel ? QStringLiteral("Division by zero - calculating parallel hyperabola")
                              : QStringLiteral("Division by zero - calculating non-parallel hyperbola"),
                   MB_OK | MB_ICONSTOP);
        return FALSE;
    // Cancelling was the user's own choice, so no message is shown.
    case tofdsaft::Result::Cancelled:
        return FALSE;
    }
    if (m_pView) {
        // The view's lock is held just for this copy, not for the long calculation, so other users
        // of the lock wait briefly.
        std::lock_guard<std::recursive_mutex> lock(m_pView->m_Lock);
        std::memcpy(t->m_pData, result.get(), bytes);
    } else {
        std::memcpy(t->m_pData, result.get(), bytes);
    }
    return TRUE;
}
