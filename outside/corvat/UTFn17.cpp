/*
 * Forces the window's stored values into a consistent state in one pass; the setters store them
 * unchecked until then.
 */
#include "UTFn17.h"
#include <algorithm>

void UTFn17::Constrain() {
    m_BlockSize = std::clamp(m_BlockSize, 1, kImageHeight);
    if (m_FullScrn) {
        // The whole image, or its middle 576 x 576 for a square scan.
        m_WidthX = m_Square ? kImageHeight : kImageWidth;
        m_StartX = (kImageWidth - m_WidthX) / 2;
        m_StartY = 0;
        m_WidthY = kImageHeight;
    }
    m_StartX = std::clamp(m_StartX, 0, kImageWidth - 1);
    m_StartY = std::clamp(m_StartY, 0, kImageHeight - 1);
    // The start is clamped first, so at least one pixel remains: start 700 and width 200 give 68.
    m_WidthX = std::clamp(m_WidthX, 1, kImageWidth - m_StartX);
    m_WidthY = std::clamp(m_WidthY, 1, kImageHeight - m_StartY);
    if (m_Square && !m_FullScrn) {
        const int side = std::min(m_WidthX, m_WidthY);
        m_WidthX = side;
        m_WidthY = side;
    }
}
