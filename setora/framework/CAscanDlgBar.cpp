/*
 * Runs the dockable live A-scan bar: its controls, trace image, scales, cursors and probe-delay
 * calibration. On each tick Fire compares the channel with the values last applied, reads a trace
 * and passes it to DrawAscan, which stores it and renders it into an image that the trace control
 * only copies. Range changes from edits, zoom, scroll or the mouse are written to the edits first
 * and then go through OnApply, which checks them, stores them in the gates and configures the
 * hardware. m_lock guards samples, layout and image; methods holding it call others that take it
 * again, so it must stay recursive. Layout has to come before rendering, because scales, amplitude
 * table and image depend on the trace rectangle.
 */
#include "CAscanDlgBar.h"

#include "CCfgApp.h"
#include "CCfgDoc.h"
#include "CCfgMainFrame.h"
#include "CCfgPropertyPage.h"
#include "CCfgPropertySheet.h"

#include "setora/controls/CComboBase.h"
#include "setora/controls/CEditBaseGate.h"
#include "setora/controls/CfgHelpText.h"
#include "setora/controls/SpinButton.h"
#include "setora/dialogs/CDlgAscanCursor.h"
#include "setora/dialogs/CDlgProbeDelay.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CQuibo.h"
#include "outside/vunlib/CAxisScale.h"

#include "platform/ColorRef.h"
#include "platform/CursorClip.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "platform/View.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace AscanBarRules;

namespace {

constexpr UINT IDS_THROUGHPUT = 65128;
constexpr UINT IDS_BAR_TITLE = 65129;
constexpr UINT IDS_UNITS_FOR_DELAY = 65130;
constexpr UINT IDS_PLACE_DELAY_CURSOR = 65138;

// A global object, so it is constructed during static initialisation, before a bar is constructed
// and loads its title. The through-put text has the same wording as
// AscanBarRules::throughputMessage, so the two need changing together.
const StringTableRegistrar g_barStrings{
    {IDS_THROUGHPUT,
     "Data Through-put Error!\n\nThe combination of PRF, digitisation frequency & gate width\n"
     "exceeds the through-put capabilities of the system\n\nPlease reduce one or more "
     "parameters and retry"},
    {IDS_BAR_TITLE, "Live A-scan Display"},
    {IDS_UNITS_FOR_DELAY, "Units must be in mm/inches for probe delay to be set"},
    {IDS_PLACE_DELAY_CURSOR,
     "Place A-scan cursor on an indication of known range/depth then Left click and enter "
     "the actual range/depth"},
};

// Keeps a second apply out while one runs (a message box inside the apply lets ticks through).
std::atomic<bool> g_inApply{false};

constexpr COLORREF kGridColour = RGB(96, 96, 96);
constexpr COLORREF kTraceColour = RGB(0, 255, 0);
constexpr COLORREF kInterfaceGateColour = RGB(0, 255, 255);
constexpr COLORREF kGateColour = RGB(255, 255, 0);
constexpr COLORREF kDacColour = RGB(166, 201, 250);
// How long a channel with a DAC trigger may go without a trace before Fire draws a zero line of
// kFlatTraceSamples samples in place of the old trace.
constexpr int kFlatTraceMs = 50;
constexpr int kFlatTraceSamples = 100;

// The layout of the bar's template: the client size it was drawn for and every control's place.
constexpr int kTemplateWidth = 650;
// Also the reference for vertical layout: OnSize shifts the controls by the client height minus
// this value.
constexpr int kTemplateHeight = 120;
// The smallest client the layout may squeeze the bar to.
constexpr int kMinClientWidth = 200;
constexpr int kMinClientHeight = 40;
// The smallest bar height kept.
constexpr int kMinBarHeight = 90;
struct TemplateControl {
    UINT id;
    QRect rect;
};
// The trace control is not listed, since LocateAscan works its rectangle out from the frame's
// position.
const TemplateControl kTemplate[] = {
    {CAscanDlgBar::IDC_TRACE_FRAME, {0, 88, 650, 30}},
    {CAscanDlgBar::IDC_CHANNEL, {6, 92, 48, 22}},
    {IDC_ASCAN_START, {60, 92, 64, 22}},
    {CAscanDlgBar::IDC_START_SPIN, {122, 92, 16, 22}},
    {IDC_ASCAN_WIDTH, {142, 92, 64, 22}},
    {CAscanDlgBar::IDC_WIDTH_SPIN, {204, 92, 16, 22}},
    {CAscanDlgBar::IDC_GATES, {226, 92, 70, 22}},
    {CAscanDlgBar::IDC_DAC, {298, 92, 52, 22}},
    {CAscanDlgBar::IDC_GAIN, {352, 92, 58, 22}},
    {CAscanDlgBar::IDC_TX_PROBE, {412, 92, 22, 22}},
    {CAscanDlgBar::IDC_RX_PROBE, {436, 92, 22, 22}},
    {CAscanDlgBar::IDC_PROBE_DELAY, {460, 92, 60, 22}},
    {CAscanDlgBar::IDC_VELOCITY, {522, 92, 66, 22}},
    {CAscanDlgBar::IDC_APPLY, {592, 92, 52, 22}},
};

QPen pen(COLORREF colour, Qt::PenStyle style = Qt::SolidLine) {
    QPen p(colorRefToQColor(colour));
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transformation.
    p.setWidth(0);
    p.setStyle(style);
    return p;
}

// The velocity the bar shows and draws with: the couplant's for an interface-triggered channel.
float shownVelocity(const UTFn7* channel, CUTContext* context) {
    return channel->GetDACTrigger() == 2 ? context->GetSystemInfo()->GetCouplantVel() : channel->GetVelocity();
}

QString fromUtf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// The bar's client area: the scales and labels are painted on it; its children are the controls.
class AscanBarClient : public QWidget {
public:
    explicit AscanBarClient(CAscanDlgBar* bar) : QWidget(bar), m_bar(bar) {}
    // The main window lays the bar out at its remembered height.
    QSize sizeHint() const override { return m_bar->ClientSizeHint(); }
    QSize minimumSizeHint() const override { return QSize(kMinClientWidth, kMinClientHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_bar->PaintClient(painter);
    }
    void resizeEvent(QResizeEvent*) override { m_bar->OnSize(width(), height()); }
    void mouseMoveEvent(QMouseEvent* e) override { m_bar->OnMouseMove(e->position().toPoint()); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_bar->OnLButtonDown(e->position().toPoint());
        else if (e->button() == Qt::RightButton)
            m_bar->OnRButtonDown(e->position().toPoint());
    }

private:
    CAscanDlgBar* m_bar;
};

// The trace control: shows the trace image the bar draws; its mouse goes to the client.
class AscanTraceControl : public QWidget {
public:
    AscanTraceControl(CAscanDlgBar* bar, QWidget* parent) : QWidget(parent), m_bar(bar) {
        // Qt then does not erase the background before painting, which avoids flicker; RenderTrace
        // keeps the image at the control's size, so it covers the whole area.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::CrossCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The lock keeps the image from being rendered anew while it is copied to the screen.
        QMutexLocker locker(&m_bar->m_lock);
        painter.drawImage(0, 0, m_bar->m_traceImage);
    }
    // The mouse handlers expect client coordinates, in which m_rcTrace is also kept.
    QPoint toClient(QMouseEvent* e) const { return mapToParent(e->position().toPoint()); }
    void mouseMoveEvent(QMouseEvent* e) override { m_bar->OnMouseMove(toClient(e)); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_bar->OnLButtonDown(toClient(e));
        else if (e->button() == Qt::RightButton)
            m_bar->OnRButtonDown(toClient(e));
    }

private:
    CAscanDlgBar* m_bar;
};

CAscanDlgBar::CAscanDlgBar(QWidget* parent)
    : QDockWidget(parent), m_crCursor{RGB(255, 0, 255), RGB(255, 32, 32), RGB(0, 255, 255), RGB(0, 0, 255)} {
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setWindowTitle(loadString(IDS_BAR_TITLE));
    // One stored height serves both the docked and the floating size at start; they part when the
    // user resizes one of them.
    const int height = Profile::getInt(QStringLiteral("Settings"), QStringLiteral("AscanHeight"), 140);
    m_sizeHorz.setHeight(height);
    m_sizeFloat.setHeight(height);
    m_bScaling = Profile::getInt(QStringLiteral("Hardware"), QStringLiteral("Scaling"), 0) ? TRUE : FALSE;
    m_nPersistence = Profile::getInt(QStringLiteral("Hardware"), QStringLiteral("Persistence"), 0);
    // The one Debug setting turns on both the point count in the trace and the noise statistics.
    m_bDebug = m_bNoiseStats =
        Profile::getInt(QStringLiteral("Settings"), QStringLiteral("Debug"), 0) ? TRUE : FALSE;
    m_bInterpolate =
        Profile::getInt(QStringLiteral("Settings"), QStringLiteral("AscanInterpolate"), 1) ? TRUE : FALSE;
    m_scaleFont = QFont(QStringLiteral("Arial"));
    m_scaleFont.setPixelSize(14);
    m_scaleFont.setStyleHint(QFont::SansSerif);
    m_labelFont = m_scaleFont;
    // Docked, floated or moved to the other edge: the bar takes the height it has there.
    connect(this, &QDockWidget::topLevelChanged, this, [this] {
        // A hidden bar is skipped, because showEvent applies the height when it appears.
        if (!isHidden())
            ApplyHeight();
    });
    connect(this, &QDockWidget::dockLocationChanged, this, [this] {
        if (!isHidden())
            ApplyHeight();
    });
    // The controls must exist before UpdateData writes the members into them.
    buildControls();
    UpdateData(FALSE);
    m_strUnits = CUTGate::UnitsText(m_nUnits);
}

CAscanDlgBar::~CAscanDlgBar() {
    // ~QWidget deletes the controls, moving the focus; the handler must not see the bar half gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    writeProfile();
    // Otherwise the mouse would stay confined to the trace area after the bar is gone.
    if (m_bTrapped)
        UntrapCursor();
    DeleteCursorDialog();
}

void CAscanDlgBar::writeProfile() {
    Profile::writeInt(QStringLiteral("Settings"), QStringLiteral("AscanDisplay"), isHidden() ? 0 : 1);
    // Only the floating height is written; the constructor reads it back for both sizes.
    Profile::writeInt(QStringLiteral("Settings"), QStringLiteral("AscanHeight"), m_sizeFloat.height());
    Profile::writeInt(QStringLiteral("Settings"), QStringLiteral("AscanInterpolate"), m_bInterpolate ? 1 : 0);
}

// Creates the client and its controls, gives each its id, places them by kTemplate and connects
// them. The ids must be set before the placing loop, because GetControl finds a control by its id.
void CAscanDlgBar::buildControls() {
    auto* client = new AscanBarClient(this);
    m_pClient = client;
    // The client is still hidden, so Qt holds the resize event back until it is shown; OnSize
    // therefore does not run before the controls exist.
    client->resize(kTemplateWidth, kTemplateHeight);
    setWidget(client);

    m_pTrace = new AscanTraceControl(this, client);
    Cfg::setControlId(m_pTrace, IDC_TRACE);
    m_pFrame = new QFrame(client);
    m_pFrame->setFrameShape(QFrame::Box);
    m_pFrame->setFrameShadow(QFrame::Sunken);
    m_pChannelCombo = new CComboAscanChan(client);
    m_pStartEdit = new CEditAscanStart(client);
    m_pStartSpin = new SpinButton(client);
    m_pStartSpin->setBuddy(m_pStartEdit);
    m_pWidthEdit = new CEditAscanWidth(client);
    m_pWidthSpin = new SpinButton(client);
    m_pWidthSpin->setBuddy(m_pWidthEdit);
    m_pGatesCheck = new QCheckBox(QStringLiteral("Gate(s)"), client);
    m_pDACCheck = new QCheckBox(QStringLiteral("DAC"), client);
    m_pGain = new QLabel(client);
    m_pTxProbe = new QLabel(client);
    m_pRxProbe = new QLabel(client);
    m_pProbeDelay = new QLabel(client);
    m_pVelocity = new QLabel(client);
    m_pApply = new QPushButton(QStringLiteral("Apply"), client);
    m_pApply->setAutoDefault(false);

    const std::pair<QWidget*, UINT> ids[] = {{m_pFrame, IDC_TRACE_FRAME},
                                             {m_pChannelCombo, IDC_CHANNEL},
                                             {m_pStartEdit, IDC_ASCAN_START},
                                             {m_pStartSpin, IDC_START_SPIN},
                                             {m_pWidthEdit, IDC_ASCAN_WIDTH},
                                             {m_pWidthSpin, IDC_WIDTH_SPIN},
                                             {m_pGatesCheck, IDC_GATES},
                                             {m_pDACCheck, IDC_DAC},
                                             {m_pGain, IDC_GAIN},
                                             {m_pTxProbe, IDC_TX_PROBE},
                                             {m_pRxProbe, IDC_RX_PROBE},
                                             {m_pProbeDelay, IDC_PROBE_DELAY},
                                             {m_pVelocity, IDC_VELOCITY},
                                             {m_pApply, IDC_APPLY}};
    for (const auto& [widget, id] : ids) {
        Cfg::setControlId(widget, int(id));
        // The filter brings the controls' keys and focus changes to eventFilter. The trace control
        // is not in the list.
        widget->installEventFilter(this);
    }
    for (const TemplateControl& t : kTemplate) {
        if (QWidget* w = GetControl(t.id))
            w->setGeometry(t.rect);
    }
    // Lowering the frame and then the trace puts both beneath the other controls, with the trace
    // at the very bottom.
    m_pFrame->lower();
    m_pTrace->lower();

    // The clicked signal fires for the user's clicks but not for setChecked, so UpdateData can set
    // the check boxes without starting an apply.
    connect(m_pApply, &QPushButton::clicked, this,
            [this] { OnCommand(IDC_APPLY, Cfg::BnClicked, m_pApply); });
    connect(m_pGatesCheck, &QCheckBox::clicked, this,
            [this] { OnCommand(IDC_GATES, Cfg::BnClicked, m_pGatesCheck); });
    connect(m_pDACCheck, &QCheckBox::clicked, this,
            [this] { OnCommand(IDC_DAC, Cfg::BnClicked, m_pDACCheck); });
    // Shows the help line of the control that gets the focus. Focus outside the bar is ignored,
    // and so is a control whose help was the last one shown.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!m_bHelpLine || !now || !m_pClient->isAncestorOf(now))
            return;
        const int id = Cfg::controlId(now);
        if (id == m_nLastHelp)
            return;
        m_nLastHelp = id;
        Cfg::showStatus(Cfg::helpLineText(UINT(id)));
    });
}

QWidget* CAscanDlgBar::GetControl(UINT id) const {
    if (id == IDC_TRACE)
        return m_pTrace;
    // Only direct children are searched, so the inner widgets of a combo box or spin button are
    // passed over.
    for (QWidget* w : m_pClient->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (Cfg::controlId(w) == int(id))
            return w;
    }
    return nullptr;
}

// ---- the frame and its document

CCfgMainFrame* CAscanDlgBar::Frame() const {
    // Looks for the frame among the parents first and falls back on the application's main frame.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* frame = dynamic_cast<CCfgMainFrame*>(w))
            return frame;
    }
    return CCfgMainFrame::GetMainFrame();
}

BOOL CAscanDlgBar::Scanning() const {
    CCfgMainFrame* frame = Frame();
    return frame && frame->GetScanningFlag() ? TRUE : FALSE;
}

CUTContext* CAscanDlgBar::GetUTContextPtr() const {
    CCfgMainFrame* frame = Frame();
    CCfgDoc* doc = frame ? frame->GetCurrentDoc() : nullptr;
    return doc ? doc->GetUTContext() : nullptr;
}

CUTCaps* CAscanDlgBar::GetUTCaps() const {
    CUTContext* context = GetUTContextPtr();
    return context ? context->GetCaps() : nullptr;
}

BOOL CAscanDlgBar::IsSettingsViewActive() const {
    CCfgMainFrame* frame = Frame();
    View* view = frame ? frame->GetActiveView() : nullptr;
    // A view counts as a settings view when it contains a property sheet.
    return view && view->findChild<CCfgPropertySheet*>() ? TRUE : FALSE;
}

qint64 CAscanDlgBar::GetTickCount() const {
    // Milliseconds since the first call, not since system start, so the values are useful only for
    // comparison with each other. The clock is shared by all bars.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// Turns a channel id into its position in the context, which is what Fire passes to ReadAscan. An
// unknown id or no context gives -1.
int CAscanDlgBar::ChannelIndex(CUTContext* context, int id) const {
    for (int i = 0; context && i < context->GetNumChannels(); ++i) {
        if (context->GetChannelID(i) == id)
            return i;
    }
    return -1;
}

// ---- live update

void CAscanDlgBar::UpdateReadouts(UTFn7* channel, CUTContext* context) {
    const float gain = channel->GetGain();
    // A label is rewritten only when its value differs, which saves a repaint on most ticks.
    if (gain != m_fGain) {
        m_fGain = gain;
        m_pGain->setText(QString::asprintf("%1.1fdB", double(gain)));
    }
    const int tx = channel->GetTxProbeInfo()->GetID();
    if (tx != m_nTxProbe) {
        m_nTxProbe = tx;
        m_pTxProbe->setText(QString::number(tx));
    }
    const int rx = channel->GetRxProbeInfo()->GetID();
    if (rx != m_nRxProbe) {
        m_nRxProbe = rx;
        m_pRxProbe->setText(QString::number(rx));
    }
    const float delay = channel->GetRxProbeInfo()->GetShoeDelay();
    // Unlike gain and probes, delay and velocity are not stored here. Fire compares the same
    // members afterwards to decide on an apply, and storing them now would hide the change.
    if (delay != m_fProbeDelay)
        m_pProbeDelay->setText(QString::asprintf("%1.1f", double(delay)) + fromUtf8("\xC2\xB5s"));
    const float velocity = shownVelocity(channel, context);
    if (velocity != m_fVelocity)
        m_pVelocity->setText(QString::asprintf("%1.0fm/s", double(velocity)));
}

// One tick of the live display. FALSE means there is no usable context, channel or A-scan gate;
// TRUE means the set-up is usable, even if no trace was read.
BOOL CAscanDlgBar::Fire() {
    CCfgMainFrame* frame = Frame();
    CUTContext* context = GetUTContextPtr();
    if (!context) {
        if (frame && !Scanning() && IsSettingsViewActive()) {
            frame->OnDocChange(dynamic_cast<CCfgDoc*>(frame->GetActiveDocument()));
            // The active settings window's set-up is current again: the live A-scan goes on.
            return GetUTContextPtr() ? TRUE : FALSE;
        }
        return FALSE;
    }
    UTFn7* channel = context->GetChannel(m_nChannel);
    if (!channel) {
        // Drops the curve along with the channel, so that DisplayDAC does not draw from an old
        // pointer. With a channel the pointer is fetched again on every tick.
        m_pDAC = nullptr;
        return FALSE;
    }
    const int dacId = channel->GetDACCurveID();
    m_pDAC = dacId ? context->GetDACCurve(dacId) : nullptr;

    UpdateReadouts(channel, context);
    const float velocity = shownVelocity(channel, context);
    const float delay = channel->GetRxProbeInfo()->GetShoeDelay();
    const int bits = context->GetSystemInfo()->GetDigitiserBits();
    if (channel->GetRectifyType() != m_nRectType || channel->GetUnits() != m_nUnits ||
        velocity != m_fVelocity || channel->GetDigFreq() != m_fDigFreq || delay != m_fProbeDelay ||
        channel->GetDACTrigger() != m_nDACTrigger || channel->GetRectFreq() != m_fRectFreq ||
        bits != m_nDigBits) {
        // The new values are stored before OnApply, which draws with them. It also means that an
        // apply ending early is not repeated on every tick for the same change.
        m_nRectType = channel->GetRectifyType();
        m_nUnits = channel->GetUnits();
        m_fVelocity = velocity;
        m_fDigFreq = channel->GetDigFreq();
        m_fProbeDelay = delay;
        m_nDACTrigger = channel->GetDACTrigger();
        m_fRectFreq = channel->GetRectFreq();
        m_nDigBits = bits;
        OnApply();
        // OnApply can change m_nChannel, from the combo box or by falling back to the first
        // channel, so the pointer is fetched again.
        channel = context->GetChannel(m_nChannel);
        if (!channel)
            return FALSE;
    }

    if (!channel->GetGate(kGateAscan))
        return FALSE;
    CCfgApp* app = CCfgApp::GetApp();
    CQuibo* hw = app ? app->GetHw(0) : nullptr;
    // Without hardware or a running live timer there is nothing to read, but the set-up itself is
    // in order.
    if (!hw || !frame || frame->GetLiveTimerId() == 0)
        return TRUE;

    QuiboTrace trace;
    if (hw->ReadAscan(ChannelIndex(context, m_nChannel), trace) && !trace.empty()) {
        QMutexLocker locker(&m_lock);
        DrawAscan(trace.data(), static_cast<int>(trace.size()));
        if (m_bFlatTrace)
            m_nFlatDeadline = GetTickCount() + kFlatTraceMs;
    } else if (m_bFlatTrace && GetTickCount() > m_nFlatDeadline) {
        // No trace came before the deadline, so a zero line replaces the old trace, which would
        // otherwise look live.
        QMutexLocker locker(&m_lock);
        const std::vector<int8_t> flat(kFlatTraceSamples, 0);
        DrawAscan(flat.data(), kFlatTraceSamples);
    }
    return TRUE;
}

// Returns a copy made under the lock, so the caller can use it while new traces arrive. The buffer
// may be longer than the last trace, so only m_nLastCount samples are taken.
std::vector<int8_t> CAscanDlgBar::GetLastTrace() const {
    QMutexLocker locker(&m_lock);
    return std::vector<int8_t>(m_samples.begin(), m_samples.begin() + std::min<size_t>(m_nLastCount, m_samples.size()));
}

void CAscanDlgBar::DrawAscan(const BYTE* samples, int count) {
    DrawAscan(reinterpret_cast<const int8_t*>(samples), count);
}

// Stores the trace and renders it. A null pointer or negative count is taken as an empty trace,
// which leaves just the grid and overlays.
void CAscanDlgBar::DrawAscan(const int8_t* samples, int count) {
    QMutexLocker locker(&m_lock);
    if (!samples || count < 0)
        count = 0;
    // The buffer grows but is not shrunk, which saves allocations; the valid length is
    // m_nLastCount and not the vector's size.
    if (m_samples.size() < size_t(count))
        m_samples.resize(size_t(count));
    std::copy(samples, samples + count, m_samples.begin());
    m_nLastCount = count;
    ++m_nTracesDrawn;
    // The client width has changed since the last layout, so trace rectangle, scales and table are
    // worked out first. The client is repainted too, because the scales lie on it.
    if (m_pClient->width() != m_laidOut.width()) {
        PrepareLayout();
        RenderTrace();
        m_pClient->update();
        return;
    }
    RenderTrace();
    m_pTrace->update();
}

// ---- apply

void CAscanDlgBar::WriteStart(float start) {
    m_pStartEdit->Set(start);
}

void CAscanDlgBar::WriteWidth(float width) {
    m_pWidthEdit->Set(width);
}

// Saving reads only the two check boxes. Channel, start and width are read in OnApply, where an
// entry that is not valid can stop the apply.
void CAscanDlgBar::UpdateData(BOOL save) {
    if (save) {
        m_bGates = m_pGatesCheck->isChecked() ? TRUE : FALSE;
        m_bDAC = m_pDACCheck->isChecked() ? TRUE : FALSE;
        return;
    }
    m_pChannelCombo->Set(static_cast<short>(m_nChannel));
    WriteStart(m_fStart);
    WriteWidth(m_fWidth);
    m_pGatesCheck->setChecked(m_bGates != 0);
    m_pDACCheck->setChecked(m_bDAC != 0);
}

// Takes the controls' values, or the channel gate's range after a document change, checks the
// range, writes it to the gates, and then reloads the channel, configures the hardware and
// redraws. m_fStart and m_fWidth change only once the range is accepted, or when it comes from the
// gate itself.
void CAscanDlgBar::OnApply() {
    // The exchange returns the old value, so a call made while another apply runs leaves at once.
    if (g_inApply.exchange(true))
        return;
    // Clears the flag on each of the return paths below. It is declared before the lock, so the
    // lock is released first.
    struct Release {
        ~Release() { g_inApply = false; }
    } release;
    QMutexLocker locker(&m_lock);

    CCfgMainFrame* frame = Frame();
    CCfgDoc* doc = frame ? frame->GetCurrentDoc() : nullptr;
    CUTContext* context = doc ? doc->GetUTContext() : nullptr;
    if (!frame || !context)
        return;
    UpdateData(TRUE);
    short number = static_cast<short>(m_nChannel);
    m_pChannelCombo->Get(&number, 1);
    m_nChannel = number;
    float start = m_fStart;
    float width = m_fWidth;
    bool valid = m_pStartEdit->Get(&start, 1) && m_pWidthEdit->Get(&width, 1);

    UTFn7* channel = context->GetChannel(m_nChannel);
    if (m_bReload) {
        // The request is used up even if the gate is missing or a scan is running; the values from
        // the edits then apply.
        m_bReload = FALSE;
        const CUTGate* gate = channel ? channel->GetGate(kGateAscan) : nullptr;
        if (!Scanning() && gate && gate->GetGateWidth() > 0) {
            start = gate->GetGateStart();
            width = gate->GetGateWidth();
            // Member and edit are both compared, because the edit may hold text that was typed but
            // not applied.
            if (start != m_fStart || m_pStartEdit->GetFloat() != start)
                WriteStart(start);
            if (width != m_fWidth || m_pWidthEdit->GetFloat() != width)
                WriteWidth(width);
            m_fStart = start;
            m_fWidth = width;
            // The range now comes from the gate, so it no longer matters whether the edits could
            // be read.
            valid = true;
            UpdateData(FALSE);
        }
    }
    // The range in use stays, but the channel and check boxes read above are already taken over.
    if (!valid)
        return;

    if (channel) {
        // Any DAC trigger other than 0 turns on the zero line that Fire draws when traces stay
        // away.
        m_bFlatTrace = channel->GetDACTrigger() != 0 ? TRUE : FALSE;
        const RangeCheck check =
            checkRange(channel, context->GetCaps(), context->GetSystemPrf(), start, width);
        if (check.result == RangeCheck::WidthRefused) {
            messageBox(check.message, MB_OK);
            // Nothing changes: the edits show the range kept.
            WriteStart(m_fStart);
            WriteWidth(m_fWidth);
            return;
        }
        // A cut range is still applied; the edit is rewritten to show the shorter width.
        if (check.cut) {
            width = check.width;
            WriteWidth(width);
        }
        // Here the edits keep the refused range, so the user can adjust it, while m_fStart and
        // m_fWidth still hold the range in use.
        if (check.result == RangeCheck::ThroughputRefused) {
            messageBox(IDS_THROUGHPUT, MB_OK);
            return;
        }
    }

    // During a scan the gates and the range stay as they are, but channel, hardware and display
    // are still refreshed below.
    if (!Scanning()) {
        // The range is common to all channels that have an A-scan gate, not just the one shown.
        for (UTFn7& each : context->Channels()) {
            CUTGate* gate = each.GetGate(kGateAscan);
            if (!gate)
                continue;
            gate->SetGateStart(start);
            gate->SetGateWidth(width);
            gate->SetScaleTarget(0);
            gate->Persist(m_nPersistence);
            gate->Enable(TRUE);
        }
        m_fStart = start;
        m_fWidth = width;
    }

    // From here on the gates hold the accepted range. The hardware is configured from the
    // document, so this must come after the gates are written.
    SetChannel(m_nChannel);
    CalcYScale(m_nRectType, m_rcTrace.height());
    if (m_bFlatTrace)
        m_nFlatDeadline = GetTickCount() + kFlatTraceMs;
    frame->ConfigureHw(doc);
    ForceRedraw();
}

BOOL CAscanDlgBar::SetChannel(int id) {
    CUTContext* context = GetUTContextPtr();
    if (!context)
        return TRUE;
    UTFn7* channel = context->GetChannel(id);
    // An id the context does not know falls back to its first channel, as can happen after a
    // document change.
    if (!channel && context->GetNumChannels() > 0) {
        id = context->GetChannelID(0);
        channel = context->GetChannel(id);
    }
    const int trigger = channel ? channel->GetDACTrigger() : 0;
    // Gate g is kept at index g + 1, so the interface gate -1 uses slot 0. Threshold and width are
    // zeroed first, which is how DrawGate recognises a gate that is not to be drawn.
    for (int g = -1; g <= 8; ++g) {
        m_fGateThreshold[g + 1] = 0.0f;
        m_fGateWidth[g + 1] = 0.0f;
        const CUTGate* gate = channel ? channel->GetGate(g) : nullptr;
        if (!gate || !gate->IsDefined() || !gate->IsEnabled())
            continue;
        // With trigger 2 only the interface gate is shown; otherwise only gates 0 to 8.
        if ((trigger == 2 && g < 0) || (trigger != 2 && g >= 0))
            SetGate(g, gate->GetGateStart(), gate->GetGateWidth(), gate->GetThreshold());
    }
    if (channel)
        m_nChannel = id;
    m_pChannelCombo->Set(static_cast<short>(m_nChannel));
    return TRUE;
}

void CAscanDlgBar::SetGate(int gate, float start, float width, float threshold) {
    // The arrays are indexed with gate + 1, so a number outside this range would write beside
    // them.
    if (gate < -1 || gate > 8)
        return;
    m_fGateStart[gate + 1] = start;
    m_fGateWidth[gate + 1] = width;
    m_fGateThreshold[gate + 1] = threshold;
}

// The combo box is filled before the channel is set in it, and m_bReload is raised before OnApply,
// so that the new document's gate range is taken and not overwritten with the old edits.
void CAscanDlgBar::OnDocChange() {
    m_pChannelCombo->Init();
    UpdateData(FALSE);
    m_bReload = TRUE;
    OnApply();
}

// Redraw plus what depends on the units: the edits' unit texts and the cursor dialog. Used after
// an apply, when the units may have changed.
void CAscanDlgBar::ForceRedraw() {
    m_strUnits = CUTGate::UnitsText(m_nUnits);
    const QByteArray units = m_strUnits.toUtf8();
    m_pStartEdit->SetUnits(units.constData());
    m_pWidthEdit->SetUnits(units.constData());
    Redraw();
    if (m_pCursorDlg)
        m_pCursorDlg->Init();
}

// Works out the layout and renders again under the lock, and then schedules the repaint of client
// and trace.
void CAscanDlgBar::Redraw() {
    {
        QMutexLocker locker(&m_lock);
        PrepareLayout();
        RenderTrace();
    }
    m_pClient->update();
    m_pTrace->update();
}

// ---- commands

void CAscanDlgBar::ZoomAscan(int percent) {
    if (Scanning() || isHidden())
        return;
    // The new width goes through the edit and OnApply, so zooming meets the same checks as typing.
    // At 50 percent a width of 100 becomes 50.
    WriteWidth(zoomWidth(m_fWidth, percent));
    OnApply();
}

void CAscanDlgBar::ScrollAscan(int percent) {
    if (Scanning() || isHidden())
        return;
    // Moves by a share of the width: start 100, width 50 and 20 percent give 110, and a negative
    // percentage scrolls back.
    WriteStart(scrollStart(m_fStart, m_fWidth, percent));
    OnApply();
}

void CAscanDlgBar::ResetAscan() {
    if (Scanning() || isHidden())
        return;
    WriteStart(kResetStart);
    WriteWidth(kResetWidth);
    OnApply();
}

void CAscanDlgBar::SwapDock() {
    if (isHidden())
        return;
    // The topLevelChanged signal that follows gives the bar the height kept for its new state.
    setFloating(!isFloating());
}

BOOL CAscanDlgBar::IsDocked() const {
    return isFloating() ? FALSE : TRUE;
}

void CAscanDlgBar::ShowText(BOOL on) {
    m_bText = on ? TRUE : FALSE;
    Redraw();
}

void CAscanDlgBar::SetInterpolate(BOOL on) {
    m_bInterpolate = on ? TRUE : FALSE;
    Redraw();
}

void CAscanDlgBar::EnableControl(UINT id, BOOL enable) {
    if (QWidget* control = GetControl(id))
        control->setEnabled(enable != 0);
}

void CAscanDlgBar::SetBarHeight(int height) {
    m_sizeHorz.setHeight(height);
    m_sizeFloat.setHeight(height);
    // A hidden bar takes it when it is shown.
    if (!isHidden())
        ApplyHeight();
}

// Docked and floating bars keep separate heights; this picks the one for the present state.
int CAscanDlgBar::TargetHeight() const {
    return isFloating() ? m_sizeFloat.height() : m_sizeHorz.height();
}

QSize CAscanDlgBar::ClientSizeHint() const {
    // The title and frame around the client, as last laid out (before that, about a title's height).
    const int chrome = m_nChrome > 0 ? m_nChrome
                                     : fontMetrics().height() + 2 * style()->pixelMetric(
                                                                        QStyle::PM_DockWidgetTitleMargin, nullptr, this);
    // Takes the title and frame off the bar's height: a height of 140 with 24 pixels of chrome
    // asks for a client 116 high.
    return QSize(kTemplateWidth, std::max(kMinClientHeight, TargetHeight() - chrome));
}

// Gives the bar its kept height now and once more from the event loop.
void CAscanDlgBar::ApplyHeight() {
    const int height = TargetHeight();
    // Tells resizeEvent that the size comes from here, so that it is not recorded as the user's
    // choice.
    m_bApplyingHeight = true;
    if (widget())
        widget()->updateGeometry();
    if (isFloating())
        resize(width(), height);
    else if (auto* window = qobject_cast<QMainWindow*>(parentWidget()))
        window->resizeDocks({this}, {height}, Qt::Vertical);
    m_bApplyingHeight = false;
    // The main window lays a newly shown or moved bar out later; the height is given again then.
    QPointer<CAscanDlgBar> self(this);
    QTimer::singleShot(0, this, [self, height] {
        // The target may have changed since the timer was set; the later call has its own timer,
        // so this one gives way.
        if (!self || self->isHidden() || self->TargetHeight() != height)
            return;
        self->m_bApplyingHeight = true;
        if (self->isFloating())
            self->resize(self->width(), height);
        else if (auto* window = qobject_cast<QMainWindow*>(self->parentWidget()))
            self->GiveDockedHeight(window, height);
        self->m_bApplyingHeight = false;
    });
}

void CAscanDlgBar::GiveDockedHeight(QMainWindow* window, int height) {
    window->resizeDocks({this}, {height}, Qt::Vertical);
    // A main window too small for the bar beside its windows (a fixed settings window, say) grows by
    // what is missing, within the screen, unless the user maximised it.
    const int missing = height - this->height();
    // Nothing is done if the height was reached or the window is not free to grow.
    if (missing <= 0 || window->isMaximized() || window->isFullScreen() || !window->isVisible())
        return;
    int room = missing;
    // The window grows only as far as the screen allows: with 100 pixels missing and 79 left below
    // the window, it grows by 79.
    if (const QScreen* screen = window->screen())
        room = std::min(missing, screen->availableGeometry().bottom() - window->frameGeometry().bottom());
    if (room <= 0)
        return;
    window->resize(window->width(), window->height() + room);
    // The extra height goes to the bar only if asked for again; the main window may share it out
    // differently.
    window->resizeDocks({this}, {height}, Qt::Vertical);
}

void CAscanDlgBar::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    ApplyHeight();
}

void CAscanDlgBar::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    // The chrome can be measured only when bar and client are visible and laid out; until then
    // ClientSizeHint estimates it.
    if (widget() && isVisible() && widget()->height() > 0 && height() > widget()->height())
        m_nChrome = height() - widget()->height();
    if (isFloating()) {
        if (!isVisible() || m_bApplyingHeight)
            return;
        // A floating height below the minimum is raised to it, whereas the docked branch ignores
        // heights that are too small.
        m_sizeFloat = QSize(width(), std::max(height(), kMinBarHeight));
        // While m_bCreate is set, the docked height follows the floating one.
        if (m_bCreate)
            m_sizeHorz.setHeight(m_sizeFloat.height());
    } else {
        m_sizeHorz.setWidth(width());
        // A height the user gives the docked bar (dragging its edge) is the height it shows at next.
        if (isVisible() && !m_bApplyingHeight && height() >= kMinBarHeight)
            m_sizeHorz.setHeight(height());
    }
}

BOOL CAscanDlgBar::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::EnSetFocus) {
        // Selecting is put off until the event loop runs, because the mouse click that gave the
        // focus would otherwise clear the selection again. The edit is the timer's context, so
        // nothing runs if it is deleted first.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        return TRUE;
    }
    if (code == Cfg::BnClicked && (id == IDC_APPLY || id == IDC_DAC || id == IDC_GATES)) {
        OnApply();
        return TRUE;
    }
    return FALSE;
}

// A spin step changes its buddy edit first, and OnApply then reads the new value from there.
void CAscanDlgBar::OnVScroll(UINT code, int position, QWidget* control) {
    auto* spin = qobject_cast<SpinButton*>(control);
    if (!spin || code != Cfg::SbThumbPosition)
        return;
    spin->forwardToBuddy(position);
    OnApply();
}

// ---- keys

bool CAscanDlgBar::PreTranslateKey(int key, QWidget* focus) {
    // Return presses the button that has the focus; from any other control it applies the range.
    // True tells eventFilter to swallow the key.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const int style = Cfg::buttonStyle(focus);
        if (auto* button = qobject_cast<QPushButton*>(focus); button && (style == 0 || style == 1)) {
            button->click();
            return true;
        }
        OnApply();
        return true;
    }
    // Escape releases a trapped cursor just as a right click does. The point passed is not used.
    if (key == Qt::Key_Escape && m_pCursorDlg && m_bTrapped) {
        OnRButtonDown(QPoint());
        return true;
    }
    return false;
}

bool CAscanDlgBar::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && event->type() == QEvent::KeyPress) {
        if (PreTranslateKey(static_cast<QKeyEvent*>(event)->key(), widget))
            return true;
    }
    // Passes an edit's focus on as a command but does not consume the event, since the edit needs
    // it as well.
    if (widget && event->type() == QEvent::FocusIn && qobject_cast<QLineEdit*>(widget))
        OnCommand(UINT(Cfg::controlId(widget)), Cfg::EnSetFocus, widget);
    return QDockWidget::eventFilter(watched, event);
}

// ---- layout

void CAscanDlgBar::LocateAscan(int cx, int cy) {
    // The rectangle depends only on this size and on the frame's position, which OnSize sets from
    // the same size.
    if (QSize(cx, cy) == m_laidOut)
        return;
    m_laidOut = QSize(cx, cy);
    m_rcTrace = locateTrace(cx, m_pFrame->y());
    m_pTrace->setGeometry(m_rcTrace.left, m_rcTrace.top, m_rcTrace.width(), m_rcTrace.height());
}

void CAscanDlgBar::LocateAscan() {
    LocateAscan(m_pClient->width(), m_pClient->height());
}

// Places the controls for a new client size and lays the trace out again. The controls must move
// first, because LocateAscan takes the trace's lower edge from the frame.
void CAscanDlgBar::OnSize(int cx, int cy) {
    if (cx > 0 && cy > 0) {
        // The first usable size sets the reference width; the places come from the template and
        // not from the widgets, which may have been moved.
        if (m_nFirstWidth == 0) {
            m_nFirstWidth = cx;
            m_nFirstHeight = kTemplateHeight;
            for (const TemplateControl& t : kTemplate) {
                if (QWidget* w = GetControl(t.id))
                    m_firstGeometry.emplace_back(w, t.rect);
            }
        }
        // Controls keep their distance from the lower edge: a client height of 140 moves those at
        // y = 92 down to 112.
        const int dy = cy - m_nFirstHeight;
        for (const auto& [w, first] : m_firstGeometry) {
            QRect r = first.translated(0, dy);
            if (w == m_pFrame) {
                r.setLeft(0);
                r.setWidth(cx);
            } else if (w != m_pStartSpin && w != m_pWidthSpin) {
                // Left edges spread with the width but do not go left of their first place. From a
                // first width of 650, a control at 226 moves to 452 at 1300 and stays at 226 at
                // 500. Its own width does not change.
                r.moveLeft(std::max(first.left(), first.left() * cx / m_nFirstWidth));
            }
            w->setGeometry(r);
        }
        // The spins stay attached to their edits.
        m_pStartSpin->move(m_pStartEdit->geometry().right() + 1 - 2, m_pStartSpin->y());
        m_pWidthSpin->move(m_pWidthEdit->geometry().right() + 1 - 2, m_pWidthSpin->y());
        // The apply waits until the resize is finished, so it sees the new layout.
        if (m_bScaling)
            QTimer::singleShot(0, this, [this] { OnApply(); });
    }
    m_lastSize = QSize(cx, cy);
    {
        QMutexLocker locker(&m_lock);
        PrepareLayout();
        RenderTrace();
    }
    m_pClient->update();
}

// The rectangle comes first, since the grid needs its width and height and the table its height.
void CAscanDlgBar::PrepareLayout() {
    LocateAscan();
    ComputeScales();
    CalcYScale(m_nRectType, m_rcTrace.height());
}

void CAscanDlgBar::CalcYScale(int type, int height) {
    // A height below 1 gives no table and the old one stays; RenderTrace draws nothing for such a
    // height.
    if (auto table = amplitudeTable(type, height, m_nDigBits))
        m_yScale = *table;
}

void CAscanDlgBar::ComputeScales() {
    // The step of 50 must match the one PaintClient passes to DrawVerticalScale, or the labels
    // would not sit on the grid rows.
    m_gridRows = verticalScale(m_nRectType, 50, m_rcTrace.height()).gridRows;
    m_gridColumns.clear();
    // DrawHorizontalScale sets up its axis with the same pixels, spacing and range, which puts the
    // tick labels under these columns.
    CAxisScale axis;
    axis.SetPixels(m_rcTrace.width(), kMinTickSpacing);
    axis.SetRange(m_fStart, double(m_fStart) + m_fWidth);
    for (int i = 0; i < axis.GetNumTicks(); ++i) {
        int pixel = 0;
        axis.GetTick(i, &pixel, nullptr);
        m_gridColumns.push_back(pixel);
    }
}

// ---- painting

void CAscanDlgBar::PaintClient(QPainter& painter) {
    CCfgMainFrame* frame = Frame();
    if (frame && !Scanning() && !IsSettingsViewActive()) {
        // Outside a settings view the bar does not show: the frame hides it.
        QPointer<CCfgMainFrame> target(frame);
        // Hiding waits for the event loop, because a widget should not be hidden from within its
        // own paint event. Visibility is checked again then, as several paints may have queued the
        // same request.
        QTimer::singleShot(0, frame, [target] {
            if (target && target->IsAscanBarVisible())
                target->OnViewAscanBar();
        });
        CCfgApp* app = CCfgApp::GetApp();
        if (CQuibo* hw = app ? app->GetHw(0) : nullptr; hw && !hw->IsBusy())
            hw->PowerDown();
        return;
    }
    QMutexLocker locker(&m_lock);
    // Brings rectangle and scales up to date before the labels are drawn from them. The trace
    // image is rendered again here and shown by the trace control's own repaint.
    PrepareLayout();
    DrawVerticalScale(painter, 50);
    DrawHorizontalScale(painter);
    RenderTrace();
    m_pTrace->update();
}

void CAscanDlgBar::DrawVerticalScale(QPainter& p, int step) {
    const VerticalScale scale = verticalScale(m_nRectType, step, m_rcTrace.height());
    p.setFont(m_scaleFont);
    p.setPen(palette().color(QPalette::WindowText));
    const int height = QFontMetrics(m_scaleFont).height();
    // Labels end 2 pixels left of the trace. Their y is used as it is, since verticalScale gives
    // it in bar coordinates.
    for (const auto& [value, y] : scale.labels)
        p.drawText(QRect(0, y, kTraceLeft - 2, height), Qt::AlignRight | Qt::AlignTop,
                   QString::number(value));
}

void CAscanDlgBar::DrawHorizontalScale(QPainter& p) {
    CAxisScale axis;
    axis.SetPixels(m_rcTrace.width(), kMinTickSpacing);
    axis.SetRange(m_fStart, double(m_fStart) + m_fWidth);
    p.setFont(m_scaleFont);
    p.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(m_scaleFont);
    const int y = kTraceTop + m_rcTrace.height() + 1;
    const int right = m_pClient->width();
    for (int i = 0; i < axis.GetNumTicks(); ++i) {
        int pixel = 0;
        QString label;
        axis.GetTick(i, &pixel, &label);
        // Ticks count from the trace's left edge, while the label is painted on the client.
        int x = pixel + kTraceLeft;
        // Only the first and last labels carry the units. They are moved left where the longer
        // text would pass the client's edge, with 2 pixels kept free.
        if (i == 0 || i == axis.GetNumTicks() - 1) {
            label += m_strUnits;
            const int w = metrics.horizontalAdvance(label);
            if (x + w > right - 2)
                x = right - 2 - w;
        }
        // Drawing at a point places the baseline, so the ascent is added to get the text's top at
        // y.
        p.drawText(x, y + metrics.ascent(), label);
    }
}

// Draws the image from back to front: grid, trace, gates, DAC, cursors and debug text. Callers
// hold m_lock and have laid the bar out, as the image takes its size from m_rcTrace.
void CAscanDlgBar::RenderTrace() {
    const int W = m_rcTrace.width();
    const int H = m_rcTrace.height();
    if (W <= 0 || H <= 0) {
        // A null image marks that there is nothing to draw on; ShowDACPoint tests for it.
        m_traceImage = QImage();
        return;
    }
    if (m_traceImage.size() != QSize(W, H))
        m_traceImage = QImage(W, H, QImage::Format_RGB32);
    m_traceImage.fill(Qt::black);
    QPainter p(&m_traceImage);
    DrawGrid(p);
    DrawTrace(p);
    if (m_bGates) {
        for (int g = -1; g <= 8; ++g)
            DrawGate(p, g);
    }
    if (m_bDAC)
        DisplayDAC(p);
    // Depends on the dialog object and not on its window, so the calibration cursor, which has no
    // window, is drawn too.
    if (m_pCursorDlg) {
        for (int i = 0; i < 4; ++i)
            DrawCursor(p, i);
    }
    if (m_bDebug) {
        const int clientWidth = m_pClient->width();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setFont(m_labelFont);
        // Red shows that the samples outnumber the client width, the same condition under which
        // buildTrace reduces them to columns.
        p.setPen(m_nLastCount > clientWidth ? QColor(255, 128, 128) : QColor(128, 255, 128));
        p.drawText(QRect(0, 0, W, H), Qt::AlignRight | Qt::AlignTop,
                   QString::asprintf("%dpnts %dpix", m_nLastCount, clientWidth));
    }
    p.end();
    if (m_bNoiseStats)
        DrawStatistics();
}

void CAscanDlgBar::DrawGrid(QPainter& p) {
    const int W = m_rcTrace.width();
    const int H = m_rcTrace.height();
    p.setPen(pen(kGridColour, Qt::DotLine));
    for (int x : m_gridColumns)
        p.drawLine(x, 0, x, H - 1);
    for (int y : m_gridRows)
        p.drawLine(0, y, W - 1, y);
}

void CAscanDlgBar::DrawTrace(QPainter& p) {
    if (m_nLastCount <= 0)
        return;
    // m_path is a member so that its vectors keep their storage from one trace to the next.
    buildTrace(m_samples.data(), m_nLastCount, m_yScale, m_rcTrace.width(), m_pClient->width(),
               m_bInterpolate != 0, m_path);
    p.setPen(pen(kTraceColour));
    // buildTrace gives hi + 1 as an end that is not to be painted, but Qt paints a line's end
    // point. Rows 10 to 14 arrive as 10 to 15 and are drawn to 14; a single row stays one pixel.
    if (m_path.shape == TracePath::Columns) {
        // Each line runs to one row short of its end, as the lines of the display do.
        for (QLine& line : m_path.columns)
            line.setP2(QPoint(line.x2(), std::max(line.y1(), line.y2() - 1)));
        p.drawLines(m_path.columns.data(), int(m_path.columns.size()));
    } else {
        p.drawPolyline(m_path.points.data(), int(m_path.points.size()));
    }
}

void CAscanDlgBar::DrawGate(QPainter& p, int g) {
    const float threshold = m_fGateThreshold[g + 1];
    const float width = m_fGateWidth[g + 1];
    // Both values at 0 are what SetChannel leaves for a gate that is not to be shown.
    if (threshold == 0.0f && width == 0.0f)
        return;
    const float start = m_fGateStart[g + 1];
    const auto line = gateLine(m_nRectType, m_rcTrace.width(), m_rcTrace.height(), m_fStart, m_fWidth, start,
                               width, threshold);
    if (!line)
        return;
    const COLORREF colour = g < 0 ? kInterfaceGateColour : kGateColour;
    // XOR keeps the trace visible where the gate crosses it. The normal mode must be back before
    // the text is drawn, or the labels would mix with the pixels beneath.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(pen(colour));
    p.drawLine(line->x1, line->y, line->x2, line->y);
    if (line->mirrorRow)
        p.drawLine(line->x1, *line->mirrorRow, line->x2, *line->mirrorRow);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!m_bText)
        return;
    p.setFont(m_labelFont);
    const QFontMetrics metrics(m_labelFont);
    const int textHeight = metrics.height();
    // The text stands above the line, or just below it when the line is too near the top.
    const int top = line->y < textHeight ? line->y + 1 : line->y - textHeight;
    const QString startText = gateValueText(start, m_strUnits);
    const QString endText = gateValueText(start + width, m_strUnits);
    const QString thresholdText = QString::asprintf("%1.0f%%", double(threshold));
    p.drawText(line->x1, top + metrics.ascent(), startText);
    p.drawText(line->x2 - metrics.horizontalAdvance(endText), top + metrics.ascent(), endText);
    p.drawText((line->x1 + line->x2 - metrics.horizontalAdvance(thresholdText)) / 2, top + metrics.ascent(),
               thresholdText);
}

void CAscanDlgBar::DisplayDAC(QPainter& p) {
    // The curve's unit number is one higher than the channel's for the same unit; a curve in
    // another unit would be drawn at wrong ranges, so it is left out.
    if (!m_pDAC || m_nDACTrigger == 2 || m_pDAC->GetDACUnits() != m_nUnits + 1)
        return;
    std::vector<DacPoint> points;
    for (const CUTDACPoint& point : m_pDAC->Points())
        points.push_back({point.GetPosn(), point.GetGain()});
    const DacLine line = dacLine(points, m_pDAC->GetMaxGainInCurve(), m_nUnits, m_fProbeDelay, m_fVelocity,
                                 m_fStart, m_fWidth, m_rcTrace.width(), m_rcTrace.height());
    if (line.points.empty())
        return;
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(pen(kDacColour));
    p.drawPolyline(line.points.data(), int(line.points.size()));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!m_bText)
        return;
    p.setFont(m_labelFont);
    const QFontMetrics metrics(m_labelFont);
    for (size_t i = 0; i < points.size(); ++i) {
        QString label = QString::asprintf("#%d", int(i) + 1);
        // Only the point with the largest gain shows its value, for example #3(12dB) for a gain of
        // 12.0.
        if (int(i) == line.maxIndex) {
            QString gain = QString::asprintf("%1.1f", double(points[i].gain));
            TrimLabel(gain);
            label += QStringLiteral("(") + gain + QStringLiteral("dB)");
        }
        // Index 0 of the line is its added start on the bottom row, so curve point i is found at i
        // + 1.
        const QPoint at = line.points[i + 1];
        const int w = metrics.horizontalAdvance(label);
        const int top = at.y() < metrics.height() ? at.y() + 1 : at.y() - metrics.height();
        p.drawText(at.x() - w / 2, top + metrics.ascent(), label);
    }
}

// Draws one cursor with its name and value: a row for an amplitude, a column for a time position.
// During the calibration the name is Delay, whatever the index.
void CAscanDlgBar::DrawCursor(QPainter& p, int i) {
    const int type = m_nCursorType[i];
    if (type == CursorNone)
        return;
    const int W = m_rcTrace.width();
    const int H = m_rcTrace.height();
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(pen(m_crCursor[i]));
    p.setFont(m_labelFont);
    const QFontMetrics metrics(m_labelFont);
    const QString name = m_bProbeDelay ? QStringLiteral("Delay") : cursorName(i);
    const QString value =
        cursorValueText(m_fCursor[i], type == CursorAmplitude ? QStringLiteral("%") : m_strUnits);
    if (type == CursorAmplitude) {
        const auto row = amplitudeCursorRow(m_nRectType, m_fCursor[i], H);
        if (!row)
            return;
        p.drawLine(0, *row, W - 1, *row);
        if (m_bText) {
            const int top = *row < metrics.height() ? *row + 1 : *row - metrics.height();
            p.drawText(4, top + metrics.ascent(), name);
            p.drawText(W - 4 - metrics.horizontalAdvance(value), top + metrics.ascent(), value);
        }
    } else {
        const auto x = timeCursorColumn(m_fCursor[i], m_fStart, m_fWidth, W);
        if (!x)
            return;
        p.drawLine(*x, 0, *x, H - 1);
        if (m_bText) {
            p.drawText(*x + 2, metrics.ascent(), name);
            p.drawText(*x + 2, H - metrics.descent(), value);
        }
    }
}

void CAscanDlgBar::DrawStatistics() {
    const QString text = m_stats.add(m_samples.data(), m_nLastCount, GetTickCount());
    // Without a trace there is no text, and the frame's message stays as it is.
    if (text.isEmpty())
        return;
    if (CCfgMainFrame* frame = Frame())
        frame->SetMessageText(text);
}

// Marks a point with a cross directly on the finished image, so the next rendering removes it.
// Because of the XOR, drawing the same cross again before that also removes it.
void CAscanDlgBar::ShowDACPoint(int x, int y) {
    QMutexLocker locker(&m_lock);
    if (m_traceImage.isNull())
        return;
    QPainter p(&m_traceImage);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(pen(RGB(255, 0, 255)));
    const int cy = 127 - y;
    p.drawLine(x - 5, cy, x + 5, cy);
    p.drawLine(x, cy - 5, x, cy + 5);
    p.end();
    m_pTrace->update();
}

// Supplies the receiving probe's Y offset, cut to whole samples, or 0 when there is no channel.
void CAscanDlgBar::FilterAscanLPSub(int8_t* samples, int count) const {
    CUTContext* context = GetUTContextPtr();
    const UTFn7* channel = context ? context->GetChannel(m_nChannel) : nullptr;
    const int offset = channel ? static_cast<int>(channel->GetRxProbeInfo()->GetOffsetY()) : 0;
    AscanBarRules::FilterAscanLPSub(samples, count, offset);
}

// ---- cursors

void CAscanDlgBar::DeleteCursorDialog() {
    if (CDlgAscanCursor* dialog = m_pCursorDlg) {
        // The member is cleared before the delete, so that code run by the dialog's destruction no
        // longer finds it.
        m_pCursorDlg = nullptr;
        delete dialog;
    }
}

BOOL CAscanDlgBar::IsCursor() const {
    // The calibration uses a dialog object too, so the pointer alone does not show that ordinary
    // cursors are on.
    return m_pCursorDlg && !m_bProbeDelay ? TRUE : FALSE;
}

void CAscanDlgBar::Cursors() {
    // A second call with ordinary cursors on switches them off.
    if (m_pCursorDlg && !m_bProbeDelay) {
        DeleteCursorDialog();
        Redraw();
        return;
    }
    // Cursors asked for during a probe-delay calibration end the calibration first.
    if (m_bProbeDelay)
        EndProbeDelay();
    DeleteCursorDialog();
    // Cursors 0 and 1 are a pair of amplitudes, 2 and 3 a pair of times. OnLButtonDown relies on
    // this when it switches to the partner.
    m_nCursorType[0] = m_nCursorType[1] = CursorAmplitude;
    m_nCursorType[2] = m_nCursorType[3] = CursorTime;
    m_pCursorDlg = new CDlgAscanCursor(this);
    m_pCursorDlg->Create(CDlgAscanCursor::IDD, this);
    Redraw();
}

void CAscanDlgBar::SelectCursor(int index) {
    if (index < 0 || index > 3) {
        m_pSelCursor = nullptr;
        m_nSelType = CursorNone;
        return;
    }
    // Points into m_fCursor, so a mouse move changes the stored value directly; GetSelectedCursor
    // gets the index back from the pointer. An index outside 0 to 3 ends the selection.
    m_pSelCursor = &m_fCursor[index];
    m_nSelType = m_nCursorType[index];
}

int CAscanDlgBar::GetSelectedCursor() const {
    return m_pSelCursor ? int(m_pSelCursor - m_fCursor) : -1;
}

void CAscanDlgBar::TrapCursor() {
    // Saved only on the first trap; a second call would save the blank cursor and lose the real
    // one.
    if (!m_bTrapped)
        m_savedCursor = m_pClient->cursor();
    m_pClient->setCursor(Qt::BlankCursor);
    m_pTrace->setCursor(Qt::BlankCursor);
    // One pixel larger than the trace on each side, so the mouse can step just outside it, which
    // is what makes OnMouseMove scroll the range.
    QRect area(m_rcTrace.left - 1, m_rcTrace.top - 1, m_rcTrace.width() + 2, m_rcTrace.height() + 2);
    area.moveTopLeft(m_pClient->mapToGlobal(area.topLeft()));
    QPoint pos = cursorclip::getCursorPos();
    pos.setX(std::clamp(pos.x(), area.left(), area.right()));
    pos.setY(std::clamp(pos.y(), area.top(), area.bottom() - 1));
    cursorclip::setCursorPos(pos);
    cursorclip::clipCursor(&area);
    if (!m_bTrapped)
        m_pSavedFocus = QApplication::focusWidget();
    m_pClient->setFocus();
    // Without tracking, Qt reports moves only while a button is held. Client and trace both need
    // it, as the mouse may be over either.
    m_pClient->setMouseTracking(true);
    m_pTrace->setMouseTracking(true);
    cursorclip::setCapture(m_pClient);
    m_bTrapped = true;
}

void CAscanDlgBar::UntrapCursor() {
    cursorclip::clipCursor(nullptr);
    cursorclip::releaseCapture();
    m_pClient->setMouseTracking(false);
    m_pTrace->setMouseTracking(false);
    // The saved cursor is valid only after a trap. This makes a repeated call harmless, which
    // OnLButtonDown needs, as EndProbeDelay releases the mouse again.
    if (m_bTrapped)
        m_pClient->setCursor(m_savedCursor);
    m_pTrace->setCursor(Qt::CrossCursor);
    if (m_pSavedFocus)
        m_pSavedFocus->setFocus();
    m_pSavedFocus = nullptr;
    m_bTrapped = false;
}

// Releases the selected cursor and, in a calibration, ends that as well. A right click on an
// ordinary cursor also comes here, and then the cursors and their dialog stay.
void CAscanDlgBar::EndProbeDelay() {
    m_pSelCursor = nullptr;
    m_nSelType = CursorNone;
    UntrapCursor();
    if (m_bProbeDelay) {
        m_bProbeDelay = FALSE;
        // The calibration's cursor has no window: it goes with the calibration.
        DeleteCursorDialog();
        m_nCursorType[0] = m_nCursorType[1] = CursorAmplitude;
        m_nCursorType[2] = m_nCursorType[3] = CursorTime;
    }
    Redraw();
}

void CAscanDlgBar::ProbeDelayCursor(BOOL on) {
    DeleteCursorDialog();
    if (on) {
        // The object is made without calling Create, so no window appears, but RenderTrace finds
        // it and draws the cursor.
        m_pCursorDlg = new CDlgAscanCursor(this);
        // The types are set before SelectCursor, which copies the type of the chosen cursor.
        m_nCursorType[0] = CursorTime;
        m_nCursorType[1] = m_nCursorType[2] = m_nCursorType[3] = CursorNone;
        SelectCursor(0);
        TrapCursor();
        if (CCfgMainFrame* frame = Frame())
            frame->SetMessageText(loadString(IDS_PLACE_DELAY_CURSOR));
    } else {
        SelectCursor(-1);
        UntrapCursor();
    }
    m_bProbeDelay = on ? TRUE : FALSE;
    Redraw();
}

// Moves the selected cursor with the mouse. A time cursor taken past the trace's edge scrolls the
// range by half its width; an amplitude cursor just stops at the ends of its scale.
void CAscanDlgBar::OnMouseMove(QPoint point) {
    if (!m_pSelCursor)
        return;
    const TraceRect& trace = m_rcTrace;
    if (m_nSelType == CursorTime) {
        if (point.x() < trace.left || point.x() >= trace.right) {
            const bool left = point.x() < trace.left;
            // The range does not scroll below 0, so at a start of 0 a move past the left edge does
            // nothing.
            if (left && !(m_fStart > 0.0f))
                return;
            // The apply may refuse the new start, so the cursor is shifted by what m_fStart really
            // changed and not by the amount asked for.
            const float before = m_fStart;
            // With start 100 and width 50 the right edge leads to 125; with start 10 the left edge
            // stops at 0.
            const float target = left ? std::max(m_fStart - m_fWidth / 2, 0.0f) : m_fStart + m_fWidth / 2;
            WriteStart(target);
            OnApply();
            // The cursor moves with the view, and the mouse back onto it.
            *m_pSelCursor += m_fStart - before;
            if (const auto x = timeCursorColumn(*m_pSelCursor, m_fStart, m_fWidth, trace.width()))
                cursorclip::setCursorPos(m_pClient->mapToGlobal(QPoint(trace.left + *x, point.y())));
        } else {
            *m_pSelCursor = timeCursorValue(point.x(), trace, m_fStart, m_fWidth);
        }
    } else if (m_nSelType == CursorAmplitude) {
        *m_pSelCursor = amplitudeCursorValue(point.y(), trace, m_nRectType);
    }
    Redraw();
    if (m_pCursorDlg)
        m_pCursorDlg->Load();
}

// Makes the settings page load its values again and, if asked, apply them, so that it takes over
// what the probe-delay dialog changed.
void CAscanDlgBar::RefreshActivePage(bool apply) {
    CCfgMainFrame* frame = Frame();
    View* view = frame ? frame->GetActiveView() : nullptr;
    auto* sheet = view ? view->findChild<CCfgPropertySheet*>() : nullptr;
    if (CCfgPropertyPage* page = sheet ? sheet->GetActivePage() : nullptr) {
        page->OnSetActive();
        if (apply)
            page->OnApply();
    }
}

int CAscanDlgBar::RunProbeDelayDialog(CUTContext* context, int channel, float cursor) {
    CDlgProbeDelay dialog(context, channel, cursor, this);
    return dialog.DoModal();
}

void CAscanDlgBar::OnLButtonDown(QPoint point) {
    (void)point;
    if (!m_pSelCursor)
        return;
    if (!m_bProbeDelay) {
        // Flipping the lowest bit selects the partner: 0 and 1 change places, as do 2 and 3.
        SelectCursor(GetSelectedCursor() ^ 1);
        return;
    }
    if (Scanning())
        return;
    // The mouse must be free before a dialog or message opens, or it could not leave the trace to
    // reach the buttons.
    UntrapCursor();
    if (m_nUnits == GATE_MM || m_nUnits == GATE_INCH) {
        if (RunProbeDelayDialog(GetUTContextPtr(), m_nChannel, m_fCursor[0]) == IDOK)
            RefreshActivePage(true);
    } else {
        messageBox(IDS_UNITS_FOR_DELAY, MB_OK);
    }
    // The calibration ends whether the dialog was accepted, cancelled or not opened because of the
    // units.
    EndProbeDelay();
}

void CAscanDlgBar::OnRButtonDown(QPoint point) {
    (void)point;
    if (!m_pSelCursor)
        return;
    // With a cursor selected, a right click lets go of it, and in a calibration it cancels without
    // opening the dialog.
    EndProbeDelay();
}
