/*
 * Drives the channel test dialog against recording hardware and a counting A-scan bar. Showing the
 * dialog changes the context to run free at a shared pulse rate, then prepares and starts the
 * hardware for one channel. Tests call OnTimer themselves: a tick reads a queued block, lists its
 * peaks, fires the bar and asks for more. The recorded calls show the order of these steps, and
 * closing has to disarm once and restore everything but the discriminator.
 */
#include "setora/dialogs/CDlgTestChan.h"

#include "DialogsQtApp.h"
#include "ScriptedBlock.h"

#include "setora/controls/CEditFixed.h"
#include "setora/dialogs/CDlgAscanCursor.h"
#include "setora/framework/CAscanDlgBar.h"
#include "setora/framework/CCfgApp.h"
#include "setora/framework/CCfgMainFrame.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "outside/widgora/gxListCtrl.h"

#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// Hardware object 0 that records what the dialog asks of it and hands out the blocks a test queues.
class RecordingHw : public StubQuibo {
public:
    // Blocks still queued belong to this object and are deleted with it. Once ReadBlock has handed
    // one out, it is no longer freed here.
    std::deque<ScriptedBlock*> blocks;
    std::vector<std::string> calls;
    ~RecordingHw() override {
        for (ScriptedBlock* b : blocks)
            delete b;
    }
    BOOL Prepare(CUTContext*) override {
        calls.push_back("Prepare");
        return TRUE;
    }
    // The channel range and mode go into the recorded text, so one comparison covers the call, its
    // arguments and its place in the order.
    BOOL Start(int first, int last, int mode) override {
        calls.push_back("Start " + std::to_string(first) + " " + std::to_string(last) + " " +
                        std::to_string(mode));
        return TRUE;
    }
    BOOL Disarm() override {
        calls.push_back("Disarm");
        return TRUE;
    }
    BOOL RequestNext() override {
        calls.push_back("RequestNext");
        return TRUE;
    }
    // An empty queue answers FALSE with a null block, which is how a test plays a tick without
    // data.
    BOOL ReadBlock(CQuiboBlock** block, int limit) override {
        calls.push_back("ReadBlock " + std::to_string(limit));
        *block = nullptr;
        if (blocks.empty())
            return FALSE;
        *block = blocks.front();
        blocks.pop_front();
        return TRUE;
    }
};

class RecordingNet : public StubHwNet {
public:
    CQuibo* GetHw(int i) override { return i == 0 ? &recording : nullptr; }
    RecordingHw recording;
};

class TestApp : public CCfgApp {
public:
    // hw points into the net and is valid as long as that lives. Without hardware both the net and
    // hw stay unset, so such a test must not use hw().
    explicit TestApp(bool withHardware) : CCfgApp(QStringLiteral("Test")) {
        if (withHardware) {
            auto* net = new RecordingNet;
            m_pHwNet = net;
            hw = &net->recording;
        }
    }
    RecordingHw* hw = nullptr;
};

// The bar counts its live A-scan ticks.
class CountingBar : public CAscanDlgBar {
public:
    using CAscanDlgBar::CAscanDlgBar;
    int fires = 0;
    // Counts and reports success without doing any of the real bar's work.
    BOOL Fire() override {
        ++fires;
        return TRUE;
    }
};

class TestFrame : public CCfgMainFrame {
public:
    // The cast holds because CreateAscanDlgBar below makes this type; the two have to change
    // together.
    CountingBar* bar() const { return static_cast<CountingBar*>(GetAscanDlgBar()); }

protected:
    CAscanDlgBar* CreateAscanDlgBar() override { return new CountingBar(this); }
};

// Eight channels at 1000 Hz with a minimum PRF of 200 Hz, triggering on position over a 320 long fast axis.
std::unique_ptr<CUTContext> makeContext() {
    auto context = std::make_unique<CUTContext>();
    context->SetupDefaults(UT_CORR_MULTI_ENC);
    // Channels are appended at the end until there are eight, the number the pulse rate is divided
    // by in the expected values.
    while (context->GetNumChannels() < 8)
        context->InsertChannel(context->GetNumChannels() + 1, 1);
    context->SetSystemPrf(1000);
    context->GetCaps()->Record().MinPrfHz = 200;
    UTFn11* scan = context->GetScanInfo();
    // The trigger and the axis limits -20 and 300 differ from what the dialog sets while it runs,
    // so a missing restore cannot go unnoticed.
    scan->SetTriggerOnPosition(TRUE);
    CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    fast->SetStart(-20);
    fast->SetEnd(300);
    for (int id = 1; id <= 8; ++id) {
        UTFn7* ch = context->GetChannel(id);
        ch->SetDigFreq(100.0f);
        ch->SetUnits(GATE_MM);
        if (!ch->GetGate(1))
            ch->AddGate(1);
    }
    return context;
}

class TestChanTest : public ::testing::Test {
protected:
    void SetUp() override {
        clearMessageBoxCalls();
        app = std::make_unique<TestApp>(true);
        // The frame becomes the main window before OnCreate, and the application must exist before
        // both.
        frame = new TestFrame;
        app->m_pMainWnd = frame;
        ASSERT_EQ(frame->OnCreate(), 0);
        context = makeContext();
    }
    void TearDown() override {
        // A responder may capture locals of a finished test, so it is removed first. The frame
        // goes before the application; deleting it is harmless when a test has already set it to
        // null.
        setMessageBoxResponder({});
        delete frame;
        app.reset();
    }
    RecordingHw& hw() { return *app->hw; }
    // Gives null both for an unknown id and for a control of another type, which is why the tests
    // assert the result before using it.
    template <class T> T* control(CDlgTestChan& dlg, UINT id) { return qobject_cast<T*>(dlg.GetDlgItem(id)); }
    QString text(CDlgTestChan& dlg, int row, int column) { return dlg.GetList()->GetItemText(row, column); }

    std::unique_ptr<TestApp> app;
    TestFrame* frame = nullptr;
    std::unique_ptr<CUTContext> context;
};

} // namespace

TEST(CDlgTestChan, SharesThePrfNotBelowTheMinimum) {
    EXPECT_EQ(CDlgTestChan::TestPrf(1000, 8, 200), 200);
    EXPECT_EQ(CDlgTestChan::TestPrf(1000, 4, 20), 250);
    EXPECT_EQ(CDlgTestChan::TestPrf(1000, 0, 20), 1000);
}

// Runs without the fixture, so with neither the recording hardware nor the counting bar: changing
// and restoring the context must not depend on them.
TEST(CDlgTestChan, RunsFreeOnTheChannelAndRestoresTheScanOnClosing) {
    CUTContext context;
    context.SetupDefaults(UT_CORR_MULTI_ENC);
    context.SetSystemPrf(1000);
    UTFn11* scan = context.GetScanInfo();
    scan->SetTriggerOnPosition(TRUE);
    CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    fast->SetStart(-20);
    fast->SetEnd(300);
    {
        CDlgTestChan dlg(&context, 2, FALSE, nullptr);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Channel 2 Peaks Test"));
        EXPECT_FALSE(scan->IsTriggeringOnPosition());
        EXPECT_EQ(fast->GetStart(), 0);
        EXPECT_EQ(fast->GetEnd(), 0);
        EXPECT_EQ(context.GetSystemPrf(), 250);
        dlg.reject();
        // Checked while the dialog object still exists: reject() itself restores the rate and does
        // not leave it to the destructor.
        EXPECT_EQ(context.GetSystemPrf(), 1000);
    }
    EXPECT_TRUE(scan->IsTriggeringOnPosition());
    EXPECT_EQ(fast->GetStart(), -20);
    EXPECT_EQ(fast->GetEnd(), 300);
    EXPECT_EQ(context.GetSystemPrf(), 1000);
}

// The last case does nothing, so the destructor has to restore and disarm alone. All cases share
// one context, so anything one of them fails to restore would also upset the next.
TEST_F(TestChanTest, EveryWayOfClosingRestoresTheContextAndStopsTheHardware) {
    const std::pair<const char*, std::function<void(CDlgTestChan&)>> closes[] = {
        {"Close", [this](CDlgTestChan& d) { control<QAbstractButton>(d, Cfg::IdCancel)->click(); }},
        {"Escape", [](CDlgTestChan& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"window", [](CDlgTestChan& d) { d.close(); }},
        {"end", [](CDlgTestChan& d) { static_cast<QDialog&>(d).done(IDOK); }},
        {"destroyed", [](CDlgTestChan&) {}},
    };
    for (const auto& [how, close] : closes) {
        SCOPED_TRACE(how);
        hw().calls.clear();
        UTFn11* scan = context->GetScanInfo();
        CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
        {
            CDlgTestChan dlg(context.get(), 3, FALSE, nullptr);
            dlg.show();
            EXPECT_EQ(context->GetSystemPrf(), 200) << "1000 Hz over 8 channels, not below 200 Hz";
            EXPECT_FALSE(scan->IsTriggeringOnPosition());
            EXPECT_EQ(fast->GetEnd(), 0);
            EXPECT_TRUE(dlg.IsTimerRunning());
            // Channel numbers count from 1 and the hardware's from 0, so channel 3 starts as 2 to
            // 2. Prepare has to come before Start.
            EXPECT_EQ(hw().calls, (std::vector<std::string>{"Prepare", "Start 2 2 1"}));
            close(dlg);
            EXPECT_FALSE(dlg.isVisible() && std::string(how) != "destroyed");
        }
        EXPECT_EQ(context->GetSystemPrf(), 1000);
        EXPECT_TRUE(scan->IsTriggeringOnPosition());
        EXPECT_EQ(fast->GetStart(), -20);
        EXPECT_EQ(fast->GetEnd(), 300);
        // Closing and destroying both lead to the clean-up, and the second must find it done.
        EXPECT_EQ(std::count(hw().calls.begin(), hw().calls.end(), "Disarm"), 1) << "disarmed once";
    }
}

TEST_F(TestChanTest, EachTickListsTheChannelsPeaksFiresTheBarAndAsksForMore) {
    // Mode 0 leaves Diff off, so each peak gets its own row with a time from the start. The Diff
    // test sets mode 5 for the opposite.
    context->GetChannel(3)->GetGate(1)->SetDisplayMode(0);
    CDlgTestChan dlg(context.get(), 3, FALSE, nullptr);
    dlg.resize(600, 400);
    dlg.show();
    gxListCtrl* list = dlg.GetList();
    ASSERT_EQ(list->GetColumnCount(), 6);
    const QStringList titles{"Chan", "Time", "Range", "Depth", "Amp", "Co-ords"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(list->GetHeaderText(c), titles[c]);
    EXPECT_TRUE(list->GetExtendedStyle() & gxListCtrl::GridLines);

    EXPECT_EQ(frame->bar()->fires, 1) << "the bar takes the set-up over before the hardware starts";
    auto* block = new ScriptedBlock;
    // Two peaks of the tested channel and then another channel's firing, which must not add a row.
    block->peak(3, 1, 127, 400).peak(3, 1, -128, 650).nextFiring().peak(4, 1, 10, 10);
    hw().blocks.push_back(block);
    hw().calls.clear();
    // Called directly with the dialog's id as the timer id, so the test decides when a tick
    // happens and need not wait.
    dlg.OnTimer(CDlgTestChan::IDD);
    // The next data is requested only after the current block has been read.
    EXPECT_EQ(hw().calls, (std::vector<std::string>{"ReadBlock 100000", "RequestNext"}));
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(text(dlg, 0, 0), "3");
    EXPECT_EQ(text(dlg, 0, 1), "4.00µs");
    EXPECT_EQ(text(dlg, 0, 4), "100%");
    EXPECT_EQ(text(dlg, 1, 4), "-100%");
    EXPECT_EQ(list->item(0, 4)->textAlignment() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(frame->bar()->fires, 2) << "once per tick";
    EXPECT_TRUE(dlg.IsTimerRunning());

    // A tick without a block keeps the rows; a block without the channel empties the list and asks
    // for nothing more.
    hw().calls.clear();
    dlg.OnTimer(CDlgTestChan::IDD);
    EXPECT_EQ(list->GetItemCount(), 2);
    block = new ScriptedBlock;
    block->peak(5, 1, 10, 10);
    hw().blocks.push_back(block);
    dlg.OnTimer(CDlgTestChan::IDD);
    EXPECT_EQ(list->GetItemCount(), 0);
    // Neither tick led to a RequestNext: the first had no block, the second no peaks of channel 3.
    // The bar fires on both all the same, giving one at the start and three ticks.
    EXPECT_EQ(hw().calls, (std::vector<std::string>{"ReadBlock 100000", "ReadBlock 100000"}));
    EXPECT_EQ(frame->bar()->fires, 4);

    // More rows than fit: the oldest go first.
    dlg.resize(600, 200);
    // Lets the list take its new height, since the number of rows kept depends on it.
    QApplication::processEvents();
    block = new ScriptedBlock;
    // Rising amplitudes make the rows distinguishable: the last one shows 39 x 100 / 127 = 30%, so
    // finding it at the end proves the list was cut at the top.
    for (int i = 0; i < 40; ++i)
        block->peak(3, 1, i, 100 + i);
    hw().blocks.push_back(block);
    dlg.OnTimer(CDlgTestChan::IDD);
    const int rows = list->GetItemCount();
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 40);
    EXPECT_EQ(text(dlg, rows - 1, 4), QString::asprintf("%d%%", 39 * 100 / 127)) << "the newest row is kept";
}

TEST_F(TestChanTest, DiffListsTimesFromTheFirstPeakFromTheNextTickOn) {
    // The check box takes its first state from gate 1's display mode, so this has to be set before
    // the dialog is built.
    context->GetChannel(3)->GetGate(1)->SetDisplayMode(5);
    CDlgTestChan dlg(context.get(), 3, FALSE, nullptr);
    dlg.show();
    auto* diff = control<QCheckBox>(dlg, CDlgTestChan::IDC_DIFF);
    ASSERT_TRUE(diff);
    EXPECT_TRUE(diff->isChecked()) << "gate 1 shows times from the first peak";
    // Each tick needs a new block because reading takes it off the queue.
    auto tick = [&] {
        auto* block = new ScriptedBlock;
        block->peak(3, 1, 100, 400).peak(3, 1, 80, 650);
        hw().blocks.push_back(block);
        dlg.OnTimer(CDlgTestChan::IDD);
    };
    tick();
    ASSERT_EQ(dlg.GetList()->GetItemCount(), 1);
    EXPECT_EQ(text(dlg, 0, 1), "2.50µs") << "650 - 400 samples at 100 MHz";
    // The click alone reads nothing; the tick after it lists both peaks, the second at 650 / 100 =
    // 6.50 µs.
    diff->click();
    tick();
    EXPECT_EQ(dlg.GetList()->GetItemCount(), 2);
    EXPECT_EQ(text(dlg, 1, 1), "6.50µs");
}

TEST_F(TestChanTest, StopAndStartPauseTheListAndTheHardware) {
    CDlgTestChan dlg(context.get(), 1, FALSE, nullptr);
    dlg.show();
    auto* pause = control<QAbstractButton>(dlg, CDlgTestChan::IDC_PAUSE);
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->text(), "Stop");
    hw().calls.clear();
    pause->click();
    EXPECT_EQ(pause->text(), "Start");
    EXPECT_FALSE(dlg.IsTimerRunning());
    EXPECT_EQ(hw().calls, (std::vector<std::string>{"Disarm"}));
    pause->click();
    EXPECT_EQ(pause->text(), "Stop");
    EXPECT_TRUE(dlg.IsTimerRunning());
    // Restarting goes straight to Start. Pausing changes no settings, so there is no second
    // Prepare, unlike after Apply.
    EXPECT_EQ(hw().calls, (std::vector<std::string>{"Disarm", "Start 0 0 1"}));
}

TEST_F(TestChanTest, TheDiscriminatorIsAppliedOnlyWhenEditable) {
    context->SetSystemDiscriminator(2.0f);
    {
        CDlgTestChan dlg(context.get(), 1, FALSE, nullptr);
        dlg.show();
        for (UINT id : {UINT(Cfg::IdOk), UINT(CDlgTestChan::IDC_DISCRIM),
                        UINT(CDlgTestChan::IDC_DISCRIM_LABEL), UINT(CDlgTestChan::IDC_DISCRIM_SPIN)})
            EXPECT_FALSE(dlg.GetDlgItem(id)->isVisible()) << id;
        hw().calls.clear();
        // Enter would normally press the dialog's default button; here it must neither close the
        // dialog nor apply a hidden value.
        QTest::keyClick(&dlg, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible()) << "Enter does not close the dialog";
        EXPECT_EQ(hw().calls, std::vector<std::string>{});
    }
    CDlgTestChan dlg(context.get(), 1, TRUE, nullptr);
    dlg.show();
    auto* edit = control<CEditDiscrim>(dlg, CDlgTestChan::IDC_DISCRIM);
    ASSERT_TRUE(edit && edit->isVisible());
    EXPECT_FLOAT_EQ(edit->GetFloat(), 2.0f);
    auto* apply = control<QAbstractButton>(dlg, Cfg::IdOk);
    ASSERT_TRUE(apply->isVisible());
    edit->setText(QStringLiteral("3.5"));
    hw().calls.clear();
    apply->click();
    EXPECT_TRUE(dlg.isVisible()) << "Apply keeps the dialog open";
    EXPECT_FLOAT_EQ(context->GetSystemDiscriminator(), 3.5f);
    // A changed discriminator has to be prepared again before the restart to reach the hardware.
    EXPECT_EQ(hw().calls, (std::vector<std::string>{"Prepare", "Start 0 0 1"}));

    QStringList shown;
    setMessageBoxResponder([&](const MessageBoxCall& call) {
        shown << call.text;
        return messageBoxDefaultAnswer(call.type);
    });
    // Outside the limits of the edit: one message appears, the context keeps 3.5 and the hardware
    // is left alone.
    edit->setText(QStringLiteral("12"));
    hw().calls.clear();
    apply->click();
    EXPECT_EQ(shown.size(), 1) << "the edit names its limits";
    EXPECT_FLOAT_EQ(context->GetSystemDiscriminator(), 3.5f);
    EXPECT_EQ(hw().calls, std::vector<std::string>{});
    dlg.reject();
    // The closing that restores the pulse rate and the scan must leave an applied value in place.
    EXPECT_FLOAT_EQ(context->GetSystemDiscriminator(), 3.5f) << "the discriminator is the setting that stays";
}

// The state is read from the bar, not from the button, to show that the click gets through to the
// main frame.
TEST_F(TestChanTest, CursorsToggleTheLiveAscanBarsCursors) {
    CDlgTestChan dlg(context.get(), 1, FALSE, nullptr);
    dlg.show();
    auto* cursors = control<QAbstractButton>(dlg, CDlgTestChan::IDC_CURSORS);
    ASSERT_TRUE(cursors);
    cursors->click();
    EXPECT_TRUE(frame->bar()->IsCursor());
    cursors->click();
    EXPECT_FALSE(frame->bar()->IsCursor());
}

TEST_F(TestChanTest, WorksWithoutAFastAxisAChannelOrHardware) {
    // A channel number that names no channel: nothing is started and nothing listed.
    {
        // The block does hold a peak for channel 42, so the empty list comes from the channel
        // missing in the context.
        CDlgTestChan dlg(context.get(), 42, FALSE, nullptr);
        dlg.show();
        auto* block = new ScriptedBlock;
        block->peak(42, 1, 100, 400);
        hw().blocks.push_back(block);
        dlg.OnTimer(CDlgTestChan::IDD);
        EXPECT_EQ(dlg.GetList()->GetItemCount(), 0);
        // rfind with position 0 matches at the start of the text only, so a Start with any
        // arguments would be caught.
        EXPECT_TRUE(std::none_of(hw().calls.begin(), hw().calls.end(),
                                 [](const std::string& c) { return c.rfind("Start", 0) == 0; }));
        EXPECT_TRUE(dlg.IsTimerRunning());
    }
    // No fast axis: nothing to save or restore.
    UTFn11* scan = context->GetScanInfo();
    // The number -1 makes GetAxis return null, which the dialog has to accept both on opening and
    // on closing. The pulse rate is still lowered and restored, as it does not depend on the axis.
    scan->SetFastAxisNumber(-1);
    ASSERT_EQ(scan->GetAxis(scan->GetFastAxisNumber()), nullptr);
    {
        CDlgTestChan dlg(context.get(), 1, FALSE, nullptr);
        dlg.show();
        EXPECT_EQ(context->GetSystemPrf(), 200);
        dlg.reject();
    }
    EXPECT_EQ(context->GetSystemPrf(), 1000);
    scan->SetFastAxisNumber(0);

    // No hardware object: the list stays empty and the timer runs.
    delete frame;
    // Set to null because TearDown deletes the frame as well. It goes before the application is
    // replaced, and the dialog below runs without frame and bar too.
    frame = nullptr;
    app = std::make_unique<TestApp>(false);
    CDlgTestChan dlg(context.get(), 1, FALSE, nullptr);
    dlg.show();
    dlg.OnTimer(CDlgTestChan::IDD);
    EXPECT_EQ(dlg.GetList()->GetItemCount(), 0);
    EXPECT_TRUE(dlg.IsTimerRunning());
    dlg.reject();
    EXPECT_EQ(context->GetSystemPrf(), 1000);
}
