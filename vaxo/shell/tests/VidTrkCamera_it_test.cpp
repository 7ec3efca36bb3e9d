// The video tracking dialog on the real instruments' plug-ins: the card plug-in against the card
// simulator shows the camera's frames with the target under the cross-hair; the pod has no camera.
#include "shell/tests/ShellTestApp.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CQuibo.h"
#include "outside/quibo/card/tests/SimmirelProcess.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "setora/dialogs/CDlgVidTrk.h"
#include "testsupport/SimokapoProcess.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class VidTrkCamera : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp::get();
        setMessageBoxResponder([this](const MessageBoxCall& call) {
            messages << call.text;
            return IDOK;
        });
        UTFn17* vt = ctx.GetVidTrk();
        vt->SetBlockSize(16);
        vt->SetSquare(TRUE);
        vt->SetFullScrn(FALSE);
        vt->SetStartX(96);
        vt->SetWidthX(576);
        vt->SetStartY(0);
        vt->SetWidthY(576);
        vt->SetLedDrive(200); // an AGC level
    }
    void TearDown() override {
        setMessageBoxResponder({});
        ShellTestApp::get().useTestHardware(FALSE);
    }
    int runModal(CDlgVidTrk& dlg, const std::function<void()>& act) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dlg, [&] { dlg.QDialog::done(-1); });
        guard.start(30000);
        QTimer::singleShot(0, &dlg, act);
        return dlg.DoModal();
    }

    CUTContext ctx;
    QStringList messages;
};

TEST_F(VidTrkCamera, TheCardsFrameShowsTheTargetUnderTheCrossHair) {
    SimmirelProcess sim;
    ASSERT_TRUE(sim.start());
    ASSERT_TRUE(ShellTestApp::get().useHardware(QStringLiteral("MIREL")));
    CQuibo* hw = ShellTestApp::get().GetHw(0);
    ASSERT_NE(hw, nullptr);
    CDlgVidTrk dlg(&ctx);
    runModal(dlg, [&] {
        EXPECT_TRUE(dlg.FrameTimerRunning()) << "Apply configured the video";
        // Frames come; the light level rises towards the AGC level until the target shows.
        bool seen = false;
        QPoint hair, peakAt;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (!dlg.ImageShown() || dlg.CrossHair().x() < 0)
                    return false;
                const CVunDIB& img = dlg.Image();
                int best = 0;
                for (int y = 0; y < img.DibPixelHeight(); ++y) {
                    for (int x = 0; x < img.DibWidth(); ++x) {
                        if (img.GetPixelIndex(x, y) > best) {
                            best = img.GetPixelIndex(x, y);
                            peakAt = QPoint(x, y);
                        }
                    }
                }
                hair = dlg.CrossHair();
                seen = best >= 40;
                return seen;
            },
            15000));
        ASSERT_TRUE(seen);
        EXPECT_EQ(dlg.Image().DibWidth(), 576);
        EXPECT_EQ(dlg.Image().DibPixelHeight(), 576);
        // The cross-hair stands on the picture where the target's camera pixel maps; the target
        // moves 10 pixels a frame, so the frame and the read position may be one step apart.
        const QRect picture = dlg.PictureRect();
        const QPoint expected(peakAt.x() * picture.width() / 576, peakAt.y() * picture.height() / 576);
        EXPECT_LE(std::abs(hair.x() - expected.x()), 10 * picture.width() / 576 + 1)
            << hair.x() << " vs " << expected.x();
        EXPECT_LE(std::abs(hair.y() - expected.y()), 2 * picture.height() / 576 + 1)
            << hair.y() << " vs " << expected.y();
        dlg.OnClose();
    });
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

TEST_F(VidTrkCamera, ThePodHasNoCamera) {
    SimokapoProcess sim;
    ASSERT_TRUE(sim.start());
    Profile::writeString(QStringLiteral("Hw0"), QStringLiteral("Address"), QStringLiteral("-1"));
    Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
    ASSERT_TRUE(ShellTestApp::get().useHardware(QStringLiteral("POD")));
    CDlgVidTrk dlg(&ctx);
    runModal(dlg, [&] {
        QTest::qWait(200);
        EXPECT_FALSE(dlg.FrameTimerRunning());
        dlg.OnClose();
    });
    EXPECT_EQ(messages, QStringList{QStringLiteral("Error configuring Video Tracking hardware")});
}

} // namespace
