/*
 * Lists the gate peaks of one channel live, after switching the shared context to settings fit for
 * the test. OnInitDialog saves the trigger, fast axis and PRF, overrides them, prepares and starts
 * the hardware and sets the timer. Each tick reads a block, lets TestChanRules::ListPeaks turn it
 * into rows, ticks the A-scan bar and sets the timer again. OnDestroy puts the saved settings
 * back; done and the destructor both call it, and m_bOpen makes the restoring happen once.
 */
#include "CDlgTestChan.h"

#include "CDlgTestChanRules.h"

#include "setora/controls/CEditFixed.h"
#include "setora/controls/SpinButton.h"
#include "setora/framework/CAscanDlgBar.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CQuibo.h"
#include "outside/widgora/gxListCtrl.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutexLocker>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const char* const kColumns[] = {"Chan", "Time", "Range", "Depth", "Amp", "Co-ords"};
constexpr int kColumnCount = 6;
constexpr int kTriggerRelative = 5; // gate display mode of times relative to the first peak

// Deletes a data block through its virtual destructor.
struct BlockDeleter {
    void operator()(CQuiboBlock* block) const { delete block; }
};

} // namespace

CDlgTestChan::CDlgTestChan(CUTContext* context, int channel, BOOL discriminator, QWidget* parent)
    : CCfgDialog(IDD, parent), m_pContext(context), m_nChannel(channel), m_bDiscriminator(discriminator) {
    // The ids given here are the ones OnCommand switches on. With auto-default off, Enter does not
    // press whichever of these buttons has the focus.
    auto button = [this](UINT id, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        Cfg::setControlId(b, int(id));
        return b;
    };
    m_pList = new gxListCtrl(this);
    m_pList->setObjectName(QStringLiteral("Text"));
    Cfg::setControlId(m_pList, IDC_LIST);
    m_pList->setMinimumSize(480, 240);
    m_pRelative = new QCheckBox(QStringLiteral("Diff"), this);
    Cfg::setControlId(m_pRelative, IDC_DIFF);
    m_pDiscrimLabel = new QLabel(QStringLiteral("Discriminator"), this);
    Cfg::setControlId(m_pDiscrimLabel, IDC_DISCRIM_LABEL);
    m_pDiscrim = new CEditDiscrim(this);
    Cfg::setControlId(m_pDiscrim, IDC_DISCRIM);
    m_pDiscrimSpin = new SpinButton(this);
    Cfg::setControlId(m_pDiscrimSpin, IDC_DISCRIM_SPIN);
    m_pDiscrimSpin->setBuddy(m_pDiscrim);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(m_pRelative);
    options->addStretch();
    options->addWidget(m_pDiscrimLabel);
    options->addWidget(m_pDiscrim);
    options->addWidget(m_pDiscrimSpin);
    layout->addLayout(options);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(IDC_CURSORS, QStringLiteral("Cursors")));
    m_pPause = button(IDC_PAUSE, QStringLiteral("Stop"));
    buttons->addWidget(m_pPause);
    buttons->addStretch();
    m_pApply = button(Cfg::IdOk, QStringLiteral("Apply"));
    buttons->addWidget(m_pApply);
    buttons->addWidget(button(Cfg::IdCancel, QStringLiteral("Close")));
    layout->addLayout(buttons);
}

CDlgTestChan::~CDlgTestChan() {
    // Covers a dialog deleted without having been closed; after done this call finds m_bOpen false
    // and restores nothing.
    OnDestroy();
}

short CDlgTestChan::TestPrf(short prf, int channels, int minPrf) {
    return TestChanRules::TestPrf(prf, channels, minPrf);
}

// Null when there is no application object, so callers test the result before using it.
CQuibo* CDlgTestChan::Hw() {
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetHw(0) : nullptr;
}

bool CDlgTestChan::HasChannel() const {
    return m_pContext && m_pContext->GetChannel(m_nChannel);
}

BOOL CDlgTestChan::OnInitDialog() {
    CCfgDialog::OnInitDialog();
    // OnOK tests the same two conditions, because accept can reach it while the Apply button is
    // hidden.
    if (m_bDiscriminator && m_pContext) {
        m_pDiscrim->Set(m_pContext->GetSystemDiscriminator());
    } else {
        m_pApply->hide();
        m_pDiscrimLabel->hide();
        m_pDiscrim->hide();
        m_pDiscrimSpin->hide();
    }
    setWindowTitle(QString::asprintf("Channel %d Peaks Test", m_nChannel));
    m_pList->SetExtendedStyle(m_pList->GetExtendedStyle() | gxListCtrl::GridLines);
    for (int c = 0; c < kColumnCount; ++c) {
        m_pList->InsertColumn(c, QString::fromLatin1(kColumns[c]));
        m_pList->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_pList->Autosize(0);
    // A second call must not pass this point: it would save the test settings as if they were the
    // user's, and OnDestroy would then restore the wrong ones.
    if (!m_pContext || m_bOpen)
        return TRUE;
    m_bOpen = true;

    UTFn11* scan = m_pContext->GetScanInfo();
    m_bTrigger = scan->IsTriggeringOnPosition();
    scan->SetTriggerOnPosition(FALSE);
    if (CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber())) {
        // Records that the start and end were saved, so that OnDestroy does not write zeros to an
        // axis that was missing here.
        m_bFastAxis = true;
        m_fFastStart = fast->GetStart();
        m_fFastEnd = fast->GetEnd();
        fast->SetStart(0);
        fast->SetEnd(0);
    }
    m_nPrf = m_pContext->GetSystemPrf();
    const CUTCaps* caps = m_pContext->GetCaps();
    const int minPrf = caps ? caps->GetMinPrfHz() : 20;
    // With a PRF of 1000, 4 channels and a minimum of 20 the test runs at 250. The undivided value
    // stays in m_nPrf for OnDestroy.
    m_pContext->SetSystemPrf(TestPrf(m_nPrf, m_pContext->GetNumChannels(), minPrf));

    const UTFn7* channel = m_pContext->GetChannel(m_nChannel);
    const CUTGate* gate1 = channel ? channel->GetGate(1) : nullptr;
    // Gate 1's display mode only sets the starting state of Diff; later clicks change m_bRelative
    // and leave the gate alone.
    m_bRelative = gate1 && gate1->GetDisplayMode() == kTriggerRelative ? 1 : 0;
    m_pRelative->setChecked(m_bRelative != 0);

    // The bar takes the set-up over first: configuring the hardware again on its first tick would stop
    // the acquisition started here.
    FireBar();
    if (CQuibo* hw = Hw(); hw && HasChannel()) {
        // Prepare is given the context after the overrides above, and comes before the start.
        hw->Prepare(m_pContext);
        StartHardware();
    }
    // The timer starts even without hardware or a valid channel, so the A-scan bar keeps ticking.
    StartTimer(kFirstTickMs);
    return TRUE;
}

void CDlgTestChan::StartHardware() {
    if (CQuibo* hw = Hw(); hw && HasChannel())
        hw->Start(m_nChannel - 1, m_nChannel - 1, 1);
}

void CDlgTestChan::StartTimer(UINT ms) {
    // m_nTimer doubles as the running flag that OnPause and IsTimerRunning read, so the timer is
    // set and killed through this pair of methods only.
    m_nTimer = m_timers.setTimer(IDD, ms);
}

void CDlgTestChan::StopTimer() {
    if (m_nTimer != 0)
        m_timers.killTimer(m_nTimer);
    m_nTimer = 0;
}

int CDlgTestChan::RowsThatFit() const {
    const int row = std::max(1, m_pList->verticalHeader()->defaultSectionSize());
    // A viewport 240 pixels high with rows of 30 gives 8. Both minimums of 1 matter: one prevents
    // a division by zero, the other keeps room for a row in a tiny window.
    return std::max(1, m_pList->viewport()->height() / row);
}

void CDlgTestChan::timerEvent(QTimerEvent* event) {
    uintptr_t id = 0;
    if (m_timers.identify(event, &id)) {
        OnTimer(id);
        return;
    }
    CCfgDialog::timerEvent(event);
}

void CDlgTestChan::OnTimer(UINT_PTR id) {
    if (id != IDD)
        return;
    // The timer is off during the work and set again at the end, so a slow tick delays the next
    // one instead of piling up behind it.
    StopTimer();
    m_pList->SetRedraw(FALSE);
    const int fit = RowsThatFit();
    bool seen = false;
    CQuibo* hw = Hw();
    CQuiboBlock* taken = nullptr;
    if (hw && HasChannel() && hw->ReadBlock(&taken, kBlockRecords) && taken) {
        // The block belongs to this tick from here on and is deleted when the scope ends. The list
        // is emptied only once a block has arrived, so a tick without data leaves the last peaks
        // on show.
        std::unique_ptr<CQuiboBlock, BlockDeleter> block(taken);
        m_pList->DeleteAllItems();
        const std::vector<TestChanRules::PeakRow> rows =
            TestChanRules::ListPeaks(*block, *m_pContext, m_nChannel, m_bRelative != 0, &seen);
        for (const TestChanRules::PeakRow& row : rows) {
            // When the list is full the oldest row goes: with room for 8 rows and 10 peaks, peaks
            // 3 to 10 remain.
            if (m_pList->GetItemCount() >= fit)
                m_pList->DeleteItem(0);
            const int item = m_pList->InsertItem(m_pList->GetItemCount(), row.cells[0]);
            for (int c = 1; c < kColumnCount; ++c)
                m_pList->SetItemText(item, c, row.cells[c]);
            for (int c = 0; c < kColumnCount; ++c) {
                if (QTableWidgetItem* cell = m_pList->item(item, c))
                    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        }
    }
    // Columns widen to what they hold.
    if (m_pList->GetItemCount() > 0)
        m_pList->Autosize(1);
    m_pList->SetRedraw(TRUE);
    FireBar();
    // More data is requested only after a block that held a record of this channel; other ticks
    // just try the read again.
    if (seen && hw)
        hw->RequestNext();
    StartTimer(kTickMs);
}

void CDlgTestChan::FireBar() {
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame()) {
        if (CAscanDlgBar* bar = frame->GetAscanDlgBar()) {
            // The frame's lock is held for the bar's tick alone and released before the caller
            // goes on.
            QMutexLocker locker(&frame->lock());
            bar->Fire();
        }
    }
}

void CDlgTestChan::OnPause() {
    // The timer's state decides which way the button works, and its text names what the next click
    // will do. Starting again skips Prepare and only restarts the acquisition.
    if (m_nTimer != 0) {
        StopTimer();
        m_pPause->setText(QStringLiteral("Start"));
        if (CQuibo* hw = Hw())
            hw->Disarm();
    } else {
        StartTimer(kRestartMs);
        m_pPause->setText(QStringLiteral("Stop"));
        StartHardware();
    }
}

void CDlgTestChan::OnOK() {
    if (!m_bDiscriminator || !m_pContext)
        return;
    float discriminator = 0;
    // A value the control refuses leaves both the context and the hardware as they were.
    if (!m_pDiscrim->Get(&discriminator, 1))
        return;
    m_pContext->SetSystemDiscriminator(discriminator);
    if (CQuibo* hw = Hw(); hw && HasChannel()) {
        hw->Prepare(m_pContext);
        StartHardware();
    }
}

void CDlgTestChan::OnCursor() {
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame()) {
        if (CAscanDlgBar* bar = frame->GetAscanDlgBar())
            bar->Cursors();
    }
}

void CDlgTestChan::OnDiff() {
    m_bRelative = m_pRelative->isChecked() ? 1 : 0;
}

BOOL CDlgTestChan::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked) {
        switch (id) {
        case Cfg::IdOk:
            OnOK();
            return TRUE;
        case Cfg::IdCancel:
            reject();
            return TRUE;
        case IDC_PAUSE:
            OnPause();
            return TRUE;
        case IDC_CURSORS:
            OnCursor();
            return TRUE;
        case IDC_DIFF:
            OnDiff();
            return TRUE;
        default:
            break;
        }
    }
    return CCfgDialog::OnCommand(id, code, control);
}

void CDlgTestChan::done(int result) {
    // The settings are restored before the base class closes the dialog, so they are back when the
    // modal call returns.
    OnDestroy();
    CCfgDialog::done(result);
}

void CDlgTestChan::OnDestroy() {
    StopTimer();
    if (!m_bOpen)
        return;
    m_bOpen = false;
    if (CQuibo* hw = Hw())
        hw->Disarm();
    // m_bOpen is set only with a context present, so none is tested for here. An applied
    // discriminator is not undone.
    UTFn11* scan = m_pContext->GetScanInfo();
    scan->SetTriggerOnPosition(m_bTrigger);
    if (m_bFastAxis) {
        if (CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber())) {
            fast->SetStart(m_fFastStart);
            fast->SetEnd(m_fFastEnd);
        }
    }
    m_pContext->SetSystemPrf(m_nPrf);
}
