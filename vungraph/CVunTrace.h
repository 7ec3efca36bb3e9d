#pragma once
// One line trace of a chart: points as x, y pairs in real units, and a colour. The trace owns its point
// array, whether it made it or was given it.
#include "platform/WinTypes.h"

class CVunTrace {
public:
    CVunTrace();
    // Keeps the points (an array made with new float[]); with a count and no array, makes room for
    // that many pairs.
    CVunTrace(int points, float* data);
    ~CVunTrace();
    CVunTrace(const CVunTrace&) = delete;
    CVunTrace& operator=(const CVunTrace&) = delete;

    int GetPoints() const { return m_points; }
    void SetPoints(int points) { m_points = points; }
    float* GetData() const { return m_data; }
    // Replaces the array pointer; the array held before is not freed (the caller keeps it).
    void SetData(float* data) { m_data = data; }
    COLORREF GetColour() const { return m_colour; }
    void SetColour(COLORREF colour) { m_colour = colour; }

    float X(int i) const { return m_data[2 * i]; }
    float Y(int i) const { return m_data[2 * i + 1]; }
    // Points that can be read: none without an array.
    int Count() const { return m_data && m_points > 0 ? m_points : 0; }

private:
    int m_points = 0;
    float* m_data = nullptr;
    COLORREF m_colour = 0;
};
