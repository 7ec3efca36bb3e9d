/*
 * Reads and writes palette files and holds the checks and conversions of the colour page that need
 * no window. paletteBytes and parseSigned are mirror images of one layout, so a change to one must
 * be made in the other. Reading goes from readPalette to parsePalette, which tries the signed
 * layout first and then the headerless legacy one, filling a separate palette so that a failure
 * leaves the target as it was. Legacy colours are later reduced by convertLegacy, and the
 * remaining functions support the page's messages and the drawing of a swatch.
 */
#include "CCfgColourRules.h"

#include "setora/controls/EditRules.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace ColourRules {

QByteArray signature() {
    return QByteArray("Va-xo Palette\n\r\x1a", kSignatureSize);
}

// After the signature and zero fill come a zero byte, the kind, a 16-bit count, the colours as
// three bytes each and then the values as four-byte floats. Numbers are little-endian on every
// machine. Two entries take 6 + 8 = 14 bytes after the header.
QByteArray paletteBytes(const UTFn9& palette) {
    const int n = palette.GetNumEntries();
    QByteArray out = signature();
    out.append(kSignatureField - kSignatureSize, '\0');
    out.append('\0');
    out.append(char(uint8_t(palette.GetKind())));
    const uint16_t count = qToLittleEndian(uint16_t(n));
    out.append(reinterpret_cast<const char*>(&count), 2);
    for (int i = 0; i < n; ++i) {
        const COLORREF c = palette.GetColorRef(i);
        out.append(char(GetRValue(c)));
        out.append(char(GetGValue(c)));
        out.append(char(GetBValue(c)));
    }
    for (int i = 0; i < n; ++i) {
        const float v = palette.GetValue(i);
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        bits = qToLittleEndian(bits);
        out.append(reinterpret_cast<const char*>(&bits), 4);
    }
    return out;
}

bool writePalette(const QString& path, const UTFn9& palette) {
    if (path.isEmpty() || palette.GetNumEntries() > 0xFFFF)
        return false;
    // QSaveFile writes to a temporary file and replaces the old one on commit, so a failed write
    // leaves an existing palette intact. The count limit above comes from the 16-bit field.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = paletteBytes(palette);
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

namespace {

// The palette-file reading proper; false on any mismatch or short data.
bool parseSigned(const QByteArray& data, UTFn9& fresh, int targetKind) {
    if (data.size() < kHeaderSize)
        return false;
    // Compared as a zero-terminated text: the signature, then a zero byte.
    if (std::memcmp(data.constData(), signature().constData(), kSignatureSize) != 0 ||
        data.at(kSignatureSize) != '\0')
        return false;
    // Kind 0 on either side fits anything; otherwise the two must be equal, so a file of kind 2 is
    // refused for a target of kind 1. The file's kind is compared but not taken over.
    const int fileKind = uint8_t(data.at(kSignatureField + 1));
    if (fileKind != 0 && fileKind != targetKind && targetKind != 0)
        return false;
    const int n = qFromLittleEndian<uint16_t>(data.constData() + kSignatureField + 2);
    // Bounded by what the file holds before anything is allocated.
    if (qint64(n) * 7 > data.size() - kHeaderSize)
        return false;
    if (!fresh.SetNumEntries(n))
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
    const uint8_t* rgb = bytes + kHeaderSize;
    // Values start after the whole colour block, not beside their colour: with 32 entries they
    // begin 96 bytes after the header.
    const uint8_t* values = rgb + 3 * n;
    for (int i = 0; i < n; ++i) {
        fresh.SetColorRef(i, RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
        const uint32_t bits = qFromLittleEndian<uint32_t>(values + 4 * i);
        float v;
        std::memcpy(&v, &bits, 4);
        fresh.SetValue(i, v);
    }
    return true;
}

} // namespace

bool parsePalette(const QByteArray& data, UTFn9& target) {
    UTFn9 fresh;
    fresh.SetKind(target.GetKind());
    fresh.SetPaletteOffset(target.GetPaletteOffset());
    fresh.SetUnits(target.GetUnits());
    if (parseSigned(data, fresh, target.GetKind())) {
        target = fresh;
        return true;
    }
    const int kind = target.GetKind();
    // A legacy file has no signature, so its exact size is the sole mark to know it by. A target
    // of another kind refuses it.
    if (data.size() != kLegacySize || (kind != 0 && kind != UTFn9::kTypeKind))
        return false;
    fresh = UTFn9();
    fresh.SetKind(UTFn9::kTypeKind);
    fresh.SetPaletteOffset(target.GetPaletteOffset());
    fresh.SetUnits(target.GetUnits());
    fresh.SetNumEntries(kLegacyEntries);
    const auto* rgb = reinterpret_cast<const uint8_t*>(data.constData());
    for (int i = 0; i < kLegacyEntries; ++i) {
        // Stretches the file's small colour range to eight bits: 63 becomes 252.
        const auto c = [&](int k) { return uint8_t(rgb[3 * i + k] * 4); };
        fresh.SetColorRef(i, RGB(c(0), c(1), c(2)));
    }
    target = fresh;
    return true;
}

bool readPalette(const QString& path, UTFn9& target) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A palette file of 65535 entries is below half a megabyte; anything larger is no palette.
    constexpr qint64 kMaxFile = kHeaderSize + 7 * 0xFFFF;
    if (file.size() > kMaxFile)
        return false;
    return parsePalette(file.readAll(), target);
}

FileDialogCall paletteFileDialog(const char* title, bool open) {
    FileDialogCall call;
    call.title = QString::fromLatin1(title);
    call.filters = nameFiltersFromPairs(QStringLiteral("Palette Files (*.pal)|*.PAL|All files (*.*)|*.*||"));
    call.defaultSuffix = QStringLiteral("pal");
    call.open = open;
    call.overwritePrompt = !open;
    return call;
}

bool isLegacy(const UTFn9& palette) {
    return palette.GetKind() == UTFn9::kTypeKind && palette.GetNumEntries() == kLegacyEntries;
}

void convertLegacy(const UTFn9& legacy, UTFn9& target) {
    constexpr int kEntries = UTFn9::kMaxScaleEntries;
    bool bright = false;
    // One colour among the first 55 with all three parts above 8 is enough to treat the whole
    // table as used. Then 128 colours are averaged in fours from entry 0; otherwise the dark lower
    // half is skipped and entries 64 to 127 are averaged in pairs. Both ways give 32 groups.
    for (int i = 0; i <= 54 && i < legacy.GetNumEntries(); ++i) {
        const COLORREF c = legacy.GetColorRef(i);
        if (GetRValue(c) > 8 && GetGValue(c) > 8 && GetBValue(c) > 8)
            bright = true;
    }
    const int group = bright ? 4 : 2;
    const int first = bright ? 0 : 64;
    target.SetNumEntries(kEntries);
    for (int g = 0; g < kEntries; ++g) {
        int r = 0, gr = 0, b = 0;
        for (int k = 0; k < group; ++k) {
            const COLORREF c = legacy.GetColorRef(first + g * group + k);
            r += GetRValue(c);
            gr += GetGValue(c);
            b += GetBValue(c);
        }
        // Adding half the group rounds to nearest: a sum of 10 over 4 gives 3, where plain
        // division gives 2.
        const auto avg = [group](int sum) { return (sum + group / 2) / group; };
        // The order is reversed, so the first group becomes the last entry. Values are not
        // assigned here, as the legacy file has none.
        target.SetColorRef(kEntries - 1 - g, RGB(avg(r), avg(gr), avg(b)));
    }
}

// Equal neighbours pass. For 10, 20, 15 the result is 2, the zero-based index of the 15; a hit is
// at least 1, so callers can test for greater than 0.
int firstFalling(const std::vector<float>& values) {
    for (size_t j = 1; j < values.size(); ++j) {
        if (values[j] < values[j - 1])
            return int(j);
    }
    return -1;
}

QString fallingMessage(int kind, const std::vector<float>& values, int falling) {
    const char* format =
        kind == KindDepthMm
            ? "Please enter the points so that the ranges are ascending!\n\nPoints #%d (%1.1fmm) and #%d "
              "(%1.1fmm) need correcting"
        : kind == KindDepthInch
            ? "Please enter the points so that the ranges are ascending!\n\nPoints #%d (%1.2f\") and #%d "
              "(%1.2f\") need correcting"
            : "Please enter the points so that the ranges are ascending!\n\nPoints #%d (%1.0f%%) and #%d "
              "(%1.0f%%) need correcting";
    // The zero-based index of the lower value is also the one-based number of the point before it:
    // 2 names points #2 and #3. It must be at least 1.
    return EditRules::cformat(format, falling, double(values[size_t(falling - 1)]), falling + 1,
                   double(values[size_t(falling)]));
}

int contentChecksum(const std::vector<float>& values, const std::vector<COLORREF>& colours) {
    uint32_t sum = uint32_t(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const double tenths = double(values[i]) * 10.0;
        // Values count in whole tenths, so 12.34 adds 123. Infinite, undefined or huge values add
        // 0, because converting them to an integer would be undefined.
        sum += uint32_t(std::isfinite(tenths) && std::fabs(tenths) < 2e9 ? int32_t(tenths) : 0);
        sum += i < colours.size() ? colours[i] : 0;
    }
    return int(sum);
}

int swatchEntry(const UTFn9& palette, int column, int columns) {
    const int n = palette.GetNumEntries();
    if (n == 0 || columns <= 0)
        return -1;
    const float vmax = palette.GetValue(n - 1);
    // Spreads the columns over 0 to the last value and takes the first entry that reaches the
    // column's value. With values 0, 10, 20 and 100 columns, column 30 stands for 6 and gives
    // entry 1.
    const float v = float(column) * vmax / float(columns);
    for (int i = 0; i < n; ++i) {
        if (palette.GetValue(i) >= v)
            return i;
    }
    return -1;
}

} // namespace ColourRules
