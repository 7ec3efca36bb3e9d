// The start of a pulse-echo scan in its view: the refusals (each with its message, the frame closed
// by the end message), a start without hardware (closed without a message), a failed hardware
// set-up with and without an error code, and a single-channel scan on a simulated fast axis that
// the worker rasters to its end.
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CPulseEchoView.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/tests/plugins/StubQuibo.h"
#include "outside/vunlib/CVunDIB.h"
#include "platform/MessageBox.h"
#include "shell/VaxoMessages.h"
#include "testsupport/PrivateProfileTest.h"
#include "testsupport/QtTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

QApplication* const app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return testQtApp();
}();

// A hardware object without data that counts its starts and disarms and may refuse the set-up.
class CountingQuibo : public StubQuibo {
public:
    BOOL ConfigureScan(CUTContext*) override {
        if (failCode < 0)
            return TRUE;
        SetError(failCode);
        return FALSE;
    }
    const char* GetErrorText() override { return text; }
    BOOL Start(int, int, int) override {
        ++starts;
        return TRUE;
    }
    BOOL Disarm() override {
        ++disarms;
        return TRUE;
    }
    int failCode = -1;
    const char* text = nullptr;
    std::atomic<int> starts{0}, disarms{0};
};

// Channel 1 with its peak gate; scan axes 0 and 1 over 0 ... 4 mm in 1 mm steps on simulated (fast)
// and encoder (slow) manipulator axes.
CUTContext makeContext() {
    CUTContext c;
    c.SetupDefaults(UT_PULSE_ECHO);
    UTFn15* manip = c.GetManip();
    manip->SetNumAxes(2);
    for (int a = 0; a < 2; ++a) {
        UTFn6* axis = manip->GetAxis(a);
        axis->SetEncoder(short(a));
        axis->SetDriveType(a == 0 ? DRIVE_SIMULATE : DRIVE_ENCODER);
        axis->SetCalibEncoderCounts(100);
        axis->SetCalibDistance(10.0f);
        CUTScanAxis* s = c.GetScanInfo()->GetAxis(a);
        s->SetAxisNumber(a);
        s->SetStart(0.0f);
        s->SetEnd(4.0f);
        s->SetStepSize(1.0f);
    }
    return c;
}

class PulseEchoStartTest : public PrivateProfileTest {
protected:
    void TearDown() override {
        view.reset();
        doc.reset();
        PrivateProfileTest::TearDown();
    }
    void startView(const CUTContext& context, CQuibo* hw) {
        doc = std::make_unique<CPulseEchoDoc>();
        doc->m_bAutoDelete = FALSE;
        *doc->GetUTContext() = context;
        doc->SetScanStart(TRUE);
        view = std::make_unique<CPulseEchoView>();
        view->resize(400, 300);
        view->setDocument(doc.get());
        view->SetScanHardware(hw, nullptr);
        view->show();
        view->OnInitialUpdate();
    }
    std::vector<QString> messages() {
        std::vector<QString> out;
        for (const MessageBoxCall& c : messageBoxCalls())
            out.push_back(c.text);
        return out;
    }
    std::unique_ptr<CPulseEchoDoc> doc;
    std::unique_ptr<CPulseEchoView> view;
};

} // namespace

TEST_F(PulseEchoStartTest, RefusedStartsShowWhyAndStartNothing) {
    struct Case {
        const char* name;
        std::function<void(CUTContext&)> change;
        const char* message; // a word of the message; null: no message
    } cases[] = {
        {"zero step", [](CUTContext& c) { c.GetScanInfo()->GetAxis(0)->SetStepSize(0.0f); }, "zero"},
        {"reversed slow axis",
         [](CUTContext& c) {
             c.GetScanInfo()->GetAxis(1)->SetStart(4.0f);
             c.GetScanInfo()->GetAxis(1)->SetEnd(0.0f);
             c.GetScanInfo()->GetAxis(1)->SetStepSize(-1.0f);
         },
         "below its start"},
        {"skip correction without a thickness",
         [](CUTContext& c) {
             c.GetChannel(1)->SetFlags(1);
             c.GetGeometry()->SetPlateThickness(0.0f);
         },
         "Material thickness can not zero"},
        {"no counts per unit on the slow axis",
         [](CUTContext& c) { c.GetManip()->GetAxis(1)->SetCalibEncoderCounts(0); }, "counts per unit"},
    };
    for (const Case& k : cases) {
        clearMessageBoxCalls();
        CountingQuibo hw;
        CUTContext c = makeContext();
        k.change(c);
        startView(c, &hw);
        EXPECT_FALSE(view->HasScanThread()) << k.name;
        const auto m = messages();
        ASSERT_EQ(m.size(), 1u) << k.name;
        EXPECT_TRUE(m[0].contains(QString::fromLatin1(k.message))) << k.name << ": " << m[0].toStdString();
        EXPECT_EQ(hw.starts.load(), 0) << k.name;
    }
}

TEST_F(PulseEchoStartTest, WithoutHardwareOrWithAFailedSetUpNoScanRuns) {
    clearMessageBoxCalls();
    startView(makeContext(), nullptr);
    EXPECT_FALSE(view->HasScanThread());
    EXPECT_TRUE(messages().empty()) << "analysis-only: no message";

    CountingQuibo coded;
    coded.failCode = 0x50007;
    coded.text = "Pulser not answering";
    startView(makeContext(), &coded);
    EXPECT_FALSE(view->HasScanThread());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], QStringLiteral("Pulser not answering (7)"));

    clearMessageBoxCalls();
    CountingQuibo uncoded;
    uncoded.failCode = 0;
    startView(makeContext(), &uncoded);
    EXPECT_TRUE(view->HasScanThread()) << "a failure without a code starts the scan anyway";
    EXPECT_TRUE(messages().empty());
}

TEST_F(PulseEchoStartTest, ASimulatedSingleChannelScanRunsItsRasterToTheEnd) {
    CountingQuibo hw;
    startView(makeContext(), &hw);
    ASSERT_TRUE(view->HasScanThread());
    // Snapped: the slow axis end stays at whole steps, the grid covers the plate extent.
    EXPECT_FLOAT_EQ(doc->GetUTContext()->GetScanInfo()->GetAxis(0)->GetEnd(), 4.0f);
    int size[2];
    doc->GetGridSize(size);
    EXPECT_GT(size[0], 0);
    EXPECT_GT(size[1], 0);
    ASSERT_NE(view->m_pImage, nullptr);
    EXPECT_EQ(view->m_pImage->DibWidth(), size[0]);
    ASSERT_TRUE(waitUntil([&] { return !view->HasScanThread(); }, 30000)) << "the raster did not end";
    EXPECT_GE(hw.starts.load(), 1);
    EXPECT_EQ(hw.disarms.load(), 2) << "before the set-up and at the end";
}
