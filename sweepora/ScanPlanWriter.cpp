/*
 * Turns an inspection context into the rows of a scan-plan file, held in memory; saving them is
 * left to the caller. Writer first decides whether there is a scan to write and whether it fits,
 * then sets the settings rows and adds the samples last. Lengths, times and frequencies are
 * divided or multiplied by the factors the reader applies in reverse, going through exact() where
 * they are held as float, so that the written decimals stay short.
 */
#include "ScanPlanWriter.h"

#include "ScanPlanRows.h"

#include "parsova/CCSVFile.h"
#include "parsova/NumberText.h"

#include "outside/corvat/CUTContext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>

namespace scanplan {

namespace {

// The shortest decimal that reads back as f (12.7 for 12.7f, not 12.6999998), so that a scaled value is
// written as the number that was entered.
double exact(float f) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, f);
    double value = double(f);
    // Widening 12.7f directly and dividing by 1000 would print 0.0126999998; through the shortest
    // text it prints 0.0127000000. If parsing fails, value keeps the plain widened number.
    std::from_chars(text, written.ptr, value);
    return value;
}

class Writer {
public:
    explicit Writer(CCSVFile& rows) : m_Rows(rows) {}

    bool Write(const CUTContext& context, int withData) {
        // Only elements this context has are set below, so rows left from an earlier plan would
        // otherwise show through. After a refusal the rows are left empty.
        m_Rows.DeleteContents();
        // With no samples to write this is null, and a settings-only file results with row 4
        // empty; that is not a failure.
        const CUTTofd* tofd = withData ? scanned(context) : nullptr;
        if (tofd && (tofd->m_NumAscans > kMaxCount || tofd->m_NumSamples > kMaxCount))
            return false;
        text(kHeader, 0, QStringLiteral("UTCSVHDR"));
        m_Rows.SetElement(kVersion, 0, 0);
        m_Rows.SetElement(kTen, 0, 10);
        m_Rows.SetElement(kChannels, 0, context.GetNumChannels());
        int c = 0;
        // The element follows a channel's place in m_Channels, not its own number; a reader
        // numbers the channels from 1 in this order.
        for (const UTFn7& ch : context.m_Channels)
            channel(c++, ch);
        const UTFn16* report = context.GetReport();
        for (const ReportRow& r : kReportRows)
            text(r.row, 0, report->GetText(r.place));
        manipulator(context.m_Manip);
        scanAxes(context.m_Manip, context.m_ScanInfo);
        real(kThickness, 0, exact(context.m_Geometry.GetThickness()) / 1000.0);
        // Has to come last, because the sample rows are appended behind whatever rows exist.
        if (tofd)
            scan(*tofd);
        return true;
    }

private:
    void real(int row, int n, double v) {
        // Ten decimals keep a pulse width of 1 ns, written in seconds as 0.0000000010; anything
        // below half the last place becomes zero.
        m_Rows.SetElement(row, n, QString::fromLatin1(parsova::format("%.10f", v)));
    }
    void integer(int row, int n, int v) { m_Rows.SetElement(row, n, v); }
    // A text inside double quotes; it keeps no line break and no double quote of its own, so it stays one
    // element of one row.
    void text(int row, int n, QString t) {
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
        t.remove(QLatin1Char('"'));
        m_Rows.SetElement(row, n, QLatin1Char('"') + t + QLatin1Char('"'));
    }

    void channel(int c, const UTFn7& ch) {
        const CUTProbe* tx = ch.GetTxProbeInfo();
        const CUTProbe* rx = ch.GetRxProbeInfo();
        integer(kTxProbeId, c, tx->GetID());
        integer(kRxProbeId, c, rx->GetID());
        real(kGain, c, exact(ch.GetGain()));
        real(kPulseWidth, c, ch.GetPulseWidth() / 1e9);
        integer(kVoltage, c, ch.GetVoltage());
        real(kDigFreq, c, exact(ch.GetDigFreq()) * 1e6);
        integer(kAverages, c, ch.GetAverages());
        real(kVelocity, c, exact(ch.GetVelocity()));
        integer(kPrf, c, ch.GetPrf());
        // The file holds one delay per channel. The receiver's is written, and a reader gives it
        // to both probes.
        real(kShoeDelay, c, exact(rx->GetShoeDelay()) / 1e6);
        real(kHighPass, c, exact(ch.GetHighPass()) * 1e6);
        real(kLowPass, c, exact(ch.GetLowPass()) * 1e6);
        integer(kRectifyType, c, ch.GetRectifyType());
        // A channel with rectify type 0 gets a frequency of 0 whatever it has stored.
        real(kRectFreq, c, ch.GetRectifyType() == 0 ? 0.0 : exact(ch.GetRectFreq()));
        integer(kGateUnits, c, ch.GetUnits());
        // Without gate 1 these four elements stay unset; a reader adds the gate to the channel all
        // the same.
        if (const CUTGate* gate = ch.GetGate(1)) {
            const double k = gateScale(ch.GetUnits());
            real(kGateStart, c, exact(gate->GetGateStart()) / k);
            real(kGateWidth, c, exact(gate->GetGateWidth()) / k);
            integer(kGateThreshold, c, gate->GetThreshold());
            integer(kGateDisplayMode, c, gate->GetDisplayMode());
        }
        real(kTxOffsetX, c, exact(tx->GetOffsetX()) / 1000.0);
        real(kRxOffsetX, c, exact(rx->GetOffsetX()) / 1000.0);
        real(kTxOffsetY, c, exact(tx->GetOffsetY()) / 1000.0);
        real(kRxOffsetY, c, exact(rx->GetOffsetY()) / 1000.0);
        real(kTxAngle, c, exact(tx->GetAngle()));
        real(kRxAngle, c, exact(rx->GetAngle()));
        integer(kTxProbeType, c, tx->GetType());
        integer(kRxProbeType, c, rx->GetType());
    }

    void manipulator(const UTFn15& manip) {
        integer(kManipAxes, 0, manip.GetNumAxes());
        for (int a = 0; a < manip.GetNumAxes(); ++a) {
            const UTFn6* axis = manip.GetAxis(a);
            // Unit 3 is written as 0. The subtraction is done in 64 bits and limited, since taking
            // 3 from the lowest int would overflow.
            integer(kAxisUnits, a, int(std::max<int64_t>(int64_t(axis->GetAxisUnits()) - 3, INT32_MIN)));
            integer(kAxisEncoder, a, axis->GetEncoder());
            text(kAxisName, a, axis->GetName());
            integer(kAxisCalibCounts, a, axis->GetCalibEncoderCounts());
            real(kAxisCalibDistance, a, exact(axis->GetCalibDistance()) / axisScale(axis->GetAxisUnits()));
            integer(kAxisDifferential, a, axis->HasDifferentialInputs() ? 1 : 0);
            integer(kAxisReversed, a, axis->AreEncoderWiresReversed() ? 1 : 0);
            // Only the sign survives: a direction of 0 or more is written as 0 and read back as 1.
            integer(kAxisNegative, a, axis->GetDirection() < 0 ? 1 : 0);
            integer(kAxisDrive, a, axis->GetDriveType());
        }
    }

    // Scan axis a stays element a. One that is undefined or names no manipulator axis is left out: after
    // the last written axis it is not counted, before it it names axis -1, which a reader leaves out.
    void scanAxes(const UTFn15& manip, const UTFn11& scan) {
        // Holds the last usable index plus one, not the number of usable axes. If only axis 1 is
        // usable the count is 2, and axis 0 is written as zeros with axis number -1.
        int count = 0;
        for (int a = 0; a < kUTMaxScanAxes; ++a) {
            const CUTScanAxis* axis = scan.GetAxis(a);
            if (axis->IsDefined() && manip.GetAxis(axis->GetAxisNumber()))
                count = a + 1;
        }
        integer(kScanAxes, 0, count);
        for (int a = 0; a < count; ++a) {
            const CUTScanAxis* axis = scan.GetAxis(a);
            const UTFn6* driven = axis->IsDefined() ? manip.GetAxis(axis->GetAxisNumber()) : nullptr;
            const double s = driven ? axisScale(driven->GetAxisUnits()) : 1.0;
            real(kScanStart, a, driven ? exact(axis->GetStart()) / s : 0.0);
            real(kScanEnd, a, driven ? exact(axis->GetEnd()) / s : 0.0);
            real(kScanStep, a, driven ? exact(axis->GetStepSize()) / s : 0.0);
            integer(kScanManipAxis, a, driven ? axis->GetAxisNumber() : -1);
        }
    }

    // The first channel whose TOFD record holds samples: the one a reader fills.
    static const CUTTofd* scanned(const CUTContext& context) {
        // The file does not record which channel the samples came from, and samples of later
        // channels are not written.
        for (const UTFn7& ch : context.m_Channels) {
            const CUTTofd* tofd = ch.GetTofdInfo();
            if (tofd && tofd->m_pData && tofd->GetSampleBytes() > 0)
                return tofd;
        }
        return nullptr;
    }

    void scan(const CUTTofd& tofd) {
        // Row 4 receives 200, the row of the A-scan count. The tag must stay in the row just above
        // that count, where a reader looks for it.
        integer(kDataRow, 0, kAscanCount);
        text(kScanTag, 0, QStringLiteral("SCANDATA"));
        integer(kAscanCount, 0, tofd.m_NumAscans);
        integer(kAscanCount + 1, 0, tofd.m_NumSamples);
        const std::array<QString, 256>& texts = sampleTexts();
        const int n = tofd.m_NumSamples;
        const QString comma(QLatin1Char(','));
        // Space for all rows at once, so the appends below need not keep moving the list.
        m_Rows.reserve(kFirstAscan + tofd.m_NumAscans);
        for (int i = 0; i < tofd.m_NumAscans; ++i) {
            const int8_t* samples = tofd.m_pData + qsizetype(i) * n;
            QString row;
            // A starting estimate, the length of "-50.00,"; the string grows when a row needs
            // more.
            row.reserve(qsizetype(n) * 7);
            for (int j = 0; j < n; ++j) {
                if (j)
                    row += comma;
                row += texts[uint8_t(samples[j])];
            }
            // Appending puts A-scan 0 in row 202 only because the sample count in row 201 was the
            // last row set. Setting any later row beforehand would shift all samples.
            m_Rows.append(std::move(row));
        }
    }

    // The text of every sample value, indexed by the sample's byte.
    static const std::array<QString, 256>& sampleTexts() {
        static const std::array<QString, 256> texts = [] {
            std::array<QString, 256> t;
            // Formats each of the 256 values once, on first use, instead of once per sample. The
            // byte is the index, so -1 is at 255 and -128 at 128, and the lookup in scan() must
            // cast the same way. Two decimals are enough because neighbouring samples lie about
            // 0.78 percent apart: -1 is written as -0.78 and reads back as -1.
            for (int b = -128; b < 128; ++b)
                t[uint8_t(int8_t(b))] =
                    QString::fromLatin1(parsova::format("%1.2f", percentOfSample(int8_t(b))));
            return t;
        }();
        return texts;
    }

    CCSVFile& m_Rows;
};

} // namespace

// Exceptions such as a failed allocation pass through and can leave rows partly filled, so the
// caller has to clear them.
bool writeContext(const CUTContext& context, int withData, CCSVFile& rows) {
    return Writer(rows).Write(context, withData);
}

} // namespace scanplan
