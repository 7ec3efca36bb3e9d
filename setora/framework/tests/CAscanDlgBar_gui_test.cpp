/*
 * Drives a real A-scan bar inside a real frame and document, with only the hardware, the clock and
 * the probe-delay dialog replaced. SetUp creates two channels whose A-scan gate (-3) runs from 10
 * to 50 mm, shows the bar and clears the counters. A test puts a trace into hw()->next, calls Fire
 * by hand as one timer tick and then reads the bar, the gates, the image or the recorded message
 * boxes. Changes made directly on a channel reach the bar's display state only with a Fire or
 * SetChannel, so the order of those calls matters.
 */
#include "setora/framework/CAscanDlgBar.h"

#include "setora/controls/CEditBaseGate.h"
#include "setora/dialogs/CDlgAscanCursor.h"
#include "setora/dialogs/CDlgProbeDelay.h"
#include "setora/framework/CCfgDoc.h"
#include "setora/framework/CCfgMainFrame.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"

#include "platform/ChildFrame.h"
#include "platform/DocTemplate.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/View.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One application object for the whole run, deleted before the program's statics go.
class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv for its whole life, so both must outlast
        // this function; hence the statics.
        static int argc = 1;
        static char name[] = "ascanbar_test";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};
// googletest takes ownership of the environment, so nothing deletes it here. The constant exists
// to run the registration before the tests start.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

// Hardware object 0 that hands out the trace a test gives it and counts configurations.
class TraceHw : public StubQuibo {
public:
    QuiboTrace next;
    int reads = 0;
    int configures = 0;
    int lastChannel = -1;
    BOOL ReadAscan(int channel, QuiboTrace& trace) override {
        ++reads;
        lastChannel = channel;
        // The trace is copied, not moved out, so each further Fire gets the same one until the
        // test changes next. An empty next answers FALSE, as hardware without a new trace.
        trace = next;
        return trace.empty() ? FALSE : TRUE;
    }
    BOOL Configure(CUTContext*) override {
        ++configures;
        return TRUE;
    }
};

class TraceNet : public StubHwNet {
public:
    // Only object 0 exists; a request for another index gets null.
    CQuibo* GetHw(int i) override { return i == 0 ? &trace : nullptr; }
    TraceHw trace;
};

class TestApp : public CCfgApp {
public:
    TestApp() : CCfgApp(QStringLiteral("Test")) {
        auto* net = new TraceNet;
        m_pHwNet = net;
        // hw points into the net, so it is valid only as long as the net is.
        hw = &net->trace;
    }
    TraceHw* hw = nullptr;
};

// The bar with a clock, the settings-view test and the probe-delay dialog under the test's control.
class TestBar : public CAscanDlgBar {
public:
    using CAscanDlgBar::CAscanDlgBar;
    // Time stands still until a test moves it, so a deadline can be met to the millisecond.
    qint64 now = 1000;
    BOOL settingsView = TRUE;
    int delayAnswer = IDCANCEL;
    // -1 means that the dialog was not asked for, since RunProbeDelayDialog overwrites it with the
    // cursor's value.
    float delayCursor = -1.0f;

protected:
    qint64 GetTickCount() const override { return now; }
    BOOL IsSettingsViewActive() const override { return settingsView; }
    int RunProbeDelayDialog(CUTContext*, int, float cursor) override {
        delayCursor = cursor;
        return delayAnswer;
    }
};

class TestFrame : public CCfgMainFrame {
public:
    // The cast holds because CreateAscanDlgBar below makes nothing but a TestBar.
    TestBar* bar() const { return static_cast<TestBar*>(GetAscanDlgBar()); }

protected:
    CAscanDlgBar* CreateAscanDlgBar() override { return new TestBar(this); }
};

class AscanBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bar settings are kept in the profile file, so it is removed before and after each test;
        // otherwise one test's height or interpolation would reach the next.
        QFile::remove(Profile::path());
        clearMessageBoxCalls();
        app = std::make_unique<TestApp>();
        frame = new TestFrame;
        app->m_pMainWnd = frame;
        ASSERT_EQ(frame->OnCreate(), 0);
        tmpl =
            DocTemplate::create<CCfgDoc, ChildFrame, View>(10128, QStringLiteral("\nSetup\nSetup\n\n.SET"));
        app->AddDocTemplate(tmpl);
        doc = new CCfgDoc;
        tmpl->AddDocument(doc);
        context = doc->GetUTContext();
        // Turns the through-put limit off. The check of samples per pulse still applies, as the
        // through-put test further down shows.
        context->GetCaps()->Record().ThruPut = 0;
        // Two channels are needed to show that applying a range reaches the channels that are not
        // displayed as well.
        for (int id = 1; id <= 2; ++id) {
            UTFn7 channel(id);
            channel.SetUnits(GATE_MM);
            CUTGate* gate = channel.AddGate(-3);
            gate->SetGateStart(10);
            gate->SetGateWidth(40);
            context->SetChannelInfo(id, channel);
        }
        bar = frame->bar();
        bar->resize(650, 160);
        frame->OnViewAscanBar(); // shown, live A-scan on its timer
        frame->OnDocChange(doc);
        // Showing the bar and changing the document may configure the hardware, so the count is
        // reset last and the tests can expect exact numbers.
        hw()->configures = 0;
        clearMessageBoxCalls();
    }
    void TearDown() override {
        setMessageBoxResponder({});
        // The frame goes before the application it belongs to. A test that deletes the frame
        // itself must set the pointer to null, which makes this line do nothing.
        delete frame;
        app.reset();
        QFile::remove(Profile::path());
    }
    TraceHw* hw() const { return app->hw; }
    // Asks the context each time, so a test works on the channel the context holds and not on the
    // local one from SetUp.
    UTFn7* channel(int id) const { return context->GetChannel(id); }
    std::vector<QString> messages() const {
        std::vector<QString> texts;
        for (const MessageBoxCall& call : messageBoxCalls())
            texts.push_back(call.text);
        return texts;
    }
    // x and y count from the corner of the trace area, not of the bar, and so match the rows and
    // columns AscanBarRules returns.
    QColor pixel(int x, int y) const { return bar->GetTraceImage().pixelColor(x, y); }

    std::unique_ptr<TestApp> app;
    TestFrame* frame = nullptr;
    DocTemplate* tmpl = nullptr;
    CCfgDoc* doc = nullptr;
    CUTContext* context = nullptr;
    TestBar* bar = nullptr;
};

} // namespace

TEST_F(AscanBarTest, ADocumentChangeTakesTheRangeFromTheAscanGate) {
    EXPECT_FLOAT_EQ(bar->GetAscanStart(), 10.0f);
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), 40.0f);
    EXPECT_EQ(bar->GetStartEdit()->GetFloat(), 10.0f);
    EXPECT_EQ(bar->GetWidthEdit()->GetFloat(), 40.0f);
    EXPECT_EQ(bar->GetChannel(), 1);
}

TEST_F(AscanBarTest, FireDrawsTheHardwaresTraceAndReappliesOnAChannelChange) {
    hw()->next.assign(1000, 0);
    EXPECT_TRUE(bar->Fire());
    EXPECT_EQ(bar->GetLastCount(), 1000);
    EXPECT_EQ(hw()->lastChannel, 0) << "the channel's place in the context";
    EXPECT_EQ(hw()->configures, 1) << "the first tick takes the channel's display state over";
    EXPECT_EQ(bar->GetUnits(), GATE_MM);
    EXPECT_EQ(bar->GetControl(CAscanDlgBar::IDC_GAIN)->property("text").toString(), "20.0dB");
    EXPECT_EQ(bar->GetControl(CAscanDlgBar::IDC_VELOCITY)->property("text").toString(), "5920m/s");

    EXPECT_TRUE(bar->Fire());
    EXPECT_EQ(hw()->configures, 1) << "nothing changed";
    // The velocity is changed behind the bar's back; the next tick has to notice the difference by
    // itself and configure once more.
    channel(1)->SetVelocity(3240);
    EXPECT_TRUE(bar->Fire());
    EXPECT_EQ(hw()->configures, 2) << "a new velocity re-applies";

    // With the live A-scan stopped Fire still answers TRUE, so only the unchanged read count shows
    // that the hardware was left alone.
    frame->StopLiveAscan();
    const int reads = hw()->reads;
    EXPECT_TRUE(bar->Fire());
    EXPECT_EQ(hw()->reads, reads) << "no read while the live A-scan is stopped";

    channel(1)->RemoveGate(-3);
    EXPECT_FALSE(bar->Fire()) << "a channel without an A-scan gate";
    context->RemoveChannel(2);
    context->RemoveChannel(1);
    EXPECT_FALSE(bar->Fire()) << "no channel";
}

TEST_F(AscanBarTest, AFlatTraceIsDrawnOnlyWithItsFlagAfterTheDeadline) {
    hw()->next.assign(300, 50);
    bar->Fire();
    ASSERT_EQ(bar->GetLastCount(), 300);
    // An empty trace makes ReadAscan answer FALSE, which is the only case in which a flat trace
    // can be drawn.
    hw()->next.clear();
    bar->now += 1000;
    bar->Fire();
    EXPECT_EQ(bar->GetLastCount(), 300) << "no flat trace without the flag (DAC trigger 0)";

    channel(1)->SetDACTrigger(1);
    hw()->next.assign(300, 50);
    bar->Fire(); // the trigger changed: the apply sets the flag and the deadline
    ASSERT_TRUE(bar->GetFlatTrace());
    hw()->next.clear();
    // The deadline was set at 2000, so this tick is at 2050 and still too early. One millisecond
    // more passes it: the time must be greater than the deadline, not equal to it.
    bar->now += 50;
    bar->Fire();
    EXPECT_EQ(bar->GetLastCount(), 300) << "the deadline has not passed";
    bar->now += 1;
    bar->Fire();
    EXPECT_EQ(bar->GetLastCount(), 100) << "100 zero samples";
}

TEST_F(AscanBarTest, ApplyWritesEveryChannelsAscanGateAndConfigures) {
    // Typing alone changes no gate; the two fields take effect together with OnApply.
    bar->GetStartEdit()->Set(5.0f);
    bar->GetWidthEdit()->Set(30.0f);
    bar->OnApply();
    for (int id = 1; id <= 2; ++id) {
        const CUTGate* gate = channel(id)->GetGate(-3);
        EXPECT_FLOAT_EQ(gate->GetGateStart(), 5.0f);
        EXPECT_FLOAT_EQ(gate->GetGateWidth(), 30.0f);
        EXPECT_TRUE(gate->IsEnabled());
    }
    // Two gates were written but the hardware is configured once, after both.
    EXPECT_EQ(hw()->configures, 1);

    frame->SetScanningFlag(TRUE);
    bar->GetStartEdit()->Set(7.0f);
    bar->OnApply();
    EXPECT_FLOAT_EQ(channel(1)->GetGate(-3)->GetGateStart(), 5.0f) << "gates stay while scanning";
    frame->SetScanningFlag(FALSE);
}

TEST_F(AscanBarTest, ZoomScrollAndReset) {
    bar->ZoomAscan(50);
    EXPECT_FLOAT_EQ(bar->GetAscanStart(), 10.0f);
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), 20.0f);
    // A scroll is a share of the width now shown: 25 % of 20 mm moves the start by 5 mm, where the
    // width before the zoom would have given 10.
    bar->ScrollAscan(25);
    EXPECT_FLOAT_EQ(bar->GetAscanStart(), 15.0f);
    bar->ScrollAscan(-25);
    EXPECT_FLOAT_EQ(bar->GetAscanStart(), 10.0f);
    bar->ZoomAscan(200);
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), 40.0f);
    bar->ResetAscan();
    EXPECT_FLOAT_EQ(bar->GetAscanStart(), 0.0f);
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), 100.0f);
    EXPECT_FLOAT_EQ(channel(2)->GetGate(-3)->GetGateWidth(), 100.0f);

    frame->SetScanningFlag(TRUE);
    bar->ZoomAscan(50);
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), 100.0f) << "nothing while scanning";
    // The scanning flag is cleared first, so that in the next step only the hidden bar can be what
    // stops the zoom.
    frame->SetScanningFlag(FALSE);
    bar->hide();
    bar->ZoomAscan(50);
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), 100.0f) << "nothing while hidden";
}

TEST_F(AscanBarTest, AWidthPastTheLargestLengthIsCutAndNoWidthIsRefused) {
    // 1000 samples at 100 MHz and 5920 m/s: 29.6 mm.
    context->GetCaps()->Record().MaxPoints = 1000;
    bar->GetStartEdit()->Set(5.0f);
    bar->GetWidthEdit()->Set(40.0f);
    // 5 + 40 ends past 29.6 mm, so the width becomes 29.6 - 5 = 24.6. A cut is applied silently,
    // unlike the refusals below, which show a message.
    bar->OnApply();
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), 24.6f);
    EXPECT_FLOAT_EQ(bar->GetWidthEdit()->GetFloat(), 24.6f) << "the cut width is shown";
    EXPECT_TRUE(messages().empty());

    const QString refusal = QString::fromUtf8("Please enter an A-scan Start between 0.0 mm and 29.5 mm");
    const int configures = hw()->configures;
    // A start at the very end of the largest length leaves nothing to display. The refusal also
    // puts the old start back into the field, so the bar, its fields and the gates still agree.
    bar->GetStartEdit()->Set(29.6f);
    bar->OnApply();
    EXPECT_EQ(messages(), std::vector<QString>{refusal}) << "the cut leaves no width";
    EXPECT_FLOAT_EQ(bar->GetAscanStart(), 5.0f) << "nothing changes";
    EXPECT_FLOAT_EQ(channel(1)->GetGate(-3)->GetGateStart(), 5.0f);
    EXPECT_FLOAT_EQ(bar->GetStartEdit()->GetFloat(), 5.0f);
    EXPECT_EQ(hw()->configures, configures);

    clearMessageBoxCalls();
    bar->GetWidthEdit()->Set(0.0f);
    bar->OnApply();
    EXPECT_EQ(messages(), std::vector<QString>{refusal}) << "a typed width of 0";
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), 24.6f);

    clearMessageBoxCalls();
    // 0.1 mm is the smallest step and is accepted; half of it is no width on that grid, so the
    // zoom is refused just as a typed 0 is.
    bar->GetWidthEdit()->Set(0.1f);
    bar->OnApply();
    ASSERT_FLOAT_EQ(bar->GetAscanWidth(), 0.1f);
    bar->ZoomAscan(50);
    EXPECT_EQ(messages(), std::vector<QString>{refusal}) << "Zoom In to no width";
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), 0.1f);
}

TEST_F(AscanBarTest, TheThroughputCheckRefusesAndKeepsTheGates) {
    context->SetSystemPrf(10000); // 10000 samples per pulse: an end at 9000 samples is refused
    // 300 mm at 0.0296 mm per sample are about 10135 samples, more than one pulse has room for.
    bar->GetStartEdit()->Set(0.0f);
    bar->GetWidthEdit()->Set(300.0f);
    bar->OnApply();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].startsWith("Data Through-put Error!"));
    EXPECT_FLOAT_EQ(channel(1)->GetGate(-3)->GetGateWidth(), 40.0f);
    EXPECT_FLOAT_EQ(bar->GetAscanWidth(), 40.0f);
}

TEST_F(AscanBarTest, GatesShownFollowTheDacTrigger) {
    // The interface gate covers 12 to 16 mm at 30 % and gate 1 covers 20 to 30 mm at 50 %. They
    // share neither columns nor rows, so a coloured pixel belongs to one gate only.
    CUTGate* interface = channel(1)->AddGate(-1);
    interface->SetGateStart(12);
    interface->SetGateWidth(4);
    interface->SetThreshold(30);
    CUTGate* gate = channel(1)->AddGate(1);
    gate->SetGateStart(20);
    gate->SetGateWidth(10);
    gate->SetThreshold(50);
    bar->SetChannel(1);
    bar->Redraw();
    // Bipolar, 40 mm over the trace width: gate 1 from 10 to 20 mm at 50 %.
    const auto& trace = bar->GetTraceRect();
    const int W = trace.width(), H = trace.height();
    // The place comes from the same function the rules tests check with numbers; here only the
    // colour and the choice of gates are tested.
    const auto line = AscanBarRules::gateLine(0, W, H, 10, 40, 20, 10, 50);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(pixel((line->x1 + line->x2) / 2, line->y), QColor(255, 255, 0));
    const auto inter = AscanBarRules::gateLine(0, W, H, 10, 40, 12, 4, 30);
    EXPECT_NE(pixel((inter->x1 + inter->x2) / 2, inter->y), QColor(0, 255, 255)) << "trigger 0: gates 0 to 8";

    // The trigger is set on the channel, so SetChannel has to run again before Redraw can show the
    // other set of gates.
    channel(1)->SetDACTrigger(2);
    bar->SetChannel(1);
    bar->Redraw();
    EXPECT_EQ(pixel((inter->x1 + inter->x2) / 2, inter->y), QColor(0, 255, 255))
        << "trigger 2: the interface gate";
    EXPECT_NE(pixel((line->x1 + line->x2) / 2, line->y), QColor(255, 255, 0));
}

TEST_F(AscanBarTest, TheDrawnTraceArea) {
    // Full-wave rectified, 1000 samples (more than the bar's width): one min-max column per pixel.
    channel(1)->SetRectifyType(3);
    std::vector<int8_t> samples(1000, 0);
    // Ten neighbouring samples make the echo wide enough to have columns that hold nothing but
    // 127, which the check of its middle needs.
    for (int i = 500; i < 510; ++i)
        samples[i] = 127;
    hw()->next.assign(samples.begin(), samples.end());
    bar->Fire();
    const QImage& image = bar->GetTraceImage();
    const auto& trace = bar->GetTraceRect();
    ASSERT_EQ(image.size(), QSize(trace.width(), trace.height()));
    const int W = trace.width(), H = trace.height();
    const QColor green(0, 255, 0);
    // Zero samples lie on the bottom row; the echo's first column joins the bottom row to the top,
    // its middle stays on the top row.
    EXPECT_EQ(pixel(10, H - 1), green);
    // One row above the bottom must not be green, or the zero line would be thicker than a single
    // row.
    EXPECT_NE(pixel(10, H - 2), green);
    // Sample i is drawn in column i * W / 999. For a W of 600 the echo would start in column 300,
    // and its middle, sample 505, would be in 303.
    const int echo = 500 * W / 999;
    for (int y = 0; y < H; ++y)
        EXPECT_EQ(pixel(echo, y), green) << "row " << y;
    const int middle = 505 * W / 999;
    EXPECT_EQ(pixel(middle, 0), green);
    EXPECT_NE(pixel(middle, H / 2), green);
    // The dotted grid: the range ticks of 10 .. 50 mm every 10 mm (W / 70 intervals).
    int grey = 0;
    // The tick at 20 mm lies 10 mm after the start, a quarter of the width, far from the echo, so
    // the trace covers at most its bottom row.
    const int tick = int(10.0 / 40.0 * W + 0.5);
    for (int y = 0; y < H; ++y)
        grey += pixel(tick, y) == QColor(96, 96, 96) ? 1 : 0;
    EXPECT_GT(grey, H / 4) << "a dotted line";
    EXPECT_LT(grey, H) << "dotted, not solid";

    // Cursors: time base 2 at 30 mm in blue, over the full height.
    bar->Cursors();
    ASSERT_TRUE(bar->IsCursor());
    // Writing the field draws nothing; ShowText has to follow before the pixel is read. 30 mm is
    // halfway through 10 to 50 mm.
    bar->m_fCursor[3] = 30.0f;
    bar->ShowText(FALSE);
    const int cursorX = *AscanBarRules::timeCursorColumn(30.0f, 10, 40, W);
    EXPECT_EQ(pixel(cursorX, H / 2), QColor(0, 0, 255));

    // The whole bar: labels of both scales are drawn left of and below the trace area.
    bar->setFloating(true);
    bar->show();
    const QImage shot = bar->widget()->grab().toImage();
    // Counts the pixels that differ from the bar's corner. The check asks only for some ink,
    // because the shape of the labels depends on the font installed.
    auto inked = [&](const QRect& r) {
        const QColor background = shot.pixelColor(1, 1);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += shot.pixelColor(x, y) != background ? 1 : 0;
        return n;
    };
    EXPECT_GT(inked(QRect(0, 0, 26, trace.bottom)), 20) << "amplitude labels";
    EXPECT_GT(inked(QRect(trace.left, trace.bottom + 1, trace.width(), 12)), 20) << "range labels";
    EXPECT_EQ(shot.pixelColor(trace.left + middle, trace.top), green) << "the trace control shows the image";
}

TEST_F(AscanBarTest, TimeCursorFollowsTheMouseAndScrollsPastTheRightEdge) {
    bar->Cursors();
    bar->SelectCursor(2);
    const auto& trace = bar->GetTraceRect();
    // A quarter of the way across 40 mm is 10 mm, added to the start of 10.
    bar->OnMouseMove(QPoint(trace.left + trace.width() / 4, trace.top + 5));
    EXPECT_FLOAT_EQ(bar->m_fCursor[2], 20.0f);
    // Past the right edge the view moves by half its width, 20 mm, and the cursor by the same
    // amount. It thus stays a quarter of the way across: (40 - 30) / 40.
    bar->OnMouseMove(QPoint(trace.right + 3, trace.top + 5));
    EXPECT_FLOAT_EQ(bar->GetAscanStart(), 30.0f) << "scrolled right by half a width";
    EXPECT_FLOAT_EQ(bar->m_fCursor[2], 40.0f) << "the cursor moves with the view";
    bar->OnLButtonDown(QPoint());
    EXPECT_EQ(bar->GetSelectedCursor(), 3) << "the click moves to the other cursor of the pair";
    // The right button only lets go of the cursor; the cursors themselves stay until Cursors is
    // called again, which switches them off.
    bar->OnRButtonDown(QPoint());
    EXPECT_EQ(bar->GetSelectedCursor(), -1);
    bar->Cursors();
    EXPECT_FALSE(bar->IsCursor());
}

TEST_F(AscanBarTest, TheCursorDialogShowsDifferencesAndLimitsAmplitudes) {
    bar->Cursors();
    CDlgAscanCursor* dialog = bar->m_pCursorDlg;
    ASSERT_NE(dialog, nullptr);
    // The first pair rises by 55 and the second falls by 2.25, so the two labels together show
    // that a difference is displayed without its sign.
    bar->m_fCursor[0] = 20;
    bar->m_fCursor[1] = 75;
    bar->m_fCursor[2] = 12.5f;
    bar->m_fCursor[3] = 10.25f;
    dialog->Load();
    EXPECT_EQ(static_cast<QLabel*>(dialog->GetControl(CDlgAscanCursor::IDC_AMP_DIFF))->text(), "55");
    EXPECT_EQ(static_cast<QLabel*>(dialog->GetControl(CDlgAscanCursor::IDC_TIME_DIFF))->text(), "2.25");

    auto* amp1 = static_cast<QLineEdit*>(dialog->GetControl(CDlgAscanCursor::IDC_AMP1));
    amp1->setText("-40");
    EXPECT_TRUE(dialog->Save()) << "bipolar: -100 to 100";
    EXPECT_FLOAT_EQ(bar->m_fCursor[0], -40.0f);

    // The dialog takes its limits from the bar, and the bar takes the rectification from the
    // channel in Fire, so -40 is refused only after that tick.
    channel(1)->SetRectifyType(3);
    hw()->next.assign(10, 0);
    bar->Fire(); // takes the rectification over; the dialog follows
    amp1->setText("-40");
    EXPECT_FALSE(dialog->Save()) << "rectified: 0 to 100";
    EXPECT_FLOAT_EQ(bar->m_fCursor[0], -40.0f) << "nothing stored";

    auto* amplitude = static_cast<QAbstractButton*>(dialog->GetControl(CDlgAscanCursor::IDC_AMPLITUDE));
    // One button governs the whole amplitude pair: both cursor types go to 0 and the edit field is
    // disabled.
    amplitude->click();
    EXPECT_EQ(bar->m_nCursorType[0], 0);
    EXPECT_EQ(bar->m_nCursorType[1], 0);
    EXPECT_FALSE(amp1->isEnabled());

    // Closing the dialog also ends the cursor mode in the bar, so neither is left without the
    // other.
    dialog->OnCancel();
    EXPECT_FALSE(bar->IsCursor());
}

TEST_F(AscanBarTest, ProbeDelayCalibrationNeedsDistanceUnits) {
    // The calibration borrows cursor 0 but is not the normal cursor mode, so IsCursor stays FALSE
    // all through it.
    bar->ProbeDelayCursor(TRUE);
    EXPECT_TRUE(bar->IsProbeDelayMode());
    EXPECT_FALSE(bar->IsCursor());
    EXPECT_EQ(bar->GetSelectedCursor(), 0);
    EXPECT_EQ(frame->paneText(0),
              "Place A-scan cursor on an indication of known range/depth then Left click and "
              "enter the actual range/depth");
    bar->m_fCursor[0] = 22.5f;
    bar->delayAnswer = IDOK;
    // The click checks the units the bar has taken over, not the channel's, so a tick is needed
    // first.
    hw()->next.assign(10, 0);
    bar->Fire(); // takes the channel's units (mm) over
    bar->OnLButtonDown(QPoint());
    EXPECT_FLOAT_EQ(bar->delayCursor, 22.5f);
    EXPECT_FALSE(bar->IsProbeDelayMode());
    EXPECT_FALSE(bar->IsCursor()) << "the calibration's cursor goes with it";

    channel(1)->SetUnits(GATE_US);
    bar->Fire();
    bar->ProbeDelayCursor(TRUE);
    // Resets the mark left by the first calibration. delayAnswer is still IDOK, so a dialog opened
    // by mistake would be noticed here.
    bar->delayCursor = -1;
    bar->OnLButtonDown(QPoint());
    EXPECT_EQ(messages(), std::vector<QString>{"Units must be in mm/inches for probe delay to be set"});
    EXPECT_FLOAT_EQ(bar->delayCursor, -1.0f) << "no dialog";
    EXPECT_FALSE(bar->IsProbeDelayMode());
}

TEST_F(AscanBarTest, ProbeDelayDialogStoresTheShoeDelay) {
    // 100 MHz at 5920 m/s: 0.0296 mm per sample. A cursor at 30 mm lies at sample 1013 (29.98 mm); a
    // correct range of 20 mm leaves 9.98 mm, 337 samples: 3.37 µs.
    EXPECT_NEAR(CDlgProbeDelay::ShoeDelayFor(context, 1, 30.0f, 20.0f), 3.37f, 1e-4);
    // A correct range beyond the cursor would need a negative delay, which is limited to 0.
    EXPECT_FLOAT_EQ(CDlgProbeDelay::ShoeDelayFor(context, 1, 30.0f, 40.0f), 0.0f) << "never below 0";

    // The dialog is never run as a modal one, which would wait for a user; the test calls its
    // start and its OK itself.
    CDlgProbeDelay dialog(context, 1, 30.0f);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetCursorLabel()->text(), "30.00 mm");
    dialog.GetCorrectEdit()->setText("20");
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_NEAR(channel(1)->GetRxProbeInfo()->GetShoeDelay(), 3.37f, 1e-4);
}

TEST_F(AscanBarTest, EnterAppliesUnlessAPushButtonHasTheFocus) {
    bar->GetStartEdit()->Set(2.0f);
    EXPECT_TRUE(bar->PreTranslateKey(Qt::Key_Return, bar->GetStartEdit()));
    EXPECT_FLOAT_EQ(channel(1)->GetGate(-3)->GetGateStart(), 2.0f);
    int clicks = 0;
    auto* apply = static_cast<QPushButton*>(bar->GetControl(CAscanDlgBar::IDC_APPLY));
    // The lambda refers to the local count, so the button must not be clicked once this test's
    // body has ended.
    QObject::connect(apply, &QPushButton::clicked, [&clicks] { ++clicks; });
    EXPECT_TRUE(bar->PreTranslateKey(Qt::Key_Enter, apply));
    EXPECT_EQ(clicks, 1) << "the push button takes it";
    EXPECT_FALSE(bar->PreTranslateKey(Qt::Key_Escape, bar->GetStartEdit())) << "no trapped cursor";
}

TEST_F(AscanBarTest, TheProfileKeepsDisplayHeightAndInterpolation) {
    bar->SetInterpolate(FALSE);
    bar->SetBarHeight(180);
    // The settings are read back only after the frame and its bar are gone. Both pointers are
    // cleared because TearDown deletes the frame again and the application would keep a dead
    // window.
    delete frame;
    frame = nullptr;
    app->m_pMainWnd = nullptr;
    // The default of -1 is none of the expected values, so a key that was not written fails the
    // check. The display value is 1 because SetUp showed the bar.
    EXPECT_EQ(Profile::getInt("Settings", "AscanDisplay", -1), 1);
    EXPECT_EQ(Profile::getInt("Settings", "AscanHeight", -1), 180);
    EXPECT_EQ(Profile::getInt("Settings", "AscanInterpolate", -1), 0);
}

// A control that hands the focus on to another one as it is deleted, as a focus chain does.
class HandsFocusOn : public QWidget {
public:
    HandsFocusOn(QWidget* parent, QWidget* next) : QWidget(parent), m_next(next) {}
    // The next widget must outlive this one; in the test it belongs to the host and not to the bar
    // being deleted.
    ~HandsFocusOn() override { m_next->setFocus(); }

private:
    QWidget* m_next;
};

// Deleting a bar while one of its controls holds the focus moves the focus as the bar's children go;
// the bar's help-line handler must not run on the half-destroyed bar.
TEST_F(AscanBarTest, DeletingWithAFocusedControlLeavesNoHandlerRunning) {
    QWidget host;
    auto* own = new TestBar(&host);
    auto* outside = new QPushButton(QStringLiteral("Outside"), &host);
    // As a child of the bar it is deleted by the bar's base destructor, when the derived parts are
    // already gone. That is the moment at which a focus change would reach the handler.
    new HandsFocusOn(own, outside);
    host.show();
    QApplication::setActiveWindow(&host);
    QWidget* control = own->GetControl(CAscanDlgBar::IDC_APPLY);
    ASSERT_NE(control, nullptr);
    control->setFocus();
    // A window becomes active through the event loop, so the focus may arrive late; the test waits
    // for it, because without a focused control the deletion would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == control; }, 5000));
    delete own;
    // The focus on the outside button shows that it really moved during the deletion and that the
    // program came through it.
    EXPECT_EQ(QApplication::focusWidget(), outside);
}
