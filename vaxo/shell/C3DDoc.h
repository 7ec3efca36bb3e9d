#pragma once
// C3DDoc: the 3-D surface window's document (3-D template): a scan document that holds the grid of
// surface points its creator fills from a scan (width x height points, row after row).
#include "shell/C3DDisplayList.h"
#include "shell/CVAXODoc.h"

#include <vector>

class C3DDoc : public CVAXODoc {
public:
    C3DDoc() = default;

    // Sizes the grid to width x height points without data (none when a side is not positive) and
    // answers the first point; the point of row r and column c is at r x width + c.
    C3DPoint* SetGridSize(int width, int height);
    std::vector<C3DPoint>& GetPoints() { return m_Points; }
    const std::vector<C3DPoint>& GetPoints() const { return m_Points; }

private:
    std::vector<C3DPoint> m_Points;
};
