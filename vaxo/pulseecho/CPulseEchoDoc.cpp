/*
 * Turns raw peak records into plate positions, depths and percent amplitudes, and works on the
 * peak grid that holds them. BuildSpeedUps copies what the context says about each channel into
 * m_SpeedUps, and PeakToPlate and FilterPeaks read those tables instead of the context, so the
 * tables must be built before either works and again after the context changes. CalcScanExtent
 * sends trial peaks through PeakToPlate to frame the grid, GetGridSize turns that frame into
 * columns and rows, and the CSV export and the statistics go by the same frame. Camera calibration
 * replaces the frame and re-maps the stored peaks to it.
 */
#include "CPulseEchoDoc.h"

#include "pulseecho/CPulseEchoView.h"
#include "pulseecho/PeSaveRules.h"
#include "shell/ScanStart.h"
#include "shell/ScanViewStop.h"

#include "outside/corvat/CUTContext.h"
#include "outside/widgora/CMfcProgressWnd.h"
#include "platform/MessageBox.h"
#include "setora/framework/CCfgMainFrame.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The largest image side and cell count a grid frame may ask for.
constexpr double kMaxColumns = double(1 << 20);
constexpr double kMaxRows = double(UTFn4::kMaxRows);
// Both sides can keep to their own limits while the product is still huge, so GetGridSize tests
// the product too. At most 2^28 = 268435456 cells also keeps its int result from overflowing.
constexpr double kMaxCells = double(1 << 28);

// A float truncated toward zero into a 16-bit integer; 0 when it is not a number.
short truncShort(float v) {
    // Infinities give 0 here as well, not the nearest limit.
    if (!std::isfinite(v))
        return 0;
    // The clamp comes before the cast because converting an out-of-range floating value to an
    // integer is undefined. 270.9 gives 270, -0.7 gives 0 and 40000 gives 32767.
    return short(std::clamp(std::trunc(double(v)), -32768.0, 32767.0));
}

// A clock count truncated toward zero into the record's 16-bit time field.
uint16_t clockCount(float clocks) {
    if (!std::isfinite(clocks))
        return 0;
    // A negative count becomes 0 and 70000 becomes 65535, so a gate edge before time zero still
    // yields a usable record time instead of wrapping round.
    return uint16_t(std::clamp(std::trunc(double(clocks)), 0.0, 65535.0));
}

bool finite(float v) { return std::isfinite(v); }

} // namespace

CPulseEchoDoc::CPulseEchoDoc() { SetFreeSkew(TRUE); }

CPulseEchoDoc::~CPulseEchoDoc() = default;

BOOL CPulseEchoDoc::BuildSpeedUps() {
    // The table starts empty, so a channel that has left the context keeps no stale entry and
    // PeakToPlate refuses its peaks.
    m_SpeedUps.ClearChannels();
    for (UTFn7& channel : m_Context.Channels()) {
        PeSpeedUp* su = m_SpeedUps.Define(channel.GetID());
        if (!su)
            continue;
        const CUTProbe* probe = channel.GetRxProbeInfo();
        su->m_ProbeAngle = probe->GetAngle();
        // Doubling the angle and dividing by 360 is the usual degrees times pi over 180: 45
        // degrees gives 90 * 3.141592654 / 360 = 0.785 radians.
        const double radians = double(su->m_ProbeAngle + su->m_ProbeAngle) * 3.141592654 / 360.0;
        su->m_AngleSin = float(std::sin(radians));
        su->m_AngleCos = float(std::cos(radians));
        su->m_ProbeOffsetX = probe->GetOffsetX();
        su->m_ProbeOffsetY = probe->GetOffsetY();
        // PeakToPlate compares the skew with exactly 90, 180 and 270, so it is cut to whole
        // degrees here: 90.4 counts as 90.
        su->m_ProbeSkew = truncShort(probe->GetSkew());
        su->m_SkipCorrection = (channel.GetFlags() & 1) ? TRUE : FALSE;
        if (const CUTGate* gate = channel.GetGate(1)) {
            su->m_DisplayMode = gate->GetDisplayMode();
            // Scale and offset make the clock conversion one multiplication and one addition per
            // peak. With a scale of 0.03 and an offset of -1.5, a time of 400 clocks becomes 400 *
            // 0.03 - 1.5 = 10.5 gate units.
            su->m_ClkScale = gate->ClkToUnit(1.0f, FALSE);
            su->m_ClkOffset = gate->ClkToUnit(0.0f, TRUE);
            if (channel.GetDACTrigger() != 0 || su->m_DisplayMode == 5)
                su->m_ClkOffset = 0.0f;
            su->m_GateStart = gate->GetGateStart();
            su->m_GateEnd = gate->GetGateEnd();
        } else {
            // Without gate 1 only an echo at time 0 lies in the (empty) window.
            su->m_DisplayMode = 0;
            su->m_ClkScale = 0.0f;
            su->m_ClkOffset = 0.0f;
            su->m_GateStart = 0.0f;
            su->m_GateEnd = 0.0f;
        }
    }
    m_Thickness = m_Context.GetGeometry()->GetPlateThickness();

    UTFn11* scan = m_Context.GetScanInfo();
    // A scan axis names its manipulator axis by number, so the lookup takes two steps. Without a
    // first scan axis number 0 is used, and without a manipulator axis the units fall back to
    // millimetres.
    const CUTScanAxis* first = scan->GetAxis(0);
    const int firstAxis = first ? first->GetAxisNumber() : 0;
    const UTFn6* axis = m_Context.GetManip()->GetAxis(firstAxis);
    m_FirstAxisUnits = axis ? axis->GetAxisUnits() : AXIS_MM;
    m_bArrayAxis = (axis && axis->GetDriveTypeA() == DRIVE_ARRAY) ? TRUE : FALSE;
    const CUTScanAxis* third = scan->GetAxis(2);
    m_ThirdAxisStart = third ? third->GetStart() : 0.0f;
    return TRUE;
}

BOOL CPulseEchoDoc::ExportCsv(const QString& path) {
    int size[2];
    GetGridSize(size);
    return WriteCsv(path, CRect(0, 0, size[0], size[1]));
}

BOOL CPulseEchoDoc::WriteCsv(const QString& path, const CRect& range) {
    int size[2];
    GetGridSize(size);
    // The split decision below uses the width after clamping to the grid, not the width the caller
    // asked for.
    const CRect r = pesave::ClampRange(range, size[0], size[1]);
    if (r.Width() > pesave::kSplitColumns) {
        const QString question =
            QStringLiteral("The output area is greater than %1 columns wide\nExcel does not support more than 258 "
                           "columns\n\nDo you want to split the output into multiple files ?")
                .arg(pesave::kSplitColumns);
        // Any answer but Yes falls through to the single file at the end, however wide it is.
        if (messageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            const int blocks = pesave::SplitBlocks(int(r.Width()));
            for (int k = 0; k < blocks; ++k) {
                CRect part = r;
                // With 250 columns to a file, a range from column 0 to 600 gives parts starting at
                // 0, 250 and 500; the last would end at 750 and is cut back to 600.
                part.left = r.left + LONG(k) * pesave::kSplitColumns;
                part.right = std::min<LONG>(part.left + pesave::kSplitColumns, r.right);
                // The first part that fails ends the export. Parts written before it stay on disk.
                if (!writeCsvBlock(pesave::SplitName(path, k), part))
                    return FALSE;
            }
            return TRUE;
        }
    }
    return writeCsvBlock(path, r);
}

BOOL CPulseEchoDoc::writeCsvBlock(const QString& path, const CRect& range) {
    CCfgMainFrame* frame = CCfgMainFrame::GetMainFrame();
    if (frame)
        frame->AddProgress(int(std::max<LONG>(range.Height(), 0)));
    // The frame is captured by value and may be null, as when there is no main window, so the
    // callback tests it for each step. The progress is removed below whether or not the write
    // succeeded.
    const BOOL ok = pesave::WriteCsvFile(path, m_Peaks, range, [frame] {
        if (frame)
            frame->StepProgress();
    });
    if (frame)
        frame->RemoveProgress();
    return ok;
}

BOOL CPulseEchoDoc::IsScanStart() const {
    return (m_bScanStart || ScanStart::IsStarting(this)) ? TRUE : FALSE;
}

BOOL CPulseEchoDoc::PeakToPlate(UTFn2& peak) const {
    // The record is changed in place and in stages: the amplitude is already scaled when a gate
    // test returns FALSE, and a second call on the same record would scale it again. Callers that
    // may need to retry must convert a copy, as CalcScanExtent does.
    const PeSpeedUp* su = m_SpeedUps.Find(peak.m_ChannelID);
    if (!su)
        return FALSE;
    const int ch = ChannelIdSet::Index(peak.m_ChannelID);
    // Raw amplitudes use 127 as full scale. The product is formed in int, so it can't overflow a
    // byte: 127 gives 100 and 64 gives 6400 / 127 = 50.
    peak.m_Amplitude = uint8_t(int(peak.m_Amplitude) * 100 / 127);
    float lateralX = 0.0f, lateralY = 0.0f, depth;
    if (peak.m_Flags & PEAK_NOSIGNAL) {
        // A record without signal skips the gate test and gets marker values: 124 lies above the 0
        // to 100 that raw values up to 127 yield, and a depth of -1 can't be taken for a real
        // depth.
        peak.m_Amplitude = 124;
        depth = -1.0f;
    } else {
        float t = su->m_ClkScale * float(peak.m_Time) + su->m_ClkOffset;
        if (t < 0.0f)
            t = 0.0f;
        // In display mode 5 the offset is 0, so t counts from the gate start and is compared with
        // the gate's length. For a gate from 10 to 30, t may run up to 20; in the other modes it
        // must lie between 10 and 30.
        if (su->m_DisplayMode == 5) {
            if (t > su->m_GateEnd - su->m_GateStart)
                return FALSE;
        } else if (t < su->m_GateStart || t > su->m_GateEnd) {
            return FALSE;
        }
        if (su->m_ProbeAngle == 0.0f) {
            depth = t;
        } else {
            // For an angled probe t is the path along the beam, split into a sideways and a
            // downward part. At 45 degrees a path of 20 gives about 14.1 each way; the skew then
            // picks the plate direction of the sideways part.
            const float s = su->m_AngleSin * t;
            depth = t * su->m_AngleCos;
            switch (su->m_ProbeSkew) {
            case 90:
                lateralY = s;
                break;
            case 180:
                lateralX = -s;
                break;
            case 270:
                lateralY = -s;
                break;
            default:
                lateralX = s;
                break;
            }
        }
        // A reflection off the back wall is folded back into the plate.
        if (su->m_SkipCorrection && m_Thickness > 0.0f && depth > m_Thickness) {
            // n counts the whole plate thicknesses crossed. With a thickness of 10, a depth of 13
            // has n = 1, the beam is going up, and 2 * 10 - 13 gives 7; a depth of 23 has n = 2,
            // it is going down again, and 23 - 20 gives 3.
            const double n = std::trunc(double(depth) / double(m_Thickness));
            if (std::fmod(n, 2.0) != 0.0)
                depth = float((n + 1.0) * double(m_Thickness) - double(depth));
            else
                depth = float(double(depth) - n * double(m_Thickness));
        }
    }
    // On an array axis the channel's index is the X position itself, so probe offset, scan
    // position and sideways shift are left out.
    peak.m_PlateX = m_bArrayAxis ? float(ch) : su->m_ProbeOffsetX + peak.m_ScanX + lateralX;
    peak.m_PlateY = su->m_ProbeOffsetY + peak.m_ScanY + lateralY;
    peak.m_Depth = depth;
    return TRUE;
}

BOOL CPulseEchoDoc::CalcScanExtent(UTGridFrame* frame) {
    // For each channel with a gate 1, eight trial peaks go through PeakToPlate: the four corners
    // of the scan at the gate's start and again at its end. The frame is the box round the
    // results, so probe offsets and beam angles widen it beyond the scan. BuildSpeedUps must have
    // run for this context.
    UTFn11* scan = m_Context.GetScanInfo();
    const CUTScanAxis* ax = scan->GetAxis(0);
    const CUTScanAxis* ay = scan->GetAxis(1);
    if (!ax || !ay)
        return FALSE;
    const float x0 = ax->GetStart(), x1 = ax->GetEnd(), y0 = ay->GetStart(), y1 = ay->GetEnd();
    const float xStep = ax->GetStepSize(), yStep = ay->GetStepSize();
    if (xStep == 0.0f || yStep == 0.0f || !finite(xStep) || !finite(yStep))
        return FALSE;
    // The box starts as a point at the scan's centre and is only widened. If no trial peak
    // converts, it stays that point.
    float minX = (x0 + x1) * 0.5f, maxX = minX;
    float minY = (y0 + y1) * 0.5f, maxY = minY;

    for (UTFn7& channel : m_Context.Channels()) {
        const CUTGate* gate = channel.GetGate(1);
        if (!gate)
            continue;
        UTFn2 base{};
        base.m_ChannelID = int8_t(uint8_t(channel.GetID()));
        // Trial peaks of a loss gate carry the no-signal flag, so PeakToPlate accepts them at any
        // time and adds no sideways shift.
        base.m_Flags = gate->GetGateType() == GATE_PEAK ? PEAK_HIT : gate->GetGateType() == GATE_LOSS ? PEAK_NOSIGNAL : 0;
        for (int k = 0; k < 8; ++k) {
            const bool atStart = k < 4;
            UTFn2 peak = base;
            const float clocks = gate->UnitToClk(atStart ? gate->GetGateStart() : gate->GetGateEnd(), TRUE);
            peak.m_Time = clockCount(clocks);
            peak.m_ScanX = (k % 4 == 0 || k % 4 == 2) ? x0 : x1;
            peak.m_ScanY = (k % 4 < 2) ? y0 : y1;
            UTFn2 tried = peak;
            BOOL ok = PeakToPlate(tried);
            // Cutting to whole clocks can put a trial peak just outside its gate. A start of 100.6
            // clocks is tried at 100, fails, and is tried again at 101; at the gate's end the
            // second try goes one clock lower.
            if (!ok) {
                // One clock into the gate.
                tried = peak;
                tried.m_Time = clockCount(std::trunc(clocks) + (atStart ? 1.0f : -1.0f));
                ok = PeakToPlate(tried);
            }
            if (ok) {
                minX = std::min(minX, tried.m_PlateX);
                maxX = std::max(maxX, tried.m_PlateX);
                minY = std::min(minY, tried.m_PlateY);
                maxY = std::max(maxY, tried.m_PlateY);
            }
        }
    }

    // A reversed axis (negative step) is framed from its upper end.
    auto frameAxis = [](float origin, float step, float lo, float hi, float& start, float& end) {
        // After the swap lo is the side where the frame begins, whichever way the axis runs.
        if (step < 0.0f)
            std::swap(lo, hi);
        // The frame is set on whole steps counted from the scan's origin, with one step added at
        // the end so that a peak exactly on the last line still has a cell. Origin 0, step 2 and a
        // box from -3 to 11 give a start of -4 and an end of 12 + 2 = 14.
        start = origin + step * std::floor((lo - origin) / step);
        end = step * std::ceil((hi - origin) / step) + origin + step;
    };
    float xs, xe, ys, ye;
    frameAxis(x0, xStep, minX, maxX, xs, xe);
    frameAxis(y0, yStep, minY, maxY, ys, ye);
    if (m_FirstAxisUnits == AXIS_DEGREES) {
        if (xStep > 0.0f) {
            xs = std::max(xs, 0.0f);
            xe = std::min(xe, 360.0f);
        } else {
            xs = std::min(xs, 360.0f);
            xe = std::max(xe, 0.0f);
        }
    }
    // Tested before the first write, so a refused extent leaves the target frame whole.
    if (!finite(xs) || !finite(xe) || !finite(ys) || !finite(ye))
        return FALSE;
    UTGridFrame* out = frame ? frame : static_cast<UTGridFrame*>(&m_Peaks);
    out->m_XStart = xs;
    out->m_XEnd = xe;
    out->m_XStep = xStep;
    out->m_YStart = ys;
    out->m_YEnd = ye;
    out->m_YStep = yStep;
    return TRUE;
}

int CPulseEchoDoc::GetGridSize(int size[2]) const {
    size[0] = size[1] = 0;
    const UTGridFrame& f = m_Peaks;
    if (f.m_XStep == 0.0f || f.m_YStep == 0.0f)
        return 0;
    // A part step counts as a full column: 0 to 10.5 in steps of 2 is 5.25 and gives 6. A reversed
    // axis has both extent and step negative, so its quotient is positive too.
    const double columns = std::ceil((double(f.m_XEnd) - f.m_XStart) / f.m_XStep);
    const double rows = std::fabs(std::ceil((double(f.m_YEnd) - f.m_YStart) / f.m_YStep));
    // The tests are written as negated ranges because a NaN fails every comparison and is refused
    // this way.
    if (!(columns > 0.0 && columns <= kMaxColumns) || !(rows > 0.0 && rows <= kMaxRows) ||
        columns * rows > kMaxCells)
        return 0;
    size[0] = int(columns);
    size[1] = int(rows);
    return size[0] * size[1];
}

void CPulseEchoDoc::GetThicknessStats(float* minimum, float* maximum, float* mean) {
    // Each row is reduced to one value per column, the smallest hit depth in that cell, and the
    // statistics run over those cells. Several echoes in one cell thus count once, by the thinnest
    // reading.
    const UTGridFrame& f = m_Peaks;
    const float step = f.m_XStep;
    // The division comes before the zero test but is in floating point: a zero step gives an
    // infinity or NaN, which the next line refuses.
    const double span = (double(f.m_XEnd) - f.m_XStart) / step;
    if (step == 0.0f || !(span >= 1.0 && span <= kMaxColumns))
        return;
    const int n = int(span);
    // The cells' left edges, stepped as the walk over the row steps them.
    std::vector<float> edges(size_t(n) + 1);
    float x = f.m_XStart;
    for (int c = 0; c <= n; ++c, x += step)
        edges[size_t(c)] = x;
    auto inCell = [&](float px, int c) {
        // The cell is half open, so a peak on the line between two cells goes to one of them.
        // Taking the smaller and larger edge makes the test work for a negative step too.
        const float a = edges[size_t(c)], b = a + step;
        return px >= std::min(a, b) && px < std::max(a, b);
    };
    std::vector<float> cells(static_cast<size_t>(n));
    double sum = 0.0;
    int count = 0;
    float lo = 0.0f, hi = 0.0f;
    for (uint32_t r = 0; r < f.m_NumRows; ++r) {
        UTFn3* row = m_Peaks.Get(int(r));
        if (!row)
            continue;
        std::fill(cells.begin(), cells.end(), 0.0f);
        for (UTFn2* p = row->Find(PEAK_FILTERED); p; p = row->Next()) {
            if (!(p->m_Flags & (PEAK_HIT | PEAK_HIT2)))
                continue;
            const double guess = std::floor((double(p->m_PlateX) - f.m_XStart) / step);
            if (!(guess > -2.0 && guess < double(n) + 1.0))
                continue;
            // The edges come from repeated float additions and can drift from the divided
            // position, so the guessed column and both neighbours are tested against the real
            // edges.
            for (int c = int(guess) - 1; c <= int(guess) + 1; ++c) {
                if (c < 0 || c >= n || !inCell(p->m_PlateX, c))
                    continue;
                float& v = cells[size_t(c)];
                // Zero stands for an empty cell here and in the sums below, so the first depth is
                // taken as it is and later ones only when smaller.
                if (v == 0.0f || p->m_Depth < v)
                    v = p->m_Depth;
            }
        }
        for (float v : cells) {
            if (v == 0.0f)
                continue;
            sum += v;
            if (lo == 0.0f || v < lo)
                lo = v;
            if (v > hi)
                hi = v;
            ++count;
        }
    }
    // The outputs stay untouched; OnScanStats in the view relies on that to notice that there was
    // no value.
    if (count == 0)
        return;
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
    if (mean)
        *mean = float(sum / count);
}

BOOL CPulseEchoDoc::FilterPeaks(PEDISPLAYINFO& info) {
    BuildSpeedUps();
    bool any = false;
    for (const UTFn7& channel : m_Context.m_Channels) {
        const PEGATEINFO* gate = info.Gate(channel.GetID());
        if (gate && gate->m_Flags != 0)
            any = true;
    }
    if (!any)
        return TRUE;

    const int rows = int(std::min<uint32_t>(m_Peaks.m_RowsInStore, UTFn4::kMaxRows));
    std::unique_ptr<CMfcProgressWnd> progress;
    // Widgets need a QApplication. Under a plain QCoreApplication the walk runs without a window
    // and can't be cancelled.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        progress = std::make_unique<CMfcProgressWnd>();
        m_pFilterProgress = progress.get();
        progress->GoModal(CCfgMainFrame::GetMainFrame(), 0, std::max(rows - 1, 0), QStringLiteral("Filtering..."),
                          QStringLiteral("Progress"));
    }
    for (int r = 0; r < rows; ++r) {
        if (progress && progress->PeekPumpStepCancel()) {
            messageBox(QStringLiteral("Process Cancelled"), MB_OK);
            break;
        }
        UTFn3* row = m_Peaks.Get(r);
        if (!row)
            continue;
        for (UTFn2& p : row->Peaks()) {
            const PeSpeedUp* su = m_SpeedUps.Find(p.m_ChannelID);
            if (!su)
                continue;
            const PEGATEINFO& gate = info.Gates[ChannelIdSet::Index(p.m_ChannelID)];
            if (gate.m_Flags == 0)
                continue;
            // The old mark goes first, so a new request replaces the earlier result for its
            // channel. Channels without a request keep their marks.
            p.m_Flags &= uint8_t(~PEAK_FILTERED);
            // A threshold of 0 turns the amplitude test off. A peak that passes it still goes on
            // to the range test when that is requested too.
            if ((gate.m_Flags & 0x01) && gate.m_Threshold != 0 && p.m_Amplitude < gate.m_Threshold) {
                p.m_Flags |= PEAK_FILTERED;
            } else if (gate.m_Flags & 0x06) {
                // The range test uses the converted clock time, the path along the beam, and not
                // the folded depth that PeakToPlate stores.
                const float t = su->m_ClkScale * float(p.m_Time) + su->m_ClkOffset;
                if (t < gate.m_Start || t > gate.m_End)
                    p.m_Flags |= PEAK_FILTERED;
            }
        }
    }
    // The requests are cleared after a cancel as well, so the next call does not take up the rest
    // of the walk.
    for (PEGATEINFO& gate : info.Gates)
        gate.m_Flags = 0;
    if (progress)
        progress->Close();
    // Cleared before the window's owner goes out of scope, so FilterProgress does not hand out a
    // dangling pointer.
    m_pFilterProgress = nullptr;
    return TRUE;
}

int CPulseEchoDoc::CalibrateVideoTracking(BOOL progress) {
    if (m_Context.GetTechnique() != UT_CORR_VT)
        return 0;
    int result = 0;
    UTFn17* vt = m_Context.GetVidTrk();
    const int b = vt->GetBlockSize();
    // Whole blocks only: a width of 650 with blocks of 16 gives 40 columns. A block size of 0
    // gives no grid and skips the calibration instead of dividing by zero.
    const int nx = b > 0 ? vt->GetWidthX() / b : 0;
    const int ny = b > 0 ? vt->GetWidthY() / b : 0;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    const BOOL ok = (nx > 0 && ny > 0) ? m_Context.VidTrkCalibration(nx, ny, &left, &top, &right, &bottom) : FALSE;
    // Exact equality means the grid already holds this calibration, as after StartScan has written
    // it, so the peaks need no re-mapping.
    if (ok && left == m_Peaks.m_XStart && right == m_Peaks.m_XEnd && top == m_Peaks.m_YStart &&
        bottom == m_Peaks.m_YEnd) {
        result = ok;
    } else if (ok && right - left > 1.0f && bottom - top > 1.0f && finite(right - left) &&
               finite(bottom - top)) {
        m_Peaks.m_XStart = left;
        m_Peaks.m_XEnd = right;
        m_Peaks.m_XStep = (right - left) / float(nx);
        m_Peaks.m_YStart = top;
        m_Peaks.m_YEnd = bottom;
        m_Peaks.m_YStep = (bottom - top) / float(ny);
        CCfgMainFrame* frame = progress ? CCfgMainFrame::GetMainFrame() : nullptr;
        const int rows = int(m_Peaks.m_NumRows);
        if (frame)
            frame->AddProgress(rows);
        for (int r = 0; r < rows; ++r) {
            if (UTFn3* row = m_Peaks.Get(r)) {
                for (UTFn2& p : row->Peaks()) {
                    // The scan position is a block number here. With a step of 0.5 and a start of
                    // 10, block 3 lies at 11.5. It is computed from the untouched scan position,
                    // so repeated calibrations do not add up.
                    p.m_PlateX = p.m_ScanX * m_Peaks.m_XStep + m_Peaks.m_XStart;
                    p.m_PlateY = p.m_ScanY * m_Peaks.m_YStep + m_Peaks.m_YStart;
                }
            }
            if (frame)
                frame->StepProgress();
        }
        if (frame)
            frame->RemoveProgress();
        result = 2;
    }
    UTFn11* scan = m_Context.GetScanInfo();
    for (int i = 0; i < 2; ++i) {
        const CUTScanAxis* s = scan->GetAxis(i);
        if (UTFn6* axis = s ? m_Context.GetManip()->GetAxis(s->GetAxisNumber()) : nullptr)
            axis->SetAxisUnits(result ? AXIS_MM : 0);
    }
    return result;
}

const char* CPulseEchoDoc::LoadFile(const QString& path, BOOL bScan, BOOL bLoadAscans) {
    if (const char* error = CVAXODoc::LoadFile(path, bScan, bLoadAscans))
        return error;
    // The tables depend on the loaded context, so they follow the base load; after a failed load
    // they are not rebuilt.
    if (!BuildSpeedUps())
        return "Error calculating speed-ups";
    if (m_Context.GetTechnique() == UT_CORR_POLAR) {
        m_MapScan.m_pContext = &m_Context;
        m_MapScan.LoadGeometry();
    }
    return nullptr;
}

BOOL CPulseEchoDoc::CanCloseFrame(ChildFrame* frame) {
    if (scanviewstop::stopForClose<CPulseEchoView>(*this))
        return FALSE;
    return CVAXODoc::CanCloseFrame(frame);
}

BOOL CPulseEchoDoc::SaveModified() {
    if (scanviewstop::stopForSavePrompt<CPulseEchoView>(*this))
        return FALSE;
    return CVAXODoc::SaveModified();
}
