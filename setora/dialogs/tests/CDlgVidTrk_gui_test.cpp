// The video tracking dialog with a scripted hardware object: the calls it makes on opening, Apply and
// closing, the read-outs and cross-hair of each frame, the image, markers, Reset and the failures.
#include "DialogsQtApp.h"

#include "setora/dialogs/CDlgVidTrk.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "platform/MessageBox.h"
#include "setora/controls/CEditShort.h"
#include "setora/controls/CfgWindow.h"
#include "setora/controls/SpinButton.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Must stand in the global namespace, where QString lives, because GoogleTest finds it by
// argument-dependent lookup. It also serves the elements of a QStringList, so a failed comparison
// of call lists prints readable text.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Records the video calls; what the camera answers is set by the test.
class ScriptedHw : public StubQuibo {
public:
    // The calls in the order they came. ScriptedNet::SetMode appends here too, so the order
    // between the net and this object can be checked in one list.
    QStringList calls;
    bool configureOk = true;
    bool statusOk = true;
    // With 1023 in both counts the dialog takes the target as lost and shows question marks; tests
    // that need a target set these while the dialog runs.
    LONG x = 1023, y = 1023;
    int level = 42;
    // An odd value, so that the test of the palette can see the lowest bit dropped.
    BYTE grey = 0x81;

    // Logs the rectangle as left, top, right, bottom, not as start and size. The call is logged
    // even when configureOk makes it fail.
    BOOL ConfigureVideo(int fw, int fh, const QuiboRect& r, int rate, int p1, int p2, short drive) override {
        calls << QStringLiteral("ConfigureVideo %1x%2 %3,%4,%5,%6 %7 %8 %9 %10")
                     .arg(fw)
                     .arg(fh)
                     .arg(r.left)
                     .arg(r.top)
                     .arg(r.right)
                     .arg(r.bottom)
                     .arg(rate)
                     .arg(p1)
                     .arg(p2)
                     .arg(drive);
        return configureOk ? TRUE : FALSE;
    }
    // Not logged, like the encoder and image reads: the frame timer repeats these, and the number
    // of ticks would otherwise change the expected call lists. The level is filled in even when
    // the call reports failure.
    BOOL GetVideoStatus(QuiboVideoStatus* s) override {
        s->values[0] = level;
        return statusOk ? TRUE : FALSE;
    }
    BOOL GetEncoders(DWORD mask, LONG* counts) override {
        // Mask 0xC0 selects two encoders, bits 6 and 7, whose counts go to the first two places of
        // the array. Another mask is refused, so a dialog asking for other encoders would fail
        // these tests.
        if (mask != 0xC0)
            return FALSE;
        counts[0] = x;
        counts[1] = y;
        return TRUE;
    }
    BOOL SetLedDrive(short drive) override {
        calls << QStringLiteral("SetLedDrive %1").arg(drive);
        return TRUE;
    }
    // Writes w * h bytes, one per pixel with no padding between rows; the buffer must hold at
    // least that many.
    BOOL GetVideoImage(BYTE* buffer, int w, int h) override {
        std::fill(buffer, buffer + w * h, grey);
        return TRUE;
    }
    BOOL StartVideo() override {
        calls << QStringLiteral("StartVideo");
        return TRUE;
    }
    BOOL StopVideo() override {
        calls << QStringLiteral("StopVideo");
        return TRUE;
    }
    BOOL Disarm() override {
        calls << QStringLiteral("Disarm");
        return TRUE;
    }
    BOOL Start(int first, int last, int mode) override {
        calls << QStringLiteral("Start %1 %2 %3").arg(first).arg(last).arg(mode);
        return TRUE;
    }
};

// Offers the scripted object as unit 0 and null for other indexes. The object is a member, so it
// ends with the net, and references from hw() end with it.
class ScriptedNet : public StubHwNet {
public:
    CQuibo* GetHw(int i) override { return i == 0 ? &scripted : nullptr; }
    BOOL SetMode(int unit, int mode, int arg) override {
        scripted.calls << QStringLiteral("SetMode %1 %2 %3").arg(unit).arg(mode).arg(arg);
        return TRUE;
    }
    ScriptedHw scripted;
};

// Keeps net as a typed second pointer to the object in m_pHwNet, so that tests can reach the
// script. The two must change together, which is why dropHardware clears both; after it, hw() must
// not be called.
class VidTrkApp : public CCfgApp {
public:
    VidTrkApp() : CCfgApp(QStringLiteral("Test")) { m_pHwNet = net = new ScriptedNet; }
    void dropHardware() {
        delete m_pHwNet;
        m_pHwNet = net = nullptr;
    }
    ScriptedNet* net;
};

// Holds what the tests share: the application with its scripted net, the main frame, the set-up
// and the recorded messages. A test builds a dialog on ctx, hands its steps to runModal and checks
// the records during or after the run.
class VidTrkDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers message boxes at once with the current value of answer, so none waits for an
        // operator. The value is read at the time of the call, so a test can change it between two
        // boxes.
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return answer;
        });
        app = std::make_unique<VidTrkApp>();
        frame = new CCfgMainFrame;
        app->m_pMainWnd = frame;
        // A square window in the middle of the 768-pixel image: 96 + 576 + 96. All four values are
        // multiples of the block size 16, so snapping leaves them alone.
        UTFn17* vt = ctx.GetVidTrk();
        vt->SetBlockSize(16);
        vt->SetSquare(TRUE);
        vt->SetFullScrn(FALSE);
        vt->SetStartX(96);
        vt->SetWidthX(576);
        vt->SetStartY(0);
        vt->SetWidthY(576);
        vt->SetLedDrive(-60);
    }
    void TearDown() override {
        // The responder captures this fixture and must go before it does. The main window pointer
        // is then cleared before the frame is deleted, so the application does not keep a dangling
        // one.
        setMessageBoxResponder({});
        app->m_pMainWnd = nullptr;
        delete frame;
        app.reset();
    }
    ScriptedHw& hw() { return app->net->scripted; }
    // Finds the first child of type T with the given control id. A missing one records a failure
    // and gives null, so text and click need an id the dialog has.
    template <class T = QWidget> T* byId(QWidget& dlg, int id) {
        for (T* w : dlg.findChildren<T*>()) {
            if (Cfg::controlId(w) == id)
                return w;
        }
        ADD_FAILURE() << "no control " << id;
        return nullptr;
    }
    QString text(CDlgVidTrk& dlg, int id) { return byId<QLineEdit>(dlg, id)->text(); }
    void click(CDlgVidTrk& dlg, int id) { byId<QPushButton>(dlg, id)->click(); }
    // Runs the dialog, doing act once its loop runs; a guard ends it after 20 s.
    int runModal(CDlgVidTrk& dlg, const std::function<void()>& act) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dlg, [&] {
            guardFired = true;
            // The qualified name calls the base version and passes by any closing logic of the
            // dialog itself. The result -1 differs from the 0 that the tests expect of a normal
            // close.
            dlg.QDialog::done(-1);
        });
        guard.start(20000);
        // Queued before DoModal blocks, so act runs as the first steps inside the loop. It has to
        // close the dialog itself, or the run lasts until the guard fires.
        QTimer::singleShot(0, &dlg, act);
        return dlg.DoModal();
    }
    // Waits (bounded) for a frame tick to have shown what pred wants.
    static bool frameShows(const std::function<bool()>& pred) { return QTest::qWaitFor(pred, 5000); }
    CUTMarker videoMarker(float px, float py, float ux, float uy) {
        CUTMarker m;
        m.Define(TRUE);
        m.SetShape(2);
        m.SetPixX(px);
        m.SetPixY(py);
        m.SetUnitX(ux);
        m.SetUnitY(uy);
        return m;
    }

    std::unique_ptr<VidTrkApp> app;
    CCfgMainFrame* frame = nullptr;
    CUTContext ctx;
    QStringList messages;
    int answer = IDOK;
    bool guardFired = false;
};

// What one Apply sends: the camera is stopped before it is configured and started again
// afterwards. The rectangle is the window from SetUp with 96 + 576 = 672 as its right edge, and
// -60 is the drive set there.
const QStringList kApplyCalls{
    "Disarm",          "StopVideo",  "ConfigureVideo 768x576 96,0,672,576 25 1 2 -60",
    "SetLedDrive -60", "StartVideo", "Start -1 -1 1"};

TEST_F(VidTrkDialog, TheHardwareCallsOfOpeningApplyAndClosing) {
    CDlgVidTrk dlg(&ctx);
    bool scanningWhileOpen = false;
    QStringList atOpen, atApply;
    const int result = runModal(dlg, [&] {
        // The flag is read inside the loop because closing clears it again.
        scanningWhileOpen = frame->GetScanningFlag() != FALSE;
        // The log is copied and emptied after each phase, so that opening, Apply and closing are
        // compared separately.
        atOpen = hw().calls;
        EXPECT_TRUE(dlg.FrameTimerRunning());
        hw().calls.clear();
        click(dlg, CDlgVidTrk::IDC_APPLY);
        atApply = hw().calls;
        hw().calls.clear();
        click(dlg, CDlgVidTrk::IDC_CLOSE);
    });
    EXPECT_FALSE(guardFired);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(scanningWhileOpen);
    EXPECT_FALSE(frame->GetScanningFlag());
    // Opening stops and disarms, switches the mode on and then goes through the same sequence as
    // Apply. Closing makes the same first two calls and switches the mode back with 0.
    EXPECT_EQ(atOpen, QStringList({"StopVideo", "Disarm", "SetMode 1 1 -1"}) + kApplyCalls);
    EXPECT_EQ(atApply, kApplyCalls);
    EXPECT_EQ(hw().calls, QStringList({"StopVideo", "Disarm", "SetMode 1 0 -1"}));
    EXPECT_FALSE(dlg.FrameTimerRunning());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(VidTrkDialog, EachFrameShowsTheTargetOrQuestionMarks) {
    CDlgVidTrk dlg(&ctx);
    runModal(dlg, [&] {
        // Waiting is done for one read-out, and the others are then read directly, so a single
        // frame has to set them together.
        EXPECT_TRUE(frameShows([&] { return text(dlg, CDlgVidTrk::IDC_READ_X) == QStringLiteral("???"); }));
        EXPECT_EQ(text(dlg, CDlgVidTrk::IDC_READ_Y), QStringLiteral("???"));
        EXPECT_EQ(text(dlg, CDlgVidTrk::IDC_READ_AMP), QStringLiteral("???"));
        EXPECT_EQ(dlg.CrossHair(), QPoint(-1, -1)) << "no cross-hair while the target is lost";
        EXPECT_TRUE(dlg.ImageShown());
        EXPECT_EQ(dlg.Image().DibWidth(), 576);
        EXPECT_EQ(dlg.Image().GetPixelIndex(10, 10), 0x81);
        // 0x81 & 0xFE = 0x80, in each of the three colour parts.
        EXPECT_EQ(dlg.Image().GetColour(10, 10), COLORREF(0x808080)) << "grey level i & 0xFE";

        hw().x = 288;
        hw().y = 144;
        EXPECT_TRUE(frameShows([&] { return text(dlg, CDlgVidTrk::IDC_READ_X) == QStringLiteral("288"); }));
        EXPECT_EQ(text(dlg, CDlgVidTrk::IDC_READ_Y), QStringLiteral("144"));
        EXPECT_EQ(text(dlg, CDlgVidTrk::IDC_READ_AMP), QStringLiteral("42 %"));
        const QRect picture = dlg.PictureRect();
        EXPECT_EQ(picture.width(), picture.height()) << "a square window";
        // The position is scaled from the 576-pixel window to the picture: 288 / 576 is half the
        // width and 144 / 576 a quarter of the height.
        EXPECT_EQ(dlg.CrossHair(), QPoint(picture.width() / 2, picture.height() / 4));
        // Outside the window: read-outs, but no cross-hair.
        hw().x = 600;
        EXPECT_TRUE(frameShows([&] { return text(dlg, CDlgVidTrk::IDC_READ_X) == QStringLiteral("600"); }));
        EXPECT_EQ(dlg.CrossHair(), QPoint(-1, -1));
        dlg.OnClose();
    });
}

TEST_F(VidTrkDialog, ConfigurationAndReadFailuresStopTheFrames) {
    // A camera that cannot be configured (the pod has none): 65124 once, no timer.
    hw().configureOk = false;
    {
        CDlgVidTrk dlg(&ctx);
        runModal(dlg, [&] {
            EXPECT_FALSE(dlg.FrameTimerRunning());
            // Leaves time for ticks that should not come; one that did could add a second message
            // and break the comparison below.
            QTest::qWait(120);
            dlg.OnClose();
        });
        EXPECT_EQ(messages, QStringList{"Error configuring Video Tracking hardware"});
    }
    // A failing status read: 65125 once, the timer stops; the next good Apply restarts it.
    hw().configureOk = true;
    // Only the status read fails now. Configuring has to work again first, or the second dialog
    // would not start its timer at all.
    hw().statusOk = false;
    messages.clear();
    CDlgVidTrk dlg(&ctx);
    runModal(dlg, [&] {
        EXPECT_TRUE(frameShows([&] { return !dlg.FrameTimerRunning(); }));
        QTest::qWait(120);
        EXPECT_EQ(messages, QStringList{"Error retrieving Video Tracking information"});
        hw().statusOk = true;
        click(dlg, CDlgVidTrk::IDC_APPLY);
        EXPECT_TRUE(dlg.FrameTimerRunning());
        dlg.OnClose();
    });
    // Still the one message from the failed read: the restarted frames added none.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(VidTrkDialog, TheEditsStepAndSnapByTheBlockSize) {
    ctx.GetVidTrk()->SetBlockSize(32);
    // 100 is no multiple of 32, so the edit has to move it to one. The check accepts either
    // neighbour, 96 or 128.
    ctx.GetVidTrk()->SetStartX(100);
    CDlgVidTrk dlg(&ctx);
    runModal(dlg, [&] {
        auto* startX = byId<CEditVTPixel>(dlg, CDlgVidTrk::IDC_X_START);
        EXPECT_EQ(startX->GetShort() % 32, 0) << startX->text().toStdString();
        for (int id : {CDlgVidTrk::IDC_X_START, CDlgVidTrk::IDC_X_WIDTH, CDlgVidTrk::IDC_Y_START,
                       CDlgVidTrk::IDC_Y_WIDTH}) {
            // One step up adds a block, 64 + 32 = 96. The value is read back first, so the check
            // holds for whatever the edit made of the text. The disabled Y width is stepped as
            // well, since OnVScroll is called directly.
            auto* e = byId<CEditVTPixel>(dlg, id);
            e->setText(QStringLiteral("64"));
            const short before = e->GetShort();
            e->OnVScroll(0, 1, nullptr);
            EXPECT_EQ(e->GetShort(), before + 32) << id;
        }
        EXPECT_FALSE(byId(dlg, CDlgVidTrk::IDC_Y_WIDTH)->isEnabled()) << "square: Y width follows X width";
        dlg.OnClose();
    });
}

TEST_F(VidTrkDialog, ClosingCalibratesWithTwoMarkers) {
    struct Case {
        int markers;
        int firstAnswer;
        QStringList asked;
        bool calibrated;
    };
    const QString insufficient =
        QStringLiteral("Insufficent markers\n\nAt least two markers must be defined to calibrate the scan");
    // With no markers the dialog closes without asking, with one it asks, and with two it
    // calibrates. The one-marker row expects the question twice: the first answer is Retry, which
    // keeps the dialog open, the second Cancel.
    const Case cases[] = {
        {0, IDOK, {}, false}, {1, IDRETRY, {insufficient, insufficient}, false}, {2, IDOK, {}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markers);
        // The set-up outlives the rows, so markers and calibration from the row before are cleared
        // here.
        ctx.RemoveAllMarkers();
        ctx.GetVidTrk()->SetCalibration(2, 0);
        // The markers lie apart in both directions: the second is 10 further in SetPixX and
        // SetPixY and 100 further in SetUnitX and SetUnitY, so there is a distance to calibrate
        // from.
        for (int i = 0; i < c.markers; ++i)
            ctx.SetMarkerEntry(-1,
                               videoMarker(2.0f + 10 * i, 3.0f + 10 * i, 10.0f + 100 * i, 20.0f + 100 * i));
        messages.clear();
        answer = c.firstAnswer;
        bool openAfterFirst = false;
        CDlgVidTrk dlg(&ctx);
        const int result = runModal(dlg, [&] {
            dlg.OnClose();
            openAfterFirst = dlg.isVisible();
            // Must change before the second close, or Retry would keep the dialog open again.
            answer = IDCANCEL;
            if (openAfterFirst)
                dlg.OnClose();
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(openAfterFirst, c.firstAnswer == IDRETRY);
        EXPECT_EQ(messages, c.asked);
        EXPECT_EQ(ctx.GetVidTrk()->GetCalibration(2) != 0, c.calibrated);
    }
}

TEST_F(VidTrkDialog, ResetSetsFullScreenAndAChangeClearsIt) {
    CDlgVidTrk dlg(&ctx);
    runModal(dlg, [&] {
        click(dlg, CDlgVidTrk::IDC_RESET);
        EXPECT_TRUE(ctx.GetVidTrk()->GetFullScrn());
        // Reset gives the same numbers that SetUp chose, so the full-screen flag is what tells
        // that it ran.
        EXPECT_EQ(ctx.GetVidTrk()->GetStartX(), 96);
        EXPECT_EQ(ctx.GetVidTrk()->GetWidthX(), 576);
        click(dlg, CDlgVidTrk::IDC_APPLY);
        EXPECT_TRUE(ctx.GetVidTrk()->GetFullScrn()) << "unchanged values keep it";
        // 320 is 20 blocks of 16, so it is not snapped. As the window is square, the Y width takes
        // the same value without being edited.
        byId<QLineEdit>(dlg, CDlgVidTrk::IDC_X_WIDTH)->setText(QStringLiteral("320"));
        click(dlg, CDlgVidTrk::IDC_APPLY);
        EXPECT_FALSE(ctx.GetVidTrk()->GetFullScrn());
        EXPECT_EQ(ctx.GetVidTrk()->GetWidthY(), 320);
        dlg.OnClose();
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(VidTrkDialog, APlacedMarkerIsRefusedOutsideTheWindowAndTheDriveSignFollowsAgc) {
    CDlgVidTrk dlg(&ctx);
    runModal(dlg, [&] {
        // Waits until a frame has found the target lost, since the M key is to be refused for that
        // position.
        EXPECT_TRUE(frameShows([&] { return text(dlg, CDlgVidTrk::IDC_READ_X) == QStringLiteral("???"); }));
        QTest::keyClick(&dlg, Qt::Key_M);
        EXPECT_EQ(messages, QStringList{"Illegal marker position - please retry"});
        byId<QAbstractButton>(dlg, CDlgVidTrk::IDC_AGC)->click(); // AGC on: the drive becomes a level
        // The sign changes and the amount stays, -60 to 60, and the set-up has it at once, without
        // Apply.
        EXPECT_EQ(ctx.GetVidTrk()->GetLedDrive(), 60);
        EXPECT_EQ(byId<QWidget>(dlg, CDlgVidTrk::IDC_DRIVE_LABEL)->property("text").toString(),
                  QStringLiteral("Level"));
        QTest::keyClick(&dlg, Qt::Key_P);
        EXPECT_FALSE(dlg.FrameTimerRunning()) << "P freezes the picture";
        dlg.OnClose();
    });
}

// A band dragged over the picture crops the window to it; a double click resets to full screen.
TEST_F(VidTrkDialog, ARubberBandCropsTheWindowAndADoubleClickResets) {
    CDlgVidTrk dlg(&ctx);
    runModal(dlg, [&] {
        QWidget* picture = byId(dlg, CDlgVidTrk::IDC_PICTURE);
        const QSize size = picture->size();
        // A failed ASSERT here leaves just this lambda, and the dialog then stays open until the
        // guard ends it.
        ASSERT_GT(size.width(), 10);
        QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(1, 1)); // (0, 0) would mean the centre
        EXPECT_FALSE(dlg.FrameTimerRunning()) << "frozen while the band is drawn";
        QTest::mouseMove(picture, QPoint(size.width() / 2, size.height() / 3));
        QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(size.width() / 2, size.height() / 3));
        // Square: the band keeps the smaller side, a third of the 576-pixel window.
        EXPECT_EQ(byId<CEditVTPixel>(dlg, CDlgVidTrk::IDC_X_START)->GetShort(), 96);
        // The band is about half the picture wide and a third high, and the smaller side counts:
        // 576 / 3 = 192, give or take one block of 16. The start stays at 96 because the one point
        // of offset is less than a block.
        EXPECT_NEAR(byId<CEditVTPixel>(dlg, CDlgVidTrk::IDC_X_WIDTH)->GetShort(), 192, 16);
        // The crop reaches the hardware later than the mouse release, so the set-up is read after
        // the timer is seen running again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.FrameTimerRunning(); }, 5000)) << "applied";
        EXPECT_NEAR(ctx.GetVidTrk()->GetWidthX(), 192, 16);
        EXPECT_EQ(ctx.GetVidTrk()->GetWidthY(), ctx.GetVidTrk()->GetWidthX());
        QTest::mouseDClick(picture, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(QTest::qWaitFor([&] { return ctx.GetVidTrk()->GetWidthX() == 576; }, 5000));
        EXPECT_TRUE(ctx.GetVidTrk()->GetFullScrn());
        dlg.OnClose();
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// The dialog comes back where and as large as the operator left it.
TEST_F(VidTrkDialog, ThePlacementIsKept) {
    QSize left;
    {
        CDlgVidTrk dlg(&ctx);
        runModal(dlg, [&] {
            // Uneven amounts, so that the new size is unlikely to match a default. The first
            // dialog is destroyed before the second is built, which must therefore get the size
            // from what was stored.
            dlg.resize(dlg.width() + 123, dlg.height() + 45);
            left = dlg.size();
            dlg.OnClose();
        });
    }
    CDlgVidTrk again(&ctx);
    QSize shown;
    runModal(again, [&] {
        shown = again.size();
        again.OnClose();
    });
    EXPECT_EQ(shown, left);
}

TEST_F(VidTrkDialog, WithoutHardwareNothingIsShown) {
    // Must come before the dialog is built. The dialog still opens and sets the scanning flag, but
    // no frames run, no message appears, and closing clears the flag as usual.
    app->dropHardware();
    CDlgVidTrk dlg(&ctx);
    const int result = runModal(dlg, [&] {
        EXPECT_FALSE(dlg.FrameTimerRunning());
        EXPECT_TRUE(frame->GetScanningFlag());
        dlg.OnClose();
    });
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(frame->GetScanningFlag());
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
