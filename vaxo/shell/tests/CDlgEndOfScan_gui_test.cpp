/*
 * Runs the end-of-scan dialog modally and checks its texts, its return codes and the truncate flag
 * it leaves behind. A test builds the dialog on the stack and hands runModal a lambda that plays
 * the operator; the value from DoModal is then compared. The unattended variable, the tube-grid
 * flag and the capture link live outside the tests, in the environment or the shared application
 * object, so the fixture sets them up and puts them back. A real UDP exchange on the loop-back
 * address provokes the answer given without an operator while a capture is pending.
 */
#include "shell/CDlgEndOfScan.h"

#include "ShellTestApp.h"

#include "platform/Profile.h"
#include "setora/devices/K9ZTComs.h"

#include <QCheckBox>
#include <QHostAddress>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>

namespace {

class EndOfScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShellTestApp::get();
        // While the variable is set DoModal answers without showing anything, so act would not run
        // and the tests of the visible dialog would fail.
        qunsetenv("VAXO_NONINTERACTIVE");
        ShellTestApp::get().SetTubeGrid(FALSE);
    }
    void TearDown() override {
        ShellTestApp& app = ShellTestApp::get();
        // Freed here so that a test left early by a failed ASSERT still gives up its link. Most
        // tests have none, and deleting null does nothing.
        delete app.GetK9ZT();
        app.SetK9ZT(nullptr);
        app.SetTubeGrid(FALSE);
        qputenv("VAXO_NONINTERACTIVE", "1");
    }

    // Runs the dialog, doing act once it is up; a guard ends it after 10 s. *shown tells whether act ran.
    int runModal(CDlgEndOfScan& dlg, const std::function<void()>& act, bool* shown = nullptr) {
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &dlg, [&] {
            ADD_FAILURE() << "the dialog stayed up";
            dlg.done(-1);
        });
        guard.start(10000);
        if (shown)
            *shown = false;
        // Queued before DoModal, the call can only run inside the dialog's event loop. When
        // DoModal returns without a loop it stays pending and dies with dlg, its context object.
        // act is captured by reference, so dlg must be gone before events run again.
        QTimer::singleShot(0, &dlg, [&] {
            if (shown)
                *shown = true;
            act();
        });
        return dlg.DoModal();
    }
};

TEST_F(EndOfScanTest, FinishedAndAbortedScansAskDifferently) {
    struct Case {
        BOOL finished;
        const char* title;
        bool truncateEnabled;
        int focused;
    };
    const Case cases[] = {
        {TRUE, "Scan Finished!", false, CDlgEndOfScan::IDC_SAVE},
        {FALSE, "Scan Aborted!", true, CDlgEndOfScan::IDC_CLOSE},
    };
    for (const Case& c : cases) {
        CDlgEndOfScan dlg(c.finished);
        runModal(dlg, [&] {
            EXPECT_EQ(dlg.windowTitle(), QString::fromLatin1(c.title));
            EXPECT_EQ(dlg.truncateBox()->isEnabled(), c.truncateEnabled) << c.title;
            EXPECT_EQ(dlg.truncateBox()->text(), QStringLiteral("&Truncate scan data"));
            EXPECT_EQ(dlg.focusWidget(), dlg.button(c.focused)) << c.title;
            EXPECT_EQ(dlg.button(CDlgEndOfScan::IDC_SAVE)->text(), QStringLiteral("&Save"));
            dlg.OnCancel();
        });
    }
}

TEST_F(EndOfScanTest, AnswersTheButtonAndReadsTheTruncateBox) {
    struct Case {
        const char* what;
        std::function<void(CDlgEndOfScan&)> act;
        int result;
        BOOL truncate;
    };
    auto click = [](int id, bool check) {
        return [=](CDlgEndOfScan& d) {
            d.truncateBox()->setChecked(check);
            d.button(id)->click();
        };
    };
    // The box is ticked first, so the FALSE expected in the table shows that these ways out leave
    // the box unread.
    auto key = [](int k) {
        return [=](CDlgEndOfScan& d) {
            d.truncateBox()->setChecked(true);
            QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key(k));
        };
    };
    // 1221 is Save, 1223 Close and 1224 Analysis. Enter with the focus on Close does not press it:
    // that would give 1223 and TRUE, but the result is 1224 and FALSE, as for Escape.
    const Case cases[] = {
        {"Save", click(CDlgEndOfScan::IDC_SAVE, false), 1221, FALSE},
        {"Close, truncated", click(CDlgEndOfScan::IDC_CLOSE, true), 1223, TRUE},
        {"Analysis, truncated", click(CDlgEndOfScan::IDC_ANALYSIS, true), 1224, TRUE},
        {"Enter on the focused Close", key(Qt::Key_Return), 1224, FALSE},
        {"keypad Enter", key(Qt::Key_Enter), 1224, FALSE},
        {"Escape", key(Qt::Key_Escape), 1224, FALSE},
        {"window closed", [](CDlgEndOfScan& d) { d.close(); }, 1224, FALSE},
    };
    for (const Case& c : cases) {
        CDlgEndOfScan dlg(FALSE);
        EXPECT_EQ(runModal(dlg, [&] { c.act(dlg); }), c.result) << c.what;
        EXPECT_EQ(dlg.m_bTruncate, c.truncate) << c.what;
    }
}

TEST_F(EndOfScanTest, TubeGridModeSends) {
    ShellTestApp::get().SetTubeGrid(TRUE);
    CDlgEndOfScan dlg(TRUE);
    EXPECT_EQ(runModal(dlg,
                       [&] {
                           EXPECT_EQ(dlg.button(CDlgEndOfScan::IDC_SAVE)->text(), QStringLiteral("&Send"));
                           dlg.button(CDlgEndOfScan::IDC_SAVE)->click();
                       }),
              1221);
}

TEST_F(EndOfScanTest, UnattendedItAnswersAnalysisWithoutShowing) {
    qputenv("VAXO_NONINTERACTIVE", "1");
    CDlgEndOfScan dlg(TRUE);
    // Starts as true, so false afterwards proves that runModal reset it and act did not run.
    bool shown = true;
    EXPECT_EQ(runModal(
                  dlg, [] {}, &shown),
              1224);
    EXPECT_FALSE(shown);
}

// A free UDP port on the loop-back address.
quint16 freePort() {
    QUdpSocket probe;
    // Port 0 lets the system choose; the probe closes on return, which leaves the number free for
    // the link.
    EXPECT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    return probe.localPort();
}

TEST_F(EndOfScanTest, WhileTheCaptureLinkCapturesItSavesWithoutShowing) {
    const quint16 port = freePort();
    Profile::writeInt(QStringLiteral("K9ZT"), QStringLiteral("Port"), port);
    Profile::writeString(QStringLiteral("K9ZT"), QStringLiteral("Address"), QStringLiteral("127.0.0.1"));
    auto* link = new K9ZTComs;
    ShellTestApp::get().SetK9ZT(link);
    ASSERT_TRUE(link->Open());

    // Open but not asked to capture: the operator is asked.
    {
        CDlgEndOfScan dlg(FALSE);
        bool shown = false;
        EXPECT_EQ(runModal(
                      dlg, [&] { dlg.button(CDlgEndOfScan::IDC_CLOSE)->click(); }, &shown),
                  1223);
        EXPECT_TRUE(shown);
    }

    // The capture program asks for a capture.
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress::LocalHost, 0));
    ASSERT_EQ(peer.writeDatagram("CAPTURE", QHostAddress::LocalHost, port), 7);
    // qWaitFor runs the event loop, which the link needs to receive the datagram.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->IsConnected() && link->IsCapturing(); }, 5000));
    for (BOOL finished : {TRUE, FALSE}) {
        CDlgEndOfScan dlg(finished);
        // Ticked in advance to show that the automatic save answers FALSE for truncation whatever
        // the box says.
        dlg.truncateBox()->setChecked(true);
        bool shown = false;
        EXPECT_EQ(runModal(
                      dlg, [&] { dlg.OnCancel(); }, &shown),
                  1221);
        EXPECT_FALSE(shown);
        EXPECT_EQ(dlg.m_bTruncate, FALSE);
    }

    // Once the view has cleared the request, the operator is asked again.
    link->Capture(0);
    CDlgEndOfScan dlg(TRUE);
    bool shown = false;
    EXPECT_EQ(runModal(
                  dlg, [&] { dlg.OnOK(); }, &shown),
              1224);
    EXPECT_TRUE(shown);
    Profile::deleteSection(QStringLiteral("K9ZT"));
}

} // namespace
