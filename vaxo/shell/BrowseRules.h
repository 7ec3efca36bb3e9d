#pragma once
// The thumbnail browser's rules without a window: the folder's entries in the order they are loaded,
// the log line and the outcome of one file, the grid of cells and what lies under a point, and the
// shared colour list of all thumbnails.
#include "outside/vunlib/VunBitmapInfo.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

namespace browse {

// Every entry of folder, "." and ".." included, in name order; empty when the folder cannot be read.
QStringList ListFolder(const QString& folder);

enum class Outcome { Loaded, Error, Unsupported };
// A load message's outcome: none -> loaded, one containing "support" -> unsupported, else an error.
Outcome Classify(const char* message);
// The status a log line gives: "Ok" without a message, else the message up to a " - " found after its
// first character, else the whole message.
QString LogStatus(const char* message);
// One log line: the file name padded to 44 characters (a longer one kept whole), a blank, the status
// text and a line feed.
QString LogLine(const QString& fileName, const QString& status);

// Columns of cells across a window (at least 1) and rows for count items.
int Columns(int clientWidth, int cellWidth);
int Rows(int count, int columns);
// The index of the item under point (window co-ordinates; scrollY the vertical scroll position), or -1.
int HitTest(QPoint point, int scrollY, int cellWidth, int cellHeight, int columns, int count);

// One colour of the shared list.
struct PaletteEntry {
    BYTE red = 0, green = 0, blue = 0, flags = 0;
    bool operator==(const PaletteEntry&) const = default;
};
// Appends the colours of a colour table that the list does not hold yet, up to 65535 entries.
void MergePalette(std::vector<PaletteEntry>& palette, const RGBQUAD* table, int count);
constexpr size_t kMaxPaletteEntries = 65535;

} // namespace browse
