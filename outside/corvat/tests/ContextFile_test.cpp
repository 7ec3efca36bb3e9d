// Settings file: round trips of every technique, header bytes, self-delimiting settings part,
// damaged files refused with the context unchanged.
#include "CUTContext.h"
#include "UTSettingsIO.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A context of a technique with every part filled: TOFD samples in every channel, a DAC curve,
// markers, the display block, report texts and changed scalars.
CUTContext populated(int technique) {
    CUTContext ctx;
    ctx.SetupDefaults(technique);
    // The seed differs by technique and runs on across channels, so the sample patterns vary
    // between them. For technique 0 the first channel starts with 1, 33, 65.
    int seed = technique * 7 + 1;
    for (UTFn7& ch : ctx.Channels()) {
        ch.m_Gain += 0.5f * float(ch.m_ID);
        ch.AddGate(2)->m_Start = 3.25f;
        CUTTofd* t = ch.CreateTofdInfo();
        t->m_ProcessFlags = TOFD_STRAIGHT | TOFD_REVERSE;
        // The A-scan count follows the channel number: channel 1 gets 5 + 1 = 6, which the
        // round-trip test checks.
        EXPECT_TRUE(t->AllocSamples(5 + ch.m_ID, 33));
        for (int64_t i = 0; i < t->GetSampleBytes(); ++i)
            t->m_pData[i] = int8_t((i * 31 + seed++) & 0xFF);
    }
    CUTDACCurve curve(3);
    const CUTDACPoint pts[] = {{1.0f, 2.0f}, {5.0f, 8.5f}, {9.0f, 12.0f}};
    curve.SetDACPoints(3, pts);
    ctx.SetDACCurveInfo(curve);
    CUTMarker m;
    m.SetShape(2);
    // \xE9 is a Latin-1 letter outside ASCII, which shows that text survives the one-byte encoding
    // used in the file.
    m.SetComment(QStringLiteral("weld \xE9toile"));
    m.SetPixX(4.5f);
    // Index -1 adds a marker; the round-trip test reads it back at index 0.
    ctx.SetMarkerEntry(-1, m);
    ctx.SetAnalysisInfo(CUTContext::kAnalysisPeDisplay, QByteArray(CUTContext::kPeDisplaySize, '\x5A'));
    // Position 80 appears in the listing as Report.Text20, which the CRC test looks for.
    ctx.GetReport()->SetTextAt(80, QStringLiteral("R-%1").arg(technique));
    ctx.GetReport()->SetText(UTFn16::kPlaceDate, QStringLiteral("2024-01-02"));
    ctx.GetSystemInfo()->SetShearVel(3100.0f);
    ctx.GetManip()->GetAxis(0)->SetName(QStringLiteral("X drive"));
    // A negative step shows that the sign is kept.
    ctx.GetScanInfo()->GetAxis(1)->SetStepSize(-2.0f);
    ctx.GetCaps()->Record().NumGates = 7;
    return ctx;
}

// Every field by name, so that two contexts compare field by field.
QString listing(const CUTContext& ctx) {
    QString s;
    corvat::DumpContext(ctx, s);
    return s;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, so callers that
    // need content must check the size.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Each test gets its own fixture object and so its own temporary folder, which is removed
// afterwards. Tests can reuse file names without meeting each other's files.
class ContextFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(ContextFile, EveryTechniqueRoundTripsWithSamples) {
    for (int technique = 0; technique < kUTNumTechniques; ++technique) {
        SCOPED_TRACE(technique);
        const CUTContext original = populated(technique);
        ASSERT_TRUE(original.Save(path("round.set")));
        CUTContext loaded;
        ASSERT_TRUE(loaded.Load(path("round.set")));
        // The checksum tells that something differs; the listing below shows which field it is.
        EXPECT_EQ(loaded.CRC(), original.CRC());
        EXPECT_EQ(listing(loaded), listing(original));
        EXPECT_EQ(loaded.GetTechnique(), technique);
        const UTFn7* ch = loaded.GetChannel(loaded.GetChannelID(0));
        ASSERT_TRUE(ch && ch->GetTofdInfo() && ch->GetTofdInfo()->m_pData);
        EXPECT_EQ(ch->GetTofdInfo()->m_NumAscans, 6);
        // A gate refers back to its channel. After loading, that pointer must lead to the channel
        // inside this context, not to one that was moved or copied while reading.
        EXPECT_EQ(ch->GetGate(2)->GetChannel(), ch);
        const QByteArray* block = loaded.GetAnalysisInfo(CUTContext::kAnalysisPeDisplay);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->size(), CUTContext::kPeDisplaySize);
        EXPECT_EQ(loaded.GetMarkerEntry(0)->GetComment(), QStringLiteral("weld \xE9toile"));
    }
}

TEST_F(ContextFile, CrcCoversSamplesAndSettings) {
    CUTContext ctx = populated(UT_TOFD);
    const DWORD before = ctx.CRC();
    UTFn7* ch = ctx.GetChannel(1);
    // Flipping one bit must change the CRC, and flipping it back must restore it, so the CRC
    // depends on content alone and not on earlier calls.
    ch->GetTofdInfo()->m_pData[17] ^= 1;
    EXPECT_NE(ctx.CRC(), before);
    ch->GetTofdInfo()->m_pData[17] ^= 1;
    EXPECT_EQ(ctx.CRC(), before);
    ch->GetGate(1)->SetThreshold(ch->GetGate(1)->GetThreshold() + 1);
    EXPECT_NE(ctx.CRC(), before);
    // Every listed line ends in a line feed, one setting each.
    const QString text = listing(ctx);
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    EXPECT_TRUE(text.contains(QStringLiteral("Channel1.Gate1.Threshold = ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Report.Text20 = \"R-0\"")));
}

TEST_F(ContextFile, HeaderAndSlotsMatchIndependentLayout) {
    const CUTContext ctx = populated(UT_CORR_POLAR);
    const QString file = path("scan.scn");
    ASSERT_TRUE(ctx.Save(file));
    // A freshly saved file has zero in its block slots.
    EXPECT_EQ(CUTContext::GetFileOffset(file, CUTContext::kSlotPeaks), 0u);
    EXPECT_EQ(CUTContext::GetFileOffset(file, CUTContext::kSlotAscans), 0u);
    // The slots are written into the saved file in place. The two values differ in every byte, so
    // a wrong byte order or swapped slots would show.
    ASSERT_TRUE(CUTContext::SetFileOffset(file, 30, 0x12345678u));
    ASSERT_TRUE(CUTContext::SetFileOffset(file, 29, 0x00ABCDEFu));
    EXPECT_EQ(CUTContext::GetFileOffset(file, 30), 0x12345678u);
    EXPECT_EQ(CUTContext::GetFileOffset(file, 29), 0x00ABCDEFu);
    // There are 32 slots, 0 to 31, so 32 is the first number refused.
    EXPECT_FALSE(CUTContext::SetFileOffset(file, 32, 1));
    EXPECT_FALSE(CUTContext::SetFileOffset(path("missing.scn"), 30, 1));

    // The expected header, built from the file's body alone by a separate script.
    const QString script = path("header.py");
    // The script takes the body length from offset 16 and computes the CRC itself over the bytes
    // from 380 on. It packs len(body), not the number it read, so a length running past the file
    // shows as a difference. The slots start at 128 and take 32 * 4 bytes, which puts the
    // technique at offset 256; the rest up to 380 is zero.
    writeAll(script, QByteArray(R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
body_len = struct.unpack_from('<I', data, 16)[0]
body = data[380:380 + body_len]
slots = [0] * 32
slots[29] = 0x00ABCDEF
slots[30] = 0x12345678
head = struct.pack('<5s3xIIII', b'Va-xo', 380, 1, len(body), zlib.crc32(body))
head += bytes(128 - len(head))
head += struct.pack('<32I', *slots)
head += struct.pack('<I', int(sys.argv[2]))
head += bytes(380 - len(head))
open(sys.argv[3], 'wb').write(head)
)"));
    QProcess py;
    // This test needs python3 on the search path; without it the process does not start and the
    // wait below fails.
    py.start(QStringLiteral("python3"),
             {script, file, QString::number(UT_CORR_POLAR), path("expected.bin")});
    ASSERT_TRUE(py.waitForFinished(60000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QByteArray expected = readAll(path("expected.bin"));
    const QByteArray actual = readAll(file);
    // Checked first, because a missing output file would read as empty.
    ASSERT_EQ(expected.size(), 380);
    // Hex text keeps a failed comparison readable, as most header bytes are not printable.
    EXPECT_EQ(actual.left(380).toHex().toStdString(), expected.toHex().toStdString());
    // The slots do not disturb loading.
    CUTContext loaded;
    EXPECT_TRUE(loaded.Load(file));
    EXPECT_EQ(loaded.CRC(), ctx.CRC());
}

TEST_F(ContextFile, SettingsPartFollowedByOtherBytesLoadsExactly) {
    const CUTContext ctx = populated(UT_LINE_SCAN);
    QByteArray bytes = ctx.SaveToBytes();
    const qsizetype partSize = bytes.size();
    // The explicit length of 24 leaves out the literal's terminating zero.
    bytes.append("PEAKtrailing block bytes", 24);
    CUTContext fromBytes;
    qsizetype used = 0;
    ASSERT_TRUE(fromBytes.LoadFromBytes(bytes, &used));
    // The count covers the settings part only, so a caller knows where the next block starts.
    EXPECT_EQ(used, partSize);
    EXPECT_EQ(fromBytes.CRC(), ctx.CRC());

    writeAll(path("with-blocks.scn"), bytes);
    QFile f(path("with-blocks.scn"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    CUTContext fromFile;
    ASSERT_TRUE(fromFile.Load(f));
    // Loading from an open file must stop right behind the settings part, because the caller reads
    // the following block from that position.
    EXPECT_EQ(f.pos(), partSize);
    EXPECT_EQ(f.read(4), QByteArray("PEAK"));
    EXPECT_EQ(fromFile.CRC(), ctx.CRC());
}

TEST_F(ContextFile, DamagedFilesAreRefusedAndChangeNothing) {
    const QByteArray good = populated(UT_TOFD_MULTI).SaveToBytes();
    // The target has another technique than the damaged file, so even a partly applied load would
    // alter its CRC or listing.
    CUTContext target = populated(UT_PULSE_ECHO);
    const DWORD crc = target.CRC();
    const QString listed = listing(target);

    // Truncated anywhere: header, chunk boundaries, samples, the end chunk.
    for (qsizetype cut : {qsizetype(0), qsizetype(4), qsizetype(379), qsizetype(380), qsizetype(381),
                          good.size() / 3, good.size() / 2, good.size() - 9, good.size() - 1}) {
        SCOPED_TRACE(cut);
        writeAll(path("cut.set"), good.left(cut));
        EXPECT_FALSE(target.Load(path("cut.set")));
        EXPECT_EQ(target.CRC(), crc);
    }
    // One byte changed anywhere in the header fields or the body.
    for (qsizetype at : {qsizetype(0), qsizetype(4), qsizetype(8), qsizetype(16), qsizetype(20),
                         qsizetype(390), good.size() / 2, good.size() - 3}) {
        SCOPED_TRACE(at);
        // Each round starts from a new copy, so exactly one byte is wrong at a time.
        QByteArray bad = good;
        bad[at] = char(bad[at] ^ 0x40);
        writeAll(path("bad.set"), bad);
        EXPECT_FALSE(target.Load(path("bad.set")));
        EXPECT_EQ(target.CRC(), crc);
    }
    // A body length beyond the file.
    QByteArray longer = good;
    // Byte 19 is the highest byte of the little-endian length at 16, so the claimed body is at
    // least 0x7F000000 bytes, about 2 GB.
    longer[19] = char(0x7F);
    writeAll(path("long.set"), longer);
    EXPECT_FALSE(target.Load(path("long.set")));
    EXPECT_FALSE(target.Load(path("missing.set")));
    EXPECT_EQ(listing(target), listed);
}

TEST_F(ContextFile, CountsThatDisagreeWithTheirBytesAreRefused) {
    // A TOFD record claiming more A-scans than its samples hold, with a correct body checksum.
    QByteArray bytes = populated(UT_TOFD).SaveToBytes();
    // Finds the first NumAscans field in the raw bytes; the patch below relies on the field layout
    // that UTWriter writes.
    const qsizetype field = bytes.indexOf("NumAscans");
    ASSERT_GT(field, 0);
    const qsizetype value = field + 9 + 1 + 4; // name, type, length
    qToLittleEndian<int32_t>(1 << 30, bytes.data() + value);
    const uint32_t crc32Body =
        uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 380), uInt(bytes.size() - 380)));
    // The body CRC must match the patched bytes. Otherwise the load would already stop at the
    // checksum and the count would go untested.
    qToLittleEndian(crc32Body, bytes.data() + 20);
    CUTContext target;
    const DWORD crc = target.CRC();
    EXPECT_FALSE(target.LoadFromBytes(bytes));
    EXPECT_EQ(target.CRC(), crc);
    // The untouched bytes load.
    EXPECT_TRUE(target.LoadFromBytes(populated(UT_TOFD).SaveToBytes()));
    // The channel limit holds on insertion too.
    CUTContext many;
    // One channel plus 261 passes the limit of 256. The insertion is refused as a whole, so the
    // count stays at 1.
    EXPECT_FALSE(many.InsertChannel(1, kUTMaxChannels + 5));
    EXPECT_EQ(many.GetNumChannels(), 1);
}

TEST_F(ContextFile, SaveKeepsTheOldFileWhenItCannotWrite) {
    const CUTContext ctx = populated(UT_TOFD);
    ASSERT_TRUE(ctx.Save(path("keep.set")));
    const QByteArray before = readAll(path("keep.set"));
    // Save does not create the missing folder, so it reports failure.
    EXPECT_FALSE(ctx.Save(path("no-such-folder/keep.set")));
    EXPECT_EQ(readAll(path("keep.set")), before);
}

} // namespace

// Filter counts in a file's capabilities are bounded by their lists, the rectifier count keeping its
// sign: rounding a file with every channel and a count of 2^31 - 1 takes no time at all.
TEST_F(ContextFile, CapabilityFilterCountsAreBoundedByTheirLists) {
    // A stored count is cut to kCapsFreqs in magnitude and keeps its sign. INT32_MIN is listed
    // because its magnitude does not fit in 32 bits, so simply negating it would overflow.
    const struct {
        int32_t stored;
        int numRect;
    } cases[] = {{INT32_MAX, kCapsFreqs},        {kCapsFreqs + 1, kCapsFreqs}, {4, 4}, {-1, -1}, {-5, -5},
                 {-kCapsFreqs - 1, -kCapsFreqs}, {INT32_MIN, -kCapsFreqs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        CUTContext ctx;
        ctx.SetupDefaults(UT_PULSE_ECHO);
        // With n channels present this adds 256 - 1 - n, giving 255 whatever the technique starts
        // with.
        ASSERT_TRUE(ctx.InsertChannel(ctx.GetNumChannels() + 1, kUTMaxChannels - 1 - ctx.GetNumChannels()));
        // Writing to the record directly puts the unbounded counts into the file; the getters are
        // checked after loading.
        UTCAPS& record = ctx.GetCaps()->Record();
        record.NumRect = c.stored;
        record.NumHighPass = c.stored;
        record.NumLowPass = c.stored;
        record.NumDigFreq = c.stored;
        // Entry i holds i + 1, so the last frequency in use equals the count itself.
        for (int i = 0; i < kCapsFreqs; ++i)
            record.RectFreq[i] = float(i + 1);
        for (UTFn7& ch : ctx.Channels())
            ch.m_RectFreq = 100.0f;
        ASSERT_TRUE(ctx.Save(path("counts.set")));
        CUTContext loaded;
        ASSERT_TRUE(loaded.Load(path("counts.set")));
        // A copy, so that rounding the context does not work from capabilities it owns itself.
        const CUTCaps fromFile = *loaded.GetCaps();
        EXPECT_EQ(fromFile.GetNumRect(), c.numRect);
        EXPECT_LE(fromFile.GetNumHighPass(), kCapsFreqs);
        EXPECT_LE(fromFile.GetNumLowPass(), kCapsFreqs);
        EXPECT_LE(fromFile.GetNumDigFreq(), kCapsFreqs);
        // For a count of -5 this reads index 4, which holds 5. The bounded count also keeps
        // std::abs within range.
        EXPECT_EQ(fromFile.GetRectFreq(std::abs(c.numRect) - 1, 0), float(std::abs(c.numRect)));
        // An index just past the list gives 0 instead of reading beyond it.
        EXPECT_EQ(fromFile.GetRectFreq(kCapsFreqs, 0), 0.0f);
        ASSERT_TRUE(loaded.RoundToHardwareValue(&fromFile));
        // A positive count rounds to the nearest listed frequency; a smoothing list leaves it alone.
        const float expected = c.numRect > 0 ? float(c.numRect) : 100.0f;
        EXPECT_EQ(loaded.GetChannel(loaded.GetChannelID(0))->GetRectFreq(), expected);
    }
}

TEST_F(ContextFile, ColourTablesTakeTheTypesOfTheirRoleAndAnOldLargeTableStillReads) {
    // Tables as an earlier set-up stored them: their old types, the depth table of 40 entries.
    CUTContext old;
    old.GetDepthColourTable()->SetKind(1);
    old.GetAmpColourTable()->SetKind(0);
    old.GetTypeColourTable()->SetKind(0);
    // Resizing the vectors directly gets round the limit of 32 that SetNumEntries applies to depth
    // tables. Both must grow to the same length, since a colour and its value share an index.
    old.GetDepthColourTable()->m_Colours.resize(40, RGB(1, 2, 3));
    old.GetDepthColourTable()->m_Values.resize(40, 99.0f);
    ASSERT_TRUE(old.Save(path("old.set")));
    CUTContext loaded;
    ASSERT_TRUE(loaded.Load(path("old.set")));
    EXPECT_EQ(loaded.GetDepthColourTable()->GetKind(), UTFn9::kDepthKind);
    EXPECT_EQ(loaded.GetAmpColourTable()->GetKind(), UTFn9::kAmpKind);
    EXPECT_EQ(loaded.GetTypeColourTable()->GetKind(), UTFn9::kTypeKind);
    ASSERT_EQ(loaded.GetDepthColourTable()->GetNumEntries(), 40);
    // Index 39 is the last entry added by the resize, so its colour shows that the table was not
    // cut to 32 on loading.
    EXPECT_EQ(loaded.GetDepthColourTable()->GetColorRef(39), RGB(1, 2, 3));

    // Depth and amplitude tables hold at most 32 entries from now on; other tables keep their limit.
    struct Case {
        int kind, n;
        bool ok;
    } cases[] = {{UTFn9::kDepthKind, 32, true}, {UTFn9::kDepthKind, 33, false}, {UTFn9::kAmpKind, 40, false},
                 {0, 128, true},                 {UTFn9::kTypeKind, 128, true}, {0, 257, false}};
    for (const Case& c : cases) {
        UTFn9 t;
        // The kind comes first because the limit on entries depends on it.
        t.SetKind(c.kind);
        EXPECT_EQ(t.SetNumEntries(c.n) != FALSE, c.ok) << c.kind << "/" << c.n;
    }
    // A fresh set-up's depth colours reach the deepest gate end.
    for (int technique : {1, 3, 10, 13}) {
        CUTContext fresh;
        fresh.SetupDefaults(technique);
        const UTFn9* depth = fresh.GetDepthColourTable();
        // The last entry must reach the largest gate end; otherwise the deepest readings would lie
        // beyond the table.
        EXPECT_GE(depth->GetValue(depth->GetNumEntries() - 1), fresh.GetMaximumPeakGateEnd(FALSE)) << technique;
        EXPECT_EQ(depth->GetKind(), UTFn9::kDepthKind) << technique;
    }
}
