// The C-scan picture's rules: palette layout, palette index of a value, the row renderer's merge modes
// and limits, the display gates, and the caption and unit texts.
#include "PeakFixture.h"

#include "pulseecho/CscanImage.h"

#include "outside/corvat/CUTContext.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A depth table of thresholds 10, 20, 30 at palette offset 10.
UTFn9 depthTable() {
    // Each call builds a new table, so a test can change its own copy, as the palette-offset case
    // does.
    UTFn9 t;
    t.SetNumEntries(3);
    for (int i = 0; i < 3; ++i) {
        // The limits are 10, 20 and 30, and a value takes the first entry whose limit it does not
        // exceed: 15 passes 10 but not 20, so it belongs to entry 1.
        t.SetValue(i, 10.0f * float(i + 1));
        t.SetColorRef(i, RGB(10 * i + 1, 10 * i + 2, 10 * i + 3));
    }
    // The offset turns an entry number into a palette index, so entry 1 becomes 10 + 1 = 11, the
    // index the render tests expect for a depth of 15.
    t.SetPaletteOffset(cscan::kDepthOffset);
    return t;
}

// Every record is on channel 1 and counts as a plain hit unless the caller passes other flags.
UTFn2 record(float plateX, float plateY, float depth, uint8_t amplitude, uint8_t flags = PEAK_HIT) {
    return placedPeak(1, plateX, plateY, depth, amplitude, flags);
}

// A grid of 5 columns (X 0..5, step 1) over rows of step 1.
UTFn4 grid(int rows) {
    UTFn4 g;
    g.m_XStart = 0.0f;
    g.m_XEnd = 5.0f;
    g.m_XStep = 1.0f;
    g.m_YStart = 0.0f;
    // With a step of 1 the Y end equals the row count, so it agrees with the size given to
    // SetInitSize below.
    g.m_YEnd = float(rows);
    g.m_YStep = 1.0f;
    g.SetInitSize(rows);
    return g;
}

} // namespace

// A threshold is the inclusive upper end of its colour: 10.0 still gives 10 while 10.5 gives 11.
// Values below zero or above the last threshold give 107, which the colour table test shows to be
// white.
TEST(CscanImage, PaletteIndexFollowsTheThresholds) {
    const UTFn9 t = depthTable();
    const struct {
        float v;
        int index;
    } cases[] = {{-0.5f, 107}, {-1.0f, 107}, {0.0f, 10}, {10.0f, 10}, {10.5f, 11}, {20.0f, 11},
                 {20.01f, 12}, {30.0f, 12},  {30.1f, 107}, {1e9f, 107}};
    for (const auto& c : cases) {
        EXPECT_EQ(cscan::calcPaletteIndex(c.v, t), c.index) << c.v;
        // CalcColour reports "no colour" as a negative number and calcPaletteIndex as 107, so the
        // negative case is mapped before the two are compared.
        const int outside = t.CalcColour(c.v);
        EXPECT_EQ(outside < 0 ? 107 : outside, c.index) << "the data model's rule disagrees at " << c.v;
    }
    // The same depth of 5 has index 10 in the filled table, so the 107 comes from the table being
    // empty and not from the value.
    EXPECT_EQ(cscan::calcPaletteIndex(5.0f, UTFn9()), 107);
    // An index that would run off the palette has no colour.
    UTFn9 far = depthTable();
    // A depth of 25 belongs to entry 2, which would give 254 + 2 = 256, one past the last of 256
    // palette entries.
    far.SetPaletteOffset(254);
    EXPECT_EQ(cscan::calcPaletteIndex(25.0f, far), 107);
}

// Neither table is given an offset here, so the offsets checked below are set by buildColourTable.
// Depth colours have room for 32 entries (10 to 41) and amplitude colours for 64 (42 to 105); the
// surplus is dropped rather than pushing later entries along.
TEST(CscanImage, ColourTableKeepsItsLayoutWhateverTheTableSizes) {
    UTFn9 depth, amp, type;
    depth.SetNumEntries(40); // more than fit before the amplitude colours
    amp.SetNumEntries(80);   // more than fit before entry 106
    // Red tells which table a colour came from (1 depth, 3 amplitude) and blue carries the entry
    // number, so a shifted or overrun block shows up in the checks.
    for (int i = 0; i < 40; ++i)
        depth.SetColorRef(i, RGB(1, 2, i));
    for (int i = 0; i < 80; ++i)
        amp.SetColorRef(i, RGB(3, 4, i));
    type.SetNumEntries(1);
    type.SetColorRef(0, RGB(200, 100, 50));
    RGBQUAD table[256];
    // Every byte starts as a marker, so whatever still reads 0xEE after the call was not written.
    for (RGBQUAD& q : table)
        q = RGBQUAD{0xEE, 0xEE, 0xEE, 0xEE};
    cscan::buildColourTable(table, depth, amp, type);

    EXPECT_EQ(depth.GetPaletteOffset(), 10);
    EXPECT_EQ(amp.GetPaletteOffset(), 42);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(table[i].rgbRed, 0xEE) << "entry " << i << " belongs to the image object";
    EXPECT_EQ(table[10].rgbBlue, 0);
    // Index 41 is 10 + 31, the last depth entry that fits.
    EXPECT_EQ(table[41].rgbBlue, 31);
    EXPECT_EQ(table[41].rgbRed, 1);
    EXPECT_EQ(table[42].rgbRed, 3) << "the depth colours stop at 32 entries";
    EXPECT_EQ(table[42].rgbBlue, 0);
    // Index 105 is 42 + 63, the last amplitude entry that fits; the next index already holds the
    // type colour.
    EXPECT_EQ(table[105].rgbBlue, 63);
    // The entries from 117 are sampled from a grey ramp of two levels per step: index 179 is 62
    // steps on, giving 2 + 2 * 62 = 126. The same sum gives 254 at index 243, but the expected end
    // is full white, 255.
    const struct {
        int index;
        int r, g, b;
    } fixed[] = {{106, 200, 100, 50}, {107, 255, 255, 255}, {108, 0, 140, 0}, {109, 160, 160, 160},
                 {115, 0, 0, 0},      {116, 0, 0, 0},       {117, 2, 2, 2},   {179, 126, 126, 126},
                 {243, 255, 255, 255}};
    for (const auto& f : fixed) {
        EXPECT_EQ(table[f.index].rgbRed, f.r) << f.index;
        EXPECT_EQ(table[f.index].rgbGreen, f.g) << f.index;
        EXPECT_EQ(table[f.index].rgbBlue, f.b) << f.index;
        EXPECT_EQ(table[f.index].rgbReserved, 0xEE) << "the reserved byte is not written";
    }
    // One entry in the gap after 109 and the one right after the ramp must keep their marker.
    EXPECT_EQ(table[110].rgbRed, 0xEE);
    EXPECT_EQ(table[244].rgbRed, 0xEE);
}

// A no-signal peak decides a cell only when no real peak is there, whichever came first: columns 1
// and 2 hold the two orders. Otherwise its depth of -1 would win the minimum depth and its
// amplitude of 124 the maximum amplitude.
TEST(CscanImage, RowsMergeTheirCellsByColourMode) {
    // Row 0, column by column: 0 only a no-signal peak; 1 a no-signal then a 15 deep, 60 % peak; 2 a 25
    // deep, 30 % peak then a no-signal one; 3 two peaks (5 deep 80 %, 25 deep 20 %); 4 nothing. Records
    // that must stay out: left of X start, past the last column, filtered, A-scan only, flags 0.
    UTFn4 g = grid(1);
    // The assertion returns from the lambda only, so a refused peak fails the test but the
    // remaining ones are still added.
    auto add = [&](const UTFn2& p) { ASSERT_NE(g.Add(p), nullptr); };
    add(record(0.0f, 0.0f, -1.0f, 124, PEAK_NOSIGNAL));
    add(record(1.0f, 0.0f, -1.0f, 124, PEAK_NOSIGNAL));
    add(record(1.1f, 0.0f, 15.0f, 60));
    add(record(2.0f, 0.0f, 25.0f, 30));
    add(record(2.1f, 0.0f, -1.0f, 124, PEAK_NOSIGNAL));
    add(record(3.0f, 0.0f, 5.0f, 80));
    add(record(3.1f, 0.0f, 25.0f, 20));
    // Rounding towards zero would place -0.6 in column 0 and turn its 106 into a depth colour.
    add(record(-0.6f, 0.0f, 5.0f, 50));                            // column -1
    // The row buffer below has just 5 bytes, so a write to column 5 would land behind it.
    add(record(5.0f, 0.0f, 5.0f, 50));                             // column 5 = width
    // Column 4 holds nothing but excluded records, so if one of these three were counted, its 107
    // would change.
    add(record(4.0f, 0.0f, 5.0f, 50, PEAK_HIT | PEAK_FILTERED));
    add(record(4.0f, 0.0f, 5.0f, 50, PEAK_HIT | PEAK_ASCAN));
    add(record(4.0f, 0.0f, 5.0f, 50, 0));

    UTFn9 depth = depthTable();
    UTFn9 amp;
    amp.SetNumEntries(4);
    for (int i = 0; i < 4; ++i)
        amp.SetValue(i, 25.0f * float(i + 1)); // 25, 50, 75, 100
    amp.SetPaletteOffset(cscan::kAmpOffset);

    // Column 3 tells the modes apart: depths 5 and 25 give 10 or 12, amplitudes 20 and 80 give
    // entry 0 or 3 and so 42 or 45. In column 1 an amplitude of 60 lies between 50 and 75, entry
    // 2, hence 44.
    const struct {
        int mode;
        const UTFn9* table;
        BYTE row[5];
    } cases[] = {
        {PE_MIN_DEPTH, &depth, {106, 11, 12, 10, 107}},
        {PE_MAX_DEPTH, &depth, {106, 11, 12, 12, 107}},
        {PE_MIN_AMP, &amp, {106, 44, 43, 42, 107}},
        {PE_MAX_AMP, &amp, {106, 44, 43, 45, 107}},
    };
    for (const auto& c : cases) {
        std::vector<BYTE> bits(5, 0xEE);
        std::vector<float> columns;
        // The braces hold the bits, the width, the height and the stride in bytes. A null row map
        // renders the requested rows without tracking them.
        ASSERT_TRUE(cscan::renderRows(g, c.mode, *c.table, {bits.data(), 5, 1, 5}, 0, 1, nullptr, columns));
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(bits[size_t(x)], c.row[x]) << "mode " << c.mode << " column " << x;
    }
}

TEST(CscanImage, RenderRangeIsCutAtTheImageAndFollowsTheStride) {
    // Row r has its peak in column r, so a row rendered at the wrong place shows a colour in the
    // wrong column.
    UTFn4 g = grid(4);
    for (int r = 0; r < 4; ++r)
        g.Add(record(float(r), float(r), 15.0f, 50));
    const UTFn9 depth = depthTable();
    std::vector<float> columns;
    // Rows 8 bytes apart, 3 rows shown of the grid's 4.
    std::vector<BYTE> bits(8 * 3, 0xEE);
    // The end of 10 lies beyond both the grid's 4 rows and the image's 3, and the buffer ends
    // after row 2, so the range must be cut at the image height.
    ASSERT_TRUE(cscan::renderRows(g, PE_MIN_DEPTH, depth, {bits.data(), 5, 3, 8}, 1, 10, nullptr, columns));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(bits[size_t(x)], 0xEE) << "row 0 lies before the range";
    // The last three bytes of each row are stride padding and must stay as they were.
    const BYTE row1[8] = {107, 11, 107, 107, 107, 0xEE, 0xEE, 0xEE};
    const BYTE row2[8] = {107, 107, 11, 107, 107, 0xEE, 0xEE, 0xEE};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(bits[size_t(8 + x)], row1[x]) << x;
        EXPECT_EQ(bits[size_t(16 + x)], row2[x]) << x;
    }
    // A first row beyond the height renders nothing.
    std::vector<BYTE> untouched(8 * 3, 0xEE);
    // An empty range counts as success, unlike the unusable images below, which return false.
    EXPECT_TRUE(cscan::renderRows(g, PE_MIN_DEPTH, depth, {untouched.data(), 5, 3, 8}, 3, 9, nullptr, columns));
    EXPECT_EQ(untouched, std::vector<BYTE>(8 * 3, 0xEE));
    // A stride below the width, or no bits, is refused.
    EXPECT_FALSE(cscan::renderRows(g, PE_MIN_DEPTH, depth, {bits.data(), 5, 3, 4}, 0, 3, nullptr, columns));
    EXPECT_FALSE(cscan::renderRows(g, PE_MIN_DEPTH, depth, {nullptr, 5, 3, 5}, 0, 3, nullptr, columns));
}

TEST(CscanImage, RowModeRendersEachRowOnce) {
    UTFn4 g = grid(3);
    for (int r = 0; r < 3; ++r)
        g.Add(record(0.0f, float(r), 15.0f, 50));
    const UTFn9 depth = depthTable();
    std::vector<float> columns;
    std::vector<BYTE> bits(5 * 3, 0xEE);
    // A non-zero flag means the row is already in the image, so row 1 must be skipped although it
    // has a peak.
    uint8_t done[3] = {0, 1, 0};
    ASSERT_TRUE(cscan::renderRows(g, PE_MIN_DEPTH, depth, {bits.data(), 5, 3, 5}, 0, 3, done, columns));
    EXPECT_EQ(bits[0], 11);
    EXPECT_EQ(bits[5], 0xEE) << "a rendered row is left alone";
    EXPECT_EQ(bits[10], 11);
    // The call sets the flags of rows 0 and 2 to 1, which raises the sum from 1 to 3.
    EXPECT_EQ(done[0] + done[1] + done[2], 3);
    // With all flags set, a second call succeeds but writes nothing; a row is drawn again only
    // after its flag is cleared.
    std::vector<BYTE> again(5 * 3, 0xEE);
    EXPECT_TRUE(cscan::renderRows(g, PE_MIN_DEPTH, depth, {again.data(), 5, 3, 5}, 0, 3, done, columns));
    EXPECT_EQ(again, std::vector<BYTE>(5 * 3, 0xEE));
}

// Each display gate is filled from gate 1 of the channel with the same number, its end being start
// plus width: 4 + 6 = 10.
TEST(CscanImage, DisplayGatesComeFromGateOne) {
    CUTContext c;
    c.SetupDefaults(UT_CORR_MULTI_ENC);
    UTFn7* one = c.GetChannel(1);
    CUTGate* g1 = one->AddGate(1);
    g1->SetGateStart(4.0f);
    g1->SetGateWidth(6.0f);
    // 0x114 does not fit the display's threshold: bit 8 is dropped and 0x14 remains.
    g1->SetThreshold(0x114);
    UTFn7* two = c.GetChannel(2);
    two->AddGate(1)->SetThreshold(30);
    // A disabled channel keeps its threshold, with bit 0x80 added as the mark.
    two->Enable(FALSE);
    c.GetChannel(3)->RemoveGate(1);

    for (BOOL reset : {FALSE, TRUE}) {
        PEDISPLAYINFO info;
        // Stale values are planted in both passes, since they must be cleared whether or not a
        // reset is asked for.
        info.Gates[1].m_Spare[0] = 7.0f;
        info.Gates[3].m_Start = 9.0f;
        cscan::initGateInfo(c, info, reset);
        // A reset shows only in the flags; the gate values are the same in both passes.
        EXPECT_EQ(info.Gates[1].m_Flags, reset ? 0x80 : 0);
        EXPECT_EQ(info.Gates[1].m_Start, 4.0f);
        EXPECT_EQ(info.Gates[1].m_End, 10.0f);
        EXPECT_EQ(info.Gates[1].m_Threshold, 0x14);
        EXPECT_EQ(info.Gates[1].m_Spare[0], 0.0f);
        EXPECT_EQ(info.Gates[2].m_Threshold, 30 | 0x80) << "a disabled channel";
        EXPECT_EQ(info.Gates[3].m_Start, 0.0f) << "a channel without gate 1";
        EXPECT_EQ(info.Gates[3].m_Threshold, 0);
    }
}

TEST(CscanImage, UnitAndScaleTexts) {
    // Only a text that is exactly the degree sign or the inch mark is replaced by a word; the same
    // sign inside a longer title stays.
    const struct {
        const char* in;
        const char* out;
    } units[] = {{"\xC2\xB0", "Degrees"}, {"\"", "Inch"}, {"mm", "mm"}, {"Index(\xC2\xB0)", "Index(\xC2\xB0)"}, {"", ""}};
    for (const auto& u : units)
        EXPECT_EQ(cscan::unitsText(QString::fromUtf8(u.in)), QString::fromUtf8(u.out)) << u.in;

    const QString mm = QStringLiteral(" mm"), us = QString::fromUtf8(" \xC2\xB5s");
    // Value and colour are named independently, and 0 leaves its part out. Minimum and maximum
    // modes share one name. Without units a depth is in mm; " mm" loses its leading space, while
    // other units stand between spaces.
    const struct {
        int value, colour;
        const QString* units;
        const char* text;
    } labels[] = {
        {PE_MIN_DEPTH, PE_MIN_DEPTH, nullptr, "Depth(mm) Colour: Depth"},
        {PE_MAX_DEPTH, PE_MAX_AMP, &mm, "Depth(mm) Colour: Amp"},
        {PE_MIN_DEPTH, 0, &us, "Depth( \xC2\xB5s )"},
        {PE_MIN_AMP, PE_MAX_DEPTH, nullptr, "Amplitude(%) Colour: Depth"},
        {0, PE_MIN_DEPTH, nullptr, "Colour: Depth"},
        {0, 0, nullptr, ""},
    };
    for (const auto& l : labels)
        EXPECT_EQ(cscan::scaleLabels(l.value, l.colour, l.units), QString::fromUtf8(l.text)) << l.text;
}

TEST(CscanImage, AxisTitlesByTechnique) {
    CUTContext c;
    c.SetupDefaults(UT_CORR_MULTI_ENC);
    c.GetManip()->GetAxis(1)->SetName(QStringLiteral("index"));
    c.GetManip()->GetAxis(1)->SetAxisUnits(AXIS_DEGREES);
    // A title is the axis name with a capital first letter and the units in brackets, so "index"
    // in degrees becomes "Index(°)".
    cscan::AxisTitles t = cscan::axisTitles(c);
    EXPECT_EQ(t.xTitle, QStringLiteral("Scan(mm)"));
    EXPECT_EQ(t.xUnits, QStringLiteral("mm"));
    EXPECT_EQ(t.yTitle, QString::fromUtf8("Index(\xC2\xB0)"));
    EXPECT_EQ(t.yUnits, QString::fromUtf8("\xC2\xB0"));

    // The fast axis may be the second scan axis.
    c.GetScanInfo()->SetFastAxisNumber(1);
    // Fast and slow axis are set as a pair, because X takes its title from the fast axis and Y
    // from the slow one.
    c.GetScanInfo()->SetSlowAxisNumber(0);
    t = cscan::axisTitles(c);
    EXPECT_EQ(t.xTitle, QString::fromUtf8("Index(\xC2\xB0)"));
    EXPECT_EQ(t.yTitle, QStringLiteral("Scan(mm)"));

    // A camera scan shows the units alone; an uncalibrated camera axis counts pixels.
    CUTContext vt;
    vt.SetupDefaults(UT_CORR_VT);
    // Units of 0 mean the axis has none, which a camera scan shows as "pix".
    vt.GetManip()->GetAxis(0)->SetAxisUnits(0);
    vt.GetManip()->GetAxis(1)->SetAxisUnits(AXIS_DEGREES);
    t = cscan::axisTitles(vt);
    EXPECT_EQ(t.xUnits, QStringLiteral("pix"));
    EXPECT_EQ(t.xTitle, QStringLiteral("Pix"));
    EXPECT_EQ(t.yTitle, QString::fromUtf8("\xC2\xB0"));
    // The camera title is the bare sign, so unitsText replaces it, which it would not do for
    // "Index(°)".
    EXPECT_EQ(cscan::unitsText(t.yTitle), QStringLiteral("Degrees"));

    // A polar scan is always mapped to millimetres.
    CUTContext polar;
    polar.SetupDefaults(UT_CORR_POLAR);
    t = cscan::axisTitles(polar);
    EXPECT_EQ(t.xUnits, QStringLiteral("mm"));
    EXPECT_EQ(t.yUnits, QStringLiteral("mm"));
}
