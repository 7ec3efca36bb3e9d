#pragma once
// Pure rules of the TOFD save: the processed file names that record a scan's processing history,
// the trim of empty A-scans after a scan, the partial save of a rectangle of the scan and the scan
// CSV. Kept apart from the view so they are testable without a window.
#include "platform/WinRect.h"
#include "platform/WinTypes.h"

#include <QString>

#include <cstdint>
#include <functional>

class CUTScanAxis;
class CUTTofd;
class UTFn7;

namespace tofdsave {

// Processing tags in table order (index 7 and 8 have none); the flag bits counted for each.
constexpr int kTagCount = 10;
const char* tagName(int index);
uint32_t tagFlags(int index);

// Answers whether a file of that name exists.
using FileExists = std::function<bool(const QString&)>;
bool fileExists(const QString& path);

// The processed name of name for the processing flags just applied (0: the first free numbered
// name, as Save As proposes): drive, folder, base without processing suffix and trailing number,
// number, "(" tag[count] "," ... ")" and extension; a trailing "*" is dropped first. Candidates
// that exist (by exists) are skipped.
QString MakeProcessedName(const QString& name, uint32_t flags, const FileExists& exists = fileExists);

// The A-scans a trim keeps: the index after the last A-scan holding a non-zero sample, at least 1
// (an all-empty scan keeps one A-scan); 0 only when the record holds no buffer.
int TrimmedCount(const CUTTofd& record);
// Trims trailing empty A-scans: FALSE (nothing changed) when nothing would go; otherwise TRUE and,
// unless testing, the record's A-scan count and the fast axis's bin count become the kept count
// and the scan end (record and axis) moves back to the end of the last kept bin.
BOOL TrimEmptyAscans(CUTTofd& record, CUTScanAxis* fastAxis, BOOL testing);

// Replaces the scan by the area (A-scans left ... right - 1, samples top ... bottom - 1, normalised
// and limited to the buffer): a new buffer, gate 1 of the channel moved down by top samples and
// w samples wide (in its own units), the fast axis and the record's scan range narrowed to the
// area, the first-sample time moved by top / digitiser frequency, the depth range remapped when
// it is known (flag 0x2 or 0x100), lateral-wave and back-wall times cleared and flag 0x8 added.
// FALSE (nothing changed) for an empty area, a record without a scan or a failed allocation.
BOOL PartialSave(CUTTofd& record, UTFn7* channel, CUTScanAxis* fastAxis, WinRect area);

// Writes the scan CSV of the area (normalised and limited to the buffer): one line per sample row
// top ... bottom - 1, its A-scans left ... right - 1 as "%d" separated by ",", each line ended by
// CRLF. An empty area gives an empty file. FALSE only when the file cannot be written.
BOOL WriteCsv(const QString& path, const CUTTofd& record, WinRect area);

} // namespace tofdsave
