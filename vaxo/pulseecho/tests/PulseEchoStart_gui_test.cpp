// The start of a pulse-echo scan in its view: the refusals (each with its message, the frame closed
// by the end message), a start without hardware (closed without a message), a failed hardware
// set-up with and without an error code, and a single-channel scan on a simulated fast axis that
// the worker rasters to its end.
#include "PeViewFixture.h"

#include "outside/vunlib/CVunDIB.h"
#include "testsupport/QtTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QApplication* const app = petest::offscreenApp();

using namespace petest;
using PulseEchoStartTest = PeViewTest;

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
    // The running scan uses the hardware object: the view stops and joins it before the object goes.
    view.reset();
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
