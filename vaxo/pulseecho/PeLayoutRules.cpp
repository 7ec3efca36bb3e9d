/*
 * Works out pane rectangles, repairs display settings and derives axis limits from the values
 * passed in. The functions share no state. Only sanitize changes the display block, and it belongs
 * before split, which takes every pane type other than PaneNone for an open pane.
 */
#include "PeLayoutRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/UTFn9.h"

namespace pelayout {

Split split(const CRect& client, bool ascan, bool depthSwatch, bool ampSwatch, int horzType, int vertType) {
    Split s;
    const int left = client.left, right = client.right;
    int top = client.top, bottom = client.bottom;
    if (ascan) {
        const int h = (bottom - top) / 4;
        s.ascan = CRect(left, 0, right, h);
        top = h;
    }
    if (depthSwatch) {
        s.depthSwatch = CRect(left, bottom - kSwatchHeight, right, bottom);
        bottom -= kSwatchHeight + kSwatchGap;
    }
    if (ampSwatch) {
        s.ampSwatch = CRect(left, bottom - kSwatchHeight, right, bottom);
        bottom -= kSwatchHeight + kSwatchGap;
    }
    // A client area of 900 by 800 from the origin with everything shown has its A-scan down to 200
    // and its strips from 770 and 735, leaving bottom at 730. The C-scan then ends at 600 across
    // and 486 down, and the corner beyond both panes stays unused.
    const int cb = horzType != PaneNone ? bottom * 2 / 3 : bottom;
    const int cr = vertType != PaneNone ? right * 2 / 3 : right;
    s.cscan = CRect(left, top, cr, cb);
    if (horzType != PaneNone)
        s.horz = CRect(left, cb, cr, bottom);
    if (vertType != PaneNone)
        s.vert = CRect(cr, top, right, cb);
    return s;
}

namespace {

bool knownMode(int mode) {
    return mode == PE_MIN_DEPTH || mode == PE_MAX_DEPTH || mode == PE_MIN_AMP || mode == PE_MAX_AMP;
}

template <typename T> bool fix(T& field, bool ok, T value) {
    if (ok)
        return false;
    field = value;
    return true;
}

} // namespace

bool sanitize(PEDISPLAYINFO& d) {
    bool changed = false;
    auto pane = [](int32_t t) { return t >= PaneNone && t <= PaneComposite; };
    // Joining with |= evaluates every call, so one bad field does not keep the later ones from
    // being repaired. The explicit type is needed where the default is an enumerator, which would
    // not deduce to the field's type.
    changed |= fix<int32_t>(d.CscanColourMode, knownMode(d.CscanColourMode), PE_MIN_DEPTH);
    changed |= fix<int32_t>(d.HorzPaneType, pane(d.HorzPaneType), PaneNone);
    changed |= fix<int32_t>(d.HorzColourMode, knownMode(d.HorzColourMode), PE_MIN_DEPTH);
    changed |= fix<int32_t>(d.HorzValueMode, knownMode(d.HorzValueMode), PE_MIN_DEPTH);
    changed |= fix<int32_t>(d.VertPaneType, pane(d.VertPaneType), PaneNone);
    changed |= fix<int32_t>(d.VertColourMode, knownMode(d.VertColourMode), PE_MIN_DEPTH);
    changed |= fix<int32_t>(d.VertValueMode, knownMode(d.VertValueMode), PE_MIN_DEPTH);
    changed |= fix<int32_t>(d.ShowDepthScale, d.ShowDepthScale == 0 || d.ShowDepthScale == 1, 1);
    changed |= fix<int32_t>(d.ShowAmpScale, d.ShowAmpScale == 0 || d.ShowAmpScale == 1, 1);
    return changed;
}

bool rowRender(int technique, bool scanStarted, int rows) {
    // The technique decides first, so even a started scan does not render by rows for these.
    // Otherwise an unstarted scan of 499 rows gives false and one of 500 true.
    switch (technique) {
    case 3:
    case 5:
    case 10:
    case 11:
    case 12:
    case 13:
        return false;
    default:
        return scanStarted || rows >= 500;
    }
}

float maxDepth(CUTContext& context) {
    const float end = context.GetMaximumPeakGateEnd(TRUE);
    if (end > 0.0f)
        return end;
    const UTFn9* table = context.GetDepthColourTable();
    // A missing table counts as 0 entries, which also keeps the line below from using it.
    const int n = table ? table->GetNumEntries() : 0;
    return n > 0 ? table->GetValue(n - 1) : 0.0f;
}

ValueAxis valueAxis(int valueMode, float depth) {
    if (valueMode == PE_MIN_AMP || valueMode == PE_MAX_AMP)
        return {100.0f, 0.0f, 0};
    return {0.0f, depth, 1};
}

} // namespace pelayout
