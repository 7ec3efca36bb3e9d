// The palette file and the colour pages' rules: the bytes a save writes against an independent writer,
// what a load accepts and refuses, the legacy palette and its conversion, the falling-value check, and
// the TOFD page's amplitudes and indexes.
#include "setora/pages/CCfgColourRules.h"
#include "setora/pages/CCfgTofdColourRules.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ColourRules;

namespace {

// The values are multiples of 2.5 (2.5, 5, 7.5 and so on), which a float holds exactly, so
// equality checks on them need no tolerance. They always rise, and each of the first 26 entries
// has its own red level, so a swapped or shifted entry shows up in a comparison.
UTFn9 sample(int kind, int n) {
    UTFn9 p;
    p.SetKind(kind);
    p.SetNumEntries(n);
    for (int i = 0; i < n; ++i) {
        p.SetColorRef(i, RGB(10 * i, 255 - 5 * i, 3 * i + 1));
        p.SetValue(i, 2.5f * float(i + 1));
    }
    return p;
}

class PaletteFile : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PaletteFile, TheSavedFileIsByteEqualToAnIndependentWriter) {
    const UTFn9 p = sample(UTFn9::kDepthKind, 5);
    ASSERT_TRUE(writePalette(path("ours.pal"), p));
    QStringList colours, values;
    for (int i = 0; i < p.GetNumEntries(); ++i) {
        const COLORREF c = p.GetColorRef(i);
        colours << QStringLiteral("(%1,%2,%3)").arg(GetRValue(c)).arg(GetGValue(c)).arg(GetBValue(c));
        // Nine significant digits are enough to bring any float back to the same bits, so the
        // script packs the very value the palette holds.
        values << QString::number(double(p.GetValue(i)), 'g', 9);
    }
    // The signature is 16 bytes and 16 zeros follow it, then a zero byte, the kind and a two-byte
    // count, which makes a 36-byte header. The '<' in each format means little-endian without
    // padding. Doubled backslashes reach Python as escapes inside its byte strings, while the
    // single ones end the script's own lines.
    const QString script = QStringLiteral(
                               "import struct, sys\n"
                               "cols=[%1]\nvals=[%2]\n"
                               "b=b'Va-xo Palette\\n\\r\\x1a'+b'\\0'*16+struct.pack('<BBH',0,%3,len(cols))\n"
                               "b+=b''.join(struct.pack('<BBB',*c) for c in cols)\n"
                               "b+=b''.join(struct.pack('<f',v) for v in vals)\n"
                               "open(sys.argv[1],'wb').write(b)\n")
                               .arg(colours.join(','), values.join(','))
                               .arg(UTFn9::kDepthKind);
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path("theirs.pal")});
    ASSERT_TRUE(py.waitForFinished(30000));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QFile ours(path("ours.pal")), theirs(path("theirs.pal"));
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly));
    const QByteArray a = ours.readAll(), b = theirs.readAll();
    // Each entry takes three colour bytes and a four-byte float, so five entries give 36 + 35 = 71
    // bytes.
    EXPECT_EQ(a.size(), 36 + 7 * 5);
    EXPECT_EQ(a, b);

    // Read back whole, and saved over an existing file without leaving anything beside it.
    UTFn9 back;
    // The kind is set before reading because a load leaves the table's own kind in place rather
    // than taking the file's.
    back.SetKind(UTFn9::kDepthKind);
    ASSERT_TRUE(readPalette(path("ours.pal"), back));
    EXPECT_EQ(back.Compare(p), 0);
    ASSERT_TRUE(writePalette(path("ours.pal"), sample(UTFn9::kDepthKind, 2)));
    // Only ours.pal and theirs.pal may be listed; a leftover from the second save would make it
    // three.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    EXPECT_FALSE(writePalette(path("no/such/folder/x.pal"), p));
}

TEST_F(PaletteFile, TheSignatureAndTypeDecideWhatLoads) {
    const QByteArray good = paletteBytes(sample(0, 3));
    struct Case {
        const char* what;
        QByteArray bytes;
        int targetKind;
        bool loads;
    };
    // Each variant differs from a loadable file in one respect, so a refusal can be put down to
    // that respect alone.
    QByteArray tail = good, zeroByte = good, kind2 = paletteBytes(sample(UTFn9::kDepthKind, 3)),
               kind3 = paletteBytes(sample(UTFn9::kAmpKind, 3));
    // Byte 16 closes the signature and has to be zero. The bytes after it, up to the kind and
    // count at 32, don't decide anything.
    for (int i = 17; i < 32; ++i)
        tail[i] = char(0x55);
    zeroByte[16] = 'x';
    QByteArray longCount = good, over32 = paletteBytes(sample(0, 40));
    // Offset 34 is the low byte of the count, so 3 becomes 200. That would need 36 + 7 * 200 =
    // 1436 bytes, and the file has 57.
    longCount[34] = char(200);
    const QByteArray shortFile = good.left(good.size() - 1);
    for (const Case& c : {
             Case{"bytes 17 to 31 changed", tail, UTFn9::kDepthKind, true},
             Case{"byte 16 not zero", zeroByte, 0, false},
             Case{"file of type 0 into type 2", good, UTFn9::kDepthKind, true},
             Case{"same type", kind2, UTFn9::kDepthKind, true},
             Case{"other type into type 2", kind3, UTFn9::kDepthKind, false},
             Case{"any type into type 0", kind3, 0, true},
             Case{"a count beyond the file", longCount, 0, false},
             Case{"short by one byte", shortFile, 0, false},
             Case{"40 entries into a depth table", over32, UTFn9::kDepthKind, false},
             Case{"40 entries into type 0", over32, 0, true},
             Case{"empty", QByteArray(), 0, false},
         }) {
        // The target starts with two entries and an offset of its own, so a refused load that had
        // already changed part of it would fail the comparison with the copy below.
        UTFn9 target = sample(c.targetKind, 2);
        target.SetPaletteOffset(10);
        const UTFn9 before = target;
        EXPECT_EQ(parsePalette(c.bytes, target), c.loads) << c.what;
        if (c.loads) {
            // The table keeps its own type and offset.
            EXPECT_EQ(target.GetKind(), c.targetKind) << c.what;
            EXPECT_EQ(target.GetPaletteOffset(), 10) << c.what;
        } else {
            EXPECT_EQ(target.Compare(before), 0) << c.what;
        }
    }
    UTFn9 none;
    EXPECT_FALSE(readPalette(path("missing.pal"), none));
}

TEST_F(PaletteFile, TheLegacyFileLoadsAsColoursAndConvertsReversed) {
    // 128 entries of three bytes, with no header and no values. Components run from 0 to 63 and
    // are multiplied by four on loading: 63 becomes 252 and 20 becomes 80.
    QByteArray legacy(384, '\0');
    for (int i = 0; i < 128; ++i) {
        legacy[3 * i] = char(i / 2);           // red rises
        legacy[3 * i + 1] = char(63 - i / 2);  // green falls
        legacy[3 * i + 2] = char(20);
    }
    for (int kind : {0, UTFn9::kTypeKind, UTFn9::kDepthKind}) {
        UTFn9 target = sample(kind, 4);
        // A depth table refuses the file, while type 0 and kTypeKind take it.
        const bool loads = kind != UTFn9::kDepthKind;
        ASSERT_EQ(parsePalette(legacy, target), loads) << kind;
        if (!loads)
            continue;
        EXPECT_TRUE(isLegacy(target));
        EXPECT_EQ(target.GetColorRef(0), RGB(0, 252, 80));
        EXPECT_EQ(target.GetColorRef(127), RGB(252, 0, 80));
    }
    // One byte more than 384 and the data no longer loads.
    UTFn9 longer;
    EXPECT_FALSE(parsePalette(legacy + "x", longer));

    // Bright colours in the first 55 entries: groups of 4 from 0, entry 32 first.
    UTFn9 colours;
    ASSERT_TRUE(parsePalette(legacy, colours));
    UTFn9 page = sample(UTFn9::kDepthKind, 8);
    convertLegacy(colours, page);
    ASSERT_EQ(page.GetNumEntries(), 32);
    EXPECT_EQ(page.GetKind(), UTFn9::kDepthKind);
    // The eighth value is still the 2.5 * 8 = 20 that sample() gave it: the conversion replaces
    // colours and leaves this value alone.
    EXPECT_EQ(page.GetValue(7), 20.0f);
    // Group 0 holds reds 0,0,4,4 (scaled), so entry 32 averages them; group 31 is entry 1.
    EXPECT_EQ(page.GetColorRef(31), RGB(2, 250, 80));
    // Entries 124 to 127 have scaled reds 248, 248, 252, 252 and greens 4, 4, 0, 0, so the
    // averages are 250 and 2.
    EXPECT_EQ(page.GetColorRef(0), RGB(250, 2, 80));

    // Dark first half: groups of 2 from entry 64.
    QByteArray dark(384, '\0');
    // The first 64 entries stay black, so the colours come from the upper 64, and groups of two
    // again fill 32 entries.
    for (int i = 64; i < 128; ++i)
        dark[3 * i] = char(i - 64);
    UTFn9 darkColours;
    ASSERT_TRUE(parsePalette(dark, darkColours));
    convertLegacy(darkColours, page);
    EXPECT_EQ(page.GetColorRef(31), RGB(2, 0, 0));   // (0 + 4) / 2
    EXPECT_EQ(page.GetColorRef(0), RGB(250, 0, 0));  // (248 + 252) / 2
}

TEST(ColourRules, FallingValuesAreNamedOnceByTheirChecksum) {
    struct Case {
        std::vector<float> values;
        int falling;
    };
    // The result is the zero-based index of the first value below its predecessor, or -1. Equal
    // neighbours pass, as do empty lists.
    for (const Case& c : {Case{{1, 2, 3}, -1}, Case{{1, 1, 1}, -1}, Case{{1, 3, 2}, 2}, Case{{5, 1}, 1},
                          Case{{}, -1}}) {
        EXPECT_EQ(firstFalling(c.values), c.falling);
    }
    const std::vector<float> v{10, 30, 20};
    // Index 2 is zero-based and the message counts from one, so it names points #2 and #3. Units
    // change only the format: one decimal for mm, two for inches, none for percent. The numbers
    // themselves aren't converted.
    EXPECT_EQ(fallingMessage(KindDepthMm, v, 2),
              QStringLiteral("Please enter the points so that the ranges are ascending!\n\nPoints #2 (30.0mm) and "
                             "#3 (20.0mm) need correcting"));
    EXPECT_TRUE(fallingMessage(KindDepthInch, v, 2).contains(QStringLiteral("#2 (30.00\") and #3 (20.00\")")));
    EXPECT_TRUE(fallingMessage(KindAmplitude, v, 2).contains(QStringLiteral("#2 (30%) and #3 (20%)")));

    const std::vector<COLORREF> c{RGB(1, 0, 0), RGB(0, 1, 0), RGB(0, 0, 1)};
    // The sum is made of the 3 points, ten times the values' total (10 + 30 + 20 = 60, so 600) and
    // the colours as numbers. A COLORREF keeps red in its low byte, hence 1, 256 and 65536.
    EXPECT_EQ(contentChecksum(v, c), 3 + 600 + 1 + 256 + 65536);
    EXPECT_NE(contentChecksum(v, c), contentChecksum({10, 30, 21}, c));
}

TEST(ColourRules, SwatchColumnsTakeTheFirstEntryAtOrAboveTheirValue) {
    UTFn9 p;
    p.SetNumEntries(4);
    for (int i = 0; i < 4; ++i)
        p.SetValue(i, 25.0f * float(i + 1));
    // With a top value of 100 over 100 columns, the column number is also its value. Column 25
    // still belongs to the entry of value 25, and 26 is the first to pass to the next.
    struct Case {
        int column, entry;
    } cases[] = {{0, 0}, {24, 0}, {25, 0}, {26, 1}, {50, 1}, {99, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(swatchEntry(p, c.column, 100), c.entry) << c.column;
    // Without entries there is nothing to pick, and callers have to check for -1 before using the
    // index.
    EXPECT_EQ(swatchEntry(UTFn9(), 0, 100), -1);
}

TEST(TofdColourRules, AmplitudesAndIndexesOfTheTable) {
    using namespace TofdColourRules;
    // Amplitudes spread over n - 1 steps: entry 64 of 128 gives 64 * 200 / 127 - 100 = 0.787,
    // shown as 0.8. A single entry has no step to divide by and reads 100.0; no entries give empty
    // text.
    struct Amp {
        int i, n;
        const char* text;
    } amps[] = {{0, 128, "-100.0"}, {64, 128, "0.8"}, {127, 128, "100.0"}, {0, 1, "100.0"}, {0, 0, ""}};
    for (const Amp& a : amps)
        EXPECT_EQ(ampText(a.i, a.n), QString::fromLatin1(a.text)) << a.i << "/" << a.n;
    // The results fit (a + 100) / 200 * n: 50 gives 0.75 * 128 = 96. At 100 that would be 128, so
    // it is held at the last index, 127, as is 500.
    struct Index {
        float a;
        int n, index;
    } indexes[] = {{50, 128, 96}, {-50, 128, 32}, {100, 128, 127}, {-100, 128, 0}, {500, 128, 127},
                   {0, 1, 0},     {0, 0, 0}};
    for (const Index& x : indexes)
        EXPECT_EQ(indexOf(x.a, x.n), x.index) << x.a << "/" << x.n;
    EXPECT_EQ(indexOf(QStringLiteral("-50.0"), 128), 32);
    // Text that isn't a number lands on the middle index, where amplitude 0 falls.
    EXPECT_EQ(indexOf(QStringLiteral("x"), 128), 64);
    // A strip from 10 to 138 (128 pixels) over 128 bands, 5 to 25 high.
    struct Hit {
        // The left and top edges belong to the strip, the right and bottom ones don't: x = 137 is
        // the last band and 138 is outside, y = 24 hits and 25 misses.
        int x, y, index;
    } hits[] = {{10, 10, 0}, {137, 10, 127}, {138, 10, -1}, {9, 10, -1}, {74, 24, 64}, {74, 25, -1}, {74, 4, -1}};
    for (const Hit& h : hits)
        EXPECT_EQ(indexAt(h.x, h.y, 10, 5, 138, 25, 128), h.index) << h.x << "," << h.y;
    EXPECT_EQ(indexAt(10, 10, 10, 5, 138, 25, 0), -1);
}
