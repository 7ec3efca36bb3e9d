#pragma once
// The batch dialogs' rules without a window: the file names shown relative to the folder that holds
// them all, the Min/Max/Avg walk over a scan's peak grid, and the batch-print list's page renumbering
// and row moves.
#include <QString>
#include <QStringList>

#include <vector>

class UTFn4;

namespace batch {

// The Filename text for path, the list's common folder (ending in "/" or empty) and its rows' names
// being kept up to date: the first path sets the folder; a path outside it makes the folder the
// deepest one both share (names compared as they are, split at "/") and rewrites the rows.
QString RelativeName(QString& common, QStringList& names, const QString& path);

struct MinMaxAvg {
    float min = 0;
    float max = 0;
    float avg = 0;
};
// The smallest, largest and mean of the cells' readings (the least non-zero depth of a cell's gated,
// unfiltered records); false when there is none, or when the grid has no rows or cells (an X step of
// 0 or not finite counts as none).
bool ComputeMinMaxAvg(UTFn4& grid, MinMaxAvg& out);

// One row of the batch-print list: its columns (Filename, Page #, Status) and its selection.
struct PrintRow {
    QStringList cells;
    bool selected = false;
};
// Page # of the selected rows (all rows but the first when none is selected) counted on from the first
// of them, whose number (1 when not above 1) starts the count.
void RenumberPages(std::vector<PrintRow>& rows);
// Moves every selected row one place up (direction -1) or down (+1); the first (last) row stays.
// Answers whether anything moved.
bool MoveRows(std::vector<PrintRow>& rows, int direction);

} // namespace batch
