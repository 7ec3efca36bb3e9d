/*
 * Checks that a scan saved to disk can be loaded back unchanged, and that a broken save never
 * costs the old file. A file holds the settings bytes, then a peak block and an A-scan block, each
 * located by an offset in a numbered header slot. The tests fill a Scan, write it through
 * scanfile::save, and examine the result both as raw bytes and through scanfile::loadBlocks into
 * fresh stores. plainFile builds the expected bytes independently for exact comparison. The
 * durability tests fork children that fail, exit or are killed during a save, while the parent
 * inspects the path. The save-step hook lives outside Scan, so a test that sets it in the parent
 * clears it again.
 */
#include "shell/CVAXODocScanFile.h"

#include "CUTContext.h"
#include "UTFn1.h"
#include "UTFn4.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Google Test finds this printer by argument-dependent lookup, so it has to stay outside the
// anonymous namespace below.
void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so callers notice a
// missing file only through a failed comparison.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE returns from this helper only, which is why it must return void; the calling test
// records the failure but runs on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Little-endian: the loop starts at the highest byte and shifts it up, so the bytes 0B 00 00 00
// give 11. The caller must make sure that at + 3 lies inside the array.
uint32_t u32At(const QByteArray& bytes, qsizetype at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | uint8_t(bytes[at + i]);
    return v;
}

// Slot n of the header, read straight from the bytes.
uint32_t slot(const QByteArray& bytes, int n) { return u32At(bytes, CUTContext::kSlotTableOffset + 4 * n); }

// Everything that goes into one file. The stores are filled in place and stay alive after save, so
// a test can compare them with what it loads back.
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
    // Positions run through a grid of 10 by 4 inside the bounds set in the constructor: i = 25
    // gives X 5 and Y 2. From i = 40 on the positions repeat, while time and depth keep growing,
    // so readings at the same place still differ.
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
    // Each record gets its own channel, position and sample ramp, so swapped or shifted records
    // change the compared bytes. Channel and samples are cut to eight bits and wrap for large
    // counts.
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
        return scanfile::save(path, context.SaveToBytes(), peaks, ascans);
    }
};

// Every A-scan record in offset order, appended as bytes.
void appendRecords(QByteArray& out, UTFn1& ascans) {
    // Offsets start at kFirstOffset, not at zero, and each record's own size leads to the next
    // one. If Get finds no record the walk stops, and the shorter output then shows up as a
    // mismatch.
    for (DWORD off = UTFn1::kFirstOffset; off < ascans.GetFileOffset();) {
        AscanRecord* rec = ascans.Get(off);
        if (!rec)
            break;
        out.append(reinterpret_cast<const char*>(rec), qsizetype(rec->m_RecordSize));
        off += rec->m_RecordSize;
    }
}

// Every record of both stores, as bytes, for comparison.
QByteArray contentsOf(UTFn4& peaks, UTFn1& ascans) {
    QByteArray out;
    // The '|' after each row makes row membership count: peaks A and B in one row followed by an
    // empty row give "AB||", one in each row gives "A|B|". 32 is the size in bytes of one peak.
    for (int r = 0; r < int(peaks.m_NumRows); ++r)
        if (UTFn3* row = peaks.Get(r))
            out.append(reinterpret_cast<const char*>(row->Data()), row->GetNumPeaks() * 32).append('|');
    appendRecords(out, ascans);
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
    // The same 11 that Scan's constructor hands to SetupDefaults when no technique is given.
    EXPECT_EQ(u32At(bytes, 256), 11u);
    EXPECT_EQ(slot(bytes, 30), uint32_t(settingsSize)) << "the peak block follows the settings part";
    // Peaks are written first, so the A-scan offset must be the larger one and still lie inside
    // the file.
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

// A slot value of 0 means that the file has no such block. Loading such a file is no error; the
// store concerned just stays empty. With both stores empty the file is exactly the settings part.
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

    // Returns a copy of the good file with only slot n changed, stored low byte first as u32At
    // reads it. The blocks themselves stay as they were.
    auto withSlot = [&](int n, uint32_t value) {
        QByteArray b = bytes;
        for (int i = 0; i < 4; ++i)
            b[CUTContext::kSlotTableOffset + 4 * n + i] = char(value >> (8 * i));
        return b;
    };
    // The cuts follow from the block headers. The peak header takes 4 + 4 + 6 * 4 + 4 = 36 bytes,
    // so p + 40 keeps just the first row's count and none of its peaks. The A-scan header takes 16
    // bytes, so a + 30 ends 14 bytes into the first record. Cutting the peaks also removes the
    // A-scan block, yet the peak error is expected, because peaks are loaded first.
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
        // In the two A-scan cases the peak block is intact, so an empty peak store shows that a
        // later failure also discards what had been read before it.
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
        // Going over the size limit raises SIGXFSZ, which by default kills the process. Ignored,
        // it lets the write fail with an error that save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        // The settings part fits under this limit, but 200 peaks of 32 bytes already take 6400
        // bytes, so the failure falls within the blocks. The limit is set in the child and leaves
        // the parent's later save alone.
        const rlimit limit{rlim_t(before.size() + 4096), rlim_t(before.size() + 4096)};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The code is inverted: 0 means that the save failed as expected. _exit keeps the child
        // from returning into the test, where its copy of dir would delete the folder the parent
        // still uses.
        _exit(big.save(path) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reports its failure";
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.scn"});

    // The same data saves without the limit, so the failure above came from the limit and not from
    // the stores.
    ASSERT_TRUE(big.save(path));
    EXPECT_NE(readAll(path), before);
}

namespace {

// The scan file as a plain writer gives it: the settings part, each row and each record written on its
// own, and the slots patched last.
QByteArray plainFile(Scan& scan) {
    QByteArray out = scan.context.SaveToBytes();
    char b[4];
    auto put = [&](uint32_t v) {
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    // The address is taken afresh on each call, because appending to out may move its buffer.
    auto putSlot = [&](int n, uint32_t v) { qToLittleEndian(v, out.data() + CUTContext::kSlotTableOffset + 4 * n); };
    if (!scan.peaks.IsEmpty()) {
        // The size is taken before the tag is appended, so the slot points at the tag itself.
        putSlot(30, uint32_t(out.size()));
        out.append("PEAK", 4);
        put(1);
        for (float f : {scan.peaks.m_XStart, scan.peaks.m_XEnd, scan.peaks.m_XStep, scan.peaks.m_YStart,
                        scan.peaks.m_YEnd, scan.peaks.m_YStep}) {
            uint32_t bits;
            // Copies the float's bit pattern unchanged, so the bounds are compared exactly and not
            // by rounded value.
            std::memcpy(&bits, &f, 4);
            put(bits);
        }
        put(scan.peaks.m_NumRows);
        for (int r = 0; r < int(scan.peaks.m_NumRows); ++r) {
            UTFn3* row = scan.peaks.Get(r);
            put(uint32_t(row->GetNumPeaks()));
            out.append(reinterpret_cast<const char*>(row->Data()), row->GetNumPeaks() * qsizetype(sizeof(UTFn2)));
        }
    }
    if (!scan.ascans.IsEmpty()) {
        putSlot(29, uint32_t(out.size()));
        out.append("ASCN", 4);
        put(1);
        // The byte length of all records: GetFileOffset is the end position in the store's own
        // numbering, which starts at kFirstOffset.
        put(scan.ascans.GetFileOffset() - UTFn1::kFirstOffset);
        put(uint32_t(scan.ascans.GetCount()));
        appendRecords(out, scan.ascans);
    }
    return out;
}

} // namespace

TEST(ScanFile, BlockWritesAndReadsMatchThePlainFileByteForByte) {
    QTemporaryDir dir;
    // Shapes: empty stores, one tiny record, rows and records crossing the writer's and the store's
    // piece sizes, a record of the largest size, and an A-scan without samples.
    struct Shape {
        const char* name;
        int peaks;         // spread over rows of 40
        int peaksInOneRow; // beyond those, all in one row
        std::vector<std::pair<int, int>> ascans; // count, samples
    } shapes[] = {
        {"empty", 0, 0, {}},
        {"one-sample", 0, 0, {{1, 1}}},
        {"no-samples", 3, 0, {{2, 0}, {1, 7}}},
        {"many-rows", 20000, 0, {}},
        {"row-above-piece", 0, 140000, {{1, 16}}},
        {"records-across-chunks", 100, 0, {{20000, 1024}, {3, 333}}},
        {"largest-record", 0, 0, {{2, int(UTFn1::kMaxSamples)}, {5, 100}}},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        Scan scan;
        // Leaves room for all rows: 20000 peaks make 500 rows with Y up to 499, and the bound
        // becomes 502. With no spread peaks it is 2, which still covers the single long row at Y
        // 1.
        scan.peaks.m_YEnd = float(shape.peaks / 40 + 2);
        for (int i = 0; i < shape.peaks; ++i) {
            UTFn2 p{};
            p.m_ChannelID = 1;
            p.m_Flags = 0x01;
            p.m_Amplitude = uint8_t(i);
            p.m_PlateX = float(i % 40) * 0.25f;
            p.m_PlateY = float(i / 40);
            ASSERT_NE(scan.peaks.Add(p), nullptr);
        }
        for (int i = 0; i < shape.peaksInOneRow; ++i) {
            UTFn2 p{};
            p.m_ChannelID = 2;
            p.m_Time = uint16_t(i);
            p.m_PlateX = float(i) * 0.001f; // in order: each reading goes to the row's end
            p.m_PlateY = 1.0f;
            ASSERT_NE(scan.peaks.Add(p), nullptr);
        }
        int n = 0;
        for (const auto& [count, samples] : shape.ascans) {
            for (int i = 0; i < count; ++i, ++n) {
                AscanRecord* r = scan.ascans.Add(samples);
                ASSERT_NE(r, nullptr);
                r->m_ChannelID = int8_t(n % 7);
                r->m_ScanPos = float(n) * 0.5f;
                r->m_IndexPos = float(n % 3);
                // Samples between the steps stay as Add left them. That does no harm, since both
                // sides of each comparison come from the same store.
                for (int s = 0; s < samples; s += 61)
                    r->Samples()[s] = int8_t(s + n);
            }
        }
        const QString path = dir.filePath(QString::fromLatin1(shape.name) + ".scn");
        ASSERT_TRUE(scan.save(path));
        const QByteArray bytes = readAll(path);
        // Compared inside ASSERT_TRUE so that a mismatch prints two sizes rather than file
        // contents.
        ASSERT_TRUE(bytes == plainFile(scan)) << "sizes " << bytes.size() << " and " << plainFile(scan).size();

        UTFn4 peaks;
        UTFn1 ascans;
        ASSERT_EQ(scanfile::loadBlocks(path, peaks, ascans), nullptr);
        EXPECT_TRUE(contentsOf(peaks, ascans) == contentsOf(scan.peaks, scan.ascans));
        EXPECT_EQ(ascans.GetCount(), scan.ascans.GetCount());
        ASSERT_EQ(ascans.GetFileOffset(), scan.ascans.GetFileOffset());
        if (scan.ascans.GetCount() > 0) {
            EXPECT_EQ(ascans.Get(UTFn1::kFirstOffset + 1), nullptr) << "only record offsets are found";
            // A loaded store grows on where the file ended, and saves the same as the store it came from.
            ASSERT_NE(ascans.Add(9), nullptr);
            // Nothing is written into either new record, so the match below also needs Add to give
            // both stores the same bytes.
            ASSERT_NE(scan.ascans.Add(9), nullptr);
            Scan again;
            // After the swap the file is saved with scan's former settings, while plainFile uses
            // those that again was built with. Both come from SetupDefaults(11), so the two must
            // serialise alike.
            std::swap(again.context, scan.context);
            ASSERT_TRUE(scanfile::save(path, again.context.SaveToBytes(), peaks, ascans));
            EXPECT_TRUE(readAll(path) == plainFile(scan));
        }
    }
}

namespace {

// A save with a step hook, in a child process that ends at the step given (or runs through with -1).
int saveInChild(Scan& scan, const QString& path, int endAt) {
    const pid_t child = fork();
    if (child == 0) {
        scanfile::setSaveStepHook([endAt](scanfile::SaveStep s) {
            // The hook runs before its step is carried out, so ending at Rename leaves the rename
            // undone. _exit skips all destructors and cleanup, as a sudden end of the process
            // would.
            if (int(s) == endAt)
                _exit(3);
        });
        _exit(scan.save(path) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(ScanFile, SaveSyncsTheNewFileBeforeTheRenameAndTheFolderAfter) {
    QTemporaryDir dir;
    const QString path = dir.filePath("durable.scn");
    Scan scan;
    scan.addPeaks(20);
    scan.addAscans(5, 256);
    std::vector<scanfile::SaveStep> steps;
    scanfile::setSaveStepHook([&](scanfile::SaveStep s) { steps.push_back(s); });
    ASSERT_TRUE(scan.save(path));
    // The hook holds a reference to the local steps, so it must be cleared before this test
    // returns.
    scanfile::setSaveStepHook({});
    EXPECT_EQ(steps, (std::vector<scanfile::SaveStep>{scanfile::SaveStep::SyncFile, scanfile::SaveStep::Rename,
                                                      scanfile::SaveStep::SyncFolder}));

    // The calls themselves, as the kernel sees them in a real save.
    if (QStandardPaths::findExecutable("strace").isEmpty() || !QFile::exists("/proc/self/exe"))
        GTEST_SKIP() << "strace is not installed";
    const QString trace = dir.filePath("trace.txt");
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SCANFILE_SAVE_TO", path);
    // The leak checker of a sanitised build cannot run under a tracer.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0"));
    run.setProcessEnvironment(env);
    // Runs this same test program again under strace, limited to the one helper test. strace
    // passes on the exit code of the program it traces, so a failed save there shows up in
    // exitCode.
    run.start("strace", {"-f", "-o", trace, "-e", "trace=fsync,fdatasync,rename,renameat,renameat2",
                         QFile::symLinkTarget("/proc/self/exe"),
                         "--gtest_filter=ScanFile.SaveForTheTraceOfItsCalls"});
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QStringList lines = QString::fromLocal8Bit(readAll(trace)).split('\n');
    int rename = -1, syncBefore = -1, syncAfter = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& l = lines[i];
        if (l.contains(QRegularExpression(R"(\brename(at2?)?\(.*durable\.scn\.\w+", .*durable\.scn"\S*\) = 0)")))
            rename = i;
        else if (l.contains(QRegularExpression(R"(\bf(data)?sync\(\d+\) += 0)")))
            (rename < 0 ? syncBefore : syncAfter) = i;
    }
    EXPECT_GE(rename, 0) << readAll(trace).toStdString();
    EXPECT_GE(syncBefore, 0) << "the new file is synced before the rename\n" << readAll(trace).toStdString();
    EXPECT_GT(syncAfter, rename) << "the folder is synced after it\n" << readAll(trace).toStdString();
}

// Run by the test above under strace: one plain save to the path it names.
TEST(ScanFile, SaveForTheTraceOfItsCalls) {
    // The variable is set only for the traced run, so an ordinary run skips here. This test's name
    // is spelled out in the --gtest_filter above, and the two must change together.
    const char* to = std::getenv("SCANFILE_SAVE_TO");
    if (!to)
        GTEST_SKIP() << "runs under the durable-save test";
    Scan scan;
    scan.addPeaks(10);
    scan.addAscans(3, 100);
    ASSERT_TRUE(scan.save(QString::fromLocal8Bit(to)));
}

TEST(ScanFile, ASaveEndedAtAnyPointLeavesTheOldFileOrTheNewOneWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kept.scn");
    Scan old;
    old.addPeaks(4);
    ASSERT_TRUE(old.save(path));
    const QByteArray before = readAll(path);
    Scan scan;
    scan.addPeaks(3000);
    scan.addAscans(3000, 1024);
    ASSERT_TRUE(scan.save(dir.filePath("reference.scn")));
    const QByteArray after = readAll(dir.filePath("reference.scn"));
    ASSERT_NE(before, after);

    // Ended at each step: before the rename the old file stands, from it on the new one.
    const int steps[] = {int(scanfile::SaveStep::SyncFile), int(scanfile::SaveStep::Rename),
                         int(scanfile::SaveStep::SyncFolder), -1};
    for (int endAt : steps) {
        SCOPED_TRACE(endAt);
        ASSERT_TRUE(QFile::remove(path));
        writeAll(path, before);
        // Exit code 3 proves that the save reached the step; if the hook were never called, the
        // child would run through and return 0.
        EXPECT_EQ(saveInChild(scan, path, endAt), endAt < 0 ? 0 : 3);
        const QByteArray now = readAll(path);
        // Relies on the numeric order of SaveStep: SyncFile and Rename expect the old bytes,
        // SyncFolder the new ones. -1 stands for a complete save and so also expects the new
        // bytes.
        EXPECT_TRUE(now == (endAt >= 0 && endAt <= int(scanfile::SaveStep::Rename) ? before : after));
    }

    // Killed at moments spread over the save: whichever file stands is whole.
    for (int delayUs : {0, 2000, 5000, 10000, 20000, 40000}) {
        SCOPED_TRACE(delayUs);
        ASSERT_TRUE(QFile::remove(path));
        writeAll(path, before);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(scan.save(path) ? 0 : 1);
        usleep(useconds_t(delayUs));
        // The child may already have finished. Its process id stays reserved until waitpid
        // collects it, so the signal cannot reach another process.
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const QByteArray now = readAll(path);
        // Timing decides which file stands, so both are accepted, but a mixture or a shortened
        // file is not. The 3000 records of 1024 samples, about 3 MB, give the save some length for
        // the kill to land in.
        EXPECT_TRUE(now == before || now == after) << "size " << now.size();
    }
}
