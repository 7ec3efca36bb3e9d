// The first road of a new user, from what the user has: the demo profile and set-up that the run
// command writes, a real instrument simulator (the pod's, or the card's with the profile switched to
// the card), and the main program in hardware mode. The demo set-up opens
// with a live A-scan that shows the simulator's echoes; its channel page is applied unchanged; Scan >
// Start runs to its end by itself; the scan is saved and its samples show the flaw and the back wall
// where the simulator puts them, at the amplitudes the set-up's gain and filters give; the settings
// window, active again, shows live echoes; a second scan is kept for analysis, and File > Exit asks
// about it.
#include "testsupport/QtTestSupport.h"

#include "tofd/CTofdDoc.h"
#include "tofd/CTofdView.h"

#include "shell/CCfgViewEx.h"
#include "shell/CMainFrame.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODoc.h"
#include "shell/ScanStart.h"

#include "setora/controls/CfgWindow.h"
#include "setora/framework/CAscanDlgBar.h"
#include "setora/framework/CCfgPropertySheet.h"
#include "setora/pages/CCfgChanPanPage.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/CUTGate.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/quibo/CMotor.h"
#include "outside/quibo/CQuibo.h"
#include "outside/quibo/card/tests/SimmirelProcess.h"
#include "outside/quibo/motor/SimAxisTable.h"
#include "testsupport/DemoProfile.h"
#include "testsupport/SimokapoProcess.h"
#include "platform/CommandRouting.h"
#include "platform/DocTemplate.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "testsupport/QtTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>


namespace {

QApplication* const app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testQtApp();
}();

// The simulator's echoes (its model of a plate): centre in us from the trigger, half-width in us,
// and the amplitude at the centre before gain and shaping. Its noise is within 2.5 before gain.
struct Echo {
    const char* name;
    float centreUs;
    float halfUs;
    float amplitude;
};
constexpr Echo kFlaw{"flaw", 15.0f, 0.25f, 32.0f};
constexpr Echo kBackWall{"back wall", 25.0f, 0.5f, 70.0f};
constexpr float kNoise = 2.5f;

// The factor the simulator applies to a sample after 0.5 us for a channel: gain G / 20, then the low
// pass (first shaping frequency F1) as F1 / 25 and the high pass (second, F2) as 1 - F2 / 20.
float shaping(const UTFn7& channel) {
    float f = channel.GetGain() / 20.0f;
    if (channel.GetLowPass() != 0.0f) {
        f *= channel.GetLowPass() / 25.0f;
        if (channel.GetHighPass() != 0.0f)
            f *= 1.0f - channel.GetHighPass() / 20.0f;
    }
    return f;
}

// The samples of one A-scan that start at firstUs, one per 1 / MHz.
struct Trace {
    const int8_t* samples;
    int count;
    float firstUs;
    float mhz;
    int row(float us) const { return std::clamp(int(std::lround((us - firstUs) * mhz)), 0, count - 1); }
    // The most negative sample within the echo (the simulator's pulses are negative at their centre).
    int minimumOver(float fromUs, float toUs) const {
        int least = 127;
        for (int r = row(fromUs); r <= row(toUs); ++r)
            least = std::min(least, int(samples[r]));
        return least;
    }
    int largestOver(float fromUs, float toUs) const {
        int largest = 0;
        for (int r = row(fromUs); r <= row(toUs); ++r)
            largest = std::max(largest, std::abs(int(samples[r])));
        return largest;
    }
};

// Whether the echo's centre value in the trace is the simulator's for the channel (noise and the
// truncation to whole samples aside). At a rate whose samples miss the echo's centre, the sample
// nearest to it shows the pulse that far from its centre: a 5 MHz burst under a cosine envelope of
// the echo's width.
::testing::AssertionResult showsEcho(const Trace& t, const Echo& echo, float factor) {
    const double pi = 3.14159265358979;
    // The simulator samples at whole multiples of the sample period from the trigger.
    const double offUs = std::fabs(std::round(echo.centreUs * t.mhz) / t.mhz - echo.centreUs);
    const double envelope = std::cos(pi / (2.0 * echo.halfUs) * offUs);
    const float expected = -echo.amplitude * factor * float(std::cos(2.0 * pi * 5.0 * offUs) * envelope);
    const float tolerance = kNoise * factor + 1.5f;
    const int found = t.minimumOver(echo.centreUs - 0.05f, echo.centreUs + 0.05f);
    if (std::fabs(float(found) - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << echo.name << ": " << found << ", expected " << expected << " +- "
                                         << tolerance;
}

// Between the echoes only the noise.
::testing::AssertionResult quietBetween(const Trace& t, float factor) {
    const int most = int(std::ceil(kNoise * factor)) + 1;
    for (const auto& [from, to] : {std::pair{6.0f, 14.0f}, std::pair{16.0f, 24.0f}}) {
        const int peak = t.largestOver(from, to);
        if (peak > most)
            return ::testing::AssertionFailure() << peak << " between " << from << " and " << to << " us";
    }
    return ::testing::AssertionSuccess();
}

// The instrument the demo profile names: "POD" as written, or "MIREL".
class DemoRoad : public ::testing::TestWithParam<const char*> {
protected:
    bool card() const { return QString::fromLatin1(GetParam()) == QLatin1String("MIREL"); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(card() ? cardSim.start() : sim.start());
        // The simulated scanner starts at rest at 0, whatever a road before in this process left.
        SimAxisTable::instance().releaseAll();
        for (int axis = 0; axis < SimAxisTable::AxisCount; ++axis)
            SimAxisTable::instance().setPosition(axis, 0);
        // The demo as the run command writes it, pointed at this test's simulator.
        QString error;
        profile = writeDemoProfile(dir.filePath(QStringLiteral("demo")), &error);
        ASSERT_FALSE(profile.isEmpty()) << error.toStdString();
        Profile::setPath(profile);
        if (card())
            Profile::writeString(QStringLiteral("Hardware"), QStringLiteral("Hw"), QStringLiteral("MIREL"));
        else
            Profile::writeInt(QStringLiteral("Hw0"), QStringLiteral("Port"), sim.port());
        setMessageBoxResponder([this](const MessageBoxCall& c) {
            messages << c.text;
            if ((c.type & MB_TYPEMASK) == MB_YESNOCANCEL) {
                questions << c.text;
                return saveAnswer;
            }
            return messageBoxDefaultAnswer(c.type);
        });
        setFileDialogResponder([this](FileDialogCall& c) {
            if (saveAs.isEmpty())
                return false;
            c.fileName = saveAs;
            c.filterIndex = 0;
            return true;
        });
    }
    void TearDown() override {
        if (vaxo) {
            saveAnswer = IDNO;
            vaxo->CloseAllDocuments(TRUE);
            delete vaxo->m_pMainWnd;
            vaxo.reset();
        }
        setFileDialogResponder({});
        setMessageBoxResponder({});
        Profile::setPath({});
    }

    CMainFrame* frame() const { return dynamic_cast<CMainFrame*>(vaxo->m_pMainWnd); }
    CAscanDlgBar* bar() const { return frame() ? frame()->GetAscanDlgBar() : nullptr; }
    CTofdView* activeScanView() const { return frame() ? dynamic_cast<CTofdView*>(frame()->GetActiveView()) : nullptr; }
    static CCfgChanPanPage* channelPage(CCfgPropertySheet* sheet) {
        for (int i = 0; sheet && i < sheet->GetPageCount(); ++i)
            if (auto* page = dynamic_cast<CCfgChanPanPage*>(sheet->GetPage(i)))
                return page;
        return nullptr;
    }

    // Waits for some new live traces and answers the last one, empty when none came.
    std::vector<int8_t> nextLiveTraces() const {
        const qint64 before = bar()->GetTracesDrawn();
        if (!waitUntil([&] { return bar()->GetTracesDrawn() >= before + 5; }, 20000))
            return {};
        return bar()->GetLastTrace();
    }
    // The live trace shows the set-up's echoes (the bar shows its A-scan gate, 0 ... 40 us).
    ::testing::AssertionResult liveEchoes(const UTFn7& channel) const {
        const std::vector<int8_t> trace = nextLiveTraces();
        if (trace.empty())
            return ::testing::AssertionFailure() << "no new live trace";
        const CUTGate* gate = channel.GetGate(-3);
        const float mhz = float(trace.size()) / gate->GetGateWidth();
        const Trace t{trace.data(), int(trace.size()), gate->GetGateStart(), mhz};
        const float factor = shaping(channel);
        if (auto flaw = showsEcho(t, kFlaw, factor); !flaw)
            return flaw;
        return showsEcho(t, kBackWall, factor);
    }
    // Scan > Start from the settings window; waits for the scan's end (unattended: analysis).
    CTofdView* scan() {
        frame()->routeCommand(ID_SCAN_START);
        CTofdView* view = nullptr;
        const bool ended = waitUntil(
            [&] {
                view = activeScanView();
                return view && view->GetEndChoice() != 0;
            },
            90000);
        return ended ? view : nullptr;
    }

    QTemporaryDir dir;
    SimokapoProcess sim;
    SimmirelProcess cardSim;
    QString profile;
    QString saveAs;
    int saveAnswer = IDCANCEL;
    QStringList messages;
    QStringList questions;
    std::unique_ptr<CVAXOApp> vaxo;
};

TEST_P(DemoRoad, TheDemoScansShowsItsEchoesLiveAndInTheScanAndNothingIsLostAtExit) {
    vaxo = std::make_unique<CVAXOApp>();
    ASSERT_TRUE(vaxo->InitInstance());
    ASSERT_FALSE(vaxo->IsOffline()) << messages.join(QStringLiteral(" | ")).toStdString();
    ASSERT_NE(vaxo->GetHw(0), nullptr);
    EXPECT_STREQ(vaxo->GetHw(0)->GetRuntimeClassName(), card() ? "CMIRELBoard" : "CPodHw");
    ASSERT_NE(vaxo->GetMotor(), nullptr);

    // The demo set-up opens in its settings window, the live A-scan above it.
    auto* settingsView = dynamic_cast<CCfgViewEx*>(frame()->GetActiveView());
    ASSERT_NE(settingsView, nullptr) << "the demo set-up did not open";
    auto* setup = dynamic_cast<CVAXODoc*>(settingsView->GetDocument());
    ASSERT_NE(setup, nullptr);
    CUTContext* context = setup->GetUTContext();
    const int channelId = context->GetChannelID(0);
    ASSERT_TRUE(waitUntil([&] { return frame()->IsAscanBarVisible() && frame()->GetLiveTimerId() != 0; }, 10000));
    EXPECT_TRUE(liveEchoes(*context->GetChannel(channelId)));

    // The channel page applied unchanged keeps the filters the set-up holds.
    const float lowPass = context->GetChannel(channelId)->GetLowPass();
    const float highPass = context->GetChannel(channelId)->GetHighPass();
    CCfgChanPanPage* page = channelPage(settingsView->GetSheet());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(settingsView->GetSheet()->SetActivePage(page));
    QAbstractButton* apply = nullptr;
    for (auto* b : page->findChildren<QAbstractButton*>())
        if (Cfg::controlId(b) == int(Cfg::IdApplyNow))
            apply = b;
    ASSERT_NE(apply, nullptr);
    apply->click();
    EXPECT_EQ(context->GetChannel(channelId)->GetLowPass(), lowPass);
    EXPECT_EQ(context->GetChannel(channelId)->GetHighPass(), highPass);
    EXPECT_TRUE(liveEchoes(*context->GetChannel(channelId))) << "after the unchanged Apply";
    const UTFn7 channel = *context->GetChannel(channelId);
    const float factor = shaping(channel);

    // Scan > Start runs to its end by itself; the scan is saved.
    messages.clear();
    CTofdView* first = scan();
    ASSERT_NE(first, nullptr) << "the scan did not end; " << messages.join(QStringLiteral(" | ")).toStdString();
    saveAs = dir.filePath(QStringLiteral("first.scn"));
    frame()->routeCommand(ID_FILE_SAVE);
    ASSERT_TRUE(QFile::exists(saveAs));
    EXPECT_FALSE(first->GetDocument()->IsModified());

    // Every A-scan of the saved scan holds, inside the TOFD gate, the flaw and the back wall.
    CVAXODoc saved;
    ASSERT_EQ(saved.LoadFile(saveAs, TRUE, TRUE), nullptr);
    const UTFn7* savedChannel = saved.GetUTContext()->GetChannel(channelId);
    ASSERT_NE(savedChannel, nullptr);
    const CUTTofd* record = savedChannel->GetTofdInfo();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->m_pData, nullptr);
    const CUTGate* gate = savedChannel->GetGate(1);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(record->m_NumAscans, 100) << "0 ... 100 mm in 1 mm steps";
    // The gate's samples as the data model counts them (the card's rates need not divide the width).
    ASSERT_EQ(record->m_NumSamples, gate->GetGateWidthSamples());
    EXPECT_NEAR(record->m_NumSamples, gate->GetGateWidth() * channel.GetDigFreq(), 1.0f);
    EXPECT_LT(gate->GetGateStart(), kFlaw.centreUs - kFlaw.halfUs);
    EXPECT_GT(gate->GetGateStart() + gate->GetGateWidth(), kBackWall.centreUs + kBackWall.halfUs);
    int wrong = 0;
    std::string first_wrong;
    for (int a = 0; a < record->m_NumAscans; ++a) {
        const Trace t{record->m_pData + int64_t(a) * record->m_NumSamples, record->m_NumSamples,
                      gate->GetGateStart(), channel.GetDigFreq()};
        const auto flaw = showsEcho(t, kFlaw, factor);
        const auto wall = showsEcho(t, kBackWall, factor);
        const auto quiet = quietBetween(t, factor);
        if (!flaw || !wall || !quiet) {
            if (wrong++ == 0)
                first_wrong = "A-scan " + std::to_string(a) + ": " + flaw.message() + " " + wall.message() + " " +
                              quiet.message();
        }
    }
    EXPECT_EQ(wrong, 0) << first_wrong;

    // The settings window active again: the live A-scan shows the set-up's echoes, with its noise.
    settingsView->GetParentFrame()->MDIActivate();
    ASSERT_TRUE(waitUntil([&] { return frame()->GetActiveView() == settingsView; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return frame()->IsAscanBarVisible() && frame()->GetLiveTimerId() != 0; }, 10000))
        << "the live A-scan did not come back";
    EXPECT_TRUE(liveEchoes(*context->GetChannel(channelId))) << "after the scan";
    const std::vector<int8_t> one = nextLiveTraces(), two = nextLiveTraces();
    EXPECT_NE(one, two) << "the live trace is frozen";

    // A second scan from the start position, kept for analysis; File > Exit asks about it.
    ASSERT_TRUE(vaxo->GetMotor()->SetPosition(0, 0));
    ASSERT_TRUE(vaxo->GetHw(0)->PresetEncoder(0, 0));
    CTofdView* second = scan();
    ASSERT_NE(second, nullptr) << messages.join(QStringLiteral(" | ")).toStdString();
    ASSERT_NE(second, first);
    EXPECT_TRUE(second->GetDocument()->IsModified());
    const QString title = second->GetDocument()->GetTitle();
    saveAs.clear();
    questions.clear();
    saveAnswer = IDCANCEL;
    frame()->routeCommand(ID_APP_EXIT);
    ASSERT_EQ(questions.size(), 1) << questions.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(questions[0].contains(title.left(title.indexOf(QLatin1Char('*'))))) << questions[0].toStdString();
    EXPECT_NE(frame(), nullptr) << "Cancel keeps the program open";
    EXPECT_TRUE(second->GetDocument()->IsModified());
}

INSTANTIATE_TEST_SUITE_P(Instruments, DemoRoad, ::testing::Values("POD", "MIREL"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
