/*
 * Replaces the base's magnifying fill with a column-wise interpolated one when the parent asks for
 * it, and reports view changes to a handler. Without a host, a bitmap, data or the interpolation
 * flag the base's fill is used.
 */
#include "CTofdScrollPlot.h"

#include "TofdFillRules.h"
#include "TofdPaneHost.h"

#include <algorithm>

CTofdScrollPlot::CTofdScrollPlot() = default;
CTofdScrollPlot::~CTofdScrollPlot() = default;

void CTofdScrollPlot::auto_scale_3() {
    TofdPaneHost* host = TofdPaneHost::Of(GetParent());
    BYTE* bits = GetBitsAddress();
    if (!host || !host->GetInterpolate() || !bits || !m_data) {
        CVunScrollPlot::auto_scale_3();
        return;
    }
    // The plot keeps a partial fill's pixel range to itself, so the whole window is rendered; every
    // pixel of the window is written.
    tofdfill::Source src{m_data,        PlotWidth(),       m_visible.left,
                         m_visible.top, m_visible.Width(), m_visible.Height()};
    // The first rectangle is the whole window, the last four values its part inside the bitmap. A
    // window from -10 to 900 on a bitmap 800 wide is written from 0 to 800, while the ramp is
    // still laid out over the full window.
    tofdfill::Target dst{bits,
                         BytesPerLine(),
                         m_window.left,
                         m_window.top,
                         m_window.Width(),
                         m_window.Height(),
                         std::max(m_window.left, 0),
                         std::max(m_window.top, 0),
                         std::min(m_window.right, DibWidth()),
                         std::min(m_window.bottom, DibHeight())};
    tofdfill::interpolatedFill(src, dst);
}

// The handler runs after the base, so it reads the new view.
void CTofdScrollPlot::PlotChanged(CRect* view) {
    CVunScrollPlot::PlotChanged(view);
    if (m_viewChanged)
        m_viewChanged();
}
