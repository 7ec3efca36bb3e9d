#pragma once
// CTofdAscanSlice: a slice strip beside the TOFD B-scan. A horizontal strip (orientation 1) follows the
// plot's A-scans, a vertical strip (orientation 0) its samples; each shows the RF trace through the
// cursor or the echodynamic maximum of the visible B-scan, drawn as palette indices into its bitmap.
#include "vungraph/CVunSlice.h"

#include "TofdSliceRules.h"

#include <QString>

class CPrintInfo;
class TofdPaneHost;

class CTofdAscanSlice : public CVunSlice {
public:
    // Mode bits: 0 RF (A-scan) trace, 0x1 echodynamic maximum, 0x4 filled (echodynamic only).
    enum Mode : int { ModeAscan = 0, ModeEchodynamic = 0x1, ModeFilled = 0x4 };

    CTofdAscanSlice(int orientation, int mode);
    ~CTofdAscanSlice() override;

    // Re-renders with the remembered row (horizontal strip) or column (vertical strip).
    void PlotChanged(CRect* view) override;
    // Remember the row or column, clear the bitmap to the background, draw the grid and the trace.
    virtual void RenderAlongScan(int row);
    virtual void RenderAlongDepth(int column);
    virtual void Print(CDC* dc, CPrintInfo* info, CRect* rect);
    using CVunScrollPlot::Print;

    // The amplitude scale's caption from the mode.
    void SetTitles();
    const QString& GetTitle() const { return m_strTitle; }
    void Draw(CDC* dc, int active);
    using CVunScrollPlot::Draw;
    // Position and amplitude read-outs for a client point of the parent.
    void OnMouseMove(UINT flags, CPoint point);
    using CVunScrollPlot::OnMouseMove;

    int GetMode() const { return m_nMode; }
    void SetMode(int mode) { m_nMode = mode; }
    int GetAscan() const { return m_nAscan; }
    int GetSample() const { return m_nSample; }

    void DrawRowTrace(int row);
    void DrawAscanTrace(int column);
    void DrawScanEchodynamic();
    void DrawDepthEchodynamic();

    int m_nAscan = 0;
    int m_nSample = 0;
    int m_nMode = 0;

private:
    TofdPaneHost* host() const;
    // Re-renders the trace of the remembered row or column.
    void render();
    void renderGridAndTrace(bool alongScan);
    void drawEchodynamic(bool alongScan);
    tofdslice::Bitmap bitmap();
    QString m_strTitle;
};
