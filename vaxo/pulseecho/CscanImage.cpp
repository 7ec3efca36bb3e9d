/*
 * Produces the picture of a scan as palette indexes, one byte per cell, and the texts beside it. A
 * picture row goes from the grid's records through merge, which folds those of a cell into one
 * float, to PreparedTable, which turns that float into an index. Two markers travel in the same
 * float: -9 for a cell no record has reached and -1 for one with no-signal records alone. The
 * gate, caption and label functions stand apart from that path.
 */
#include "CscanImage.h"

#include "outside/corvat/CUTContext.h"

#include <algorithm>
#include <new>

namespace cscan {

namespace {

// The offset set here is the one PreparedTable adds later, so pixels point at the very entries
// filled below. The limit keeps the tables apart: 10 + 32 ends at 42, where the amplitude colours
// begin, and 42 + 64 ends at 106, the no-signal entry.
void copyTable(RGBQUAD* table, UTFn9& colours, int offset, int limit) {
    colours.SetPaletteOffset(offset);
    const int n = std::min(colours.GetNumEntries(), limit);
    for (int i = 0; i < n; ++i) {
        const COLORREF c = colours.GetColorRef(i);
        RGBQUAD& q = table[offset + i];
        q.rgbBlue = GetBValue(c);
        q.rgbGreen = GetGValue(c);
        q.rgbRed = GetRValue(c);
    }
}

void setColour(RGBQUAD& q, BYTE r, BYTE g, BYTE b) {
    q.rgbRed = r;
    q.rgbGreen = g;
    q.rgbBlue = b;
}

// A colour table made ready for many look-ups: its thresholds, searched by halves when they rise.
class PreparedTable {
public:
    explicit PreparedTable(const UTFn9& table) : m_Values(table.m_Values), m_Offset(table.GetPaletteOffset()) {
        m_Values.resize(size_t(std::min(table.GetNumEntries(), int(m_Values.size()))));
        m_Sorted = std::is_sorted(m_Values.begin(), m_Values.end());
    }

    BYTE index(float v) const {
        const size_t n = m_Values.size();
        // Written as !(v >= 0) so that NaN has no colour either, along with the -9 and -1 markers.
        // With thresholds 5, 10, 20 and offset 10, the value 5 gives index 10, 7 gives 11, 20
        // gives 12 and 25 gives 107.
        if (n == 0 || !(v >= 0.0f) || v > m_Values[n - 1])
            return BYTE(kEmpty);
        size_t j;
        if (m_Sorted) {
            // The first threshold not below the value.
            j = size_t(std::lower_bound(m_Values.begin(), m_Values.end(), v) - m_Values.begin());
        } else if (v <= m_Values[0]) {
            j = 0;
        } else {
            // In an unsorted table the first rising step that encloses the value wins; n stands
            // for none found.
            j = n;
            for (size_t i = 0; i + 1 < n; ++i) {
                if (m_Values[i] < v && v <= m_Values[i + 1]) {
                    j = i + 1;
                    break;
                }
            }
            if (j == n)
                return BYTE(kEmpty);
        }
        const long long idx = (long long)m_Offset + (long long)j;
        return (idx >= 0 && idx <= 255) ? BYTE(idx) : BYTE(kEmpty);
    }

private:
    std::vector<float> m_Values;
    int m_Offset = 0;
    bool m_Sorted = true;
};

// Merges one record into its column's value by the colour mode.
inline void merge(float& c, int mode, const UTFn2& p) {
    const float depth = p.m_Depth;
    // A negative c means no reading yet. In smallest-depth mode the depths -1, 12, 8, -1 take c
    // from -9 to -1, 12 and 8 and leave it at 8: a no-signal record never replaces a real reading.
    switch (mode) {
    case PE_MIN_DEPTH:
        if (c < 0.0f)
            c = depth;
        else if (depth >= 0.0f && depth < c)
            c = depth;
        break;
    case PE_MAX_DEPTH:
        if (depth > c)
            c = depth;
        break;
    case PE_MIN_AMP:
    case PE_MAX_AMP: {
        // The amplitude modes look at the depth first: a negative one leaves just the -1 marker,
        // and only where no reading exists, so the amplitude of such a record never counts.
        if (depth < 0.0f) {
            if (c < 0.0f)
                c = -1.0f;
            break;
        }
        const float amp = float(p.m_Amplitude);
        if (mode == PE_MIN_AMP ? (c < 0.0f || amp < c) : amp > c)
            c = amp;
        break;
    }
    default:
        break;
    }
}

} // namespace

void buildColourTable(RGBQUAD* table, UTFn9& depth, UTFn9& amplitude, const UTFn9& type) {
    if (!table)
        return;
    copyTable(table, depth, kDepthOffset, kMaxDepthEntries);
    copyTable(table, amplitude, kAmpOffset, kMaxAmpEntries);
    const COLORREF none = type.GetNumEntries() > 0 ? type.GetColorRef(0) : RGB(255, 255, 255);
    setColour(table[kNoSignal], GetRValue(none), GetGValue(none), GetBValue(none));
    setColour(table[kEmpty], 255, 255, 255);
    setColour(table[kGreen], 0, 140, 0);
    setColour(table[kGrey], 160, 160, 160);
    setColour(table[kBlack], 0, 0, 0);
    for (int k = 0; k < 128; ++k) {
        const BYTE v = BYTE(255 * k / 127);
        setColour(table[kRampFirst + k], v, v, v);
    }
}

BYTE calcPaletteIndex(float value, const UTFn9& table) { return PreparedTable(table).index(value); }

// Walks the entire grid row for one cell, with the record filter and merge of renderRows. A change
// to either has to be made in both places, or a single cell would differ from the picture.
BYTE cellIndex(UTFn4& grid, int column, int row, int mode, const UTFn9& table) {
    float v = kNoValue;
    if (UTFn3* r = grid.Get(row))
        for (const UTFn2& p : r->Peaks()) {
            if (p.m_Flags == 0 || (p.m_Flags & (PEAK_ASCAN | PEAK_FILTERED)) || grid.IndexX(p.m_PlateX) != column)
                continue;
            merge(v, mode, p);
        }
    return v == -1.0f ? BYTE(kNoSignal) : PreparedTable(table).index(v);
}

bool renderRows(UTFn4& grid, int mode, const UTFn9& table, const RowTarget& target, int first, int end,
                uint8_t* rowDone, std::vector<float>& columns) {
    if (!target.bits || target.width <= 0 || target.stride < target.width)
        return false;
    first = std::clamp(first, 0, target.height);
    end = std::clamp(end, 0, target.height);
    if (rowDone) {
        // Skipping finished rows at the front lets a call with nothing left to draw return before
        // the buffer and the colour table are set up.
        while (first < end && rowDone[first])
            ++first;
        if (first >= end)
            return true;
    }
    if (int(columns.size()) != target.width) {
        try {
            columns.assign(size_t(target.width), kNoValue);
        } catch (const std::bad_alloc&) {
            columns.clear();
            return false;
        }
    }
    std::fill(columns.begin(), columns.end(), kNoValue);
    const PreparedTable colours(table);
    const int width = target.width;
    for (int r = first; r < end; ++r) {
        if (rowDone) {
            if (rowDone[r])
                continue;
            // Marked before drawing, which is sound because no later return reports failure.
            rowDone[r] = 1;
        }
        if (UTFn3* row = grid.Get(r)) {
            // Records carrying an A-scan or the filtered mark are not part of the picture.
            for (const UTFn2& p : row->Peaks()) {
                if (p.m_Flags == 0 || (p.m_Flags & (PEAK_ASCAN | PEAK_FILTERED)))
                    continue;
                const int column = grid.IndexX(p.m_PlateX);
                if (column < 0 || column >= width)
                    continue;
                merge(columns[size_t(column)], mode, p);
            }
        }
        BYTE* out = target.bits + size_t(r) * size_t(target.stride);
        for (int c = 0; c < width; ++c) {
            // Each value goes back to -9 right after use, which leaves the buffer ready for the
            // next row without another fill.
            float& v = columns[size_t(c)];
            out[c] = v == -1.0f ? BYTE(kNoSignal) : colours.index(v);
            v = kNoValue;
        }
    }
    return true;
}

void initGateInfo(const CUTContext& context, PEDISPLAYINFO& info, BOOL reset) {
    for (const UTFn7& channel : context.m_Channels) {
        PEGATEINFO* entry = info.Gate(channel.GetID());
        if (!entry)
            continue;
        PEGATEINFO& g = *entry;
        // Entries of IDs absent from the context keep what they held. A channel found is wiped
        // first, so one without gate 1 ends with zero limits. A threshold of 40 on a disabled
        // channel is kept as 40 + 128 = 168.
        g = PEGATEINFO{};
        g.m_Flags = reset ? 0x80 : 0;
        if (const CUTGate* gate = channel.GetGate(1)) {
            g.m_Start = gate->GetGateStart();
            g.m_End = gate->GetGateEnd();
            g.m_Threshold = uint8_t(gate->GetThreshold() & 0xFF);
        }
        if (!channel.IsEnabled())
            g.m_Threshold |= 0x80;
    }
}

AxisTitles axisTitles(const CUTContext& context) {
    AxisTitles out;
    const int technique = context.GetTechnique();
    const bool polar = technique == UT_CORR_POLAR || technique == UT_CORR_MULTI_POLAR;
    const bool unitsOnly = polar || technique == UT_CORR_VT || technique == UT_CORR_MULTI_VT;
    const UTFn11& scan = context.m_ScanInfo;
    auto one = [&](int scanAxis, QString& title, QString& units) {
        const CUTScanAxis* s = scan.GetAxis(scanAxis);
        const UTFn6* axis = s ? context.m_Manip.GetAxis(s->GetAxisNumber()) : nullptr;
        if (!axis)
            return;
        if (polar)
            units = QStringLiteral("mm");
        else if (axis->GetAxisUnits() == 0)
            units = QStringLiteral("pix");
        else
            units = axis->GetUnitsText();
        title = unitsOnly ? units : QStringLiteral("%1(%2)").arg(axis->GetName(), units);
        // Only the caption gets the capital: with units alone, mm becomes the title Mm while the
        // units text stays mm.
        if (!title.isEmpty() && title[0].isLower())
            title[0] = title[0].toUpper();
    };
    one(scan.GetFastAxisNumber(), out.xTitle, out.xUnits);
    one(scan.GetSlowAxisNumber(), out.yTitle, out.yUnits);
    return out;
}

QString unitsText(const QString& text) {
    if (text == QString::fromUtf8("\xC2\xB0"))
        return QStringLiteral("Degrees");
    if (text == QStringLiteral("\""))
        return QStringLiteral("Inch");
    return text;
}

QString scaleLabels(int valueMode, int colourMode, const QString* units) {
    QString s;
    if (valueMode == PE_MIN_DEPTH || valueMode == PE_MAX_DEPTH) {
        const QString u = units ? units->trimmed() : QStringLiteral("mm");
        s = QStringLiteral("Depth( %1 ) ").arg(u);
        // Closes the gaps for millimetres only: "Depth( mm )" becomes "Depth(mm)", while other
        // units keep their blanks.
        s.replace(QStringLiteral(" mm "), QStringLiteral("mm"));
    } else if (valueMode == PE_MIN_AMP || valueMode == PE_MAX_AMP) {
        s = QStringLiteral("Amplitude(%) ");
    }
    if (colourMode == PE_MIN_DEPTH || colourMode == PE_MAX_DEPTH)
        s += QStringLiteral("Colour: Depth ");
    else if (colourMode == PE_MIN_AMP || colourMode == PE_MAX_AMP)
        s += QStringLiteral("Colour: Amp ");
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace cscan
