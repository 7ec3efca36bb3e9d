#pragma once
// Tick and label layout of a linear axis: a "nice" step (1, 2 or 5 times a power of ten) for a pixel
// length and a least spacing between ticks, and the ticks of a range in that step with their pixel
// offsets and labels. A range whose start lies above its end is a reversed axis.
#include "platform/WinTypes.h"

#include <QString>

#include <vector>

class CAxisScale {
public:
    CAxisScale() = default;

    // The axis length in pixels and the least spacing between two ticks.
    void SetPixels(int length, int spacing);
    // The values at the two ends of the axis.
    void SetRange(double start, double end);
    // Lays the ticks out; SetPixels and SetRange call it once both have been given. An axis of no
    // length, or whose start equals its end, has no ticks.
    void Calculate();

    int GetNumTicks() const { return static_cast<int>(m_ticks.size()); }
    // The tick at index: its pixel offset from the axis start and its label. FALSE for an index out
    // of range (pixel and label untouched).
    BOOL GetTick(int index, int* pixel, QString* label) const;
    double GetStep() const { return m_step; }
    double GetTickValue(int index) const;

private:
    struct Tick {
        int pixel;
        double value;
        QString label;
    };

    int m_length = 0;
    int m_spacing = 1;
    double m_start = 0.0;
    double m_end = 0.0;
    bool m_havePixels = false;
    bool m_haveRange = false;
    double m_step = 0.0;
    std::vector<Tick> m_ticks;
};
