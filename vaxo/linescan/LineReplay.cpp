/*
 * Sorts the plots into lists by channel ID first, then walks the rows upward and hands each peak
 * to its channel's list. A plot may sit in several lists.
 */
#include "LineReplay.h"

#include "linescan/CLineBasePlot.h"

#include "outside/corvat/UTFn4.h"

#include <algorithm>
#include <array>

namespace linereplay {

int ReplayHits(const std::vector<CLineBasePlot*>& plots, UTFn4& store, int first, int last) {
    if (store.m_NumRows == 0)
        return 1;
    first = std::max(first, 0);
    last = std::min(last, int(store.m_NumRows));
    // The plots of each of the 256 channel IDs, asked once rather than for every record.
    std::array<std::vector<CLineBasePlot*>, 256> byChannel;
    // IDs run as signed bytes but index as unsigned, so -1 uses slot 255, just as the lookup by
    // m_ChannelID does below.
    for (int id = -128; id < 128; ++id)
        for (CLineBasePlot* plot : plots)
            if (plot->IsChannel(id))
                byChannel[uint8_t(id)].push_back(plot);
    int sum = 0;
    for (int r = first; r < last; ++r) {
        UTFn3* row = store.Get(r);
        if (!row)
            continue;
        for (const UTFn2& p : row->Peaks()) {
            for (CLineBasePlot* plot : byChannel[uint8_t(p.m_ChannelID)]) {
                sum += plot->AddHit(&p, r) ? 1 : 0;
                plot->InvalidateRow(r);
            }
        }
    }
    return sum;
}

} // namespace linereplay
