// One drag step of a hyperbolic cursor (erase, arc fill, draw) on a 1920-pixel-wide plot of a
// 20,000 x 1,024 scan: the mouse-move handler with cursor 1 selected, alternating between two rows so
// every step moves the arc. Should stay under 2 ms.
#include "tofd/CItemParabolic.h"
#include "tofd/CTofdView.h"

#include "outside/corvat/CUTTofd.h"
#include "testsupport/QtTestSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace {

void BM_HyperbolicDragStep(benchmark::State& state) {
    unattendedTestQtApp();
    CUTTofd record;
    if (!record.AllocSamples(20000, 1024)) {
        state.SkipWithError("out of memory");
        return;
    }
    for (int64_t i = 0; i < int64_t(20000) * 1024; ++i)
        record.m_pData[i] = int8_t((i * 7) % 251 - 125);
    record.m_DigFreq = 100.0f;
    record.m_ProbeSeparation = 60.0f;
    record.m_Velocity = 5920.0f;
    record.m_ProbeDelay = 2.0f;
    record.m_ScanStart = 0.0f;
    record.m_ScanEnd = 2000.0f;
    CTofdView view;
    view.resize(2000, 1100);
    view.m_pTofd = &record;
    view.OnUpdate(&view, 1, nullptr);
    // A quarter of the scan in view: the arc spans a wide part of the plot.
    CRect v(0, 0, 5000, 1024);
    view.m_Plot.SetViewRect(&v);
    view.m_Plot.FillPlot();
    auto* cursor = new CItemParabolic(1010, 0xFFFF00, &view);
    cursor->SetSelected(TRUE);
    view.m_Plot.GetItemList().Add(cursor);
    const CRect& p = view.m_Plot.GetPlotRect();
    const int x = (p.left + p.right) / 2;
    int step = 0;
    for (auto _ : state) {
        view.OnMouseMove(0, CPoint(x + (step & 1), p.top + p.Height() / 3 + (step & 1)));
        ++step;
        benchmark::DoNotOptimize(cursor->GetCount());
    }
    state.counters["arc_pixels"] = double(cursor->GetCount() / 3);
    state.counters["plot_width"] = double(p.Width());
    view.m_pTofd = nullptr;
}
BENCHMARK(BM_HyperbolicDragStep)->Unit(benchmark::kMillisecond);

} // namespace
