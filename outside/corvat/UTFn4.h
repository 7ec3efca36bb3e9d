#pragma once
// UTFn4: the peak grid of a scan: a frame of six floats (X and Y start, end and step) that
// callers read directly, the row count that Get serves, and the rows of peak records.
// Save and Load write and read the grid block on an open file at its position.
#include "UTFn3.h"
#include <cmath>
#include <cstddef>
#include <vector>

class QIODevice;

// The frame of a peak grid, read and written directly by callers.
struct UTGridFrame {
    float m_XStart = 0.0f; // 0
    float m_XEnd = 0.0f;   // 4
    float m_XStep = 1.0f;  // 8
    float m_YStart = 0.0f; // 12
    float m_YEnd = 0.0f;   // 16
    float m_YStep = 1.0f;  // 20
    uint32_t m_NumRows = 0;   // 24: rows that Get serves
    uint32_t m_RowsInStore = 0; // 28: rows holding records
};

class UTFn4 : public UTGridFrame {
public:
    static constexpr uint32_t kMaxRows = 1u << 20;

    // Sorts a copy of the reading into the row of its plate Y (growing the grid downwards as
    // needed); returns the stored copy, or none for a position above the grid or too far below.
    UTFn2* Add(const UTFn2& peak);
    // Row r, or none.
    UTFn3* Get(int row);
    BOOL IsEmpty() const;
    // Drops every row and record; the frame stays.
    void DeleteContents();
    // Sets the number of rows served (records of rows beyond are dropped).
    void SetInitSize(int rows);
    // Extends the grid to a new Y end from the Y start given, adding rows.
    void Expand(float yStart, float yEnd);

    int IndexX(float x) const { return Index(x, m_XStart, m_XStep); }
    int IndexY(float y) const { return Index(y, m_YStart, m_YStep); }
    float RealX(int column) const { return m_XStart + float(column) * m_XStep; }
    float RealY(int row) const { return m_YStart + float(row) * m_YStep; }

    // Readings of the cell (column, row) without mask bits; Next continues the walk.
    UTFn2* FindPeaksAtPoint(int column, int row, int mask);
    UTFn2* NextPeaksAtPoint();
    // Removes the readings of a channel at a cell but one, which it returns for the caller to
    // overwrite; none when the cell held no reading of that channel.
    UTFn2* ErasePoint(int column, int row, int channelID);
    // Removes every record marked as filtered out (0x80).
    void DeleteFiltered();

    // Writes the grid block at the file's position; FALSE on a write error.
    BOOL Save(QIODevice& file) const;
    // Reads a grid block at the file's position, in large pieces, and leaves the file just after it;
    // FALSE, grid unchanged, when it is damaged, truncated or beyond the limits.
    BOOL Load(QIODevice& file);

private:
    // The nearest cell of a position (inline: the renderers call it for every record).
    static int Index(float v, float start, float step) {
        if (step == 0.0f)
            return 0;
        const double i = std::floor((double(v) - start) / step + 0.5);
        if (!(i > -2.0e9 && i < 2.0e9))
            return -1;
        return int(i);
    }
    void Resize(uint32_t rows);
    std::vector<UTFn3> m_Rows;
    int m_WalkRow = -1;
    int m_WalkColumn = 0;
    int m_WalkMask = 0;
    int m_WalkPos = 0;
};

static_assert(offsetof(UTGridFrame, m_XStart) == 0);
static_assert(offsetof(UTGridFrame, m_XEnd) == 4);
static_assert(offsetof(UTGridFrame, m_XStep) == 8);
static_assert(offsetof(UTGridFrame, m_YStart) == 12);
static_assert(offsetof(UTGridFrame, m_YEnd) == 16);
static_assert(offsetof(UTGridFrame, m_YStep) == 20);
static_assert(offsetof(UTGridFrame, m_NumRows) == 24);
static_assert(offsetof(UTGridFrame, m_RowsInStore) == 28);
static_assert(sizeof(UTGridFrame) == 32);
