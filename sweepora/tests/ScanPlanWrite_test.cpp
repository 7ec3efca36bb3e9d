// Writing set-ups and TOFD scans as scan-plan files: the rows and their units, the sample texts, what
// comes back from reading the file again, and texts that cannot break the rows.
#include "ScanPlanFixture.h"

#include "ScanPlanRows.h"

#include "parsova/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

using namespace scanplantest;

namespace {

// Both ends of the byte range, zero and the exact negative half. The A-scan index is ignored and j
// must be 0 to 3.
int8_t fourValues(int, int j) {
    static const int8_t v[4] = {127, 0, -128, -64};
    return v[j];
}

// With 256 samples an A-scan runs once through -128 to 127. Since i * 256 drops out of the
// remainder, the A-scans are identical.
int8_t everyByte(int i, int j) {
    return int8_t((i * 256 + j) % 256 - 128);
}

double number(const QString& text) {
    return parsova::toDouble(text.toUtf8().constData());
}

// Both helpers write through the filter's Import. writeRows shows the text that reached the file,
// while roundTrip shows what a reader makes of it.
class ScanPlanWrite : public ScanPlanTest {
protected:
    // Writes context to a file of that name; the file's rows.
    QStringList writeRows(CUTContext& context, int withData, const char* name) {
        const QByteArray file = path(name);
        EXPECT_EQ(filter.Import(file.constData(), &context, withData, nullptr, nullptr), nullptr);
        return rowsOf(file);
    }
    // Writes context, reads the file back into a fresh context.
    CUTContext roundTrip(CUTContext& context, int withData, const char* name = "trip.csv") {
        const QByteArray file = path(name);
        EXPECT_EQ(filter.Import(file.constData(), &context, withData, nullptr, nullptr), nullptr);
        // A fresh context, so a value that comes back must have come from the file or from the
        // reader's own defaults.
        CUTContext back;
        EXPECT_EQ(filter.Export(file.constData(), &back, nullptr, nullptr), nullptr);
        filter.DeleteContents();
        return back;
    }
};

// The context does hold a scan, but withData is 0: the file must end with the last settings row
// and leave row 4 empty, which is how a reader tells that there is no scan.
TEST_F(ScanPlanWrite, ASetUpWithoutScanDataIsSettingsOnly) {
    CUTContext context = makeSetup();
    giveScan(context, 1, 2, 3, patternSample);
    const QStringList rows = writeRows(context, 0, "setup.csv");
    const QByteArray file = path("setup.csv");
    ASSERT_EQ(rows.size(), scanplan::kLastSettingsRow + 1);
    EXPECT_EQ(rows[0], "\"UTCSVHDR\"");
    EXPECT_EQ(rows[1], "0");
    EXPECT_EQ(rows[2], "10");
    EXPECT_EQ(rows[scanplan::kDataRow], "");
    EXPECT_EQ(rows[scanplan::kChannels], "2");
    for (int empty : {3, 5, 6, 7, 8, 37, 38, 61, 68, 79, 88})
        EXPECT_EQ(rows[empty], "") << empty;
    // Checked on the raw bytes, because the rows no longer carry their line ends.
    EXPECT_TRUE(read(file).contains("\"\r\n0\r\n10\r\n")); // CRLF
    // Recognition has to come first: it sets what the next check reads.
    EXPECT_TRUE(filter.FFFn2(file.constData()));
    EXPECT_TRUE(filter.IsSettingsOnly());
    EXPECT_EQ(filter.GetTechnique(), UT_TOFD);
}

// The context works in millimetres, microseconds, nanoseconds and megahertz; the file carries
// metres, seconds and hertz. A gate start of 12.5 is written as 0.0125 in a millimetre channel,
// but a start of 5 in a microsecond channel as 0.000005. Degrees are not converted.
TEST_F(ScanPlanWrite, RowsCarrySIUnits) {
    CUTContext context = makeSetup();
    const QByteArray file = path("units.csv");
    ASSERT_EQ(filter.Import(file.constData(), &context, 0, nullptr, nullptr), nullptr);
    // Loaded as a CSV file rather than as plain lines, so that single elements of a row can be
    // asked for.
    CCSVFile rows;
    ASSERT_TRUE(rows.Load(file.constData()));
    const struct {
        int row, n;
        double value;
    } cases[] = {
        {scanplan::kGateStart, 0, 0.0125},   // 12.5 mm
        {scanplan::kGateStart, 1, 0.000005}, // 5 µs
        {scanplan::kGateWidth, 0, 0.04},
        {scanplan::kGateWidth, 1, 0.00002},
        {scanplan::kAxisCalibDistance, 0, 2.5}, // 2500 mm
        {scanplan::kAxisCalibDistance, 1, 360.0},
        {scanplan::kThickness, 0, 0.0127},
        {scanplan::kPulseWidth, 0, 1e-7},
        {scanplan::kDigFreq, 1, 50e6},
        {scanplan::kShoeDelay, 0, 2.5e-6},
        {scanplan::kTxOffsetX, 0, -0.045},
        {scanplan::kScanEnd, 0, 0.3},
        {scanplan::kScanEnd, 1, 90.0},
        {scanplan::kAxisUnits, 0, 0.0},
        {scanplan::kAxisUnits, 1, 2.0},
        {scanplan::kAxisNegative, 0, 1.0},
        {scanplan::kAxisNegative, 1, 0.0},
        {scanplan::kRectFreq, 0, 0.0}, // no rectification
        {scanplan::kRectFreq, 1, 7.5},
        {scanplan::kPrf, 1, 800.0},
    };
    // The tolerance is one millionth of the value, for the float steps on the way, plus a tiny
    // fixed part so that an expected 0 does not ask for an exact match. For 0.000005 it comes to
    // 6e-12.
    for (const auto& c : cases)
        EXPECT_NEAR(number(rows.GetElement(c.row, c.n, FALSE)), c.value, std::abs(c.value) * 1e-6 + 1e-12)
            << "row " << c.row << " element " << c.n;
    // The text form matters too: ten decimals, elements split by commas without blanks, and names
    // in quotes.
    EXPECT_EQ(rows[scanplan::kThickness], "0.0127000000");
    EXPECT_EQ(rows[scanplan::kAxisCalibDistance], "2.5000000000,360.0000000000");
    EXPECT_EQ(rows[scanplan::kAxisName], "\"Scan\",\"Index\"");
    // The comma inside the quotes belongs to the text and does not start a second element.
    EXPECT_EQ(rows[41], "\"Acme, Ltd\"");
}

// Compares the context read back with the one written. Values that the reader derives or fixes
// itself are checked against the rule behind them instead.
TEST_F(ScanPlanWrite, ASetUpComesBackAsItWasWritten) {
    CUTContext context = makeSetup();
    CUTContext back = roundTrip(context, 0);
    EXPECT_EQ(back.GetTechnique(), UT_TOFD);
    ASSERT_EQ(back.GetNumChannels(), 2);
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const UTFn7* in = context.GetChannel(c + 1);
        const UTFn7* out = back.GetChannel(c + 1);
        EXPECT_EQ(out->GetUnits(), in->GetUnits());
        EXPECT_FLOAT_EQ(out->GetGain(), in->GetGain());
        EXPECT_EQ(out->GetPulseWidth(), in->GetPulseWidth());
        EXPECT_FLOAT_EQ(out->GetDigFreq(), in->GetDigFreq());
        EXPECT_EQ(out->GetAverages(), in->GetAverages());
        EXPECT_FLOAT_EQ(out->GetVelocity(), in->GetVelocity());
        // The pulse rate and voltage are those set for the whole system, and each channel receives
        // them.
        EXPECT_EQ(out->GetPrf(), 800);
        EXPECT_EQ(out->GetVoltage(), 180);
        EXPECT_FLOAT_EQ(out->GetHighPass(), 1.0f);
        EXPECT_FLOAT_EQ(out->GetLowPass(), 10.0f);
        EXPECT_EQ(out->GetRectifyType(), in->GetRectifyType());
        EXPECT_FLOAT_EQ(out->GetGate(1)->GetGateStart(), in->GetGate(1)->GetGateStart());
        EXPECT_FLOAT_EQ(out->GetGate(1)->GetGateWidth(), in->GetGate(1)->GetGateWidth());
        EXPECT_EQ(out->GetGate(1)->GetThreshold(), in->GetGate(1)->GetThreshold());
        EXPECT_EQ(out->GetGate(1)->GetDisplayMode(), in->GetGate(1)->GetDisplayMode());
        EXPECT_EQ(out->GetGate(1)->GetGateType(), GATE_TOFD);
        const std::pair<const CUTProbe*, const CUTProbe*> probes[] = {
            {in->GetTxProbeInfo(), out->GetTxProbeInfo()}, {in->GetRxProbeInfo(), out->GetRxProbeInfo()}};
        for (const auto& [a, b] : probes) {
            EXPECT_EQ(b->GetID(), a->GetID());
            EXPECT_EQ(b->GetType(), a->GetType());
            EXPECT_FLOAT_EQ(b->GetOffsetX(), a->GetOffsetX());
            EXPECT_FLOAT_EQ(b->GetOffsetY(), a->GetOffsetY());
            EXPECT_FLOAT_EQ(b->GetAngle(), a->GetAngle());
            // Both probes are compared with the receiver's delay, since the file has one shoe
            // delay for each channel. The set-up gives the two probes the same value.
            EXPECT_FLOAT_EQ(b->GetShoeDelay(), in->GetRxProbeInfo()->GetShoeDelay());
        }
        EXPECT_EQ(out->GetTxProbeInfo()->GetSkew(), 180.0f);
        const CUTTofd* tofd = out->GetTofdInfo();
        ASSERT_NE(tofd, nullptr);
        EXPECT_EQ(tofd->m_pData, nullptr);
        // Derived on reading from the two offsets: 90 for the first channel and 60 for the second.
        EXPECT_FLOAT_EQ(tofd->m_ProbeSeparation,
                        in->GetRxProbeInfo()->GetOffsetX() - in->GetTxProbeInfo()->GetOffsetX());
        EXPECT_FLOAT_EQ(tofd->m_Thickness, 12.7f);
        // Taken from the gate start in the channel's own units, so 12.5 in the first channel and 5
        // in the second.
        EXPECT_FLOAT_EQ(tofd->m_FirstSampleTime, in->GetGate(1)->GetGateStart());
        EXPECT_FLOAT_EQ(tofd->m_ProbeDelay, in->GetRxProbeInfo()->GetShoeDelay());
    }
    EXPECT_FLOAT_EQ(back.GetGeometry()->GetThickness(), 12.7f);
    ASSERT_EQ(back.GetManip()->GetNumAxes(), 2);
    for (int a = 0; a < 2; ++a) {
        const UTFn6* in = context.GetManip()->GetAxis(a);
        const UTFn6* out = back.GetManip()->GetAxis(a);
        EXPECT_EQ(out->GetName(), in->GetName());
        EXPECT_EQ(out->GetAxisUnits(), in->GetAxisUnits());
        EXPECT_EQ(out->GetEncoder(), in->GetEncoder());
        EXPECT_EQ(out->GetCalibEncoderCounts(), in->GetCalibEncoderCounts());
        EXPECT_FLOAT_EQ(out->GetCalibDistance(), in->GetCalibDistance());
        EXPECT_EQ(out->HasDifferentialInputs(), in->HasDifferentialInputs());
        EXPECT_EQ(out->AreEncoderWiresReversed(), in->AreEncoderWiresReversed());
        EXPECT_EQ(out->GetDirection(), in->GetDirection());
        EXPECT_EQ(out->GetDriveType(), in->GetDriveType());
        const CUTScanAxis* sin = context.GetScanInfo()->GetAxis(a);
        const CUTScanAxis* sout = back.GetScanInfo()->GetAxis(a);
        EXPECT_EQ(sout->GetAxisNumber(), sin->GetAxisNumber());
        EXPECT_FLOAT_EQ(sout->GetStart(), sin->GetStart());
        EXPECT_FLOAT_EQ(sout->GetEnd(), sin->GetEnd());
        EXPECT_FLOAT_EQ(sout->GetStepSize(), sin->GetStepSize());
    }
    // Runs over the same table that ties a report text to its row, so a text added there is
    // covered here as well.
    for (const scanplan::ReportRow& r : scanplan::kReportRows)
        EXPECT_EQ(back.GetReport()->GetText(r.place), context.GetReport()->GetText(r.place)) << r.row;
    // The reader also fills in the context's capabilities, which must match the filter's own
    // record byte for byte.
    EXPECT_EQ(0, std::memcmp(&back.GetCaps()->Record(), &CSweeporaObject::m_Caps, sizeof(UTCAPS)));
}

// Positive samples are divided by 127 and negative ones by 128, so 127 and -128 are both full
// scale and -64 is exactly -50.00.
TEST_F(ScanPlanWrite, SamplesArePercentagesOfFullScale) {
    CUTContext context = makeSetup();
    giveScan(context, 1, 3, 4, fourValues);
    const QStringList rows = writeRows(context, 1, "four.csv");
    const QByteArray file = path("four.csv");
    // The last A-scan is the last row: three A-scans end the file two rows after the first one.
    ASSERT_EQ(rows.size(), scanplan::kFirstAscan + 3);
    EXPECT_EQ(rows[scanplan::kDataRow], "200");
    EXPECT_EQ(rows[scanplan::kScanTag], "\"SCANDATA\"");
    EXPECT_EQ(rows[scanplan::kAscanCount], "3");
    EXPECT_EQ(rows[scanplan::kAscanCount + 1], "4");
    // The rows between the settings and the scan tag are kept as empty lines, because a reader
    // finds the tag by its row number.
    for (int r = 95; r < scanplan::kScanTag; ++r)
        ASSERT_EQ(rows[r], "") << r;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rows[scanplan::kFirstAscan + i], "100.00,0.00,-100.00,-50.00");
    // Ties round as the C run-time's "%1.2f" rounds them: -4 is -3.125.
    CUTContext ties = makeSetup();
    // 4 / 127 is 3.1496 percent and rounds up to 3.15. The tie at -3.125 goes to the even digit
    // and gives -3.12.
    giveScan(ties, 1, 1, 2, [](int, int j) { return int8_t(j ? -4 : 4); });
    EXPECT_EQ(writeRows(ties, 1, "ties.csv").value(scanplan::kFirstAscan), "3.15,-3.12");
    // This is still the first file; the ties went to another name.
    EXPECT_TRUE(filter.FFFn2(file.constData()));
    EXPECT_FALSE(filter.IsSettingsOnly());
    CUTContext back;
    ASSERT_EQ(filter.Export(file.constData(), &back, nullptr, nullptr), nullptr);
    const CUTTofd* tofd = back.GetChannel(1)->GetTofdInfo();
    ASSERT_EQ(tofd->m_NumAscans, 3);
    ASSERT_EQ(tofd->m_NumSamples, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(tofd->m_pData[i * 4 + j], fourValues(i, j));
    EXPECT_EQ(back.GetChannel(2)->GetTofdInfo()->m_pData, nullptr);
}

// Two decimals are enough to tell the bytes apart: one step is about 0.78 percent, while rounding
// the text moves a value by at most 0.005. For example -1 is written as -0.78, which is -0.998 on
// reading and rounds back to -1.
TEST_F(ScanPlanWrite, EveryByteValueComesBackUnchanged) {
    CUTContext context = makeSetup();
    giveScan(context, 1, 3, 256, everyByte);
    CUTContext back = roundTrip(context, 1);
    const CUTTofd* tofd = back.GetChannel(1)->GetTofdInfo();
    ASSERT_EQ(tofd->m_NumAscans, 3);
    ASSERT_EQ(tofd->m_NumSamples, 256);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 256; ++j)
            ASSERT_EQ(tofd->m_pData[i * 256 + j], everyByte(i, j)) << i << "," << j;
    // And again: saving a read scan does not walk the samples.
    CUTContext twice = roundTrip(back, 1, "again.csv");
    EXPECT_EQ(0, std::memcmp(twice.GetChannel(1)->GetTofdInfo()->m_pData, tofd->m_pData, 3 * 256));
}

TEST_F(ScanPlanWrite, TheFirstChannelHoldingSamplesIsWritten) {
    CUTContext context = makeSetup();
    giveScan(context, 2, 2, 5, patternSample);
    // Leaves the first channel with no TOFD record at all, so the search has to pass over it.
    context.GetChannel(1)->RemoveTofdInfo();
    CUTContext back = roundTrip(context, 1);
    // The scan came from the second channel but is read into the first: the file does not say
    // which channel it belonged to.
    const CUTTofd* tofd = back.GetChannel(1)->GetTofdInfo();
    ASSERT_EQ(tofd->m_NumAscans, 2);
    ASSERT_EQ(tofd->m_NumSamples, 5);
    // Index 5 is where the second A-scan starts, so a wrong row length would show here.
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(tofd->m_pData[5 + j], patternSample(1, j));
    // A later channel's samples are not the ones written.
    giveScan(context, 1, 1, 1, fourValues);
    // Now both channels hold samples, and the 1 by 1 scan of the first must win over the 2 by 5
    // scan of the second.
    back = roundTrip(context, 1);
    EXPECT_EQ(back.GetChannel(1)->GetTofdInfo()->m_NumAscans, 1);
}

// The set-up has manipulator axes 0 and 1, so a scan axis that names 5 or 6 has none. At the end
// of the list it is dropped and the count shrinks. Before a valid axis it is written as -1,
// because the position in the row says which scan axis is meant.
TEST_F(ScanPlanWrite, ScanAxesWithoutTheirManipulatorAxisAreLeftOut) {
    const struct {
        int axis0, axis1;    // manipulator axes the scan axes name
        const char* count;   // row 89
        const char* numbers; // row 93
        int back0, back1;    // what a reader makes of them (-7: left as it was)
    } cases[] = {
        {0, 1, "2", "0,1", 0, 1},
        {0, 5, "1", "0", 0, -7},
        {5, 1, "2", "-1,1", -7, 1},
        {5, 6, "0", "", -7, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.axis0) + "," + std::to_string(c.axis1));
        CUTContext context = makeSetup();
        context.GetScanInfo()->GetAxis(0)->SetAxisNumber(c.axis0);
        context.GetScanInfo()->GetAxis(1)->SetAxisNumber(c.axis1);
        const QStringList rows = writeRows(context, 0, "axes.csv");
        const QByteArray file = path("axes.csv");
        EXPECT_EQ(rows[scanplan::kScanAxes], c.count);
        EXPECT_EQ(rows[scanplan::kScanManipAxis], c.numbers);
        CUTContext back;
        // A marker that no file here contains: if it is still there after reading, the reader left
        // that axis alone.
        back.GetScanInfo()->GetAxis(0)->SetAxisNumber(-7);
        back.GetScanInfo()->GetAxis(1)->SetAxisNumber(-7);
        ASSERT_EQ(filter.Export(file.constData(), &back, nullptr, nullptr), nullptr);
        EXPECT_EQ(back.GetScanInfo()->GetAxis(0)->GetAxisNumber(), c.back0);
        EXPECT_EQ(back.GetScanInfo()->GetAxis(1)->GetAxisNumber(), c.back1);
    }
}

// A quote or line break written as it stands would end the element or the row and shift everything
// after it. The CR and LF each become one blank, hence the two blanks after "one", and the quotes
// vanish while the commas stay.
TEST_F(ScanPlanWrite, TextsCannotAddRowsOrElements) {
    CUTContext context = makeSetup();
    context.GetReport()->SetText(20, QStringLiteral("line one\r\nline \"two\"\n,\"x\",3"));
    context.GetManip()->GetAxis(0)->SetName(QStringLiteral("a\",\"b"));
    CUTContext back = roundTrip(context, 0);
    EXPECT_EQ(back.GetReport()->GetText(20), "line one  line two ,x,3");
    EXPECT_EQ(back.GetManip()->GetAxis(0)->GetName(), "a,b");
    // The neighbouring name is still the second element, so the comma in the first did not split
    // it.
    EXPECT_EQ(back.GetManip()->GetAxis(1)->GetName(), "Index");
    EXPECT_EQ(back.GetReport()->GetText(7), context.GetReport()->GetText(7));
}

// In a German locale the C run-time writes and expects a decimal comma, which in this format would
// separate elements. Both writing and reading are done while that locale is active.
TEST_F(ScanPlanWrite, NumbersStayInTheCLocaleUnderACommaDecimalLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, since the next setlocale call may overwrite the text that the pointer refers
    // to.
    const std::string restore = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the locale comes with .ci/deps";
    ASSERT_EQ(std::atof("0.5"), 0.0); // the process's own conversion now stops at the point
    CUTContext context = makeSetup();
    giveScan(context, 1, 2, 256, everyByte);
    const QByteArray file = path("locale.csv");
    ASSERT_EQ(filter.Import(file.constData(), &context, 1, nullptr, nullptr), nullptr);
    const QByteArray bytes = read(file);
    CUTContext back;
    ASSERT_EQ(filter.Export(file.constData(), &back, nullptr, nullptr), nullptr);
    // Put back before the results are checked; the locale belongs to the whole process, not just
    // to this test.
    std::setlocale(LC_ALL, restore.c_str());
    EXPECT_TRUE(bytes.contains("\r\n0.0127000000\r\n"));
    // -128 is -100.00, and -127 / 128 is -99.21875, written as -99.22.
    EXPECT_TRUE(bytes.contains("\r\n-100.00,-99.22,"));
    EXPECT_FLOAT_EQ(back.GetGeometry()->GetThickness(), 12.7f);
    EXPECT_FLOAT_EQ(back.GetChannel(1)->GetGate(1)->GetGateStart(), 12.5f);
    EXPECT_EQ(0, std::memcmp(back.GetChannel(1)->GetTofdInfo()->m_pData,
                             context.GetChannel(1)->GetTofdInfo()->m_pData, 2 * 256));
}

// Goes through four saves: a scan that is too long, the same context without its scan, a path that
// cannot be created and a null context. Only the second may succeed.
TEST_F(ScanPlanWrite, AFailedSaveSaysSoAndKeepsTheOldFile) {
    CUTContext context = makeSetup();
    const QByteArray old = write("old.csv", "keep\n");
    // A scan longer than a scan-plan file can announce is refused, not written unreadable.
    giveScan(context, 1, 65536, 1, patternSample);
    EXPECT_STREQ(filter.Import(old.constData(), &context, 1, nullptr, nullptr), "Error writing Sweepora CSV");
    // With withData 0 the long scan does not count, so this save goes through and replaces the old
    // file.
    EXPECT_EQ(filter.Import(old.constData(), &context, 0, nullptr, nullptr),
              nullptr); // the set-up alone fits
    EXPECT_TRUE(filter.FFFn2(old.constData()));
    context.GetChannel(1)->GetTofdInfo()->FreeSamples();
    // The successful save overwrote the text, so it is put back for the two failing saves that
    // follow.
    write("old.csv", "keep\n");
    // The path treats a plain file as a folder, so nothing can be created there.
    EXPECT_STREQ(filter.Import((old + "/under-a-file.csv").constData(), &context, 0, nullptr, nullptr),
                 "Error writing Sweepora CSV");
    EXPECT_STREQ(filter.Import(old.constData(), nullptr, 0, nullptr, nullptr), "Error writing Sweepora CSV");
    // Neither of the last two failures touched the file, and the filter keeps no rows from them.
    EXPECT_EQ(read(old), "keep\n");
    EXPECT_TRUE(filter.Rows().isEmpty());
}

} // namespace
