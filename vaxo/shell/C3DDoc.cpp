/*
 * Fills the whole grid anew with no-data points, so pointers from an earlier sizing must be
 * dropped.
 */
#include "C3DDoc.h"

C3DPoint* C3DDoc::SetGridSize(int width, int height) {
    m_Points.assign(width > 0 && height > 0 ? size_t(width) * size_t(height) : 0, C3DPoint{});
    return m_Points.data();
}
