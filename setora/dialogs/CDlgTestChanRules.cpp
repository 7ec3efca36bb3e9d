/*
 * Turns the raw records of a data block into the texts of the channel test's list. ListPeaks walks
 * the block record by record, keeps those of the tested channel's first firing and passes each
 * peak to peakRow, which converts samples to time, range, depth and co-ordinates. The functions
 * keep no state between calls.
 */
#include "CDlgTestChanRules.h"

#include "outside/corvat/CUTContext.h"
#include "outside/quibo/CQuiboBlock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace TestChanRules {

namespace {

// A peak entry: the amplitude as a signed 16-bit word at 0, the time in samples as an unsigned
// 16-bit word at 4.
constexpr int kPeakEntryBytes = 8;

int amplitudeOf(const BYTE* p) {
    // The cast to 16 bits restores the sign: bytes FE FF give -2.
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

int timeOf(const BYTE* p) {
    // Built byte by byte, so neither alignment nor the host's byte order matters; bytes 10 01 give
    // 272.
    return p[4] | p[5] << 8;
}

QString number(const char* format, double value, const QString& units = QString()) {
    return QString::asprintf(format, value) + units;
}

PeakRow peakRow(CUTContext& context, const UTFn7& ch, int gateId, int amplitude, int time, bool relative) {
    PeakRow row;
    row.cells[0] = QString::number(ch.GetID());
    const double freq = ch.GetDigFreq();
    // Samples divided by samples per microsecond: 500 at 100 gives 5.00. A frequency of 0 shows
    // 0.00 instead of dividing.
    row.cells[1] = QString::asprintf("%1.2f", freq > 0 ? time / freq : 0.0) + QString::fromUtf8("\xC2\xB5s");
    row.cells[4] = QString::asprintf("%d%%", AmplitudePercent(amplitude));
    const CUTGate* gate = ch.GetGate(gateId);
    // Without the gate there is no unit conversion, so range, depth and co-ordinates stay blank.
    if (!gate)
        return row;
    const QString units = gate->GetUnitsText();
    const double range = gate->ClkToUnit(float(time), TRUE);
    const CUTProbe* probe = ch.GetRxProbeInfo();
    const double angle = std::fabs(probe->GetAngle()) * std::numbers::pi / 180.0;
    // At 60 degrees a range of 50 gives a depth of 25.00 and a surface distance of 43.3.
    const double depth = range * std::cos(angle);
    row.cells[2] = number("%1.2f", range, units);
    row.cells[3] = number("%1.2f", depth, units);
    if (!relative) {
        const double surface = range * std::sin(angle);
        // Any skew other than 0 turns the surface distance to the other side of the probe's
        // offset.
        const double x = probe->GetOffsetX() + (probe->GetSkew() != 0 ? -surface : surface);
        const double y =
            (ch.GetFlags() & 1) ? FoldDepth(depth, context.GetGeometry()->GetThickness()) : depth;
        row.cells[5] = QString::asprintf("%1.1f, %1.1f", x, y) + units;
    }
    return row;
}

} // namespace

short TestPrf(short prf, int channels, int minPrf) {
    // 100 shared by 16 channels is 6, which a minimum of 20 raises to 20.
    const int shared = prf / std::max(channels, 1);
    return static_cast<short>(std::max(shared, minPrf));
}

int AmplitudePercent(int amplitude) {
    // Each sign has its own full scale, so 127 gives 100 and -128 gives -100; 64 gives 50, the
    // fraction being dropped.
    return amplitude >= 0 ? amplitude * 100 / 127 : amplitude * 100 / 128;
}

double FoldDepth(double depth, double thickness) {
    // Written as a negation so that a NaN also returns the depth unchanged.
    if (!(thickness > 0 && thickness < depth))
        return depth;
    const int n = int(depth / thickness);
    // In a plate of 10, a depth of 14 has crossed once and is on its way back, at 6; a depth of 25
    // has crossed twice and lies at 5.
    return n % 2 != 0 ? thickness * (n + 1) - depth : depth - thickness * n;
}

std::vector<PeakRow> ListPeaks(CQuiboBlock& block, CUTContext& context, int channel, bool relative,
                               bool* seen) {
    std::vector<PeakRow> rows;
    bool found = false;
    const UTFn7* ch = context.GetChannel(channel);
    uintptr_t last = 0;
    bool haveReference = false;
    int reference = 0;
    short id = 0;
    int gate = 0;
    BYTE* payload = nullptr;
    LONG counts[QUIBO_MAX_ENCODERS] = {};
    for (int type; ch && (type = block.GetNextRecord(&id, &gate, &payload, counts)) != QUIBO_REC_END;) {
        if (id != channel) {
            if (found)
                break;
            continue;
        }
        if (type != QUIBO_REC_PEAK && type != QUIBO_REC_LOST)
            continue;
        // Set before the entry is checked, so *seen can be true while no row is returned.
        found = true;
        const uintptr_t at = reinterpret_cast<uintptr_t>(payload);
        // Six bytes reach the end of the time word. A refused entry leaves last unchanged: after
        // one at 1000, 1008 is taken but 1024 is not.
        if (!payload || block.GetPayloadSize() < 6 ||
            (last != 0 && (at <= last || at - last > kPeakEntryBytes)))
            continue;
        last = at;
        int time = timeOf(payload);
        if (relative) {
            if (!haveReference) {
                // A no-signal record can be the reference too. With a reference of 500, a later
                // time of 620 becomes 120.
                haveReference = true;
                reference = time;
                continue;
            }
            time -= reference;
        }
        if (type == QUIBO_REC_LOST) {
            PeakRow row;
            row.cells[0] = QString::number(channel);
            row.cells[4] = QStringLiteral("No Signal");
            rows.push_back(row);
        } else {
            rows.push_back(peakRow(context, *ch, gate, amplitudeOf(payload), time, relative));
        }
    }
    if (seen)
        *seen = found;
    return rows;
}

} // namespace TestChanRules
