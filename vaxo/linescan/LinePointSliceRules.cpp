/*
 * Draws one strip position as a cross-section in two steps. overlayPixels scales the weld profile
 * into pixel pairs, and paintRow takes that array with its length, draws the profile and then sets
 * the hits over it. The array holds pixels, so it must be computed again whenever the ranges or
 * the display size change, or profile and hits no longer line up.
 */
#include "LinePointSliceRules.h"

#include "linescan/LineRowRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/UTFn3.h"
#include "outside/vunlib/CVunDIB.h"

#include <algorithm>
#include <cmath>

namespace linepoint {

namespace {

// A pixel coordinate of a real value, bounded so that far-off vertices stay representable.
int toPixel(double v, double lo, double hi, int size) {
    // Adding 0.49 rounds to the nearest pixel with exact halves going down: 50.5 gives 50.
    const double p = std::floor((v - lo) * size / (hi - lo) + 0.49);
    if (!std::isfinite(p))
        return p > 0 ? 1000000000 : -1000000000;
    return int(std::clamp(p, -1.0e9, 1.0e9));
}

} // namespace

int overlayPixels(const float* vertices, int count, const Ranges& r, int W, int H, int* out) {
    if (!vertices || count < 2 || !(r.maxX != r.minX) || !(r.maxY != r.minY))
        return 0;
    // An odd last float is ignored. The cap means out never needs more than 24 ints.
    const int pairs = std::min(count / 2, kMaxVertices);
    for (int i = 0; i < pairs; ++i) {
        out[2 * i] = toPixel(vertices[2 * i], r.minX, r.maxX, W);
        out[2 * i + 1] = toPixel(vertices[2 * i + 1], r.minY, r.maxY, H);
    }
    return 2 * pairs;
}

void paintRow(CVunDIB& display, const int* overlay, int nValues, UTFn3* row, CUTContext* context,
              const Ranges& r) {
    const int W = display.DibWidth(), H = display.DibPixelHeight();
    display.Fill(linerows::kEmpty);
    if (W <= 0 || H <= 0)
        return;
    const int vertices = nValues / 2;
    for (int i = 1; i < vertices; ++i) {
        const int x0 = overlay[2 * i - 2], y0 = overlay[2 * i - 1], x1 = overlay[2 * i],
                  y1 = overlay[2 * i + 1];
        if (y0 == 0 && y1 == 0)
            continue;
        display.Line(x0, y0, x1, y1, linerows::kOverlay);
    }
    // Index 7 is the fourth vertex's y, hence the test for four vertices before it is read.
    if (vertices >= 4 && overlay[7] >= 0 && overlay[7] < H)
        display.Line(0, overlay[7], W - 1, overlay[7], linerows::kOverlay);

    // Without a positive depth bound the hits cannot be scaled, so only the profile is shown.
    const float yTop = std::max(r.minY, r.maxY);
    if (!row || !context || !(yTop > 0.0f) || !(r.maxX != r.minX))
        return;
    const float thickness = context->GetGeometry()->GetThickness();
    const UTFn9* amp = context->GetAmpColourTable();
    for (UTFn2* p = row->Find(PEAK_FILTERED); p; p = row->Next()) {
        if (!(p->m_Flags & (PEAK_HIT | PEAK_HIT2)) || p->m_Amplitude == 0)
            continue;
        // With minX -50, maxX 50 and W 200, plate X 10 lands on pixel 120.
        const double xq = (double(p->m_PlateX) - r.minX) * W / (double(r.maxX) - r.minX);
        float d = p->m_Depth;
        const UTFn7* channel = context->GetChannel(p->m_ChannelID);
        if (channel && (channel->GetFlags() & 1))
            d = linerows::foldSkip(d, thickness);
        const double yq = double(d) * H / yTop;
        // Tested as doubles before the casts, and phrased so that a NaN fails and the hit is
        // skipped.
        if (!(xq > -1.0 && xq < W) || !(yq > -1.0 && yq < H))
            continue;
        const int x = int(xq), y = int(yq);
        if (x < 0 || x >= W || y < 0 || y >= H)
            continue;
        BYTE c = BYTE(amp->CalcColour(float(p->m_Amplitude)) & 0xFF);
        const BYTE held = display.GetPixelIndex(x, y);
        // Where dots meet at this pixel the higher colour index wins, whatever the order of the
        // hits. The background is excluded because its index, 114, lies above the amplitude
        // colours and would otherwise win.
        if (held != linerows::kEmpty && held > c)
            c = held;
        for (int dy = 0; dy < 2 && y + dy < H; ++dy) {
            display.SetPixelIndex(x, y + dy, c);
            if (x > 0)
                display.SetPixelIndex(x - 1, y + dy, c);
            if (x < W - 1)
                display.SetPixelIndex(x + 1, y + dy, c);
        }
    }
}

} // namespace linepoint
