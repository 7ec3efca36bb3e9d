#pragma once
// Pure rules of the groove inspection: the mean A-scan of a search area, the threshold crossings
// found in it, the rounding of entered distances, the table of results and known distances with its
// comparison, and the groove table's XML file. Kept apart from the dialogs so they are testable
// without a window.
#include "platform/WinRect.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CXMLFile;

namespace tofdgroove {

// One row of the summary: the cell texts as shown.
struct Row {
    QString range;
    QString depth;
    QString distance;
    bool operator==(const Row&) const = default;
};

// The green of a known distance no measured groove matched (red 0, green 192, blue 0).
constexpr quintptr kUnmatchedColour = 49152;

// The mean A-scan of the area (A-scans left ... right - 1, samples top ... bottom - 1) of a buffer of
// ascans A-scans of n samples: each row's sum divided by the width, truncated toward zero. Empty for
// an area without width or height or outside the buffer.
std::vector<int8_t> buildProfile(const int8_t* data, int n, int ascans, WinRect area);

struct Groove {
    int position = 0; // sample row
    int peak = 0;
};
// The threshold crossings of the profile whose first entry is sample row start. Mode 0 both ways,
// 1 positive only, 2 negative only; level in percent of full scale.
std::vector<Groove> collectGrooves(const std::vector<int8_t>& profile, int start, int mode, int level);

// An entered distance kept to 0.1 mm: truncate((value x 10 + 0.49)) / 10.
float roundDistance(float value);

// The Distance texts joined by commas, without empty entries or commas and spaces at the ends.
QString distanceList(const std::vector<Row>& rows);
// Where Edit and Insert put distance d: -1 when a row already holds it, else the first row (from the
// end) whose distance is greater, else the end.
int insertPosition(const std::vector<Row>& rows, float d);
// The known distances of list correlated with the measured rows: each goes into the row of the
// nearest depth within 1 mm (a row holding a distance already gets a matched row beside it), else a
// new row of its own beside the nearest.
void compare(std::vector<Row>& rows, const QString& list);
// The colour word of a row's Distance cell: green when it has a distance and no depth, else 0.
quintptr rowColour(const Row& row);

// The groove table file: the prolog, "GrooveTable" and one "GrooveEntry" per row with its three
// cells (with geometry only rows with a distance, their Range and Depth empty). Cell texts are
// escaped for XML.
void writeTable(CXMLFile& file, const std::vector<Row>& rows, bool geometry);
// The rows of a loaded table (with geometry only those with a distance, Range and Depth dropped);
// false without a "GrooveTable" element.
bool readTable(CXMLFile& file, std::vector<Row>& rows, bool geometry);

QString escapeXml(const QString& text);
QString unescapeXml(const QString& text);

} // namespace tofdgroove
