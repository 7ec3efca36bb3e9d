#pragma once
// UTFn9: a colour table of the context (depth, amplitude, type or TOFD): entries of a colour
// and the upper threshold value of its band, placed at a palette offset in the scan images.
#include "UTTypes.h"
#include <cstddef>
#include <vector>

class UTFn9 {
public:
    // Palette types by role: 0 accepts every palette file; the depth and amplitude tables of the scan
    // views hold at most kMaxScaleEntries entries; the type table's colour 0 is the no-signal colour.
    static constexpr int kDepthKind = 2;
    static constexpr int kAmpKind = 3;
    static constexpr int kTypeKind = 7;
    static constexpr int kMaxScaleEntries = 32;

    int GetKind() const { return m_Kind; }
    void SetKind(int kind) { m_Kind = kind; }
    int GetNumEntries() const { return int(m_Colours.size()); }
    // Resizes the table (new entries black, value 0); FALSE for a count out of 0..256, or above
    // kMaxScaleEntries for a depth or amplitude table.
    BOOL SetNumEntries(int n);
    COLORREF GetColorRef(int i) const;
    void SetColorRef(int i, COLORREF c);
    float GetValue(int i) const;
    void SetValue(int i, float v);
    int GetPaletteOffset() const { return m_PaletteOffset; }
    void SetPaletteOffset(int offset) { m_PaletteOffset = offset; }
    int GetUnits() const { return m_Units; }
    void SetUnits(int units) { m_Units = units; }

    // Palette offset + the entry whose band holds the value, or -1 outside the table:
    // value <= value[0] gives entry 0, value[i] < value <= value[i+1] gives entry i + 1.
    int CalcColour(float value) const;
    // Colours between entries first and last interpolated from those two.
    void ColourScale(int first, int last);
    // Values between entries first and last spread evenly from the two values given.
    void ValueScale(int first, float firstValue, int last, float lastValue);
    // Take the colours, or the values, of another table with the same number of entries.
    BOOL MergeColours(const UTFn9& other);
    BOOL MergeValues(const UTFn9& other);
    // Non-zero when the tables differ in any entry, count or offset.
    int Compare(const UTFn9& other) const;
    // A grey ramp of n entries from black to white over 0..100.
    void SetGreyRamp(int n);

    template <class V> void Visit(V& v) {
        v("Kind", m_Kind);
        v("Units", m_Units);
        v("PaletteOffset", m_PaletteOffset);
    }

    int32_t m_Kind = 0;
    int32_t m_Units = PAL_PERCENT;
    int32_t m_PaletteOffset = 0;
    std::vector<COLORREF> m_Colours;
    std::vector<float> m_Values;
};
