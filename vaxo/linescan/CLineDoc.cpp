/*
 * Condenses the channel settings into one table entry per channel and uses it to place hits on the
 * plate. UpdateChannelTables has to run before TransformHit and after any change of the settings:
 * with no entry for its channel, a hardware hit is dropped and a stored one passes unconverted.
 * HasPeaks reads display modes from the same table. The remaining methods guard the document's
 * life: opening checks the strip's size, while closing and saving first deal with a running scan.
 */
#include "CLineDoc.h"

#include "linescan/CLineView.h"
#include "linescan/LineLayoutRules.h"
#include "linescan/LineRowRules.h"
#include "shell/ScanStart.h"
#include "shell/ScanViewStop.h"

#include "outside/corvat/CUTContext.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncates towards zero, so 89.9 becomes 89 and misses the exact 90 case in TransformHit. NaN and
// infinity become 0, and the clamp keeps the cast within 16 bits.
int16_t truncSkew(float v) {
    if (!std::isfinite(v))
        return 0;
    return int16_t(std::clamp(std::trunc(double(v)), -32768.0, 32767.0));
}

} // namespace

CLineDoc::CLineDoc() {
    SetFreeSkew(TRUE);
}

CLineDoc::~CLineDoc() = default;

BOOL CLineDoc::UpdateChannelTables() {
    const float thickness = m_Context.GetGeometry()->GetPlateThickness();
    UTFn11* scan = m_Context.GetScanInfo();
    const CUTScanAxis* fast = scan->GetAxis(scan->GetFastAxisNumber());
    const float step = fast ? fast->GetStepSize() : 0.0f;

    // Channels the context no longer has keep their old values but find no entry.
    ChannelTable<LineChannel> previous = m_Channels;
    m_Channels.ClearChannels();
    for (int index = 0; index < m_Context.GetNumChannels(); ++index) {
        const int id = m_Context.GetChannelID(index);
        const UTFn7* channel = m_Context.GetChannel(id);
        // A channel that is new must count as changed even when its values happen to equal the
        // defaults, so its earlier presence is looked up in the copy.
        const bool known = previous.FindId(id) != nullptr;
        LineChannel* entry = m_Channels.Define(id);
        if (!channel || !entry)
            continue;
        const CUTProbe* probe = channel->GetRxProbeInfo();
        const CUTGate* gate = channel->GetGate(1);

        // Works on a copy so that the entry keeps its old values for the comparison below. Sine
        // and cosine go into both at once; they follow from the angle, which is compared.
        LineChannel n = *entry;
        n.m_ProbeAngle = probe->GetAngle();
        const double radians = double(n.m_ProbeAngle + n.m_ProbeAngle) * 3.141592654 / 360.0;
        entry->m_AngleSin = n.m_AngleSin = float(std::sin(radians));
        entry->m_AngleCos = n.m_AngleCos = float(std::cos(radians));
        n.m_ProbeOffsetX = probe->GetOffsetX();
        n.m_ProbeOffsetY = step < 0.0f ? -probe->GetOffsetY() : probe->GetOffsetY();
        n.m_ProbeSkew = truncSkew(probe->GetSkew());
        n.m_DisplayMode = gate ? gate->GetDisplayMode() : 0;
        n.m_ClkScale = gate ? gate->ClkToUnit(1.0f, FALSE) : 0.0f;
        n.m_ClkOffset = gate ? gate->ClkToUnit(0.0f, TRUE) : 0.0f;
        // In display mode 5 a depth then counts from the gate's start, which is why TransformHit
        // compares it with the gate's length instead of its two ends.
        if (channel->GetDACTrigger() != 0 || n.m_DisplayMode == 5)
            n.m_ClkOffset = 0.0f;
        n.m_Active = (channel->IsEnabled() && channel->IsDefined() && gate) ? TRUE : FALSE;
        n.m_GateStart = gate ? gate->GetGateStart() : 0.0f;
        // Needs m_Active from above, which includes the test for a gate, so the pointer is not
        // null when it is used.
        n.m_GateEnd = n.m_Active ? gate->GetGateEnd() : 0.0f;
        n.m_Threshold = gate ? uint8_t(gate->GetThreshold() & 0xFF) : 0;
        n.m_SkipCorrection = (channel->GetFlags() & 1) ? TRUE : FALSE;

        const LineChannel& o = *entry;
        // A new plate thickness matters just to channels with skip correction, as the folding is
        // the one place that uses it. m_Thickness is replaced after the loop so that every channel
        // compares with the old value.
        const bool same = known && n.m_ProbeAngle == o.m_ProbeAngle && n.m_ProbeOffsetX == o.m_ProbeOffsetX &&
                          n.m_ProbeOffsetY == o.m_ProbeOffsetY && n.m_ProbeSkew == o.m_ProbeSkew &&
                          n.m_DisplayMode == o.m_DisplayMode && n.m_ClkScale == o.m_ClkScale &&
                          n.m_ClkOffset == o.m_ClkOffset && n.m_GateStart == o.m_GateStart &&
                          n.m_GateEnd == o.m_GateEnd && n.m_Threshold == o.m_Threshold &&
                          n.m_SkipCorrection == o.m_SkipCorrection && n.m_Active == o.m_Active &&
                          (thickness == m_Thickness || !n.m_SkipCorrection);
        n.m_Changed = same ? FALSE : TRUE;
        *entry = n;
    }
    m_Thickness = thickness;
    return TRUE;
}

// Works on the caller's record directly, so a hit answered with FALSE may already have a changed
// amplitude.
BOOL CLineDoc::TransformHit(UTFn2* hit, BOOL fromHardware) const {
    if (!hit)
        return FALSE;
    const LineChannel* t = m_Channels.Find(hit->m_ChannelID);
    if (!t)
        return fromHardware ? FALSE : TRUE;
    // Raw 127 becomes 100 percent and 64 becomes 50, the fraction being cut off. Converting the
    // same hit twice would scale it twice.
    if (fromHardware)
        hit->m_Amplitude = uint8_t(int(hit->m_Amplitude) * 100 / 127);

    float lateralX = 0.0f, lateralY = 0.0f, depth = -1.0f;
    // A record without signal skips the gate and threshold tests, even on an inactive channel. It
    // keeps its scan position plus the probe offset, with amplitude 124 and depth -1.
    if (hit->m_Flags & PEAK_NOSIGNAL) {
        hit->m_Amplitude = 124;
    } else {
        if (!t->m_Active)
            return FALSE;
        // With scale 0.05, offset 2 and time 400 the sound path is 22, which passes a gate of 10
        // to 30. A path of exactly 30 is dropped, since the gate's end is exclusive.
        depth = t->m_ClkScale * float(hit->m_Time) + t->m_ClkOffset;
        if (depth < 0.0f)
            depth = 0.0f;
        if (t->m_DisplayMode == 5) {
            if (depth > t->m_GateEnd - t->m_GateStart)
                return FALSE;
        } else if (depth < t->m_GateStart || depth >= t->m_GateEnd) {
            return FALSE;
        }
        if (!fromHardware && hit->m_Amplitude < t->m_Threshold)
            return FALSE;
        if (t->m_ProbeAngle != 0.0f) {
            // The path is split into a distance along the surface and a depth: 22 at 60 degrees
            // gives about 19.05 and 11. The skew chooses the direction of the former; 0 and values
            // without a case go to plus X.
            const float surface = t->m_AngleSin * depth;
            depth = depth * t->m_AngleCos;
            switch (t->m_ProbeSkew) {
            case 90:
                lateralY = surface;
                break;
            case 180:
                lateralX = -surface;
                break;
            case 270:
                lateralY = -surface;
                break;
            default:
                lateralX = surface;
                break;
            }
        }
        // Comes after the cosine, because the plate thickness is compared with a true depth and
        // not with the slanted path.
        if (t->m_SkipCorrection)
            depth = linerows::foldSkip(depth, m_Thickness);
    }
    hit->m_PlateX = t->m_ProbeOffsetX + hit->m_ScanX + lateralX;
    hit->m_PlateY = t->m_ProbeOffsetY + hit->m_ScanY + lateralY;
    hit->m_Depth = depth;
    return TRUE;
}

BOOL CLineDoc::HasPeaks() {
    const int rows = int(m_Peaks.m_NumRows);
    for (int r = 0; r < rows; ++r) {
        UTFn3* row = m_Peaks.Get(r);
        if (!row)
            continue;
        for (const UTFn2& p : row->Peaks()) {
            const LineChannel* t = m_Channels.Find(p.m_ChannelID);
            if (t && t->m_DisplayMode >= 2 && t->m_DisplayMode <= 5 && p.m_Amplitude != 0)
                return TRUE;
        }
    }
    return FALSE;
}

BOOL CLineDoc::IsScanStart() const {
    return (m_bScanStart || ScanStart::IsStarting(this)) ? TRUE : FALSE;
}

BOOL CLineDoc::OnOpenDocument(const QString& path) {
    if (!CVAXODoc::OnOpenDocument(path))
        return FALSE;
    // The row count depends on the loaded settings and peaks, so it can be checked only after the
    // base has read the file.
    const long long rows = linelayout::CalcRowCount(m_Context, &m_Peaks).rows;
    if (rows > linelayout::kMaxRows) {
        messageBox(QStringLiteral("This line scan needs %1 positions; a line scan holds at most %2.")
                       .arg(rows)
                       .arg(linelayout::kMaxRows),
                   MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

void CLineDoc::DeleteContents() {
    // Names CCfgDoc directly, which bypasses any override in CVAXODoc.
    CCfgDoc::DeleteContents();
}

BOOL CLineDoc::CanCloseFrame(ChildFrame* frame) {
    // A scanning view is dealt with before the base is asked, so a refused close never reaches the
    // base's own handling.
    if (scanviewstop::stopForClose<CLineView>(*this))
        return FALSE;
    return CVAXODoc::CanCloseFrame(frame);
}

BOOL CLineDoc::SaveModified() {
    if (scanviewstop::stopForSavePrompt<CLineView>(*this))
        return FALSE;
    return CVAXODoc::SaveModified();
}
