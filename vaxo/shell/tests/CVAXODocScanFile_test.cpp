#include "shell/CVAXODocScanFile.h"

#include "CUTContext.h"
#include "UTFn1.h"
#include "UTFn4.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

uint32_t u32At(const QByteArray& bytes, qsizetype at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(bytes[at + i]);
    return v;
}

// Slot n of the header, read straight from the bytes.
uint32_t slot(const QByteArray& bytes, int n) { return u32At(bytes, CUTContext::kSlotTableOffset + 4 * n); }

struct Scan {
    CUTContext context;
    UTFn4 peaks;
    UTFn1 ascans;

    explicit Scan(int technique = 11) {
        context.SetupDefaults(technique);
        peaks.m_XStart = 0.0f;
        peaks.m_XEnd = 10.0f;
        peaks.m_YStart = 0.0f;
        peaks.m_YEnd = 4.0f;
    }
    void addPeaks(int n) {
        for (int i = 0; i < n; ++i) {
            UTFn2 p{};
            p.m_ChannelID = int8_t(1 + i % 2);
            p.m_Flags = 0x01;
            p.m_Amplitude = uint8_t(i % 100);
            p.m_Time = uint16_t(100 + i);
            p.m_PlateX = float(i % 10);
            p.m_PlateY = float(i / 10 % 4);
            p.m_Depth = 1.5f + float(i);
            ASSERT_NE(peaks.Add(p), nullptr);
        }
    }
    void addAscans(int n, int samples) {
        for (int i = 0; i < n; ++i) {
            AscanRecord* r = ascans.Add(samples);
            ASSERT_NE(r, nullptr);
            r->m_ChannelID = int8_t(i + 1);
            r->m_ScanPos = float(i);
            for (int s = 0; s < samples; ++s)
                r->Samples()[s] = int8_t(s - i);
        }
    }
    BOOL save(const QString& path) {
        return scanfile::save(path, [this](const QString& p) { return context.Save(p); }, peaks, ascans);
    }
};

// Every record of both stores, as bytes, for comparison.
QByteArray contentsOf(UTFn4& peaks, UTFn1& ascans) {
    QByteArray out;
    for (int r = 0; r < int(peaks.m_NumRows); ++r)
        if (UTFn3* row = peaks.Get(r))
            out.append(reinterpret_cast<const char*>(row->Data()), row->GetNumPeaks() * 32).append('|');
    for (DWORD off = UTFn1::kFirstOffset; off < ascans.GetFileOffset();) {
        AscanRecord* rec = ascans.Get(off);
        if (!rec)
            break;
        out.append(reinterpret_cast<const char*>(rec), qsizetype(rec->m_RecordSize));
        off += rec->m_RecordSize;
    }
    return out;
}

} // namespace

TEST(ScanFile, RoundTripWithPeaksAndAscans) {
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.scn");
    Scan scan;
    scan.addPeaks(25);
    scan.addAscans(3, 64);
    ASSERT_TRUE(scan.save(path));

    const QByteArray bytes = readAll(path);
    const qsizetype settingsSize = scan.context.SaveToBytes().size();
    EXPECT_EQ(bytes.left(5), "Va-xo");
    EXPECT_EQ(u32At(bytes, 256), 11u);
    EXPECT_EQ(slot(bytes, 30), uint32_t(settingsSize)) << "the peak block follows the settings part";
    EXPECT_GT(slot(bytes, 29), slot(bytes, 30));
    EXPECT_LT(slot(bytes, 29), uint32_t(bytes.size()));
    EXPECT_EQ(CUTContext::GetFileOffset(path, 30), slot(bytes, 30));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"scan.scn"}) << "no temporary left";

    UTFn4 peaks;
    UTFn1 ascans;
    EXPECT_EQ(scanfile::loadBlocks(path, peaks, ascans), nullptr);
    EXPECT_EQ(contentsOf(peaks, ascans), contentsOf(scan.peaks, scan.ascans));
    EXPECT_EQ(ascans.GetCount(), 3);
    EXPECT_EQ(peaks.m_XEnd, 10.0f);
    CUTContext context;
    ASSERT_TRUE(context.Load(path)) << "the settings part reads back";
    EXPECT_EQ(context.CRC(), scan.context.CRC());
}

TEST(ScanFile, OnlyStoresThatHoldDataGetABlock) {
    QTemporaryDir dir;
    struct Case {
        int peaks, ascans;
        bool slot30, slot29;
    } cases[] = {{0, 0, false, false}, {0, 2, false, true}, {5, 0, true, false}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString("s%1%2.scn").arg(c.peaks).arg(c.ascans));
        Scan scan;
        scan.addPeaks(c.peaks);
        scan.addAscans(c.ascans, 16);
        ASSERT_TRUE(scan.save(path));
        const QByteArray bytes = readAll(path);
        EXPECT_EQ(slot(bytes, 30) != 0, c.slot30);
        EXPECT_EQ(slot(bytes, 29) != 0, c.slot29);
        if (!c.peaks && !c.ascans) {
            EXPECT_EQ(bytes.size(), scan.context.SaveToBytes().size());
        }
        UTFn4 peaks;
        UTFn1 ascans;
        EXPECT_EQ(scanfile::loadBlocks(path, peaks, ascans), nullptr);
        EXPECT_EQ(peaks.IsEmpty(), c.peaks == 0);
        EXPECT_EQ(ascans.GetCount(), c.ascans);
    }
}

TEST(ScanFile, DamagedBlocksAreRefusedAndNothingStaysHalfLoaded) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.scn");
    Scan scan;
    scan.addPeaks(30);
    scan.addAscans(4, 100);
    ASSERT_TRUE(scan.save(good));
    const QByteArray bytes = readAll(good);
    const uint32_t p = slot(bytes, 30);
    const uint32_t a = slot(bytes, 29);

    auto withSlot = [&](int n, uint32_t value) {
        QByteArray b = bytes;
        for (int i = 0; i < 4; ++i)
            b[CUTContext::kSlotTableOffset + 4 * n + i] = char(value >> (8 * i));
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    } cases[] = {
        {"ascans-cut", bytes.left(a + 30), "Ascan data extraction error"},
        {"peaks-cut", bytes.left(p + 40), "Peak data error"},
        {"peak-slot-past-end", withSlot(30, uint32_t(bytes.size()) + 100), "Peak data seek error"},
        {"ascan-slot-inside-peaks", withSlot(29, p + 8), "Ascan data extraction error"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".scn");
        writeAll(path, c.bytes);
        UTFn4 peaks;
        UTFn1 ascans;
        const char* error = scanfile::loadBlocks(path, peaks, ascans);
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_STREQ(error, c.error) << c.name;
        EXPECT_TRUE(peaks.IsEmpty()) << c.name;
        EXPECT_TRUE(ascans.IsEmpty()) << c.name;
    }
    UTFn4 peaks;
    UTFn1 ascans;
    EXPECT_STREQ(scanfile::loadBlocks(dir.filePath("missing.scn"), peaks, ascans), "Error opening file");
}

TEST(ScanFile, AFailedSaveLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("old.scn");
    {
        Scan old;
        old.addPeaks(3);
        ASSERT_TRUE(old.save(path));
    }
    const QByteArray before = readAll(path);

    Scan big;
    big.addPeaks(200);
    big.addAscans(50, 4096);
    EXPECT_FALSE(big.save(dir.filePath("no/such/folder/x.scn")));
    EXPECT_FALSE(big.save(dir.path())) << "a folder is no target";

    // A write that fails part-way: the file-size limit stops the blocks (root is not exempt from it).
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(before.size() + 4096), rlim_t(before.size() + 4096)};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(big.save(path) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reports its failure";
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.scn"});

    ASSERT_TRUE(big.save(path));
    EXPECT_NE(readAll(path), before);
}
