// The C-scan image of a 1,000 x 1,000 grid with 4 peaks per cell (target: under 50 ms), and the
// conversion of those 4,000,000 raw peaks into plate position and depth.
#include "pulseecho/CPulseEchoDoc.h"
#include "pulseecho/CscanImage.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CVunDIB.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Two timings share the grid size but not their data. BM_RenderImage draws a grid that is filled
// once, on first use, and kept for both registered modes. BM_PeakToPlate converts a flat array of
// raw peaks through a document whose channels and speed-ups are set up first. The test data comes
// from index arithmetic, so runs are repeatable.
constexpr int kSide = 1000;
constexpr int kPeaksPerCell = 4;

struct BigGrid {
    CUTContext context;
    UTFn4 grid;
    BigGrid() {
        context.SetupDefaults(UT_CORR_MULTI_ENC);
        grid.m_XEnd = float(kSide);
        grid.m_YEnd = float(kSide);
        grid.SetInitSize(kSide);
        for (int r = 0; r < kSide; ++r) {
            for (int c = 0; c < kSide; ++c) {
                for (int k = 0; k < kPeaksPerCell; ++k) {
                    UTFn2 p{};
                    p.m_ChannelID = int8_t(k + 1);
                    // About one peak in 97 carries no signal and gets depth -1 below; the first
                    // peak of row 0, column 0 is one.
                    p.m_Flags = (r + c + k) % 97 == 0 ? PEAK_NOSIGNAL : PEAK_HIT;
                    p.m_Amplitude = uint8_t((r * 7 + c * 3 + k * 11) % 101);
                    p.m_PlateX = float(c) + 0.1f * float(k);
                    p.m_PlateY = float(r);
                    p.m_Depth = p.m_Flags == PEAK_NOSIGNAL ? -1.0f : float((r + c * 5 + k) % 200) * 0.1f;
                    grid.Get(r)->Peaks().push_back(p);
                }
            }
        }
    }
};

BigGrid& bigGrid() {
    // Built on the first call, before the timed loop starts, and never deleted, so no time goes
    // into freeing it at exit.
    static BigGrid* g = new BigGrid;
    return *g;
}

void BM_RenderImage(benchmark::State& state) {
    BigGrid& g = bigGrid();
    const int mode = int(state.range(0));
    UTFn9& table = (mode == PE_MIN_AMP || mode == PE_MAX_AMP) ? *g.context.GetAmpColourTable()
                                                                : *g.context.GetDepthColourTable();
    CVunDIB image;
    std::vector<float> columns;
    for (auto _ : state) {
        // Creating the image and filling its colour table happen inside the loop, so they count
        // towards the time along with the rendering.
        image.Create(kSide, kSide);
        cscan::buildColourTable(image.GetClrTabAddress(), *g.context.GetDepthColourTable(),
                                *g.context.GetAmpColourTable(), *g.context.GetTypeColourTable());
        cscan::renderRows(g.grid, mode, table, {image.GetBitsAddress(), kSide, kSide, kSide}, 0, kSide, nullptr,
                          columns);
        benchmark::DoNotOptimize(image.GetBitsAddress());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSide * kSide * kPeaksPerCell);
}
BENCHMARK(BM_RenderImage)->Arg(PE_MIN_DEPTH)->Arg(PE_MAX_AMP)->Unit(benchmark::kMillisecond);

void BM_PeakToPlate(benchmark::State& state) {
    CPulseEchoDoc doc;
    doc.GetUTContext()->SetupDefaults(UT_CORR_MULTI_ENC);
    for (UTFn7& ch : doc.GetUTContext()->Channels())
        ch.GetRxProbeInfo()->SetAngle(45.0f);
    doc.BuildSpeedUps();
    std::vector<UTFn2> raw(size_t(kSide) * kSide * kPeaksPerCell);
    for (size_t i = 0; i < raw.size(); ++i) {
        // As 1,000 is a multiple of 4, a given ScanX stays on one channel: i = 5 and i = 1005 both
        // give channel 2 at X 5.
        raw[i].m_ChannelID = int8_t(i % 4 + 1);
        raw[i].m_Flags = PEAK_HIT;
        raw[i].m_Amplitude = uint8_t(i % 128);
        raw[i].m_Time = uint16_t(300 + i % 2000);
        raw[i].m_ScanX = float(i % kSide);
        // Integer division holds Y for 4,000 peaks while X runs through 0 to 999 four times; i =
        // 4,000 starts Y 1.
        raw[i].m_ScanY = float(i / (kSide * kPeaksPerCell));
    }
    std::vector<UTFn2> work(raw.size());
    for (auto _ : state) {
        // Each pass starts from the untouched raw peaks, whatever the conversion writes into them.
        // The copy is part of the measured time.
        work = raw;
        int accepted = 0;
        for (UTFn2& p : work)
            accepted += doc.PeakToPlate(p);
        benchmark::DoNotOptimize(accepted);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}
BENCHMARK(BM_PeakToPlate)->Unit(benchmark::kMillisecond);

} // namespace
