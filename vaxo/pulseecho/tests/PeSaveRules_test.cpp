// The pulse-echo save and CSV rules: display gates into the channels (threshold without the disabled
// bit), the cell value, the range clamp, the split blocks and their names, the CSV file itself and
// the data box of a bitmap.
#include "pulseecho/PeSaveRules.h"

#include "PeakFixture.h"
#include "pulseecho/CscanImage.h"

#include "outside/corvat/CUTContext.h"
#include "outside/vunlib/CVunDIB.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pesave;

TEST(PeSaveRules, DisplayGatesGoIntoTheChannelsWithoutTheDisabledBit) {
    CUTContext c;
    c.SetupDefaults(UT_PULSE_ECHO);
    UTFn7* ch = c.GetChannel(1);
    ASSERT_NE(ch, nullptr);
    PEDISPLAYINFO info;
    PEGATEINFO* g = info.Gate(1);
    g->m_Start = 2.5f;
    g->m_End = 7.5f;
    // The stored byte is 148. Writing it back must strip 0x80, or the channel would get 148 as its
    // threshold.
    g->m_Threshold = 20 | 0x80; // a disabled channel's entry
    WriteBackGates(c, info);
    const CUTGate* gate = ch->GetGate(1);
    EXPECT_FLOAT_EQ(gate->GetGateStart(), 2.5f);
    // The display block holds start and end, the channel start and width: 7.5 - 2.5 = 5.0.
    EXPECT_FLOAT_EQ(gate->GetGateWidth(), 5.0f);
    EXPECT_EQ(gate->GetThreshold(), 20) << "20 stays 20: the enable flags hold the disabled state";
}

TEST(PeSaveRules, ACellTakesTheSmallestUnfilteredHitDepth) {
    UTFn4 grid;
    grid.m_XEnd = 4.0f;
    grid.m_YEnd = 2.0f;
    grid.SetInitSize(2);
    ASSERT_TRUE(grid.Add(placedPeak(1, 0, 0, 8.0f)));
    ASSERT_TRUE(grid.Add(placedPeak(1, 0, 0, 5.5f)));
    ASSERT_TRUE(grid.Add(placedPeak(1, 0, 0, 3.0f, 50, PEAK_HIT | PEAK_FILTERED)));
    ASSERT_TRUE(grid.Add(placedPeak(1, 1, 0, 2.0f, 50, PEAK_NOSIGNAL)));
    ASSERT_TRUE(grid.Add(placedPeak(1, 2, 0, 4.0f, 50, PEAK_FILTERED | PEAK_HIT)));
    // The filtered 3.0 is smaller but does not count, so 5.5 wins over 8.0. A cell without a
    // usable hit gives 0.0, which is also what the CSV file shows for it.
    EXPECT_FLOAT_EQ(CellDepth(grid, 0, 0), 5.5f);
    EXPECT_FLOAT_EQ(CellDepth(grid, 1, 0), 0.0f) << "no gate hit";
    EXPECT_FLOAT_EQ(CellDepth(grid, 2, 0), 0.0f) << "only filtered peaks";
    EXPECT_FLOAT_EQ(CellDepth(grid, 3, 1), 0.0f) << "no peak";

    QTemporaryDir dir;
    const QString path = dir.filePath("grid.csv");
    int steps = 0;
    ASSERT_TRUE(WriteCsvFile(path, grid, CRect(0, 0, 4, 2), [&] { ++steps; }));
    // The callback runs once per row, not once per cell. The rectangle's right and bottom edges
    // are exclusive, which gives 4 columns and 2 rows.
    EXPECT_EQ(steps, 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("5.5,0.0,0.0,0.0\r\n0.0,0.0,0.0,0.0\r\n"));
    EXPECT_FALSE(WriteCsvFile(dir.filePath("missing/grid.csv"), grid, CRect(0, 0, 4, 2), {}));
}

TEST(PeSaveRules, SplitBlocksAndTheirNames) {
    // A block holds up to 250, and a remainder opens another: 2600 / 250 = 10.4 gives 11.
    EXPECT_EQ(SplitBlocks(250), 1);
    EXPECT_EQ(SplitBlocks(251), 2);
    EXPECT_EQ(SplitBlocks(600), 3);
    EXPECT_EQ(SplitBlocks(2600), 11);
    const QString p = QStringLiteral("/d/scan.csv");
    EXPECT_EQ(SplitName(p, 0), p);
    // Block 0 keeps the name. Blocks 1 to 9 replace the extension's last character and those from
    // 10 up its last two, so it stays three characters long.
    EXPECT_EQ(SplitName(p, 1), QStringLiteral("/d/scan.cs1"));
    EXPECT_EQ(SplitName(p, 9), QStringLiteral("/d/scan.cs9"));
    EXPECT_EQ(SplitName(p, 10), QStringLiteral("/d/scan.c10"));
    EXPECT_EQ(SplitName(p, 11), QStringLiteral("/d/scan.c11"));
    EXPECT_EQ(ClampRange(CRect(-3, -1, 900, 70), 600, 50), CRect(0, 0, 600, 50));
}

TEST(PeSaveRules, TheDataBoxSkipsEmptyAndNoSignalCells) {
    CVunDIB image;
    ASSERT_TRUE(image.Create(6, 5));
    image.Fill(BYTE(cscan::kEmpty));
    EXPECT_TRUE(DataBox(image).IsRectEmpty()) << "no data: nothing to crop to";
    BYTE* bits = image.GetBitsAddress();
    // Lines are addressed by the image's own stride, since DIB lines are padded and may be longer
    // than the 6 pixels of the width.
    const int stride = image.BytesPerLine();
    bits[1 * stride + 2] = 20;
    bits[3 * stride + 4] = 30;
    bits[4 * stride + 5] = BYTE(cscan::kNoSignal);
    // Data at (2, 1) and (4, 3) gives exclusive edges 5 and 4. Had the no-signal cell at (5, 4)
    // counted, they would be 6 and 5.
    EXPECT_EQ(DataBox(image), CRect(2, 1, 5, 4));
    ASSERT_TRUE(image.Crop(DataBox(image)));
    EXPECT_EQ(image.DibWidth(), 3);
    EXPECT_EQ(image.DibPixelHeight(), 3);
    EXPECT_EQ(image.GetPixelIndex(0, 0), 20);
    EXPECT_EQ(image.GetPixelIndex(2, 2), 30);
}
