#pragma once
// The rules of a pulse-echo scan's save and CSV export, apart from the view: the display gates written
// back into the channels, the cell value of the CSV grid, the range clamp, the split into blocks of
// 250 columns and their file names, and the writing of one CSV file.
#include "pulseecho/PEDISPLAYINFO.h"

#include "outside/corvat/UTFn4.h"
#include "outside/vunlib/VunGeometry.h"

#include <QString>

#include <functional>

class CUTContext;
class CVunDIB;

namespace pesave {

// Columns of one split CSV file.
constexpr int kSplitColumns = 250;

// Gate 1 of every channel takes its display gate: start, width, and the threshold without the
// disabled bit (the channel's enable flags keep that state).
void WriteBackGates(CUTContext& context, const PEDISPLAYINFO& info);
// The CSV value of a cell: the smallest depth of its unfiltered peaks with a gate hit, 0.0 when none.
float CellDepth(UTFn4& grid, int column, int row);
// The range clamped to the grid's columns and rows.
CRect ClampRange(const CRect& range, int columns, int rows);
// The number of files a split export of this many columns writes.
int SplitBlocks(int columns);
// The file of split block k: the path itself for 0, its last character replaced by the digit for 1 to
// 9, its last two by the two digits from 10 on (scan.csv, scan.cs1 ... scan.cs9, scan.c10 ...).
QString SplitName(const QString& path, int block);
// Writes the rows of the range as CSV ("%1.1f" cells, CRLF line ends) beside the file and renames it
// over; step is called once per row (may be empty). FALSE when the file cannot be opened, written or
// closed.
BOOL WriteCsvFile(const QString& path, UTFn4& grid, const CRect& range, const std::function<void()>& step);

// The cells of a rendered bitmap (rows a padded line apart) that hold data: neither no signal (106)
// nor empty (107); an empty rectangle when none does.
CRect DataBox(const CVunDIB& image);

} // namespace pesave
