/*
 * Derives the plate-X range of the all-channel column from probes and gates when it is attached,
 * and answers the read-out from the amplitude near the mouse, leaving the dot painting to the
 * base.
 */
#include "CLineCscanPlot.h"

#include "outside/corvat/CUTContext.h"

#include <algorithm>
#include <cmath>

namespace {
bool isNumericMode(int mode) {
    return mode >= 2 && mode <= 5;
}
} // namespace

CLineCscanPlot::CLineCscanPlot() {
    m_Title = QStringLiteral("C-scan");
    m_bAllChannels = true;
}

void CLineCscanPlot::Attach(LinePlotHost* view, int rows, int channel, int displayMode) {
    CLinePePlot::Attach(view, rows, channel, displayMode);
    CUTContext* c = context();
    if (!c)
        return;
    double lo = 9999999.0, hi = -9999999.0;
    for (int n = 1; n <= c->GetNumChannels(); ++n) {
        const UTFn7* ch = c->GetChannel(n);
        const CUTGate* gate = ch ? ch->GetGate(1) : nullptr;
        if (!gate || !isNumericMode(gate->GetDisplayMode()))
            continue;
        const CUTProbe* probe = ch->GetRxProbeInfo();
        double a = probe->GetAngle();
        if (probe->GetSkew() != 0.0f)
            a = -a;
        const double s = std::sin(a * 0.017453292522222223);
        // Both gate ends are tried because a negative angle swaps which one lies further left.
        // Offset 10, angle 30 and gate 21 to 39 give 20.5 and 29.5, so the range becomes 19 to 31;
        // with a non-zero skew, -0.5 and -9.5 give -11 to 1.
        for (const double g : {double(gate->GetGateEnd()), double(gate->GetGateStart())}) {
            const double u = probe->GetOffsetX() + s * g;
            lo = std::min(lo, u);
            hi = std::max(hi, u);
        }
    }
    m_Min = float(std::floor(lo - 1.0));
    m_Max = float(std::ceil(hi + 1.0));
}

BOOL CLineCscanPlot::ClearRow(int row) {
    InvalidateRow(row);
    return TRUE;
}

BOOL CLineCscanPlot::ShowStatus(const CPoint* point, BOOL) {
    setTexts(ampNear(point), posText(1, point));
    return showBase();
}
