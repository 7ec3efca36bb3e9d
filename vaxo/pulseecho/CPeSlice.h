#pragma once
// CPeSlice: a projection pane beside the C-scan (orientation 1: the horizontal B-scan pane, data X =
// grid columns; 0: the vertical D-scan pane, data Y = grid rows). It keeps the range it was last built
// for and paints its display bitmap straight from the peak grid. CPeFilledSlice draws a bar per
// column or row, CPePointSlice a dot per peak; a composite pane follows the C-scan's visible range.
#include "pulseecho/PeSliceRules.h"

#include "vungraph/CVunSlice.h"

class CPrintInfo;

class CPeSlice : public CVunSlice {
public:
    explicit CPeSlice(int orientation);
    ~CPeSlice() override;

    // What the pane shows; composite panes follow cscan's view.
    void SetProjection(const peslice::Projection& projection, BOOL composite, const CVunPlot* cscan);
    const peslice::Projection& GetProjection() const { return m_Projection; }

    // Rebuilds with the stored range; a composite pane takes the C-scan's visible rows or columns.
    void PlotChanged(CRect* view) override;
    // Stores the row range; the panes paint the horizontal projection.
    virtual void BuildRowSlice(int top, int bottom);
    // Stores the column range; the panes paint the vertical projection.
    virtual void BuildColumnSlice(int left, int right);
    // Rebuilds for the stored range, then prints.
    virtual void PrintSlice(CDC* dc, CPrintInfo* info, CRect* rect);
    // Shows the columns (horizontal) or rows (vertical) of view, scrolled back to the start.
    virtual void SetSliceViewRect(CRect* view);
    // Draws the rulers and the display (built beforehand).
    void Draw(CDC* dc, int active) override;
    using CVunScrollPlot::Draw;

    const CRect& GetRange() const { return m_Range; }

protected:
    // The display bitmap and the pixel spans of the visible data columns (horizontal) or rows.
    peslice::Bitmap bitmap();
    std::vector<peslice::Span> spans() const;
    void rebuild();

    CRect m_Range{0, 0, -1, -1};
    peslice::Projection m_Projection;
    BOOL m_bComposite = FALSE;
    const CVunPlot* m_pCscan = nullptr;
};

class CPeFilledSlice : public CPeSlice {
public:
    using CPeSlice::CPeSlice;
    void BuildRowSlice(int top, int bottom) override;
    void BuildColumnSlice(int left, int right) override;
};

class CPePointSlice : public CPeSlice {
public:
    using CPeSlice::CPeSlice;
    void BuildRowSlice(int top, int bottom) override;
    void BuildColumnSlice(int left, int right) override;
};
