#pragma once
// A chart: up to ten line traces in real units over a scroll plot's rulers, with read-outs of which
// trace lies at a real X and its value there. It draws no bitmap of its own.
#include "CVunScrollPlot.h"
#include "CVunTrace.h"

#include <array>

class CVunChart : public CVunScrollPlot {
public:
    static constexpr int kMaxTraces = 10;

    explicit CVunChart(int orientation = 1);
    ~CVunChart() override;

    void Draw(CDC* dc, int foreground) override;
    using CVunScrollPlot::Draw;
    virtual void DrawHorzSlice(CDC* dc);
    virtual void DrawVertSlice(CDC* dc);
    void Print(CDC* dc, CPrintInfo* info, CRect* area) override;

    // Appends and takes the trace; FALSE, taking nothing, when ten traces are held.
    BOOL AddTrace(CVunTrace* trace);
    CVunTrace* GetTrace(int index) const;
    int GetTraceCount() const { return m_traceCount; }
    // Sets the real-unit scale across (down); min = max = 0 fits it to the traces' points.
    void SetScaleX(float minValue, float maxValue);
    void SetScaleY(float minValue, float maxValue);

    // The trace whose X range holds x and has a point nearest to it; -1 when none.
    int GetChartFromRealX(float x) const;
    // For the two below, a trace with bit 15 set stands for GetChartFromRealX(x); -1 without a trace
    // to read.
    int GetXIndexFromRealX(float x, short trace) const;
    float GetYfromX(float x, short trace) const;
    BOOL OnMouseMove(UINT flags, CPoint point) { return CVunScrollPlot::OnMouseMove(flags, point); }

    // The title a printed chart carries: the document's title when the parent is a view, else the
    // title of the parent's frame window.
    virtual QString PrintTitle() const;

protected:
    const CVunTrace* resolve(float x, short trace) const;
    // The neighbouring points i, i + 1 with x(i) <= x <= x(i + 1), found by walking from the middle.
    static int walk(const CVunTrace& t, float x);
    // Fits [min, max] to the traces' X (axis 0) or Y (axis 1); FALSE without points.
    bool autoRange(int axis, float* minValue, float* maxValue) const;
    void applyScaleY(float minValue, float maxValue);
    void updateRulerExtents();

    int m_orientation;
    int m_traceCount = 0;
    std::array<CVunTrace*, kMaxTraces> m_traces{};
};
