/*
 * Maps values to palette indices through a table of colours and upper band limits held in two
 * parallel vectors. SetNumEntries resizes both together and the merges demand equal counts, so one
 * index serves both. CalcColour needs the values in ascending order, which the setters do not
 * enforce.
 */
#include "UTFn9.h"
#include <cmath>

BOOL UTFn9::SetNumEntries(int n) {
    if (n < 0 || n > kUTMaxPaletteEntries)
        return FALSE;
    // The kind is looked at only here, so it should be set before the size.
    if ((m_Kind == kDepthKind || m_Kind == kAmpKind) && n > kMaxScaleEntries)
        return FALSE;
    m_Colours.resize(size_t(n), 0);
    m_Values.resize(size_t(n), 0.0f);
    return TRUE;
}

COLORREF UTFn9::GetColorRef(int i) const {
    return (i >= 0 && i < GetNumEntries()) ? m_Colours[size_t(i)] : 0;
}
void UTFn9::SetColorRef(int i, COLORREF c) {
    // Clears the top byte, so that Compare sees only red, green and blue.
    if (i >= 0 && i < GetNumEntries())
        m_Colours[size_t(i)] = c & 0x00FFFFFF;
}
float UTFn9::GetValue(int i) const { return (i >= 0 && i < GetNumEntries()) ? m_Values[size_t(i)] : 0.0f; }
void UTFn9::SetValue(int i, float v) {
    if (i >= 0 && i < GetNumEntries())
        m_Values[size_t(i)] = v;
}

// With limits 10, 20, 30 and offset 16, value 10 gives 16, 15 gives 17, 30 gives 18 and 31 gives
// -1. Negative values and an empty table also give -1.
int UTFn9::CalcColour(float value) const {
    const int n = GetNumEntries();
    if (n == 0 || value < 0.0f || value > m_Values[size_t(n - 1)])
        return -1;
    if (value <= m_Values[0])
        return m_PaletteOffset;
    for (int i = 0; i + 1 < n; ++i) {
        if (m_Values[size_t(i)] < value && value <= m_Values[size_t(i + 1)])
            return m_PaletteOffset + i + 1;
    }
    return -1;
}

// The two end colours stay as they are. Between red 0 at entry 0 and red 200 at entry 4, entry 1
// gets 50.
void UTFn9::ColourScale(int first, int last) {
    const int n = GetNumEntries();
    if (first < 0 || last >= n || last <= first)
        return;
    const COLORREF a = m_Colours[size_t(first)], b = m_Colours[size_t(last)];
    for (int i = first + 1; i < last; ++i) {
        const double t = double(i - first) / double(last - first);
        auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
        m_Colours[size_t(i)] = RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
                                   mix(GetBValue(a), GetBValue(b)));
    }
}

void UTFn9::ValueScale(int first, float firstValue, int last, float lastValue) {
    const int n = GetNumEntries();
    if (first < 0 || last >= n || last < first)
        return;
    for (int i = first; i <= last; ++i) {
        // A single entry takes firstValue, without a division by zero.
        const double t = last == first ? 0.0 : double(i - first) / double(last - first);
        m_Values[size_t(i)] = float(firstValue + (lastValue - firstValue) * t);
    }
}

BOOL UTFn9::MergeColours(const UTFn9& other) {
    if (other.GetNumEntries() != GetNumEntries())
        return FALSE;
    m_Colours = other.m_Colours;
    return TRUE;
}

BOOL UTFn9::MergeValues(const UTFn9& other) {
    if (other.GetNumEntries() != GetNumEntries())
        return FALSE;
    m_Values = other.m_Values;
    return TRUE;
}

// Kind and units count as differences too.
int UTFn9::Compare(const UTFn9& other) const {
    return (m_Colours != other.m_Colours || m_Values != other.m_Values || m_Kind != other.m_Kind ||
            m_PaletteOffset != other.m_PaletteOffset || m_Units != other.m_Units)
               ? 1
               : 0;
}

// Three entries give greys 0, 127, 255 and values 0, 50, 100; a single one is white at 100, as n -
// 1 would divide by zero. A refused count leaves the table unchanged, while 0 empties it.
void UTFn9::SetGreyRamp(int n) {
    if (!SetNumEntries(n) || n == 0)
        return;
    for (int i = 0; i < n; ++i) {
        const int g = n == 1 ? 255 : i * 255 / (n - 1);
        m_Colours[size_t(i)] = RGB(g, g, g);
        m_Values[size_t(i)] = n == 1 ? 100.0f : float(i) * 100.0f / float(n - 1);
    }
}
