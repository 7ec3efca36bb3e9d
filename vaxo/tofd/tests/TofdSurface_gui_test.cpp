// The 3-D surface of a TOFD scan from the view's command, on a private X server: its window takes
// the visible A-scans by samples as a grid of sample heights and the scan's title.
#include "TofdProgramTest.h"

#include "tofd/CTofdView.h"

#include "shell/C3DDoc.h"
#include "shell/C3DView.h"
#include "shell/CVAXOApp.h"
#include "shell/CVAXODocTemplate.h"

#include "platform/CommandRouting.h"
#include "platform/MainFrame.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TofdSurface = TofdProgramTest;

TEST_F(TofdSurface, TheSurfaceWindowTakesTheVisibleSamplesAsHeights) {
    openFile(write(tofdtest::makeContext(6, 5), "Weld.scn"));
    ASSERT_NE(view, nullptr);
    DocTemplate* tmpl = app->Get3DTemplate();
    ASSERT_NE(tmpl, nullptr);
    ASSERT_TRUE(view->OnCmdMsg(32990, CN_COMMAND, nullptr));
    ASSERT_EQ(tmpl->documents().size(), 1);
    auto* surface = dynamic_cast<C3DDoc*>(tmpl->documents().first());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetTitle(), QStringLiteral("Weld.scn - 3-D"));
    const CRect v = view->m_Plot.GetViewRect();
    const int w = v.Width(), h = v.Height();
    ASSERT_EQ(surface->GetPoints().size(), size_t(w) * size_t(h));
    const float z = (float(w - 1) / 2.0f + float(h - 1) / 2.0f) / 2.0f;
    // Rows outer, columns inner; heights follow the samples from -z/2 upwards.
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const C3DPoint& p = surface->GetPoints()[size_t(row) * size_t(w) + size_t(col)];
            const int s = tofdtest::patternSample(v.left + col, v.top + row);
            EXPECT_FLOAT_EQ(p.x, float(col) - float(w - 1) / 2.0f);
            EXPECT_FLOAT_EQ(p.z, float(row) - float(h - 1) / 2.0f);
            EXPECT_NEAR(p.y, float(s + 128) * z / 255.0f - z / 2.0f, 1e-4f) << col << "," << row;
        }
}

} // namespace
