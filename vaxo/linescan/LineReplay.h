#pragma once
// Replaying a line scan's stored hits into its column plots: each record of each stored row goes to
// every plot that shows the record's channel, and the row is painted again.
#include "platform/WinTypes.h"

#include <vector>

class CLineBasePlot;
class UTFn4;

namespace linereplay {

// Rows first to last - 1 of the hit store; answers the sum of the plots' AddHit results (1 at once
// for a store without rows).
int ReplayHits(const std::vector<CLineBasePlot*>& plots, UTFn4& store, int first, int last);

} // namespace linereplay
