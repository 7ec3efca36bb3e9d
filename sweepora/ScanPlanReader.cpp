/*
 * Builds an inspection context from the rows in a single pass, from system values through
 * channels, manipulator, scan axes and report to the samples. The order counts, because later
 * steps use what earlier ones have set. Most single numbers out of range are clamped, while counts
 * out of range and missing rows throw Refused, which ends the whole pass. Reader does the work on
 * whatever context it is given; readContext is the entry point and decides whether the result
 * reaches the caller.
 */
#include "ScanPlanReader.h"

#include "ScanPlanRows.h"

#include "parsova/CCSVFile.h"
#include "parsova/NumberText.h"

#include "outside/corvat/CUTContext.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace scanplan {

namespace {

// A read that cannot go on; caught at the top, so the context stays as it was.
struct Refused {};

// Keeps references only, so the rows and capabilities must outlive it; it changes neither.
class Reader {
public:
    Reader(const CCSVFile& rows, const UTCAPS& caps) : m_Rows(rows), m_Caps(caps) {}

    void Read(CUTContext& context) {
        // From here on rows 0 to 94 are known to exist, so the fixed settings rows need no further
        // check.
        if (m_Rows.size() <= kLastSettingsRow ||
            m_Rows.GetElement(kHeader, 0, TRUE) != QLatin1String("UTCSVHDR"))
            throw Refused{};
        value(kVersion, 0);
        context.SetTechnique(UT_TOFD);
        context.Define(TRUE);
        context.GetCaps()->Set(m_Caps);

        UTFn10* system = context.GetSystemInfo();
        system->Define(TRUE);
        // Repetition frequency and voltage must be in place before the channel loop, since
        // channel() copies both from the system record into each channel.
        context.SetSystemPrf(int16(value(kPrf, 0)));
        context.SetSystemVoltage(int16(value(kVoltage, 0)));

        const float thickness = real(kThickness, 0, 1000.0);
        // Channels are numbered from 1, so the highest number used equals the count and has to
        // stay below kUTMaxChannels.
        const int channels = count(kChannels, kUTMaxChannels - 1);
        for (int c = 0; c < channels; ++c) {
            if (!context.SetChannelInfo(c + 1, channel(c, *system, thickness)))
                throw Refused{};
        }

        UTFn15* manip = context.GetManip();
        manip->SetNumAxes(count(kManipAxes, kUTMaxAxes));
        for (int a = 0; a < manip->GetNumAxes(); ++a)
            axis(a, *manip->GetAxis(a));

        UTFn11* scan = context.GetScanInfo();
        // The rows hold no choice of fast and slow axis, so every plan read gets 0 and 1.
        scan->SetFastAxisNumber(0);
        scan->SetSlowAxisNumber(1);
        scan->SetSlowAxisEnable(TRUE);
        const int scanAxes = count(kScanAxes, kUTMaxScanAxes);
        for (int a = 0; a < scanAxes; ++a)
            scanAxis(a, *manip, *scan->GetAxis(a));

        context.GetGeometry()->SetThickness(thickness);
        UTFn16* report = context.GetReport();
        for (const ReportRow& r : kReportRows)
            report->SetText(r.place, m_Rows.GetElement(r.row, 0, TRUE));

        // The samples go to channel 1 whatever the number of channels; channel() has already
        // created the record filled here. Without channels, scan rows are ignored.
        if (channels > 0)
            scanData(*context.GetChannel(1)->GetTofdInfo());
    }

private:
    double value(int row, int n) const {
        return parsova::toDouble(m_Rows.GetElement(row, n, FALSE).toUtf8().constData());
    }
    // A number within what a float holds (a larger one is the largest float of its sign).
    float real(int row, int n, double scale = 1.0) const {
        constexpr double most = std::numeric_limits<float>::max();
        const double v = value(row, n) * scale;
        // The scale is applied before the limits, so 1e38 times 1000 ends at the largest float
        // instead of overflowing. NaN is tested first because fmax would drop it and return the
        // lower limit.
        return std::isnan(v) ? 0.0f : float(std::fmin(std::fmax(v, -most), most));
    }
    static int clamped(double v, double lo, double hi) {
        if (std::isnan(v))
            return 0;
        // Limiting before the cast matters, as converting a double outside int's range is
        // undefined. The fraction is cut off: 12.9 gives 12, and int16 turns 40000 into 32767.
        return int(std::fmin(std::fmax(v, lo), hi));
    }
    static int16_t int16(double v) { return int16_t(clamped(v, -32768.0, 32767.0)); }
    int integer(int row, int n) const { return clamped(value(row, n), -2147483648.0, 2147483647.0); }
    // A count the data model bounds: outside 0 to most, the read fails.
    int count(int row, int most) const {
        const double v = value(row, 0);
        // Written as a negated range so that NaN is refused too. With a most of 4, 4.9 counts as 4
        // while 5 and -0.5 are refused.
        if (!(v >= 0.0 && v < double(most) + 1.0))
            throw Refused{};
        return int(v);
    }

    UTFn7 channel(int c, const UTFn10& system, float thickness) const {
        UTFn7 ch(c + 1);
        ch.Define(TRUE);
        ch.Enable(TRUE);
        ch.SetDACCurveID(0);
        ch.SetDACTrigger(0);
        ch.GetTxProbeInfo()->SetID(integer(kTxProbeId, c));
        ch.GetRxProbeInfo()->SetID(integer(kRxProbeId, c));
        ch.SetGain(real(kGain, c));
        ch.SetPulseWidth(int16(value(kPulseWidth, c) * 1e9));
        ch.SetVoltage(system.GetVoltage());
        ch.SetDigFreq(real(kDigFreq, c, 1e-6));
        ch.SetAverages(int16(value(kAverages, c)));
        ch.SetVelocity(real(kVelocity, c));
        ch.SetPrf(system.GetPrf());
        const float delay = real(kShoeDelay, c, 1e6);
        ch.SetHighPass(real(kHighPass, c, 1e-6));
        ch.SetLowPass(real(kLowPass, c, 1e-6));
        ch.SetRectifyType(integer(kRectifyType, c));
        ch.SetRectFreq(real(kRectFreq, c));
        ch.SetUnits(integer(kGateUnits, c));
        // The units must be set before this line. With units 0 a start of 0.00002 s becomes 20
        // microseconds; with other units 0.02 m becomes 20 mm.
        const double k = gateScale(ch.GetUnits());

        CUTProbe* tx = ch.GetTxProbeInfo();
        CUTProbe* rx = ch.GetRxProbeInfo();
        tx->SetShoeDelay(delay);
        rx->SetShoeDelay(delay);
        tx->SetOffsetX(real(kTxOffsetX, c, 1000.0));
        rx->SetOffsetX(real(kRxOffsetX, c, 1000.0));
        tx->SetOffsetY(real(kTxOffsetY, c, 1000.0));
        rx->SetOffsetY(real(kRxOffsetY, c, 1000.0));
        tx->SetAngle(real(kTxAngle, c));
        tx->SetSkew(180.0f);
        rx->SetAngle(real(kRxAngle, c));
        tx->SetType(integer(kTxProbeType, c));
        rx->SetType(integer(kRxProbeType, c));

        if (CUTGate* interface = ch.GetGate(kGateInterface))
            interface->Enable(FALSE);
        CUTGate* gate = ch.AddGate(1);
        // Refusing here keeps a channel without its TOFD gate out of the context.
        if (!gate)
            throw Refused{};
        gate->Define(TRUE);
        gate->Enable(TRUE);
        gate->SetGateStart(real(kGateStart, c, k));
        gate->SetGateWidth(real(kGateWidth, c, k));
        gate->SetThreshold(int16(value(kGateThreshold, c)));
        gate->SetDisplayMode(integer(kGateDisplayMode, c));
        gate->SetGateType(GATE_TOFD);

        // Every field the rows do not give is 0; no samples yet.
        CUTTofd* tofd = ch.CreateTofdInfo();
        *tofd = CUTTofd();
        // The record repeats values from the channel, probes and gate, so it is filled after them.
        // The separation is a difference of offsets: receiver at 30 and transmitter at -30 give
        // 60.
        tofd->m_ScanStep = 0.0f;
        tofd->m_ProbeDelay = delay;
        tofd->m_Velocity = ch.GetVelocity();
        tofd->m_ProbeSeparation = rx->GetOffsetX() - tx->GetOffsetX();
        tofd->m_Thickness = thickness;
        tofd->m_DigFreq = ch.GetDigFreq();
        tofd->m_FirstSampleTime = gate->GetGateStart();
        return ch;
    }

    void axis(int a, UTFn6& axis) const {
        // File value 0 becomes unit 3, the one axisScale treats as millimetres. Adding as doubles
        // avoids integer overflow, and the unit must be set before the calibration distance is
        // scaled by it.
        axis.SetAxisUnits(clamped(value(kAxisUnits, a) + 3.0, -2147483648.0, 2147483647.0));
        axis.SetEncoder(int16(value(kAxisEncoder, a)));
        axis.SetName(m_Rows.GetElement(kAxisName, a, TRUE));
        axis.SetCalibEncoderCounts(integer(kAxisCalibCounts, a));
        axis.SetCalibDistance(real(kAxisCalibDistance, a, axisScale(axis.GetAxisUnits())));
        axis.SetDifferentialInputs(integer(kAxisDifferential, a) != 0);
        axis.ReverseEncoderWires(integer(kAxisReversed, a) != 0);
        axis.SetDirection(integer(kAxisNegative, a) != 0 ? -1 : 1);
        axis.SetDriveType(integer(kAxisDrive, a));
    }

    // A scan axis naming no manipulator axis is left out.
    void scanAxis(int a, const UTFn15& manip, CUTScanAxis& axis) const {
        const int number = integer(kScanManipAxis, a);
        const UTFn6* driven = manip.GetAxis(number);
        if (!driven)
            return;
        // The unit belongs to the manipulator axis, which is why those are read first: 0.5 becomes
        // 500 on a millimetre axis and stays 0.5 on another.
        const double s = axisScale(driven->GetAxisUnits());
        axis.Define(TRUE);
        axis.SetAxisNumber(number);
        axis.SetStart(real(kScanStart, a, s));
        axis.SetEnd(real(kScanEnd, a, s));
        axis.SetStepSize(real(kScanStep, a, s));
    }

    void scanData(CUTTofd& tofd) const {
        const double at = value(kDataRow, 0);
        // No scan is a normal outcome and leaves a valid set-up. The count cannot be in row 0
        // either, because the tag has to stand one row above it.
        if (!(at >= 1.0))
            return;
        // The tag, the count and the samples rows must exist.
        if (!(at + 1.0 < double(m_Rows.size())))
            throw Refused{};
        const int r = int(at);
        // A row without the tag means no scan, not a failed read; searching inside the element
        // makes surrounding quotes and letter case irrelevant.
        if (!m_Rows.GetElement(r - 1, 0, FALSE).toUpper().contains(QLatin1String("SCANDATA")))
            return;
        const double ascans = value(r, 0);
        const double samples = value(r + 1, 0);
        // Checked as doubles before any conversion, so NaN and huge values are refused here.
        if (!(ascans >= 1.0 && ascans < kMaxCount + 1.0 && samples >= 1.0 && samples < kMaxCount + 1.0))
            throw Refused{};
        const int64_t m = int64_t(ascans);
        const int64_t n = int64_t(samples);
        // Checked before allocating, so a short file costs no memory. A count of 100 in row 200
        // needs rows up to 301, hence 302 rows.
        if (int64_t(r) + 2 + m > int64_t(m_Rows.size()))
            throw Refused{};
        if (!tofd.AllocSamples(int(m), int(n)))
            throw Refused{};
        // The offset is computed in 64 bits, since 65535 A-scans of 65535 samples exceed an int.
        for (int64_t i = 0; i < m; ++i)
            ascan(m_Rows.at(qsizetype(r + 2 + i)), tofd.m_pData + i * n, int(n));
    }

    // One A-scan row: element j is sample j; a missing or empty element reads 0.
    static void ascan(const QString& row, int8_t* out, int samples) {
        const QByteArray text = row.toUtf8();
        const char* p = text.constData();
        const char* end = p + text.size();
        for (int j = 0; j < samples; ++j) {
            if (!p) {
                std::memset(out + j, 0, size_t(samples - j));
                return;
            }
            // The parser is handed the rest of the row, not one element, and so has to stop at the
            // comma. The row "-50.00,100.00" gives -64 and 127; elements beyond the sample count
            // are ignored.
            out[j] = sampleOfPercent(parsova::toDouble(p));
            const void* comma = std::memchr(p, ',', size_t(end - p));
            p = comma ? static_cast<const char*>(comma) + 1 : nullptr;
        }
    }

    const CCSVFile& m_Rows;
    const UTCAPS& m_Caps;
};

} // namespace

BOOL readContext(const CCSVFile& rows, const UTCAPS& caps, CUTContext& context) {
    try {
        // All filling is done on a copy, moved over the caller's context only after the last step,
        // so a throw halfway leaves no mixture of old and new settings.
        CUTContext work(context);
        Reader(rows, caps).Read(work);
        context = std::move(work);
        return TRUE;
    } catch (const Refused&) {
    } catch (const std::exception&) {
    }
    return FALSE;
}

} // namespace scanplan
