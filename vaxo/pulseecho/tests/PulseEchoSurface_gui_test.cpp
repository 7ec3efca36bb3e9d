// The 3-D surface of a pulse-echo scan from the view's command, on a private X server: its window
// takes the visible grid and the scan's title, and a second command brings that window forward.
#include "PeMainProgramFixture.h"
#include "PeakFixture.h"
#include "pulseecho/CPulseEchoDoc.h"

#include "shell/C3DDoc.h"
#include "shell/C3DView.h"
#include "shell/CVAXODocTemplate.h"

#include "outside/corvat/CUTContext.h"
#include "platform/ChildFrame.h"
#include "platform/CommandRouting.h"
#include "platform/MainFrame.h"

#include <gtest/gtest.h>

namespace {

bool writeScan(const QString& path) {
    CVAXODoc doc;
    doc.GetUTContext()->SetupDefaults(UT_CORR_ENC);
    UTFn4& g = *doc.GetPeaks();
    g.m_XEnd = 8.0f;
    g.m_YEnd = 4.0f;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            if (!g.Add(placedPeak(1, float(x), float(y), 3.0f + float(x))))
                return false;
    return doc.SaveFile(path);
}

using PulseEchoSurface = PeMainProgram;

TEST_F(PulseEchoSurface, TheSurfaceWindowTakesTheVisibleGridAndIsFoundAgainByItsTitle) {
    const QString file = dir.filePath(QStringLiteral("Plate1.scn"));
    ASSERT_TRUE(writeScan(file));
    CPulseEchoView* view = open(file);
    ASSERT_NE(view, nullptr);
    DocTemplate* tmpl = app->Get3DTemplate();
    ASSERT_NE(tmpl, nullptr);
    ASSERT_TRUE(view->OnCmdMsg(ID_PE_3D_SURFACE, CN_COMMAND, nullptr));
    ASSERT_EQ(tmpl->documents().size(), 1);
    auto* surface = dynamic_cast<C3DDoc*>(tmpl->documents().first());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetTitle(), QStringLiteral("Plate1.scn - 3-D"));
    ASSERT_EQ(surface->GetPoints().size(), 32u);
    EXPECT_NE(surface->GetPoints()[0].colour, C3DPoint::kNoData);
    EXPECT_LT(surface->GetPoints()[0].y, surface->GetPoints()[7].y) << "deeper points stand higher";

    // Back to the scan, and the command again: the same window comes forward, no second one.
    view->GetParentFrame()->ActivateFrame();
    ASSERT_TRUE(view->OnCmdMsg(ID_PE_3D_SURFACE, CN_COMMAND, nullptr));
    EXPECT_EQ(tmpl->documents().size(), 1);
    EXPECT_EQ(frame->GetActiveView(), surface->GetFirstView());
}

} // namespace
