#pragma once
// Set-up pieces of the line-scan tests: a channel whose gate 1 counts in µs at 1 MHz (a record's
// time in clocks is its converted depth) behind a straight receive probe, and the fast axis.
#include "outside/corvat/CUTContext.h"

// Gate 1 of the channel from start over width in display mode mode with the threshold given; the
// receive probe straight down at offset (x, y).
inline void microsecondGate(UTFn7& ch, float start, float width, int mode, short threshold = 0,
                            float x = 0.0f, float y = 0.0f) {
    ch.SetUnits(GATE_US);
    ch.SetDigFreq(1.0f);
    CUTProbe* rx = ch.GetRxProbeInfo();
    rx->SetShoeDelay(0.0f);
    rx->SetOffsetX(x);
    rx->SetOffsetY(y);
    rx->SetAngle(0.0f);
    rx->SetSkew(0.0f);
    CUTGate* g = ch.GetGate(1);
    g->SetGateStart(start);
    g->SetGateWidth(width);
    g->SetThreshold(threshold);
    g->SetDisplayMode(mode);
}

// The fast axis from start to end in steps of step, the slow axis off.
inline void fastAxis(CUTContext& c, float start, float end, float step) {
    UTFn11* s = c.GetScanInfo();
    s->SetSlowAxisEnable(FALSE);
    CUTScanAxis* fast = s->GetAxis(s->GetFastAxisNumber());
    fast->SetStart(start);
    fast->SetEnd(end);
    fast->SetStepSize(step);
}
