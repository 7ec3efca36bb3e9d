// Reading scan-plan files: recognition, a file written by another program, the sample rounding rule,
// damaged or oversized files that must fail with the context unchanged, and a run over damaged files.
#include "ScanPlanFixture.h"

#include "ScanPlanRows.h"

#include "parsova/CTextFile.h"

#include <QFile>

#include <cstring>
#include <random>
#include <string>

using namespace scanplantest;

namespace {

// The one answer expected for a file that opens but does not read, whatever is wrong inside it.
const char kImportError[] = "Error importing Sweepora CSV";

// Makes test files by editing the rows of a good one: plan gives the rows, a test changes some,
// save writes them and readInto loads the result. In the filter's terms Import writes a context to
// a file and Export reads a file into a context.
class ScanPlanRead : public ScanPlanTest {
protected:
    // A written set-up with a scan of 4 A-scans of 16 samples, as rows.
    QStringList plan() {
        CUTContext context = makeSetup();
        giveScan(context, 1, 4, 16, patternSample);
        const QByteArray file = path("base.csv");
        EXPECT_EQ(filter.Import(file.constData(), &context, 1, nullptr, nullptr), nullptr);
        return rowsOf(file);
    }
    // The line end goes between rows only, so the last row has none; the reader has to accept a
    // file that stops there.
    QByteArray save(const char* name, const QStringList& rows, const char* end = "\n") {
        return write(name, rows.join(QLatin1String(end)).toUtf8());
    }
    // Reads file into a context holding a scan of its own; whether the context changed.
    const char* readInto(const QByteArray& file, CUTContext& context, bool& changed) {
        // The checksum taken before and after the read stands for the whole context, which spares
        // a field-by-field comparison.
        const DWORD before = context.CRC();
        const char* error = filter.Export(file.constData(), &context, nullptr, nullptr);
        // The filter is shared by the whole test, so its rows are dropped before the next file is
        // read.
        filter.DeleteContents();
        changed = context.CRC() != before;
        return error;
    }
};

// Recognition looks at how the first line begins, once quotes are taken away, and is
// case-sensitive. It is looser than reading: a first line of UTCSVHDRX is recognised here but
// refused by Export in a later test.
TEST_F(ScanPlanRead, RecognisesByTheFirstLine) {
    const QByteArray longLine = "UTCSVHDR" + QByteArray(300, 'x');
    const struct {
        QByteArray text;
        int recognised;
        int settingsOnly;
    } cases[] = {
        {"\"UTCSVHDR\"\n0\n10\n\n200\n", 1, 0},
        {"UTCSVHDR\r\n", 1, 1}, // a missing row 4 is no scan data
        {"UTCSVHDRX\n\n\n\n200", 1, 0},
        {"\"UTC\"SVHDR\n", 1, 1},
        {"UTCSVHDR\n\n\n\n  12abc\n", 1, 0},
        {longLine + "\n0\n10\n\n200\n", 1, 0}, // a long first line is passed over whole
        // Overlong lines are passed over only so far: the rows beyond count as empty.
        {"UTCSVHDR\n" + QByteArray(3 << 20, 'x') + "\n\n\n200\n", 1, 1},
        {QByteArray(3 << 20, 'y'), 0, 0},
        {"utcsvhdr\n", 0, 0},
        {" UTCSVHDR\n", 0, 0},
        {"UTCSVHD\n", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        // Each case overwrites the same file, so an answer kept from the case before would show as
        // a wrong result.
        const QByteArray file = write("recognise.csv", c.text);
        EXPECT_EQ(filter.FFFn2(file.constData()), c.recognised);
        // IsSettingsOnly reports on the file last recognised, so it is asked only after a match.
        // It depends on the fifth line, row 4: 200 and even 12abc count as scan data, an empty or
        // absent row does not.
        if (c.recognised) {
            EXPECT_EQ(filter.IsSettingsOnly(), c.settingsOnly);
        }
    }
    EXPECT_EQ(filter.FFFn2(path("missing.csv").constData()), 0);
    EXPECT_EQ(filter.FFFn2(QFile::encodeName(dir.path()).constData()), 0); // a folder
    EXPECT_EQ(filter.FFFn2(nullptr), 0);
}

// The file comes from a separate script rather than from this filter's own writer, so an error
// that reader and writer share cannot cancel itself out. The expected numbers are therefore
// written out instead of being taken from makeSetup.
TEST_F(ScanPlanRead, AFileFromAnotherProgramOpensAsItsSetUpAndScan) {
    const QByteArray file = path("other.csv");
    runScript("scanplan_write.py", {QString::fromUtf8(file)});
    ASSERT_TRUE(filter.FFFn2(file.constData()));
    EXPECT_FALSE(filter.IsSettingsOnly());
    CUTContext context;
    ASSERT_EQ(filter.Export(file.constData(), &context, nullptr, nullptr), nullptr);
    // The file reads back as plain UT_TOFD.
    EXPECT_EQ(context.GetTechnique(), UT_TOFD);
    EXPECT_EQ(context.GetSystemPrf(), 1000);
    EXPECT_EQ(context.GetSystemVoltage(), 200);
    ASSERT_EQ(context.GetNumChannels(), 2);
    const UTFn7* ch1 = context.GetChannel(1);
    const UTFn7* ch2 = context.GetChannel(2);
    EXPECT_EQ(ch1->GetTxProbeInfo()->GetID(), 3);
    EXPECT_EQ(ch2->GetRxProbeInfo()->GetID(), 6);
    EXPECT_FLOAT_EQ(ch1->GetGain(), 32.5f);
    EXPECT_EQ(ch1->GetPulseWidth(), 100);
    EXPECT_EQ(ch2->GetPulseWidth(), 200);
    EXPECT_EQ(ch2->GetVoltage(), 200); // the system's, not element 1
    EXPECT_EQ(ch2->GetPrf(), 1000);
    EXPECT_FLOAT_EQ(ch1->GetDigFreq(), 100.0f);
    EXPECT_FLOAT_EQ(ch2->GetDigFreq(), 50.0f);
    EXPECT_EQ(ch2->GetAverages(), 8);
    EXPECT_FLOAT_EQ(ch2->GetVelocity(), 3240.0f);
    EXPECT_FLOAT_EQ(ch1->GetTxProbeInfo()->GetShoeDelay(), 2.5f);
    EXPECT_FLOAT_EQ(ch1->GetRxProbeInfo()->GetShoeDelay(), 2.5f);
    EXPECT_FLOAT_EQ(ch2->GetHighPass(), 2.0f);
    EXPECT_FLOAT_EQ(ch2->GetLowPass(), 15.0f);
    EXPECT_EQ(ch2->GetRectifyType(), 1);
    EXPECT_FLOAT_EQ(ch2->GetRectFreq(), 7.5f);
    EXPECT_EQ(ch1->GetUnits(), GATE_MM);
    EXPECT_EQ(ch2->GetUnits(), GATE_US);
    EXPECT_FLOAT_EQ(ch1->GetGate(1)->GetGateStart(), 12.5f);
    EXPECT_FLOAT_EQ(ch1->GetGate(1)->GetGateWidth(), 40.0f);
    EXPECT_FLOAT_EQ(ch2->GetGate(1)->GetGateStart(), 5.0f);
    EXPECT_FLOAT_EQ(ch2->GetGate(1)->GetGateWidth(), 20.0f);
    EXPECT_EQ(ch2->GetGate(1)->GetThreshold(), 35);
    EXPECT_EQ(ch2->GetGate(1)->GetDisplayMode(), 2);
    EXPECT_EQ(ch1->GetGate(1)->GetGateType(), GATE_TOFD);
    EXPECT_FLOAT_EQ(ch1->GetTxProbeInfo()->GetOffsetX(), -45.0f);
    EXPECT_FLOAT_EQ(ch1->GetRxProbeInfo()->GetOffsetY(), 2.0f);
    EXPECT_FLOAT_EQ(ch2->GetTxProbeInfo()->GetAngle(), 70.0f);
    EXPECT_EQ(ch2->GetTxProbeInfo()->GetSkew(), 180.0f);
    EXPECT_EQ(ch2->GetRxProbeInfo()->GetType(), 3);
    const CUTTofd* tofd = ch1->GetTofdInfo();
    ASSERT_NE(tofd, nullptr);
    // The separation is derived from the probe offsets: 45 - (-45) = 90.
    EXPECT_FLOAT_EQ(tofd->m_ProbeSeparation, 90.0f);
    EXPECT_FLOAT_EQ(tofd->m_ProbeDelay, 2.5f);
    EXPECT_FLOAT_EQ(tofd->m_Thickness, 25.4f);
    // The first sample time is the gate start in the channel's own gate units, here the 12.5
    // checked above.
    EXPECT_FLOAT_EQ(tofd->m_FirstSampleTime, 12.5f);
    EXPECT_FLOAT_EQ(tofd->m_Velocity, 5920.0f);
    EXPECT_FLOAT_EQ(tofd->m_DigFreq, 100.0f);
    EXPECT_EQ(tofd->m_ProcessFlags, 0u);
    EXPECT_EQ(tofd->m_ScanStep, 0.0f);
    ASSERT_EQ(tofd->m_NumAscans, 5);
    ASSERT_EQ(tofd->m_NumSamples, 8);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 8; ++j)
            ASSERT_EQ(tofd->m_pData[i * 8 + j], patternSample(i, j)) << i << "," << j;
    // The scan goes to the first channel; the second has a TOFD record but no sample buffer.
    EXPECT_EQ(ch2->GetTofdInfo()->m_pData, nullptr);

    const UTFn15* manip = context.GetManip();
    ASSERT_EQ(manip->GetNumAxes(), 2);
    EXPECT_EQ(manip->GetAxis(0)->GetName(), "Scan");
    EXPECT_EQ(manip->GetAxis(0)->GetAxisUnits(), AXIS_MM);
    EXPECT_FLOAT_EQ(manip->GetAxis(0)->GetCalibDistance(), 2500.0f);
    EXPECT_TRUE(manip->GetAxis(0)->HasDifferentialInputs());
    EXPECT_EQ(manip->GetAxis(0)->GetDirection(), -1);
    EXPECT_EQ(manip->GetAxis(0)->GetDriveType(), 1);
    EXPECT_EQ(manip->GetAxis(1)->GetAxisUnits(), AXIS_DEGREES);
    EXPECT_EQ(manip->GetAxis(1)->GetEncoder(), 2);
    EXPECT_EQ(manip->GetAxis(1)->GetCalibEncoderCounts(), 3600);
    EXPECT_FLOAT_EQ(manip->GetAxis(1)->GetCalibDistance(), 360.0f);
    EXPECT_TRUE(manip->GetAxis(1)->AreEncoderWiresReversed());
    EXPECT_EQ(manip->GetAxis(1)->GetDirection(), 1);
    UTFn11* scan = context.GetScanInfo();
    EXPECT_EQ(scan->GetFastAxisNumber(), 0);
    EXPECT_EQ(scan->GetSlowAxisNumber(), 1);
    EXPECT_TRUE(scan->IsSlowAxisEnabled());
    EXPECT_FLOAT_EQ(scan->GetAxis(0)->GetEnd(), 300.0f);
    EXPECT_FLOAT_EQ(scan->GetAxis(0)->GetStepSize(), 1.0f);
    EXPECT_FLOAT_EQ(scan->GetAxis(1)->GetEnd(), 90.0f); // degrees stand as they are
    EXPECT_EQ(scan->GetAxis(1)->GetAxisNumber(), 1);
    EXPECT_FLOAT_EQ(context.GetGeometry()->GetThickness(), 25.4f);
    EXPECT_EQ(context.GetReport()->GetText(5), "Acme, Ltd");
    EXPECT_EQ(context.GetReport()->GetText(3), "2026-12-19");
    EXPECT_EQ(context.GetReport()->GetText(6), "Weld cap ground");

    // Written again, the A-scans read the same text as the other program wrote.
    const QByteArray again = path("again.csv");
    ASSERT_EQ(filter.Import(again.constData(), &context, 1, nullptr, nullptr), nullptr);
    // Only the rows from the scan tag on are compared as text. The set-up rows before it were
    // checked by value above.
    const QStringList theirs = rowsOf(file);
    const QStringList ours = rowsOf(again);
    ASSERT_EQ(ours.size(), theirs.size());
    for (int r = scanplan::kScanTag; r < theirs.size(); ++r)
        EXPECT_EQ(ours[r], theirs[r]) << r;
}

// Positive percentages scale by 127 and negative ones by 128, so both ends of the signed byte are
// reached: 0.40 gives 0.508 and rounds to 1, while 0.39 gives 0.495 and rounds to 0.
TEST_F(ScanPlanRead, SamplesRoundToTheNearestByte) {
    QStringList rows = plan();
    // Cutting the list at the first A-scan makes the row appended below the only A-scan, matching
    // the count of 1.
    rows = rows.mid(0, scanplan::kFirstAscan);
    rows[scanplan::kAscanCount] = "1";
    rows[scanplan::kAscanCount + 1] = "18";
    rows << "50.00,-50.00,100.00,-100.00,100.5,-150,0.39,0.40,-0.39,-0.40,,abc,\"5\",nan,1e1, 25 ,7";
    // Exactly 50 percent is 63.5 and is expected as 63. Values beyond 100 percent are held at 127
    // and -128. An empty element, a word, a quoted number and nan all give 0. The row has 17
    // elements for 18 samples, so the last 0 stands for the one that is absent.
    const int8_t expected[18] = {63, -64, 127, -128, 127, -128, 0, 1, 0, -1, 0, 0, 0, 0, 13, 32, 9, 0};
    CUTContext context;
    bool changed = false;
    ASSERT_EQ(readInto(save("round.csv", rows), context, changed), nullptr);
    const CUTTofd* tofd = context.GetChannel(1)->GetTofdInfo();
    ASSERT_EQ(tofd->m_NumSamples, 18);
    for (int j = 0; j < 18; ++j)
        EXPECT_EQ(tofd->m_pData[j], expected[j]) << j;
    EXPECT_EQ(scanplan::sampleOfPercent(50.0), 63);
    EXPECT_EQ(scanplan::sampleOfPercent(-50.0), -64);
    // Checks the two conversions against each other for all 256 byte values, without the text form
    // in between.
    for (int b = -128; b < 128; ++b)
        ASSERT_EQ(scanplan::sampleOfPercent(scanplan::percentOfSample(int8_t(b))), b);
}

// Each case damages one thing in an otherwise good file. The read has to fail as a whole, so
// nothing from the rows that were still good may reach the context.
TEST_F(ScanPlanRead, FilesThatDoNotReadLeaveTheContextUnchanged) {
    const QStringList base = plan();
    // Enough empty A-scan rows for the largest counts, so only the allocation can refuse them.
    const QStringList huge = base.mid(0, scanplan::kFirstAscan) + QStringList(65535, QString());
    // The rows are held by pointer so that the loop can also tell which list a case uses; the huge
    // one needs a second change.
    const struct {
        const char* name;
        int row; // the row replaced (-1: none)
        QString text;
        int keepRows; // rows kept (0: all)
        const QStringList* rows;
    } cases[] = {
        {"no A-scans", scanplan::kAscanCount, "0", 0, &base},
        {"too many A-scans", scanplan::kAscanCount, "70000", 0, &base},
        {"no samples", scanplan::kAscanCount + 1, "0", 0, &base},
        {"too many samples", scanplan::kAscanCount + 1, "65536", 0, &base},
        {"too many channels", scanplan::kChannels, "10000", 0, &base},
        {"negative channels", scanplan::kChannels, "-1", 0, &base},
        {"too many axes", scanplan::kManipAxes, "9", 0, &base},
        {"too many scan axes", scanplan::kScanAxes, "3", 0, &base},
        {"header with more", scanplan::kHeader, "\"UTCSVHDRX\"", 0, &base},
        {"cut after row 50", -1, {}, 51, &base},
        {"cut in the A-scans", -1, {}, scanplan::kFirstAscan + 3, &base},
        {"data row past the end", scanplan::kDataRow, "1e9", 0, &base},
        {"more A-scans than rows", scanplan::kAscanCount, "5", 0, &base},
        {"more than memory holds", scanplan::kAscanCount, "65535", 0, &huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, so the damage of one case does not reach the next.
        QStringList rows = *c.rows;
        if (c.row >= 0)
            rows[c.row] = c.text;
        if (c.keepRows)
            rows = rows.mid(0, c.keepRows);
        // Both counts are now 65535, each within its limit. The scan would need 65535 * 65535 =
        // 4,294,836,225 bytes.
        if (c.rows == &huge)
            rows[scanplan::kAscanCount + 1] = "65535";
        // The context starts with a 2 by 3 scan, unlike the 4 by 16 of the file, so a partly
        // applied read would alter it.
        CUTContext context = makeSetup();
        giveScan(context, 1, 2, 3, patternSample);
        bool changed = true;
        EXPECT_STREQ(readInto(save("bad.csv", rows), context, changed), kImportError);
        EXPECT_FALSE(changed);
    }
}

// A scan is read only when row 4 holds a number other than zero and the tag row begins with the
// tag in either case. Otherwise the file still reads, as a set-up alone, even though the A-scan
// rows are there.
TEST_F(ScanPlanRead, ScanDataIsOptional) {
    const QStringList base = plan();
    const struct {
        const char* name;
        int row;
        QString text;
        int ascans;
    } cases[] = {
        {"as written", -1, {}, 4},
        {"row 4 empty", scanplan::kDataRow, "", 0},
        {"row 4 zero", scanplan::kDataRow, "0", 0},
        {"no tag above the count", scanplan::kScanTag, "\"DATA\"", 0},
        {"tag in lower case", scanplan::kScanTag, "scandata here", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList rows = base;
        if (c.row >= 0)
            rows[c.row] = c.text;
        CUTContext context;
        bool changed = false;
        // Uses CRLF here, where the other edited files end their lines with LF, so both forms are
        // read.
        ASSERT_EQ(readInto(save("optional.csv", rows, "\r\n"), context, changed), nullptr);
        const CUTTofd* tofd = context.GetChannel(1)->GetTofdInfo();
        // The TOFD record exists even without a scan; then the count is 0 and the buffer is null.
        EXPECT_EQ(tofd->m_NumAscans, c.ascans);
        EXPECT_EQ(tofd->m_pData != nullptr, c.ascans > 0);
    }
    // Short A-scan rows read as zeros after their last value.
    QStringList rows = base;
    // One value for 16 samples: 100 percent becomes 127 and the other 15 must be zero.
    rows[scanplan::kFirstAscan] = "100";
    CUTContext context;
    bool changed = false;
    ASSERT_EQ(readInto(save("short.csv", rows), context, changed), nullptr);
    const CUTTofd* tofd = context.GetChannel(1)->GetTofdInfo();
    EXPECT_EQ(tofd->m_pData[0], 127);
    for (int j = 1; j < 16; ++j)
        EXPECT_EQ(tofd->m_pData[j], 0);
}

// The steps that Export runs in one go can also be called singly: FFFn3 loads the header, FFFn5
// the data after it, and the one-argument Export fills a context from the loaded rows. Each
// reports a failure in its own words.
TEST_F(ScanPlanRead, TheStepsAnswerTheirOwnErrors) {
    const QByteArray file = save("steps.csv", plan());
    CUTContext context;
    EXPECT_STREQ(filter.Export(path("missing.csv").constData(), &context, nullptr, nullptr),
                 "Error opening Sweepora CSV file");
    EXPECT_STREQ(filter.Export(QFile::encodeName(dir.path()).constData(), &context, nullptr, nullptr),
                 "Error opening Sweepora CSV file");
    QFile open(QString::fromUtf8(file));
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    // The overloads that take an open file answer with an error even for this good file; those
    // that take a name, further down, succeed.
    EXPECT_STREQ(filter.FFFn3(open), "Error reading Sweepora CSV header");
    // Starts from an empty filter, so the data step finds no header loaded.
    filter.DeleteContents();
    EXPECT_STREQ(filter.FFFn5(open), "Error reading Sweepora CSV data (no header)");
    EXPECT_EQ(filter.FFFn3(file.constData()), nullptr);
    EXPECT_TRUE(filter.IsHdrLoaded());
    EXPECT_EQ(filter.FFFn5(file.constData()), nullptr);
    // Takes the rows loaded by the two calls above; no file name is passed.
    EXPECT_TRUE(filter.Export(&context));
    EXPECT_FALSE(filter.Export(nullptr));
    EXPECT_EQ(filter.ExportPeaks(nullptr), nullptr);
    EXPECT_EQ(filter.ExportRF(nullptr, nullptr), nullptr);
    EXPECT_EQ(filter.FFFn4(file.constData()), nullptr);
    EXPECT_STREQ(filter.FFFn4(path("missing.csv").constData()), "Error creating Sweepora CSV file");
    // After this the filter is as if nothing had been loaded, which the next three checks confirm.
    filter.DeleteContents();
    EXPECT_FALSE(filter.IsHdrLoaded());
    EXPECT_TRUE(filter.Rows().isEmpty());
    EXPECT_FALSE(filter.Export(&context)); // nothing loaded
    EXPECT_EQ(filter.FFFn7(), "Sweepora CSV Files (*.csv)|*.csv|");
    EXPECT_EQ(filter.GetSaveString(), filter.FFFn7());
}

// Runs 400 damaged versions of a good file, 100 for each kind of damage. A file may read or fail,
// but it may not throw, and a failure must give one of two known messages.
TEST_F(ScanPlanRead, DamagedFilesNeverThrowOrCrash) {
    const QByteArray good = save("good.csv", plan(), "\r\n");
    const QByteArray original = read(good);
    // A fixed seed gives the same damage on every run, so a failing run number can be repeated.
    std::mt19937 random(20261219);
    // Separators, quotes, line ends and parts of numbers, with a zero byte and a byte that is not
    // valid UTF-8.
    const char damage[] = {',', '"', '\n', '\r', '-', '9', 'e', '.', ' ', '\0', char(0xFF), 'x'};
    int read = 0;
    for (int run = 0; run < 400; ++run) {
        QByteArray bytes = original;
        switch (run % 4) {
        case 0: // cut anywhere
            // The new length is below the old one and may be 0, which gives an empty file.
            bytes.truncate(qsizetype(random() % uint32_t(bytes.size())));
            break;
        case 1: // characters changed
            // The bound is drawn again before each pass. The first pass is certain to run and
            // there can be at most 20.
            for (int k = 0; k < 1 + int(random() % 20); ++k)
                bytes[qsizetype(random() % uint32_t(bytes.size()))] = damage[random() % sizeof damage];
            break;
        case 2: { // a line taken out or doubled
            QList<QByteArray> lines = bytes.split('\n');
            const qsizetype at = qsizetype(random() % uint32_t(lines.size()));
            if (random() % 2)
                lines.removeAt(at);
            else
                lines.insert(at, lines[at]);
            bytes = lines.join('\n');
            break;
        }
        default: { // a number grown huge, negative or not a number
            static const char* const numbers[] = {"1e308", "-1e308",     "nan",  "inf",
                                                  "-5",    "2147483648", "65535"};
            QList<QByteArray> lines = bytes.split('\n');
            // Picks among the first 202 lines, where the counts and settings stand; the check
            // below covers a shorter file. Splitting at LF leaves the CR on each line, so the
            // replaced line loses it and the file gets mixed line ends.
            const qsizetype at = qsizetype(random() % 202);
            if (at < lines.size())
                lines[at] = numbers[random() % 7];
            bytes = lines.join('\n');
            break;
        }
        }
        const QByteArray file = write("damaged.csv", bytes);
        CUTContext context;
        // Starts as an empty text rather than null: if the call throws, the run is not taken for a
        // successful read.
        const char* error = "";
        EXPECT_NO_THROW({
            filter.FFFn2(file.constData());
            error = filter.Export(file.constData(), &context, nullptr, nullptr);
            filter.DeleteContents();
        }) << run;
        if (!error) {
            ++read;
            // Damage to the channel count can leave the context without a first channel.
            const CUTTofd* tofd = context.GetChannel(1) ? context.GetChannel(1)->GetTofdInfo() : nullptr;
            if (tofd && tofd->m_pData) {
                // Whatever the damaged counts say, an accepted scan stays within 65,535 A-scans of
                // 65,535 samples.
                EXPECT_LE(tofd->GetSampleBytes(), int64_t(65535) * 65535);
            }
        } else {
            EXPECT_TRUE(std::strcmp(error, kImportError) == 0 ||
                        std::strcmp(error, "Error opening Sweepora CSV file") == 0)
                << error;
        }
    }
    // The damage is not all fatal: some files still read.
    EXPECT_GT(read, 0);
}

} // namespace
