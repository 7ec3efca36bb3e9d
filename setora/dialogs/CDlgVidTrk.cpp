/*
 * Shows the tracking camera's picture and lets the operator set its window and drive and place the
 * markers that calibrate the scan. OnApply is the centre: it checks the fields, stores them in the
 * context, configures the hardware and starts the frame timer. OnTimer then reads the tracked
 * position and the image and hands them to the picture widget to paint. Reset, resizing, the drive
 * spin and the rubber band all end in OnApply, which works on m_window, the window last applied.
 * OnDestroy, called from done, stops the hardware and saves the dialog's placement.
 */
#include "CDlgVidTrk.h"

#include "CDlgCfgMarker.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CHwNet.h"
#include "outside/widgora/CMfcTracker.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "setora/controls/CEditFixed.h"
#include "setora/controls/CEditShort.h"
#include "setora/controls/CfgControlBuilder.h"
#include "setora/controls/CfgHelpText.h"
#include "setora/controls/SpinButton.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace VidTrkRules;
using Cfg::makeButton;
using Cfg::makeControl;
using Cfg::makeReadOut;

namespace {

const StringTableRegistrar g_strings{
    {IDS_VIDEO_CONFIG_ERROR, "Error configuring Video Tracking hardware"},
    {IDS_VIDEO_INFO_ERROR, "Error retrieving Video Tracking information"},
    {IDS_ILLEGAL_MARKER, "Illegal marker position - please retry"},
    {IDS_DELETE_MARKERS, "Do you really want to delete all markers ?"},
    {IDS_INSUFFICIENT_MARKERS,
     "Insufficent markers\n\nAt least two markers must be defined to calibrate the scan"},
    {IDS_INVALID_MARKERS,
     "Invalid Markers\n\nThe markers are too close together or\ninvalid real-world positions "
     "have been specified"},
};

// Close shares its id with every page's Close: its help is the dialog's own.
const char* const kCloseHelp = "Click Close or hit ENTER to apply any changes and close the window";
// Marks the markers that belong to the video. Placing, counting and drawing all use it, so markers
// of other shapes are neither drawn nor counted here.
constexpr int kVideoShape = 2;
// Two bits are set, so GetEncoders is given an array of two values, X first and then Y.
constexpr DWORD kTrackerEncoders = 0xC0; // encoders 6 and 7
const QString kPlacementSection = QStringLiteral("Settings");
const QString kPlacementKey = QStringLiteral("VidTrkPlacement");

} // namespace

// The camera picture: the image (when shown), the video markers and the cross-hair.
class CDlgVidTrk::Picture : public QWidget {
public:
    explicit Picture(QWidget* parent) : QWidget(parent) {}
    QImage image;
    std::vector<QPoint> markers;
    // A negative x means that no cross-hair is drawn.
    QPoint crossHair{-1, -1};

protected:
    // The image is scaled to fill the widget, but markers and cross-hair are drawn as they come,
    // so they must already be in widget pixels; OnTimer converts them.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (image.isNull())
            p.fillRect(rect(), Qt::black);
        else
            p.drawImage(rect(), image);
        p.setPen(Qt::white);
        for (const QPoint& m : markers) {
            p.drawLine(m.x() - 5, m.y(), m.x() + 5, m.y());
            p.drawLine(m.x(), m.y() - 5, m.x(), m.y() + 5);
        }
        if (crossHair.x() >= 0) {
            p.drawLine(0, crossHair.y(), width(), crossHair.y());
            p.drawLine(crossHair.x(), 0, crossHair.x(), height());
        }
    }
};

CDlgVidTrk::CDlgVidTrk(CUTContext* context, QWidget* parent)
    : CCfgResizeDialog(IDD, parent), m_pContext(context), m_timerTable(this) {
    setWindowTitle(QStringLiteral("Test Video"));
    build();
}

CDlgVidTrk::~CDlgVidTrk() {
    // The controls go with the dialog and move the focus: no help line for a dialog half gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // No timer may fire into a dialog whose controls are being deleted.
    m_timerTable.killAll();
}

void CDlgVidTrk::build() {
    auto* layout = new QHBoxLayout(this);
    m_area = new QGroupBox(this);
    m_area->setMinimumSize(400, 300);
    m_picture = new Picture(m_area);
    Cfg::setControlId(m_picture, IDC_PICTURE);
    // The picture handles no mouse input itself: eventFilter turns presses into a rubber band and
    // double-clicks into a reset.
    m_picture->installEventFilter(this);
    // The picture follows its area: centred again whenever the area changes size.
    m_area->installEventFilter(this);
    layout->addWidget(m_area, 1);

    auto* side = new QVBoxLayout;
    auto* tracking = makeControl<QGroupBox>(QStringLiteral("Tracking"), this, IDC_TRACKING);
    auto* t = new QGridLayout(tracking);
    m_readX = makeReadOut(tracking, IDC_READ_X);
    m_readY = makeReadOut(tracking, IDC_READ_Y);
    m_readAmp = makeReadOut(tracking, IDC_READ_AMP);
    t->addWidget(new QLabel(QStringLiteral("X"), tracking), 0, 0);
    t->addWidget(m_readX, 0, 1);
    t->addWidget(new QLabel(QStringLiteral("Y"), tracking), 1, 0);
    t->addWidget(m_readY, 1, 1);
    t->addWidget(new QLabel(QStringLiteral("Amp"), tracking), 2, 0);
    t->addWidget(m_readAmp, 2, 1);
    m_labelDrive = makeControl<QLabel>(QStringLiteral("Drive"), tracking, IDC_DRIVE_LABEL);
    m_editDrive = makeControl<CEditThreshold>(tracking, IDC_DRIVE);
    t->addWidget(m_labelDrive, 3, 0);
    t->addWidget(Cfg::editWithSpin(tracking, m_editDrive, IDC_DRIVE_SPIN), 3, 1);
    m_checkAgc = makeControl<QCheckBox>(QStringLiteral("AGC"), tracking, IDC_AGC);
    t->addWidget(m_checkAgc, 4, 1);
    side->addWidget(tracking);

    auto* cropping = makeControl<QGroupBox>(QStringLiteral("Cropping"), this, IDC_CROPPING);
    auto* c = new QGridLayout(cropping);
    m_editStartX = makeControl<CEditVTPixel>(cropping, IDC_X_START);
    m_editWidthX = makeControl<CEditVTPixel>(cropping, IDC_X_WIDTH);
    m_editStartY = makeControl<CEditVTPixel>(cropping, IDC_Y_START);
    m_editWidthY = makeControl<CEditVTPixel>(cropping, IDC_Y_WIDTH);
    const std::pair<const char*, CEditVTPixel*> rows[] = {{"X Start", m_editStartX},
                                                          {"X Width", m_editWidthX},
                                                          {"Y Start", m_editStartY},
                                                          {"Y Width", m_editWidthY}};
    int r = 0;
    for (const auto& [text, edit] : rows) {
        c->addWidget(new QLabel(QString::fromLatin1(text), cropping), r, 0);
        // The row number goes up only here, after the label has used it, so label and edit share a
        // row.
        c->addWidget(Cfg::editWithSpin(cropping, edit, 0), r++, 1);
    }
    c->addWidget(makeButton(QStringLiteral("&Reset"), cropping, IDC_RESET), r, 1);
    side->addWidget(cropping);

    m_checkStretch = makeControl<QCheckBox>(QStringLiteral("Stretch"), this, IDC_STRETCH);
    m_checkImage = makeControl<QCheckBox>(QStringLiteral("Image"), this, IDC_IMAGE);
    m_checkStretch->setChecked(true);
    m_checkImage->setChecked(true);
    side->addWidget(m_checkStretch);
    side->addWidget(m_checkImage);
    for (const auto& [text, id] : {std::pair{QStringLiteral("Apply"), int(IDC_APPLY)},
                                   std::pair{QStringLiteral("&Marker"), int(IDC_MARKER)},
                                   std::pair{QStringLiteral("&Delete"), int(IDC_DELETE)},
                                   std::pair{QStringLiteral("Close"), int(IDC_CLOSE)}})
        side->addWidget(makeButton(text, this, id));
    // After the base's help line: the focus on Close shows the dialog's own help.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now == GetDlgItem(IDC_CLOSE) && isVisible())
            Cfg::showStatus(QString::fromLatin1(kCloseHelp));
    });
    side->addStretch();
    layout->addLayout(side);
}

// A result other than null also proves that the application object exists, which is why GetHwNet
// is called without another test after it.
CQuibo* CDlgVidTrk::hw() {
    CCfgApp* app = CCfgApp::GetApp();
    return app ? app->GetHw(0) : nullptr;
}

BOOL CDlgVidTrk::ValidateVTFields(short startX, short widthX, short startY, short widthY, short block,
                                  BOOL square) {
    const QString message = validate(startX, widthX, startY, widthY, block, square);
    // The rule check answers with the text of the objection, and an empty text means the window is
    // accepted.
    if (message.isEmpty())
        return TRUE;
    messageBox(message, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

BOOL CDlgVidTrk::OnInitDialog() {
    CCfgResizeDialog::OnInitDialog();
    // The window geometry is binary, so the profile holds it as base64 text, written by OnDestroy.
    // With nothing stored the dialog keeps its default placement.
    const QByteArray placement =
        QByteArray::fromBase64(Profile::getString(kPlacementSection, kPlacementKey).toLatin1());
    if (!placement.isEmpty())
        restoreGeometry(placement);
    // The limits go in before any value is set; the width limits are narrowed below once the block
    // size is known.
    m_editStartX->Init(0, kImageWidth);
    m_editWidthX->Init(0, kImageWidth);
    m_editStartY->Init(0, kImageHeight);
    m_editWidthY->Init(0, kImageHeight);
    m_nDrive = 75;
    m_checkAgc->setChecked(true);
    if (m_pContext) {
        UTFn17* vt = m_pContext->GetVidTrk();
        // The stored drive carries two settings: its size is the value and its sign the mode. A
        // stored -40 shows 40 with AGC off, and 40 shows 40 with AGC on. OnApply puts the sign
        // back.
        m_nDrive = short(std::abs(vt->GetLedDrive()));
        m_checkAgc->setChecked(vt->GetLedDrive() > 0);
        // At least 1, because PlaceMarker divides by the block size.
        m_nBlockSize = short(std::max(vt->GetBlockSize(), 1));
        m_bSquare = vt->GetSquare();
        m_bFullScreen = vt->GetFullScrn();
        for (CEditVTPixel* e : {m_editStartX, m_editWidthX, m_editStartY, m_editWidthY})
            e->SetStep(m_nBlockSize);
        m_editWidthX->SetMinMax(m_nBlockSize, kImageWidth);
        m_editWidthY->SetMinMax(m_nBlockSize, kImageHeight);
        const short widthX = short(vt->GetWidthX(0));
        // For a square window the Y width comes from the X width, and its field is disabled below
        // so that the two cannot drift apart.
        showWindow({short(vt->GetStartX(0)), widthX, short(vt->GetStartY(0)),
                    m_bSquare ? widthX : short(vt->GetWidthY(0))});
        m_editWidthY->setEnabled(!m_bSquare);
        short v[4] = {};
        // The window is read back from the fields rather than copied from the context, because
        // OnApply compares later readings of the same fields with it. If a field had altered a
        // value, the first apply would look like a change by the user and clear the full-screen
        // flag.
        m_editStartX->Get(&v[0], 0);
        m_editWidthX->Get(&v[1], 0);
        m_editStartY->Get(&v[2], 0);
        m_editWidthY->Get(&v[3], 0);
        m_opened = {v[0], v[1], v[2], v[3]};
    }
    m_editDrive->Set(m_nDrive, nullptr);
    std::vector<COLORREF> grey(256);
    for (int i = 0; i < 256; ++i) {
        // Clearing the lowest bit makes neighbouring values share a shade: 254 and 255 both become
        // 254. The same value fills red, green and blue.
        const DWORD g = DWORD(i & 0xFE);
        grey[size_t(i)] = g | (g << 8) | (g << 16);
    }
    m_palette.SetEntries(grey);
    if (CQuibo* q = hw()) {
        // Video and acquisition are halted before the network mode is switched; OnDestroy keeps
        // the same order on the way out.
        q->StopVideo();
        q->Disarm();
        if (CHwNet* net = CCfgApp::GetApp()->GetHwNet())
            net->SetMode(1, 1, -1);
    }
    m_lastX = m_lastY = -1;
    // This first apply configures and starts the video and sets the frame timer, so it has to
    // follow the filling of the fields.
    OnApply();
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame())
        frame->SetScanningFlag(TRUE);
    return TRUE;
}

// Changes only the fields; the context and the hardware follow at the next OnApply.
void CDlgVidTrk::showWindow(const Window& w) {
    m_editStartX->Set(w.startX, nullptr);
    m_editWidthX->Set(w.widthX, nullptr);
    m_editStartY->Set(w.startY, nullptr);
    m_editWidthY->Set(w.widthY, nullptr);
}

QRect CDlgVidTrk::PictureRect() const {
    return m_picture->geometry();
}

void CDlgVidTrk::layoutPicture() {
    const QRect area = m_area->contentsRect();
    // Sizes the picture from the window last applied, not from what is being typed into the
    // fields.
    m_picture->setGeometry(pictureRect(area, m_window.width(), m_window.height(), m_checkStretch->isChecked(),
                                       m_bSquare != FALSE));
}

void CDlgVidTrk::OnApply() {
    // The timer stops before anything is checked, so after a refused value the picture stands
    // still until an apply succeeds.
    m_timerTable.killTimer(FrameTimerId);
    m_labelDrive->setText(m_checkAgc->isChecked() ? QStringLiteral("Level") : QStringLiteral("Drive"));
    short drive = 0;
    if (!m_editDrive->Get(&drive, 1))
        return;
    m_editDrive->Set(drive, nullptr);
    // m_nDrive keeps the plain value, while the local copy takes the sign: 50 with AGC off goes to
    // the context and the hardware as -50.
    m_nDrive = drive;
    if (!m_checkAgc->isChecked())
        drive = short(-drive);
    short startX = 0, widthX = 0, startY = 0, widthY = 0;
    m_editStartX->Get(&startX, 0);
    m_editWidthX->Get(&widthX, 0);
    m_editStartY->Get(&startY, 0);
    if (m_bSquare) {
        widthY = widthX;
        m_editWidthY->Set(widthY, nullptr);
    } else {
        m_editWidthY->Get(&widthY, 0);
    }
    if (!ValidateVTFields(startX, widthX, startY, widthY, m_nBlockSize, m_bSquare))
        return;
    if (m_pContext) {
        UTFn17* vt = m_pContext->GetVidTrk();
        // Full screen survives an apply that leaves the window as it was opened or last reset; any
        // other window ends it.
        if (vt->GetFullScrn() && !(Window{startX, widthX, startY, widthY} == m_opened))
            vt->SetFullScrn(0);
        vt->SetStartX(startX);
        vt->SetWidthX(widthX);
        vt->SetStartY(startY);
        vt->SetWidthY(widthY);
        // Read back from the context, so that hardware, image buffer and picture all use the
        // window it holds, even where that differs from the fields.
        m_window = QRect(vt->GetStartX(0), vt->GetStartY(0), vt->GetWidthX(0), vt->GetWidthY(0));
        vt->SetLedDrive(drive);
    } else {
        // Without a context the fields are checked but not used, and the whole camera image is
        // shown.
        m_window = QRect(0, 0, kImageWidth, kImageHeight);
    }
    if (CQuibo* q = hw()) {
        q->Disarm();
        q->StopVideo();
        // Right and bottom are computed as start plus size. QRect's own right() is one less: a
        // start of 10 and a width of 100 give 110 here but 109 there.
        const QuiboRect window{m_window.left(), m_window.top(), m_window.left() + m_window.width(),
                               m_window.top() + m_window.height()};
        if (q->ConfigureVideo(kImageWidth, kImageHeight, window, 25, 1, 2, drive)) {
            q->SetLedDrive(drive);
            // A countdown of 1 makes the first tick fetch an image at once.
            m_nFrameSkip = m_nCountdown = 1;
            m_timerTable.setTimer(FrameTimerId, FrameMs);
            layoutPicture();
        } else {
            messageBox(IDS_VIDEO_CONFIG_ERROR, MB_OK | MB_ICONEXCLAMATION);
        }
        q->StartVideo();
        q->Start(-1, -1, 1);
    }
    // The old cross-hair was scaled to the previous window, so it is hidden until the next tick
    // places it again.
    m_crossHair = QPoint(-1, -1);
    m_picture->crossHair = m_crossHair;
    update();
}

void CDlgVidTrk::postApply() {
    // The queued call runs after the current event handler has returned, so a resize, a spin step
    // or the tracker's callback is finished before the hardware is reconfigured.
    QMetaObject::invokeMethod(this, &CDlgVidTrk::OnApply, Qt::QueuedConnection);
}

BOOL CDlgVidTrk::FillDIB() {
    CQuibo* q = hw();
    const int w = m_window.width();
    const int h = m_window.height();
    if (!q || w <= 0 || h <= 0)
        return FALSE;
    // The hardware delivers w times h bytes without gaps, one byte per pixel, so the buffer is
    // sized from the applied window.
    std::vector<BYTE> frame(size_t(w) * size_t(h));
    if (!q->GetVideoImage(frame.data(), w, h))
        return FALSE;
    // The bitmap is kept from frame to frame and made anew only when the window's size changes; a
    // new one needs the grey palette attached again.
    if (m_image.DibWidth() != w || m_image.DibPixelHeight() != h) {
        if (!m_image.Create(w, h))
            return FALSE;
        m_image.MakePaletteBMI(&m_palette);
    }
    BYTE* bits = m_image.GetBitsAddress();
    // Copied row by row because a row of the bitmap can be longer than w; one block copy would
    // then slant the picture.
    for (int y = 0; y < h; ++y)
        std::copy_n(frame.data() + size_t(y) * w, w, bits + size_t(y) * m_image.BytesPerLine());
    return TRUE;
}

void CDlgVidTrk::OnTimer(UINT_PTR id) {
    // A message box runs its own event loop, in which timer events still arrive. The flag turns
    // away such a nested tick, so every way out after it is set must clear it.
    static bool running = false;
    if (id != FrameTimerId || running)
        return;
    running = true;
    CQuibo* q = hw();
    QuiboVideoStatus status;
    LONG xy[2] = {0, 0};
    if (!q || !q->GetVideoStatus(&status) || !q->GetEncoders(kTrackerEncoders, xy)) {
        // Once: the timer stays off until the next successful Apply.
        m_timerTable.killTimer(FrameTimerId);
        messageBox(IDS_VIDEO_INFO_ERROR, MB_OK | MB_ICONEXCLAMATION);
        running = false;
        return;
    }
    m_trackX = xy[0];
    m_trackY = xy[1];
    // The no-target value on either axis is enough to count as no target.
    const bool target = m_trackX != kNoTarget && m_trackY != kNoTarget;
    m_readX->setText(positionText(m_trackX, target));
    m_readY->setText(positionText(m_trackY, target));
    m_readAmp->setText(levelText(status.values[0], target));
    const QSize picture = m_picture->size();
    const bool inside = target && inWindow(m_trackX, m_trackY, m_window.width(), m_window.height());
    // A target outside the applied window still shows its read-outs but gets no cross-hair.
    m_crossHair =
        inside ? crossHair(m_trackX, m_trackY, picture, m_window.width(), m_window.height()) : QPoint(-1, -1);
    // The points are worked out again each tick, because they depend on the picture's size and on
    // the window, and both can change.
    m_picture->markers.clear();
    if (m_pContext) {
        for (int i = 0; i < m_pContext->GetMarkerEntries(); ++i) {
            const CUTMarker* m = m_pContext->GetMarkerEntry(i);
            if (m && m->IsDefined() && m->GetShape() == kVideoShape)
                m_picture->markers.push_back(markerPoint(m->GetPixX(), m->GetPixY(), m_nBlockSize, picture,
                                                         m_window.width(), m_window.height()));
        }
    }
    if (m_checkImage->isChecked()) {
        // With a frame skip of 1 every tick fetches an image. When FillDIB fails, the previous
        // picture stays on show.
        if (--m_nCountdown <= 0) {
            m_nCountdown = m_nFrameSkip;
            if (FillDIB()) {
                m_picture->image = m_image.Image();
                m_imageShown = true;
            }
        }
    } else {
        // A null image makes the picture paint a black ground, with markers and cross-hair still
        // on it.
        m_picture->image = QImage();
        m_imageShown = false;
    }
    m_lastX = m_trackX;
    m_lastY = m_trackY;
    m_picture->crossHair = m_crossHair;
    m_picture->update();
    running = false;
}

void CDlgVidTrk::timerEvent(QTimerEvent* e) {
    uintptr_t id = 0;
    if (m_timerTable.identify(e, &id)) {
        OnTimer(id);
        return;
    }
    CCfgResizeDialog::timerEvent(e);
}

int CDlgVidTrk::videoMarkers() const {
    // Without a context the count is 0, which is what lets OnDeleteMarkers and OnClose use
    // m_pContext untested once the count is above 0.
    return m_pContext ? m_pContext->GetMarkerTypeEntries(kVideoShape) : 0;
}

void CDlgVidTrk::OnMarker() {
    PlaceMarker();
}

void CDlgVidTrk::PlaceMarker() {
    if (!m_pContext)
        return;
    // The marker goes where the last tick saw the target, so that position must exist and lie
    // inside the window.
    if (!inWindow(m_trackX, m_trackY, m_window.width(), m_window.height()) || m_trackX == kNoTarget ||
        m_trackY == kNoTarget) {
        messageBox(IDS_ILLEGAL_MARKER, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CUTMarker marker;
    marker.Define(TRUE);
    marker.SetShape(kVideoShape);
    // Markers are stored in blocks, not pixels: position 128 with a block size of 16 becomes 8.
    // OnTimer passes the block size to markerPoint for the way back.
    marker.SetPixX(float(m_trackX / m_nBlockSize));
    marker.SetPixY(float(m_trackY / m_nBlockSize));
    CDlgCfgMarker dlg(&marker, this);
    // The marker is a local copy until its dialog is accepted; cancelling leaves the context's
    // list unchanged.
    if (dlg.DoModal() == IDOK)
        m_pContext->SetMarkerEntry(-1, marker);
    update();
}

void CDlgVidTrk::OnDeleteMarkers() {
    if (videoMarkers() > 0 && messageBox(IDS_DELETE_MARKERS, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        m_pContext->RemoveAllMarkers();
        m_picture->markers.clear();
        m_picture->update();
    }
}

void CDlgVidTrk::OnClose() {
    const int markers = videoMarkers();
    // One marker cannot calibrate a scan, so the operator is warned, while none at all closes
    // without a question. In both warnings Retry keeps the dialog open and Cancel closes it all
    // the same.
    if (markers == 1) {
        if (messageBox(IDS_INSUFFICIENT_MARKERS, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY)
            return;
    } else if (markers >= 2) {
        float r[4] = {};
        // Run here only to learn whether the markers can be used; the four results are dropped.
        if (!m_pContext->VidTrkCalibration(32, 32, &r[0], &r[1], &r[2], &r[3]) &&
            messageBox(IDS_INVALID_MARKERS, MB_RETRYCANCEL | MB_ICONEXCLAMATION) == IDRETRY)
            return;
    }
    done(0);
}

void CDlgVidTrk::OnReset() {
    showWindow(fullScreen(m_bSquare != FALSE));
    if (m_pContext)
        m_pContext->GetVidTrk()->SetFullScrn(1);
    // The window now shown is the full screen: only a later change clears the flag.
    short v[4] = {};
    m_editStartX->Get(&v[0], 0);
    m_editWidthX->Get(&v[1], 0);
    m_editStartY->Get(&v[2], 0);
    m_editWidthY->Get(&v[3], 0);
    m_opened = {v[0], v[1], v[2], v[3]};
    // Comes last, since OnApply would clear the full-screen flag if the fields still differed from
    // m_opened.
    OnApply();
}

BOOL CDlgVidTrk::OnCommand(UINT id, UINT code, QWidget* control) {
    if (code == Cfg::BnClicked) {
        switch (int(id)) {
        case IDC_APPLY:
        // The three check boxes take effect on the click, through the same full apply as the
        // button, so edits waiting in the other fields are applied with them.
        case IDC_AGC:
        case IDC_IMAGE:
        case IDC_STRETCH:
            OnApply();
            return TRUE;
        case IDC_MARKER:
            OnMarker();
            return TRUE;
        case IDC_DELETE:
            OnDeleteMarkers();
            return TRUE;
        case IDC_CLOSE:
            OnClose();
            return TRUE;
        case IDC_RESET:
            OnReset();
            return TRUE;
        default:
            break;
        }
    }
    return CCfgResizeDialog::OnCommand(id, code, control);
}

void CDlgVidTrk::OnVScroll(UINT code, int position, QWidget* control) {
    // The text is taken before the base class moves the value, so that a step which changes
    // nothing, as at the end of the range, causes no apply. Only the drive's spin applies at once;
    // the cropping spins wait for Apply.
    const short before = m_editDrive->text().toShort();
    CCfgResizeDialog::OnVScroll(code, position, control);
    auto* spin = qobject_cast<SpinButton*>(control);
    if (spin && spin->buddy() == m_editDrive && m_editDrive->text().toShort() != before)
        postApply();
}

void CDlgVidTrk::resizeEvent(QResizeEvent* e) {
    CCfgResizeDialog::resizeEvent(e);
    // Resizes before the dialog is shown, such as the one from restoring its placement, must not
    // configure the hardware.
    if (isVisible() && width() > 0 && height() > 0)
        postApply();
}

bool CDlgVidTrk::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area && event->type() == QEvent::Resize)
        layoutPicture();
    if (watched == m_picture) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            QMetaObject::invokeMethod(this, &CDlgVidTrk::OnReset, Qt::QueuedConnection);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            startBand(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        }
    }
    return CCfgResizeDialog::eventFilter(watched, event);
}

void CDlgVidTrk::startBand(const QPoint& at) {
    // Stops new frames from being painted under the band; endBand brings the timer back through
    // its queued apply.
    m_timerTable.killTimer(FrameTimerId);
    delete m_tracker;
    m_tracker = new CMfcTracker(m_picture, m_bSquare != FALSE, [this](const QRect& band) { endBand(band); });
    m_tracker->TrackRubberBand(at);
}

void CDlgVidTrk::endBand(const QRect& band) {
    // The picture shows only the applied window, so the band is converted relative to m_window. An
    // empty band, such as a plain click, leaves the fields alone and the apply merely restarts the
    // frames.
    if (!band.isEmpty())
        showWindow(fromBand(band, m_picture->size(), m_window, m_bSquare != FALSE));
    postApply();
}

void CDlgVidTrk::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_M:
        PlaceMarker();
        return;
    case Qt::Key_P:
        // P freezes and resumes the picture. Freezing stops only the frame timer, while resuming
        // runs a full apply.
        if (FrameTimerRunning())
            m_timerTable.killTimer(FrameTimerId);
        else
            postApply();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter applies the fields and then closes through OnClose, so the marker checks still
        // run; Escape runs those checks without applying.
        OnApply();
        OnClose();
        return;
    case Qt::Key_Escape:
        OnClose();
        return;
    default:
        CCfgResizeDialog::keyPressEvent(e);
    }
}

void CDlgVidTrk::OnDestroy() {
    // A repeated done must not save the placement or switch the hardware a second time.
    if (m_bClosed)
        return;
    m_bClosed = true;
    m_timerTable.killAll();
    Profile::writeString(kPlacementSection, kPlacementKey, QString::fromLatin1(saveGeometry().toBase64()));
    if (CQuibo* q = hw()) {
        q->StopVideo();
        q->Disarm();
        // The counterpart of the mode set in OnInitDialog, sent once video and acquisition have
        // stopped.
        if (CHwNet* net = CCfgApp::GetApp()->GetHwNet())
            net->SetMode(1, 0, -1);
    }
    if (CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame())
        frame->SetScanningFlag(FALSE);
}

void CDlgVidTrk::done(int) {
    // The incoming result is ignored and the dialog ends with 0 whichever way it was closed.
    OnDestroy();
    CCfgResizeDialog::done(0);
}
