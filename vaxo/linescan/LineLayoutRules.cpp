/*
 * Turns scan ranges, plot kinds and view rectangles into row counts, column edges, palette entries
 * and new view rectangles. CalcRowCount measures the scan and the probe offsets in steps, and its
 * before count is the value RowOffset adds to place a channel's first row. Nothing is kept here
 * between calls, but BuildPalette also changes the palette offsets of two colour tables owned by
 * the context.
 */
#include "LineLayoutRules.h"

#include "linescan/LineRowRules.h"
#include "tofd/TofdImageRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/corvat/UTFn4.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace linelayout {

RowCount CalcRowCount(const CUTContext& constContext, const UTGridFrame* store) {
    RowCount out;
    CUTContext& context = const_cast<CUTContext&>(constContext);
    UTFn11* scan = context.GetScanInfo();
    const CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    if (!fast)
        return out;
    const double s = fast->GetStepSize(), a = std::fabs(s);
    const double start = fast->GetStart(), end = fast->GetEnd();
    // An unusable axis leaves rows at 0, which the caller has to refuse.
    if (a == 0.0 || !std::isfinite(start / a) || !std::isfinite(end / a))
        return out;
    double lo = start / a, hi = end / a;
    // i0 and i1 keep the scan's own order, while lo and hi are sorted for a negative step; before
    // and after therefore choose between i0 and i1 by the sign of s.
    const double i0 = std::trunc(lo), i1 = std::trunc(hi);
    if (s < 0.0)
        std::swap(lo, hi);
    for (int index = 0; index < context.GetNumChannels(); ++index) {
        const UTFn7* ch = context.GetChannel(context.GetChannelID(index));
        if (!ch)
            continue;
        const double y = ch->GetRxProbeInfo()->GetOffsetY();
        // Each probe shifts the whole range by its offset. For 0 to 100 by 1 with probes at -2.5
        // and 3, lo is -2.5 and hi 103, which gives before 3, after 3 and 106 rows.
        for (const double v : {(y + start) / a, (end + y) / a}) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    const double first = std::floor(lo), last = std::floor(hi);
    // The bound of 40,000,000 fits an int yet stays above kMaxRows, so an oversized scan can still
    // be recognised and refused.
    const double limit = 4.0 * kMaxRows;
    auto bounded = [limit](double v) { return std::clamp(v, -limit, limit); };
    out.before = int(bounded(s > 0.0 ? i0 - first : i1 - first));
    out.after = int(bounded(s > 0.0 ? last - i1 : last - i0));
    out.rows = (long long)bounded(last - first);
    // Only the row count is replaced; before and after still come from the axis and the probes.
    if (store && (store->m_YStart != 0.0f || store->m_YEnd != 0.0f) && store->m_YStep != 0.0f) {
        const double r = std::floor((double(store->m_YEnd) - store->m_YStart) / store->m_YStep);
        out.rows = std::isfinite(r) ? (long long)bounded(r) : 0;
    }
    return out;
}

int CountPositions(float start, float end, float step) {
    if (step == 0.0f)
        return 0;
    // The step carries the direction: 100 to 0 by -1 gives 100, while 100 to 0 by 1 is negative
    // and gives 0.
    const double n = std::floor((double(end) - start) / step);
    if (!std::isfinite(n) || n < 0.0 || n > kMaxRows)
        return 0;
    return int(n);
}

int RowOffset(float probeOffsetY, float step, int before) {
    const double a = std::fabs(double(step));
    if (a == 0.0)
        return before;
    // Offset -2.5 with step 1 and before 3 gives row 1, as trunc goes towards zero. The clamp
    // keeps the cast to int in range.
    const double r = std::trunc(probeOffsetY / a);
    return int(std::clamp(r, -double(kMaxRows), double(kMaxRows))) + before;
}

Kind KindOf(int mode) {
    if (mode < 0)
        return Kind::Cscan;
    if (mode == 0 || mode == 1)
        return Kind::Wave;
    if (mode == 6)
        return Kind::Loss;
    return Kind::Number;
}

std::vector<Column> LayOutColumns(const std::vector<Kind>& kinds, int W) {
    const int n = int(kinds.size());
    std::vector<Column> out(static_cast<size_t>(n));
    if (n == 0)
        return out;
    int hasC = 0, nWave = 0, nLoss = 0, nNum = 0;
    for (Kind k : kinds) {
        hasC += k == Kind::Cscan ? 1 : 0;
        nWave += k == Kind::Wave ? 1 : 0;
        nLoss += k == Kind::Loss ? 1 : 0;
        nNum += k == Kind::Number ? 1 : 0;
    }
    hasC = std::min(hasC, 1);
    const long long gaps = kGap * (long long)n - kGap;
    long long avail = W - gaps;
    long long lossW = 10, numW = 50, wideW = 0, waveW = 0, cscanW = 0;
    if (nWave == 0 && nNum == 0) {
        lossW = avail / n;
    } else {
        // Loss columns take 10 pixels each and, beside waveforms, number columns 50; the wide
        // columns share the rest. Two waveforms, a number, a loss and a C-scan in 600 pixels leave
        // 524, so each wide column gets 174.
        avail -= 10LL * nLoss;
        long long q = 0;
        bool wide = true;
        if (nWave == 0) {
            // Numbers and the C-scan each claim the full width here, and the loop below scales
            // them back: one of each in 304 pixels starts at 300 + 300 and ends at 150 + 150 plus
            // the gap.
            numW = std::max<long long>(avail / nNum, 10);
            if (hasC == 0)
                wide = false;
            else
                q = avail / hasC;
        } else {
            avail -= 50LL * nNum;
            q = avail / (nWave + hasC);
        }
        if (wide)
            wideW = std::max<long long>(q, 10) > numW ? std::max<long long>(q, 10) : numW;
        waveW = nWave > 0 ? wideW : 0;
        cscanW = hasC ? wideW : 0;
        long long total = numW * nNum + waveW * nWave + lossW * nLoss + cscanW * hasC + gaps;
        // The gaps do not shrink, so one pass may not be enough. A waveform and two numbers in 100
        // pixels start at 50 each, total 158; the first pass gives 31 each, total 101, and the
        // second 30 each, total 98.
        while (total > W && total > 0) {
            cscanW = cscanW * W / total;
            waveW = waveW * W / total;
            numW = numW * W / total;
            lossW = lossW * W / total;
            const long long next = numW * nNum + waveW * nWave + lossW * nLoss + cscanW * hasC + gaps;
            // On a strip narrower than its gaps the widths reach 0 and the total stops changing;
            // without this exit the loop would never end.
            if (next == total)
                break;
            total = next;
        }
    }
    long long x = 0;
    for (int i = 0; i < n; ++i) {
        const Kind k = kinds[size_t(i)];
        const long long w = k == Kind::Cscan  ? cscanW
                            : k == Kind::Wave ? waveW
                            : k == Kind::Loss ? lossW
                                              : numW;
        out[size_t(i)].left = int(x);
        out[size_t(i)].right = int(x + std::max<long long>(w, 0));
        // Without any waveform plot every column carries a scale, loss and number columns
        // included.
        out[size_t(i)].scale = k == Kind::Wave || k == Kind::Cscan || nWave == 0;
        x += std::max<long long>(w, 0) + kGap;
    }
    return out;
}

void BuildPalette(RGBQUAD* table, CUTContext& context, int contrast, int brightness, COLORREF window) {
    if (!table)
        return;
    const UTFn9* tofd = context.GetTofdColourTable();
    // Entries that the TOFD table does not supply stay 0, which is black.
    std::vector<COLORREF> ramp(tofdimage::kRampSize, 0);
    for (int j = 0; j < tofdimage::kRampSize && j < tofd->GetNumEntries(); ++j)
        ramp[size_t(j)] = tofd->GetColorRef(j);
    tofdimage::buildColourTable(table, ramp.data(), int(ramp.size()), contrast, brightness);
    auto set = [table](int i, COLORREF c) {
        if (i < 0 || i > 255)
            return;
        table[i].rgbRed = GetRValue(c);
        table[i].rgbGreen = GetGValue(c);
        table[i].rgbBlue = GetBValue(c);
    };
    UTFn9* depth = context.GetDepthColourTable();
    UTFn9* amp = context.GetAmpColourTable();
    // These calls alter the context's own tables, so the offsets outlast this function.
    depth->SetPaletteOffset(kDepthOffset);
    amp->SetPaletteOffset(kAmpOffset);
    // Each block stops where the next begins, 32 depth entries and then 64 amplitude entries, so a
    // longer table cannot spill over its neighbour.
    for (int i = 0; i < depth->GetNumEntries() && kDepthOffset + i < kAmpOffset; ++i)
        set(kDepthOffset + i, depth->GetColorRef(i));
    for (int i = 0; i < amp->GetNumEntries() && kAmpOffset + i < 106; ++i)
        set(kAmpOffset + i, amp->GetColorRef(i));
    const UTFn9* type = context.GetTypeColourTable();
    set(106, type->GetNumEntries() > 0 ? type->GetColorRef(0) : RGB(255, 255, 255));
    set(linerows::kBackground, window);
    set(110, RGB(0, 0, 128));
    set(111, RGB(128, 128, 192));
    set(linerows::kLoss, RGB(240, 0, 0));
    set(linerows::kSignal, RGB(0, 196, 0));
    set(linerows::kEmpty, RGB(224, 224, 224));
}

int ZoomPercent(int imageRows, int viewRows) {
    if (viewRows == 0)
        return 100;
    // The product is formed in long long because an int would overflow above 21,474,836 rows.
    return int((long long)std::abs(imageRows) * 100 / viewRows);
}

COLORREF ZoomColour(int percent) {
    if (percent < 100)
        return RGB(224, 0, 0);
    if (percent == 100)
        return RGB(0, 0, 0);
    return RGB(0, 0, 224);
}

CRect ZoomIn(const CRect& v, int plotHeight) {
    CRect r = v;
    // Rows 100 to 500 become 200 to 400. A view of fewer than 4 rows has q = 0 and is not narrowed
    // further.
    const int q = (v.bottom - v.top) / 4;
    r.top = std::max(v.top + q, 0);
    r.bottom = std::min(v.bottom - q, plotHeight - 1);
    return r;
}

CRect ZoomOut(const CRect& v, int plotHeight) {
    CRect r = v;
    // Rows 200 to 400 become 100 to 500. At an edge the view grows on one side only: 0 to 200
    // becomes 0 to 300.
    const int q = (v.bottom - v.top) / 2;
    r.top = std::max(v.top - q, 0);
    r.bottom = std::min(v.bottom + q, plotHeight);
    return r;
}

int WheelRows(int delta, const CRect& v, int plotHeight) {
    // Multiplying before dividing keeps part notches: a delta of 30 moves 5 rows.
    int d = delta * -20 / 120;
    // The two ends differ: from top row 10 a move of -20 is dropped entirely, while 10 rows above
    // the plot's end a move of 20 is shortened to 10.
    if (d <= 0)
        return v.top + d < 0 ? 0 : d;
    return std::min(d, plotHeight - v.bottom);
}

} // namespace linelayout
