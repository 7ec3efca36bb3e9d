/*
 * Pins one axis of a requested view to the current view, then leaves the rest to the base class.
 */
#include "CVunSlice.h"

CVunSlice::CVunSlice(int orientation) : m_orientation(orientation) {}

CVunSlice::~CVunSlice() = default;

BOOL CVunSlice::Create(VUNSCROLLPLOT* record) {
    return CVunScrollPlot::Create(record);
}

BOOL CVunSlice::SetViewRect(CRect* view) {
    if (!view)
        return CVunScrollPlot::SetViewRect(view);
    // The caller's rectangle is edited in place.
    if (m_orientation) {
        view->top = m_view.top;
        view->bottom = m_view.bottom;
    } else {
        view->left = m_view.left;
        view->right = m_view.right;
    }
    return CVunScrollPlot::SetViewRect(view);
}
