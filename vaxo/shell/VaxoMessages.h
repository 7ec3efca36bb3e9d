#pragma once
// The program's registered window messages, registered once when the program is loaded: the scan
// threads post them to their views.
#include "platform/WinTypes.h"

namespace vaxomsg {
extern const UINT LineTerm;     // "Vaxo_LineTerm": line scan ended
extern const UINT LineStall;    // "Vaxo_LineStall": line scan motor stalled
extern const UINT PeScanTerm;   // "PeScan_ScanTerm": pulse-echo scan ended
extern const UINT PeScanUpdate; // "PeScan_ScanUpdate": pulse-echo image grew
extern const UINT PeScanStats;  // "PeScan_Stats": pulse-echo statistics to refresh
extern const UINT TofdTerm;     // "Vaxo_TofdTerm": TOFD scan ended
extern const UINT TofdStall;    // "Vaxo_TofdStall": TOFD scan motor stalled
} // namespace vaxomsg
