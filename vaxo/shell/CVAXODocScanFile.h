#pragma once
// The program's scan file: the settings part written by the data model, then the peak block and the
// A-scan block appended, their offsets kept in the header's slots 30 and 29 (0 = block absent).
#include "platform/WinTypes.h"

#include <QString>
#include <functional>

class UTFn1;
class UTFn4;

namespace scanfile {

constexpr int kPeakSlot = 30;
constexpr int kAscanSlot = 29;

// Writes the settings part (writeSettings, given a path), the blocks and their slots into a new file
// beside path and renames it over path last; on any failure the file at path is left as it was and the
// temporary file is removed. A block is written only when its store is not empty.
BOOL save(const QString& path, const std::function<BOOL(const QString&)>& writeSettings, const UTFn4& peaks,
          UTFn1& ascans);

// Reads the blocks that the slots of the file at path name into peaks and ascans. Null on success, else
// one of the load error texts; on an error both stores are emptied.
const char* loadBlocks(const QString& path, UTFn4& peaks, UTFn1& ascans);

} // namespace scanfile
