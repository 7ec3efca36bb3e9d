#pragma once
// Reading a scan-plan file's rows into an inspection context: the TOFD set-up of every channel, the
// manipulator and scan axes, the plate thickness, the report texts, and the scan data into the first
// channel's TOFD record.
#include "platform/WinTypes.h"

class CCSVFile;
class CUTContext;
struct UTCAPS;

namespace scanplan {

// Fills context from rows, its capabilities from caps. FALSE, with context unchanged, for rows that are
// not a scan plan, are cut short, announce more than the data model holds, or whose samples cannot be
// allocated. Throws nothing.
BOOL readContext(const CCSVFile& rows, const UTCAPS& caps, CUTContext& context);

} // namespace scanplan
