// Peak grid and A-scan store: walks, point edits, and their blocks in a scan file.
#include "CUTContext.h"
#include "UTFn1.h"
#include "UTFn4.h"
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The braces zero whatever is not set below, so a peak refers to no A-scan until a test gives it
// an offset.
UTFn2 peak(int channel, float x, float y, uint8_t flags, float depth = 1.0f) {
    UTFn2 p{};
    p.m_ChannelID = int8_t(channel);
    p.m_Flags = flags;
    p.m_PlateX = x;
    p.m_PlateY = y;
    p.m_Depth = depth;
    return p;
}

UTFn4 grid() {
    UTFn4 g;
    g.m_XStart = 0.0f;
    g.m_XEnd = 10.0f;
    g.m_XStep = 1.0f;
    g.m_YStart = 0.0f;
    g.m_YEnd = 5.0f;
    g.m_YStep = 0.5f;
    return g;
}

TEST(PeakGrid, RowsSortAndWalksSkipMaskBits) {
    UTFn4 g = grid();
    EXPECT_TRUE(g.IsEmpty());
    ASSERT_TRUE(g.Add(peak(1, 3.0f, 1.0f, PEAK_HIT)));
    ASSERT_TRUE(g.Add(peak(2, 1.0f, 1.0f, PEAK_HIT | PEAK_ASCAN)));
    ASSERT_TRUE(g.Add(peak(1, 2.0f, 1.0f, PEAK_FILTERED)));
    EXPECT_EQ(g.Add(peak(1, 2.0f, -3.0f, PEAK_HIT)), nullptr); // above the grid
    // Rows exist up to the highest one used: y = 1.0 is row 2, which makes three rows. The refused
    // peak adds none.
    EXPECT_EQ(g.m_NumRows, 3u);
    UTFn3* row = g.Get(g.IndexY(1.0f));
    ASSERT_TRUE(row);
    ASSERT_EQ(row->GetNumPeaks(), 3);
    // The peaks went in at x = 3, 1 and 2, so finding them in rising order shows that Add sorts
    // within the row.
    EXPECT_EQ(row->Get(0)->m_PlateX, 1.0f);
    EXPECT_EQ(row->Get(2)->m_PlateX, 3.0f);

    std::vector<float> xs;
    // The argument names flag bits to skip, and a peak with any of them set is passed over. 0x90
    // rules out both the peak with an A-scan and the filtered one, leaving x = 3.0.
    for (UTFn2* p = row->Find(0x90); p; p = row->Next())
        xs.push_back(p->m_PlateX);
    EXPECT_EQ(xs, std::vector<float>{3.0f});
    int ones = 0;
    // A mask of 0 skips nothing, so the walk also meets channel 1's filtered peak and finds two.
    for (UTFn2* p = row->FindChannel(1, 0); p; p = row->NextChannel())
        ones += p->m_ChannelID == 1;
    EXPECT_EQ(ones, 2);
    xs.clear();
    // The range includes its lower end but not its upper one. The mask 0x80 drops the filtered
    // peak at 2.0, and the peak at 3.0, which that mask lets through, is left out by the range
    // alone.
    for (UTFn2* p = row->FindPeaksInRange(1.0f, 3.0f, 0x80); p; p = row->NextPeaksInRange())
        xs.push_back(p->m_PlateX);
    EXPECT_EQ(xs, std::vector<float>{1.0f});
    // Filtering only marks the peaks of channel 2. They stay in the row and are skipped by walks
    // with the 0x80 mask until DeleteFiltered takes them out along with the one that was added as
    // filtered.
    row->FilterChan(2);
    EXPECT_EQ(row->Find(0x80)->m_PlateX, 3.0f);
    g.DeleteFiltered();
    EXPECT_EQ(row->GetNumPeaks(), 1);
    EXPECT_EQ(g.RealX(g.IndexX(7.0f)), 7.0f);
    EXPECT_EQ(g.RealY(g.IndexY(2.5f)), 2.5f);
}

// The readings at 4.0 and 4.1 share column 4, so channel 1 has two peaks in that cell. Erasing
// thins them to one and returns it, while channel 2's peak is not touched, which leaves two in the
// cell.
TEST(PeakGrid, ErasePointKeepsOneReadingOfTheChannel) {
    UTFn4 g = grid();
    g.Add(peak(1, 4.0f, 2.0f, PEAK_HIT, 1.0f));
    g.Add(peak(1, 4.1f, 2.0f, PEAK_HIT, 2.0f));
    g.Add(peak(2, 4.0f, 2.0f, PEAK_HIT, 3.0f));
    const int col = g.IndexX(4.0f), row = g.IndexY(2.0f);
    UTFn2* kept = g.ErasePoint(col, row, 1);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->m_ChannelID, 1);
    int count = 0;
    for (UTFn2* p = g.FindPeaksAtPoint(col, row, 0); p; p = g.NextPeaksAtPoint())
        ++count;
    EXPECT_EQ(count, 2);
    // A channel with no peak in the cell and a row the grid does not hold both answer null.
    EXPECT_EQ(g.ErasePoint(col, row, 9), nullptr);
    EXPECT_EQ(g.ErasePoint(col, 99, 1), nullptr);
}

TEST(ScanFile, BlocksFollowTheSettingsAndKeepTheirReferences) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.scn"));
    CUTContext ctx;
    ctx.SetupDefaults(UT_CORR_ENC);
    UTFn4 g = grid();
    UTFn1 store;
    EXPECT_EQ(store.GetFileOffset(), UTFn1::kFirstOffset);
    std::vector<DWORD> refs;
    for (int i = 0; i < 3; ++i) {
        // The lock covers reading the offset, adding the record and filling its samples.
        // GetFileOffset tells where the next record will go, so an Add from elsewhere in between
        // would leave the peak pointing at the wrong record.
        store.Lock();
        UTFn2 p = peak(1, float(i), 1.0f, PEAK_HIT | PEAK_ASCAN);
        p.m_AscanOffset = store.GetFileOffset();
        AscanRecord* rec = store.Add(10 + i);
        ASSERT_TRUE(rec);
        rec->m_ChannelID = 1;
        rec->m_ScanPos = float(i);
        std::memset(rec->Samples(), 0x30 + i, size_t(10 + i));
        store.Unlock();
        refs.push_back(p.m_AscanOffset);
        g.Add(p);
    }
    // Offset 0 is kept free for peaks without an A-scan, so the first record must lie beyond it.
    // The Get(0) at the end relies on the same rule.
    EXPECT_GT(refs[0], 0u);
    EXPECT_EQ(store.Add(int(UTFn1::kMaxSamples) + 1), nullptr);

    ASSERT_TRUE(ctx.Save(path));
    DWORD peaksAt = 0, ascansAt = 0;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Both blocks go behind the saved settings, and their positions are noted on the way. The
        // inner scope closes the file, which flushes it, before SetFileOffset works on the same
        // path.
        ASSERT_TRUE(f.seek(f.size()));
        peaksAt = DWORD(f.pos());
        ASSERT_TRUE(g.Save(f));
        ascansAt = store.Append(f);
        ASSERT_GT(ascansAt, peaksAt);
    }
    // Slot 30 holds the position of the peak block and slot 29 that of the A-scan block. The
    // reading half below finds the blocks through these slots alone.
    ASSERT_TRUE(CUTContext::SetFileOffset(path, 30, peaksAt));
    ASSERT_TRUE(CUTContext::SetFileOffset(path, 29, ascansAt));

    CUTContext loaded;
    ASSERT_TRUE(loaded.Load(path));
    // The settings must give the same CRC after loading, although two offsets were written into
    // the file after the save.
    EXPECT_EQ(loaded.CRC(), ctx.CRC());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.seek(CUTContext::GetFileOffset(path, 30)));
    UTFn4 g2;
    ASSERT_TRUE(g2.Load(f));
    UTFn1 store2;
    ASSERT_TRUE(store2.Create(f, CUTContext::GetFileOffset(path, 29)));
    EXPECT_EQ(store2.GetCount(), 3);
    EXPECT_EQ(store2.GetFileOffset(), store.GetFileOffset());
    UTFn3* row = g2.Get(g2.IndexY(1.0f));
    ASSERT_TRUE(row);
    ASSERT_EQ(row->GetNumPeaks(), 3);
    for (int i = 0; i < 3; ++i) {
        // Peak i lies at x = i, so the sorted row has the order in which the records were added.
        // Each stored offset must still lead to its own record, known by its length of 10 + i and
        // its first sample.
        AscanRecord* rec = store2.Get(row->Get(i)->m_AscanOffset);
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->m_NumSamples, uint32_t(10 + i));
        EXPECT_EQ(rec->Samples()[0], int8_t(0x30 + i));
    }
    EXPECT_EQ(store2.Get(0), nullptr);
}

TEST(ScanFile, APeakBlockReadInPiecesLeavesTheFileJustAfterIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("peaks.bin"));
    // Rows small and large, the block longer than a piece, then bytes that are not the grid's.
    UTFn4 g = grid();
    g.m_YEnd = 3000.0f;
    g.m_YStep = 1.0f;
    // Every seventh peak goes to row 2999, about 21,400 in all, while the others spread thinly
    // over the rows below 2900. Rows 2900 to 2998 stay empty, so the block mixes a very large row
    // with small and empty ones.
    for (int i = 0; i < 150000; ++i)
        ASSERT_TRUE(g.Add(peak(1 + i % 3, float(i % 10), float(i % 7 == 0 ? 2999 : i % 2900), PEAK_HIT, float(i))));
    qint64 end = 0;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("head", 4);
        ASSERT_TRUE(g.Save(f));
        end = f.pos();
        // The filler gives a reader that fetches in large pieces something to overrun. Load must
        // still leave the position at the end of the grid's own bytes, since a caller may read on
        // from there.
        f.write(QByteArray(5 << 20, 'x'));
    }
    ASSERT_GT(end, qint64(4) << 20);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(4);
    UTFn4 loaded;
    ASSERT_TRUE(loaded.Load(f));
    EXPECT_EQ(f.pos(), end);
    ASSERT_EQ(loaded.m_NumRows, g.m_NumRows);
    for (uint32_t r = 0; r < g.m_NumRows; ++r) {
        ASSERT_EQ(loaded.Get(int(r))->GetNumPeaks(), g.Get(int(r))->GetNumPeaks()) << r;
        // An empty row may have no data to point at, so it is not handed to memcmp.
        if (g.Get(int(r))->GetNumPeaks() == 0)
            continue;
        ASSERT_EQ(std::memcmp(loaded.Get(int(r))->Data(), g.Get(int(r))->Data(),
                              size_t(g.Get(int(r))->GetNumPeaks()) * sizeof(UTFn2)),
                  0)
            << r;
    }
}

TEST(ScanFile, DamagedBlocksAreRefusedAndChangeNothing) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("blocks.bin"));
    UTFn4 g = grid();
    g.Add(peak(1, 1.0f, 1.0f, PEAK_HIT));
    UTFn1 store;
    store.Add(50);
    QByteArray bytes;
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pad!", 4);
        ASSERT_TRUE(g.Save(f));
        ASSERT_NE(store.Append(f), 0u);
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    // The tag marks the start of the A-scan block and so the end of the peak block. The cuts are
    // placed around it: three shorten the peaks, the last of them by one byte, and two shorten
    // only the A-scans.
    const qsizetype ascansAt = bytes.indexOf("ASCN");
    ASSERT_GT(ascansAt, 4);
    for (qsizetype cut : {qsizetype(10), qsizetype(40), ascansAt - 1, ascansAt + 10, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.left(cut));
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        UTFn4 target = grid();
        target.Add(peak(3, 2.0f, 2.0f, PEAK_HIT));
        f.seek(4);
        // Only these cuts damage the peak block. With the later ones the grid is whole and would
        // load, replacing the peak that the check expects to remain.
        if (cut < ascansAt) {
            EXPECT_FALSE(target.Load(f));
            EXPECT_EQ(target.Get(target.IndexY(2.0f))->GetNumPeaks(), 1);
        }
        UTFn1 kept;
        kept.Add(7);
        // Each cut loses part of the A-scan block, or all of it when the offset lies past the end
        // of the file, so Create has to fail and keep the one record already there.
        EXPECT_FALSE(kept.Create(f, DWORD(ascansAt)));
        EXPECT_EQ(kept.GetCount(), 1);
    }
    // A row count far beyond the file is refused before anything is allocated.
    QByteArray huge = bytes;
    // The row count stands 32 bytes into the grid block, which itself begins after the four pad
    // bytes.
    qToLittleEndian<uint32_t>(0xFFFFFF00u, huge.data() + 4 + 32);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(huge);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(4);
    UTFn4 target;
    EXPECT_FALSE(target.Load(f));
}

} // namespace
