// The TOFD save rules: processed names, the trim after a scan, the partial save and the scan CSV.
#include "tofd/TofdSaveRules.h"

#include "outside/corvat/CUTScanAxis.h"
#include "outside/corvat/CUTTofd.h"
#include "outside/corvat/UTFn7.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace tofdsave;

namespace {

struct NameCase {
    const char* name;
    uint32_t flags;
    // Paths that count as present on disk for this case, so the numbering is tested without
    // touching any files.
    std::set<QString> existing;
    const char* expected;
};

// A record of M A-scans of N samples; sample r of A-scan c is value(c, r).
template <class F> void fill(CUTTofd& t, int M, int N, F value) {
    // A failed ASSERT returns from this helper only, not from the test that called it. The
    // allocation has to come first, because the loop writes straight into m_pData.
    ASSERT_TRUE(t.AllocSamples(M, N));
    for (int c = 0; c < M; ++c)
        for (int r = 0; r < N; ++r)
            t.m_pData[c * N + r] = int8_t(value(c, r));
}

} // namespace

// Each flag adds one to the count of its step, and a step without a number counts as 1: Straight
// plus 0x1 becomes Straight2, while Straight2 plus 0x2 keeps its count and gains Linear. With
// flags 0 the number in the base name moves instead, so scan007 becomes scan7, or scan8 if scan7
// exists.
TEST(TofdSaveRules, ProcessedNames) {
    const NameCase cases[] = {
        {"/d/weld.scn", 0x1, {}, "/d/weld(Straight).scn"},
        {"/d/weld(Straight).scn", 0x1, {}, "/d/weld(Straight2).scn"},
        {"/d/weld(Straight2).scn", 0x2, {}, "/d/weld(Straight2,Linear).scn"},
        {"/d/weld(Straight3).scn", 0x1, {}, "/d/weld(Straight4).scn"},
        // Save As of an existing file proposes the first free number.
        {"/d/weld.scn", 0, {"/d/weld.scn"}, "/d/weld1.scn"},
        {"/d/weld.scn", 0, {"/d/weld.scn", "/d/weld1.scn"}, "/d/weld2.scn"},
        {"/d/weld.scn", 0, {}, "/d/weld.scn"},
        {"/d/scan007.scn", 0, {}, "/d/scan7.scn"},
        {"/d/scan007.scn", 0, {"/d/scan7.scn"}, "/d/scan8.scn"},
        {"/d/007.scn", 0, {}, "/d/007.scn"},
        {"/d/007.scn", 0x4, {}, "/d/007(SAFT).scn"},
        // A channel group stays in the base name.
        {"/d/weld(Chan 2).scn", 0x1, {}, "/d/weld(Chan 2)(Straight).scn"},
        {"/d/weld(chan 2)(Linear).scn", 0x1, {}, "/d/weld(chan 2)(Straight,Linear).scn"},
        // 0xC0 and 0x40 count one removal each.
        {"/d/w.scn", 0xC0, {}, "/d/w(Remove).scn"},
        {"/d/w(Remove).scn", 0x40, {}, "/d/w(Remove2).scn"},
        // Table order, whatever the order of the old suffix; the last occurrence wins.
        {"/d/w(Reverse,Join,Normal,Partial).scn", 0x1, {}, "/d/w(Straight,Partial,Normal,Join,Reverse).scn"},
        {"/d/w(Linear5,Linear2).scn", 0, {}, "/d/w(Linear2).scn"},
        {"/d/w(Linear1).scn", 0x2, {}, "/d/w(Linear2).scn"},
        // The number stays before the suffix, the modified marker goes.
        {"/d/w3(Straight).scn*", 0x1, {}, "/d/w3(Straight2).scn"},
        {"/d/w3(Straight).scn", 0, {"/d/w3(Straight).scn"}, "/d/w4(Straight).scn"},
        // An existing processed name counts once more.
        {"/d/w.scn", 0x1, {"/d/w(Straight).scn"}, "/d/w(Straight2).scn"},
        {"/d/a.b/w", 0x8, {}, "/d/a.b/w(Partial)"},
        {"weld.scn", 0x200, {}, "weld(Reverse).scn"},
    };
    for (const NameCase& c : cases) {
        auto exists = [&](const QString& p) { return c.existing.count(p) > 0; };
        EXPECT_EQ(MakeProcessedName(QString::fromUtf8(c.name), c.flags, exists),
                  QString::fromUtf8(c.expected))
            << c.name << " flags " << c.flags;
    }
}

TEST(TofdSaveRules, ProcessedNameOnDisk) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("weld.scn"));
    QFile f(base);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Without the third argument the name is checked against the real folder. The file created
    // above makes weld.scn taken, so weld1.scn is proposed.
    EXPECT_EQ(MakeProcessedName(base, 0), dir.filePath(QStringLiteral("weld1.scn")));
}

TEST(TofdSaveRules, TrimKeepsUpToTheLastNonEmptyAscan) {
    struct Case {
        int lastNonEmpty; // -1: all empty
        int kept;
        BOOL trimmed;
    };
    const Case cases[] = {{39, 40, TRUE}, {99, 100, FALSE}, {-1, 1, TRUE}, {0, 1, TRUE}};
    for (const Case& c : cases) {
        CUTTofd t;
        // The one non-zero sample is negative and sits in the last row, so the search has to look
        // at whole A-scans and test for non-zero, not for positive.
        fill(t, 100, 8, [&](int col, int row) { return col == c.lastNonEmpty && row == 7 ? -3 : 0; });
        t.m_ScanStart = 10.0f;
        t.m_ScanStep = 0.5f;
        t.m_ScanEnd = 60.0f;
        CUTScanAxis axis;
        axis.SetStart(10.0f);
        axis.SetStepSize(0.5f);
        axis.SetEnd(60.0f);
        axis.SetNumBins(100);
        EXPECT_EQ(TrimmedCount(t), c.kept);
        // With TRUE the call only reports whether a trim would happen; with FALSE it carries it
        // out. Both must return the same answer. A record with nothing in it still keeps one
        // A-scan.
        EXPECT_EQ(TrimEmptyAscans(t, &axis, TRUE), c.trimmed);
        EXPECT_EQ(t.m_NumAscans, 100) << "testing changes nothing";
        EXPECT_EQ(TrimEmptyAscans(t, &axis, FALSE), c.trimmed);
        EXPECT_EQ(t.m_NumAscans, c.kept);
        EXPECT_EQ(axis.GetNumBins(), c.trimmed ? c.kept : 100);
        // The scan end follows the kept count: 40 A-scans of 0.5 from 10 end at 30. With all 100
        // kept the formula gives the original 60.
        EXPECT_FLOAT_EQ(t.m_ScanEnd, 10.0f + 0.5f * float(c.kept));
        EXPECT_FLOAT_EQ(axis.GetEnd(), t.m_ScanEnd);
    }
    CUTTofd none;
    EXPECT_EQ(TrimmedCount(none), 0);
    // A record without samples has nothing to trim, and the axis may be null.
    EXPECT_FALSE(TrimEmptyAscans(none, nullptr, FALSE));
}

TEST(TofdSaveRules, PartialSaveTakesTheAreaAndMovesTheTimes) {
    struct Case {
        int units;
        uint32_t flags;
        float gateStart; // in the gate's units
        float expectedStart;
        float expectedWidth;
        bool remapDepth;
    };
    // 50 MHz, 6000 m/s: 10 samples are 0.2 µs, or 0.6 mm of depth; 20 samples 0.4 µs or 1.2 mm.
    const Case cases[] = {
        {GATE_US, 0, 5.0f, 5.2f, 0.4f, false},
        {GATE_MM, TOFD_LINEAR, 3.0f, 3.6f, 1.2f, true},
        {GATE_MM, TOFD_DEPTH_KNOWN, 3.0f, 3.6f, 1.2f, true},
    };
    for (const Case& c : cases) {
        CUTTofd t;
        // The largest value is 7 * 10 + 39 = 109, so no sample wraps in int8_t and the copied area
        // can be compared by formula.
        fill(t, 8, 40, [](int col, int row) { return col * 10 + row; });
        t.m_DigFreq = 50.0f;
        t.m_FirstSampleTime = 5.0f;
        t.m_ScanStart = 100.0f;
        t.m_ScanStep = 2.0f;
        t.m_ProcessFlags = c.flags;
        t.m_DepthStart = 4.0f;
        t.m_DepthEnd = 24.0f;
        t.m_LateralWaveTime = 3.0f;
        t.m_BackWallTime = 9.0f;
        UTFn7 ch(1);
        ch.SetDigFreq(50.0f);
        ch.SetVelocity(6000.0f);
        ch.SetUnits(c.units);
        CUTGate* g = ch.AddGate(1);
        ASSERT_NE(g, nullptr);
        g->SetGateStart(c.gateStart);
        CUTScanAxis axis;
        axis.SetStepSize(2.0f);
        // Reversed corners are normalised.
        ASSERT_TRUE(PartialSave(t, &ch, &axis, WinRect(5, 30, 2, 10)));
        EXPECT_EQ(t.m_NumAscans, 3);
        EXPECT_EQ(t.m_NumSamples, 20);
        // The record is packed to the new length, so A-scan i now starts at i * 20 and no longer
        // at i * 40.
        for (int i = 0; i < 3; ++i)
            for (int r = 0; r < 20; ++r)
                ASSERT_EQ(t.m_pData[i * 20 + r], int8_t((2 + i) * 10 + 10 + r));
        // The first sample time moves by 10 / 50 = 0.2 µs in all three cases, whatever the units
        // of the gate.
        EXPECT_NEAR(t.m_FirstSampleTime, 5.2f, 1e-5);
        EXPECT_NEAR(g->GetGateStart(), c.expectedStart, 1e-5);
        EXPECT_NEAR(g->GetGateWidth(), c.expectedWidth, 1e-5);
        // The start moves by two A-scans of 2 mm to 104, and three A-scans further on the end is
        // 110.
        EXPECT_FLOAT_EQ(t.m_ScanStart, 104.0f);
        EXPECT_FLOAT_EQ(t.m_ScanEnd, 110.0f);
        EXPECT_FLOAT_EQ(axis.GetStart(), 104.0f);
        EXPECT_EQ(axis.GetNumBins(), 3);
        EXPECT_EQ(t.m_LateralWaveTime, 0.0f);
        EXPECT_EQ(t.m_BackWallTime, 0.0f);
        EXPECT_TRUE(t.m_ProcessFlags & TOFD_PARTIAL);
        // The depth range is cut only when the record is linearised or its depth is known. 4 to 24
        // over 40 samples is 0.5 per sample, so samples 10 and 30 lie at 9 and 19.
        EXPECT_FLOAT_EQ(t.m_DepthStart, c.remapDepth ? 9.0f : 4.0f);
        EXPECT_FLOAT_EQ(t.m_DepthEnd, c.remapDepth ? 19.0f : 24.0f);
    }
}

TEST(TofdSaveRules, PartialSaveRefusesAnEmptyArea) {
    CUTTofd t;
    fill(t, 4, 4, [](int, int) { return 1; });
    // An area of no width is refused, and so is one wholly outside the 4 x 4 record. A refusal
    // leaves the size and the flags as they were.
    EXPECT_FALSE(PartialSave(t, nullptr, nullptr, WinRect(2, 1, 2, 3)));
    EXPECT_FALSE(PartialSave(t, nullptr, nullptr, WinRect(10, 10, 20, 20)));
    EXPECT_EQ(t.m_NumAscans, 4);
    EXPECT_EQ(t.m_ProcessFlags, 0u);
    // An area beyond the buffer is limited to it.
    ASSERT_TRUE(PartialSave(t, nullptr, nullptr, WinRect(-5, -5, 2, 100)));
    EXPECT_EQ(t.m_NumAscans, 2);
    EXPECT_EQ(t.m_NumSamples, 4);
}

// A CSV line holds one sample row, with one value per A-scan. Area [0, 3) x [1, 3) gives two lines
// of three values. Reversed corners are swapped and a right edge of 9 is limited to 3. An empty
// area still succeeds and leaves an empty file.
TEST(TofdSaveRules, CsvRowsPerSample) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CUTTofd t;
    fill(t, 3, 4, [](int col, int row) { return col == 2 ? -128 : col * 10 + row; });
    struct Case {
        WinRect area;
        const char* text;
    };
    const Case cases[] = {
        {WinRect(0, 1, 3, 3), "1,11,-128\r\n2,12,-128\r\n"},
        {WinRect(1, 3, 0, 2), "2\r\n"},
        {WinRect(0, 0, 0, 4), ""},
        {WinRect(2, 0, 9, 1), "-128\r\n"},
    };
    const QString path = dir.filePath(QStringLiteral("scan.csv"));
    for (const Case& c : cases) {
        // The cases all write to the same path, so each call must replace the old content: the
        // single line "2" follows a longer file.
        ASSERT_TRUE(WriteCsv(path, t, c.area));
        QFile f(path);
        // The file is opened without text mode, so the carriage returns are compared too.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.text));
    }
    // A folder that does not exist makes the call return false.
    EXPECT_FALSE(WriteCsv(dir.filePath(QStringLiteral("no/such/folder/x.csv")), t, WinRect(0, 0, 1, 1)));
}
